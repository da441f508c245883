// SPDX-License-Identifier: GPL-3.0-or-later
// The engine against its first formulation (probability_reference.h), bit for
// bit: the same P, Q and CalcFailed and the same message on millions of
// races, inside the contract and outside it. Long (some seconds): labelled
// "long", run by `ctest --preset long`, not by the default run.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "model/probability.h"
#include "model/race_state.h"
#include "tests/support/probability_reference.h"

namespace karvolt {
namespace {

struct Outcome {
  std::uint64_t p, q;
  Flag calc_failed;
  std::vector<std::string> messages;
  bool operator==(const Outcome&) const = default;
};

template <typename Engine>
Outcome Run(Engine engine, const RaceState& race) {
  RaceState s = race;
  s.P = 0.25;  // an earlier race's results
  s.Q = 0.75;
  Outcome o;
  engine(s, [&](const std::string& text) { o.messages.push_back(text); });
  o.p = std::bit_cast<std::uint64_t>(s.P);
  o.q = std::bit_cast<std::uint64_t>(s.Q);
  o.calc_failed = s.CalcFailed;
  return o;
}

// Counts the races and the failures among them; the first difference stops
// the test with the race that shows it.
struct Agreement {
  long races = 0;
  long failures = 0;
  ::testing::AssertionResult Check(int gl1, int gl2, int ge, std::int32_t mnt1) {
    RaceState s;
    s.GL1 = static_cast<std::int16_t>(gl1);
    s.GL2 = static_cast<std::int16_t>(gl2);
    s.GE = static_cast<std::int16_t>(ge);
    s.MNT1 = mnt1;
    ++races;
    const Outcome expected = Run(reference::ComputeProbability, s);
    const Outcome actual = Run(ComputeProbability, s);
    if (expected.calc_failed) ++failures;
    if (actual == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "GL1 " << gl1 << ", GL2 " << gl2 << ", GE " << ge << ", MNT1 " << mnt1 << ": Q bits "
           << std::hex << actual.q << " against " << expected.q << ", P bits " << actual.p
           << " against " << expected.p << std::dec << ", CalcFailed " << actual.calc_failed
           << " against " << expected.calc_failed << ", " << actual.messages.size()
           << " messages against " << expected.messages.size();
  }
};

// Every race with up to 60 games left per team, and every MNT1 from a
// clinched race to one beyond the last that changes Q.
TEST(ProbabilityAgreement, EveryRaceUpToSixtyGamesEach) {
  Agreement a;
  for (int gl1 = 0; gl1 <= 60; ++gl1)
    for (int gl2 = 0; gl2 <= 60; ++gl2)
      for (int ge = 0; ge <= std::min(gl1, gl2); ++ge)
        for (int mnt1 = -2; mnt1 <= gl1 + gl2 + 2; ++mnt1) ASSERT_TRUE(a.Check(gl1, gl2, ge, mnt1));
  EXPECT_EQ(a.races, 6'193'025);
  EXPECT_EQ(a.failures, 0);
}

// Random races of up to 1022 distinct games, and a few at and beyond the
// divisor's edge (1023 distinct games, then 1024 and more, which fail).
TEST(ProbabilityAgreement, RandomRacesUpTo1022DistinctGames) {
  std::mt19937 random(20261222);
  const auto uniform = [&](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  Agreement a;
  for (int race = 0; race < 300'000; ++race) {
    const int distinct = race % 100 == 0 ? uniform(1023, 1100) : uniform(0, 1022);
    const int ge = uniform(0, distinct / 2);
    const int gl1 = ge + uniform(0, distinct - 2 * ge);
    const int gl2 = distinct - gl1 + ge;
    // Most leads near the middle of the race, where all three sums count.
    const int n = gl1 + gl2 - 2 * ge;
    const int mnt1 =
        race % 4 == 0 ? uniform(-2, n + 2 * ge + 2) : uniform(0, n + 2 * ge) / 2 + uniform(-10, 10);
    ASSERT_TRUE(a.Check(gl1, gl2, ge, mnt1));
  }
  EXPECT_GT(a.failures, 2'000);
  EXPECT_LT(a.failures, 4'000);
}

// Outside the contract the engine must still fail where its first
// formulation failed and compute what it computed: head-to-head counts above
// a team's games (N below zero), negative games, 16-bit edges, and every GE
// from 1000 to 32767, where the engine stops at once from 1024 on.
TEST(ProbabilityAgreement, OutsideTheContract) {
  Agreement a;
  for (int gl1 = -3; gl1 <= 12; ++gl1)
    for (int gl2 = -3; gl2 <= 12; ++gl2)
      for (int ge = 0; ge <= 20; ++ge)
        for (int mnt1 = -3; mnt1 <= 40; ++mnt1) ASSERT_TRUE(a.Check(gl1, gl2, ge, mnt1));
  for (const std::int32_t mnt1 : {-40000, -32769, -32768, -1, 0, 1, 1000, 32767, 32768, 40000})
    for (const int gl : {0, 1, 2, 100, 16383, 16384, 32766, 32767, -600, -32768})
      for (const int ge : {0, 1, 2, 1000}) ASSERT_TRUE(a.Check(gl, gl, ge, mnt1)) << "shared";
  // N = -1 and -2: coefficients that never grow out of range, for 32767 terms.
  ASSERT_TRUE(a.Check(0, 1, 1, 32767));
  ASSERT_TRUE(a.Check(1, 1, 2, 32767));
  for (int ge = 1000; ge <= 32767; ++ge)
    for (const int gl : {0, ge, ge + 1})
      for (const std::int32_t mnt1 : {0, 3}) ASSERT_TRUE(a.Check(gl, gl, ge, mnt1));
  EXPECT_GT(a.races, 300'000);
}

}  // namespace
}  // namespace karvolt
