// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "model/probability.h"
#include "model/race_state.h"
#include "tests/support/exact_race.h"
#include "tests/support/make_race.h"

namespace karvolt {
namespace {

using test_support::MakeRace;

// Records each message together with what the race held while it was shown.
struct Recorder {
  struct Seen {
    std::string text;
    double p, q;
    Flag calc_failed;
  };
  const RaceState* race = nullptr;
  std::vector<Seen> seen;
  MessageFn fn() {
    return [this](const std::string& text) {
      seen.push_back({text, race->P, race->Q, race->CalcFailed});
    };
  }
};

struct ProbCase {
  const char* name;
  int gl1, gl2, ge;
  double ga;
  double q;  // the exact fraction
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const ProbCase& c, std::ostream* os) { *os << c.name; }

class Probability : public testing::TestWithParam<ProbCase> {};

TEST_P(Probability, MatchesTheExactFraction) {
  const ProbCase& c = GetParam();
  RaceState s = MakeRace(c.gl1, c.gl2, c.ge, c.ga);
  s.CalcFailed = kTrue;  // cleared by every call
  Recorder rec;
  rec.race = &s;
  ComputeProbability(s, rec.fn());
  EXPECT_TRUE(rec.seen.empty());
  EXPECT_EQ(s.CalcFailed, kFalse);
  if (c.q == 0.0) {
    EXPECT_EQ(s.Q, 0.0);
  } else {
    // Only the divisor exp(ln 2 * E) is inexact: a few units in the last place.
    EXPECT_NEAR(s.Q, c.q, c.q * 1e-13);
  }
  EXPECT_EQ(s.P, 1.0 - s.Q);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Probability,
    testing::Values(ProbCase{"TestRace", 6, 7, 0, 1.5, 3473.0 / 16384},
                    ProbCase{"TestRaceTwoHeadToHead", 6, 7, 2, 1.5, 1001.0 / 4096},
                    ProbCase{"ThreeThreeTwoOne", 3, 3, 2, 1.0, 9.0 / 32},
                    ProbCase{"ClinchedTie", 3, 4, 1, 3.5, 1.0 / 128},
                    ProbCase{"LevelNoGamesLeft", 0, 0, 0, 0.0, 0.5},
                    ProbCase{"Clinched", 2, 2, 0, 3.0, 0.0},
                    ProbCase{"ParityErrorRoundsDown", 6, 7, 0, 1.0, 3473.0 / 16384},
                    ProbCase{"LeadAtSixteenBitEdge", 0, 0, 0, 32768.0, 0.0},
                    // 1022 distinct games: a product beyond the double range
                    // in step 4 must not fail when the stored value fits.
                    ProbCase{"LargestWithoutHeadToHead", 511, 511, 0, 0.0, 0.5},
                    ProbCase{"LargestAllHeadToHead", 1022, 1022, 1022, 0.0, 0.5},
                    ProbCase{"OnlyHeadToHeadLeft", 999, 999, 999, 0.0, 0.5},
                    // 1023 distinct games: exp(ln 2 * 1024) rounds to the
                    // largest double here, so the race computes. The exact
                    // value, from Python's fractions, is Pr(X < 511) +
                    // Pr(X = 511) / 2 for X ~ Bin(1023, 1/2).
                    ProbCase{"DivisorAtTheEdge", 512, 511, 0, 0.5, 0.48753609705351025}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailCase {
  const char* name;
  int gl1, gl2, ge;
  double ga;
  std::string_view description;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class ProbabilityFailure : public testing::TestWithParam<FailCase> {};

TEST_P(ProbabilityFailure, ShowsTheMessageThenClearsTheResults) {
  const FailCase& c = GetParam();
  RaceState s = MakeRace(c.gl1, c.gl2, c.ge, c.ga);
  s.P = 0.25;  // results of an earlier race, still standing while the box shows
  s.Q = 0.75;
  const RaceState before = s;
  Recorder rec;
  rec.race = &s;
  ComputeProbability(s, rec.fn());
  ASSERT_EQ(rec.seen.size(), 1u);
  EXPECT_EQ(rec.seen[0].text,
            "\"" + std::string(c.description) + "\"\n\nInput numbers are too large!");
  EXPECT_EQ(rec.seen[0].calc_failed, kFalse);
  EXPECT_EQ(s.P, 0.0);
  EXPECT_EQ(s.Q, 0.0);
  EXPECT_EQ(s.CalcFailed, kTrue);
  // Nothing else changes.
  EXPECT_EQ(s.MNT1, before.MNT1);
  EXPECT_EQ(s.GA2, before.GA2);
  EXPECT_EQ(s.GL1, before.GL1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProbabilityFailure,
    testing::Values(FailCase{"DivisorTooLarge", 512, 512, 0, 0.0, kOverflow},
                    FailCase{"ClinchedButTooLarge", 999, 999, 0, 1000.0, kOverflow},
                    FailCase{"LeadBeyondSixteenBits", 0, 0, 0, 32769.0, kOverflow},
                    FailCase{"GamesLeftSumOverflows", 32767, 32767, 0, 0.0, kOverflow},
                    FailCase{"DistinctGamesOverflow", 32767, 0, 0, 0.0, kOverflow},
                    FailCase{"NegativeHeadToHead", 3, 3, -1, 0.0, kBadRace}),
    [](const auto& info) { return std::string(info.param.name); });

// Large races with a lead and head-to-head games, up to the 1022 distinct
// games that the engine's recurrences run to. Each Q is the exact fraction
// rounded once to a double, made by tests/support/exact_q.py with Python's
// integers: the outcomes counted by the final lead in half-games, as
// exact_race.h counts them, but without its 62-game limit.
struct LargeCase {
  const char* name;
  int gl1, gl2, ge;
  double ga;
  double q;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const LargeCase& c, std::ostream* os) { *os << c.name; }

class LargeRace : public testing::TestWithParam<LargeCase> {};

TEST_P(LargeRace, MatchesTheExactFractionWithinTheRoundingBound) {
  const LargeCase& c = GetParam();
  RaceState s = MakeRace(c.gl1, c.gl2, c.ge, c.ga);
  ASSERT_EQ(s.GAError, kFalse);
  int messages = 0;
  ComputeProbability(s, [&](const std::string&) { ++messages; });
  EXPECT_EQ(messages, 0);
  ASSERT_EQ(s.CalcFailed, kFalse);
  const int outside = c.gl1 + c.gl2 - 2 * c.ge;
  EXPECT_LE(std::fabs(s.Q - c.q), exact::QRelativeBound(outside, c.ge) * c.q)
      << "relative error " << std::fabs(s.Q - c.q) / c.q;
  EXPECT_EQ(s.P, 1.0 - s.Q);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LargeRace,
    testing::Values(LargeCase{"Games115", 60, 75, 20, 3.5, 0.2992632387426196},
                    LargeCase{"Games230", 150, 120, 40, 6.0, 0.26112549177631716},
                    LargeCase{"Games625", 400, 350, 125, 12.0, 0.22413256820093178},
                    LargeCase{"Games500FarAhead", 300, 260, 60, 45.0, 0.0002726374499874624},
                    LargeCase{"OnlyHeadToHead600", 600, 600, 600, 3.0, 0.4512682755268826},
                    LargeCase{"Games1022", 700, 430, 108, 20.0, 0.13790756170858165},
                    // Shown as "Very Small": the tail, still to the same relative error.
                    LargeCase{"Games1022FarAhead", 520, 600, 98, 150.0, 3.910196606482911e-17},
                    // A tie clinched: only the one outcome that loses all 1000
                    // games for the 1st place team ties, Q = 2^-1001.
                    LargeCase{"TieClinchedAfter1000", 500, 500, 0, 500.0, 4.6663180925160944e-302}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProbabilityReference, AgreesWithExactCountsForEveryRaceUpToThirtyGames) {
  int races = 0;
  for (int gl1 = 0; gl1 <= 30; ++gl1) {
    for (int gl2 = 0; gl2 <= 30; ++gl2) {
      for (int ge = 0; ge <= std::min(gl1, gl2); ++ge) {
        const int outside = gl1 + gl2 - 2 * ge;
        const exact::LeadChanges changes(outside, ge);
        const double bound = exact::QRelativeBound(outside, ge);
        const int sum = gl1 + gl2;
        // Leads that fit both schedules, up to the first that decides the race.
        for (int lead2 = sum % 2; lead2 <= sum + 2; lead2 += 2) {
          RaceState s = MakeRace(gl1, gl2, ge, lead2 / 2.0);
          ASSERT_EQ(s.GAError, kFalse);
          int messages = 0;
          ComputeProbability(s, [&](const std::string&) { ++messages; });
          const double expected = changes.Q(lead2);
          ASSERT_EQ(messages, 0);
          if (expected == 0.0) {
            ASSERT_EQ(s.Q, 0.0) << gl1 << ' ' << gl2 << ' ' << ge << ' ' << lead2;
          } else {
            ASSERT_LE(std::fabs(s.Q - expected), bound * expected)
                << gl1 << ' ' << gl2 << ' ' << ge << ' ' << lead2;
          }
          ASSERT_EQ(s.P, 1.0 - s.Q);
          ++races;
        }
      }
    }
  }
  EXPECT_GT(races, 100000);
}

}  // namespace
}  // namespace karvolt
