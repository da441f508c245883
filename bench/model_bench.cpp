// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include "model/probability.h"
#include "model/race_state.h"

namespace {

// Args: GL1, GL2, GE, GA2.
void BM_ComputeProbability(benchmark::State& state) {
  karvolt::RaceState race;
  race.GL1 = static_cast<std::int16_t>(state.range(0));
  race.GL2 = static_cast<std::int16_t>(state.range(1));
  race.GE = static_cast<std::int16_t>(state.range(2));
  race.GA = static_cast<double>(state.range(3)) / 2.0;
  karvolt::ComputeMagicNumbers(race);
  int failures = 0;
  const karvolt::MessageFn count = [&](const std::string&) { ++failures; };
  for (auto _ : state) {
    karvolt::ComputeProbability(race, count);
    benchmark::DoNotOptimize(race.Q);
  }
  if (failures) state.SkipWithError("the race failed");
}

BENCHMARK(BM_ComputeProbability)
    ->ArgNames({"GL1", "GL2", "GE", "GA2"})
    ->Args({6, 7, 0, 3})            // the Test race
    ->Args({511, 511, 0, 0})        // 1022 distinct games, none head to head
    ->Args({700, 700, 378, 0})      // 1022 distinct games, 378 head to head
    ->Args({1022, 1022, 1022, 0});  // 1022 distinct games, all head to head

}  // namespace
