// SPDX-License-Identifier: GPL-3.0-or-later
// The probability engine beside two yardsticks on the same races:
//   Reference  the engine's first formulation (tests/support/
//              probability_reference.h): four vectors per call, one
//              recurrence after another, every step checked;
//   Floor      the engine's own loops, side by side, with no check at all
//              and no message path: what the arithmetic alone costs.
// Engine / Floor is the price of the checks; Reference / Engine the gain.
// DoNotOptimize takes the whole race: given a double, benchmark 1.7.1 built
// with GCC may hand it back as 0.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "model/probability.h"
#include "model/race_state.h"
#include "tests/support/make_race.h"
#include "tests/support/probability_reference.h"

namespace {

karvolt::RaceState Race(const benchmark::State& state) {
  karvolt::RaceState race = karvolt::test_support::MakeRace(
      static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
      static_cast<int>(state.range(2)), static_cast<double>(state.range(3)) / 2.0);
  return race;
}

// The engine's loops without a check: the same bits for every race the
// engine computes, anything for the others.
[[gnu::noinline]] void FloorProbability(karvolt::RaceState& s) {
  const int sum = s.GL1 + s.GL2;
  const int N = sum - 2 * s.GE;
  const int E = sum - s.GE + 1;
  const int n = s.MNT1;
  const int G = s.GE;
  const double divisor = std::exp(std::log(2.0) * E);
  const int T = N >= 0 ? std::min(n, N) : n;
  double CE[1023], SE[1023], CN[1023];
  CE[0] = 1.0;
  SE[0] = 2.0;
  CN[0] = 1.0;
  const int both = std::min(G, T);
  long double xe = G, xn = N, m = 1.0L;
  int i = 1;
  for (; i <= both; ++i) {
    CE[i] = static_cast<double>(xe * CE[i - 1] / m);
    CN[i] = static_cast<double>(xn * CN[i - 1] / m);
    SE[i] = static_cast<double>(2.0L * CE[i] + SE[i - 1]);
    xe -= 1.0L;
    xn -= 1.0L;
    m += 1.0L;
  }
  for (; i <= G; ++i) {
    CE[i] = static_cast<double>(xe * CE[i - 1] / m);
    SE[i] = static_cast<double>(2.0L * CE[i] + SE[i - 1]);
    xe -= 1.0L;
    m += 1.0L;
  }
  const auto weight = [&](int k) {
    const int r = n - k;
    const int A = r >> 1;
    if (A > G) return SE[G];
    return (r & 1) ? SE[A] : SE[A] - CE[A];
  };
  double q = 0.0;
  int k = 0;
  for (; k <= both; ++k) q = static_cast<double>(static_cast<long double>(CN[k]) * weight(k) + q);
  if (k <= T) {
    double cn = CN[k - 1];
    xn = N - k + 1;
    m = k;
    for (; k <= T; ++k, xn -= 1.0L, m += 1.0L) {
      cn = static_cast<double>(xn * cn / m);
      q = static_cast<double>(static_cast<long double>(cn) * weight(k) + q);
    }
  }
  s.Q = q / divisor;
  s.P = 1.0 - s.Q;
}

// Args: GL1, GL2, GE, GA2.
void BM_ComputeProbability(benchmark::State& state) {
  karvolt::RaceState race = Race(state);
  int failures = 0;
  const karvolt::MessageFn count = [&](const std::string&) { ++failures; };
  for (auto _ : state) {
    karvolt::ComputeProbability(race, count);
    benchmark::DoNotOptimize(race);
  }
  if (failures) state.SkipWithError("the race failed");
}

void BM_Reference(benchmark::State& state) {
  karvolt::RaceState race = Race(state);
  int failures = 0;
  const karvolt::MessageFn count = [&](const std::string&) { ++failures; };
  for (auto _ : state) {
    karvolt::reference::ComputeProbability(race, count);
    benchmark::DoNotOptimize(race);
  }
  if (failures) state.SkipWithError("the race failed");
}

void BM_Floor(benchmark::State& state) {
  karvolt::RaceState race = Race(state);
  karvolt::RaceState engine = race;
  karvolt::ComputeProbability(engine, {});
  for (auto _ : state) {
    FloorProbability(race);
    benchmark::DoNotOptimize(race);
  }
  if (race.Q != engine.Q || race.P != engine.P) state.SkipWithError("not the engine's result");
}

void Races(benchmark::internal::Benchmark* b) {
  b->ArgNames({"GL1", "GL2", "GE", "GA2"})
      ->Args({6, 7, 0, 3})            // the Test race
      ->Args({511, 511, 0, 0})        // 1022 distinct games, none head to head
      ->Args({700, 700, 378, 0})      // 1022 distinct games, 378 head to head
      ->Args({1022, 1022, 1022, 0});  // 1022 distinct games, all head to head
}

BENCHMARK(BM_ComputeProbability)->Apply(Races);
BENCHMARK(BM_Floor)->Apply(Races);
BENCHMARK(BM_Reference)->Apply(Races);

}  // namespace
