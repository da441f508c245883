// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "model/race_state.h"

namespace karvolt {
namespace {

struct MagicCase {
  const char* name;
  std::int16_t gl1, gl2;
  double ga;
  std::int32_t ga2, mnt1, mnw1, mnt2, mnw2;
  Flag ga_error;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const MagicCase& c, std::ostream* os) { *os << c.name; }

class MagicNumbers : public testing::TestWithParam<MagicCase> {};

TEST_P(MagicNumbers, DerivesAllSixFields) {
  const MagicCase& c = GetParam();
  RaceState s;
  s.GL1 = c.gl1;
  s.GL2 = c.gl2;
  s.GA = c.ga;
  s.GA2 = 12345;  // stale values from an earlier race must all be replaced
  s.MNT1 = s.MNW1 = s.MNT2 = s.MNW2 = 777;
  s.GAError = c.ga_error ? kFalse : kTrue;
  ComputeMagicNumbers(s);
  EXPECT_EQ(s.GA2, c.ga2);
  EXPECT_EQ(s.MNT1, c.mnt1);
  EXPECT_EQ(s.MNW1, c.mnw1);
  EXPECT_EQ(s.MNT2, c.mnt2);
  EXPECT_EQ(s.MNW2, c.mnw2);
  EXPECT_EQ(s.GAError, c.ga_error);
  // The invariants hold everywhere, also outside the model's ranges.
  EXPECT_EQ(s.MNW1, s.MNT1 + 1);
  EXPECT_EQ(s.MNW2, s.MNT2 + 1);
  EXPECT_EQ(std::int64_t{s.MNT1} + s.MNT2, std::int64_t{s.GL1} + s.GL2);
}

constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Table, MagicNumbers,
    testing::Values(
        MagicCase{"TestRace", 6, 7, 1.5, 3, 5, 6, 8, 9, kFalse},
        MagicCase{"ParityError", 6, 7, 1.0, 2, 5, 6, 8, 9, kTrue},
        MagicCase{"AllZero", 0, 0, 0.0, 0, 0, 1, 0, 1, kFalse},
        MagicCase{"HalfGameNoGamesLeft", 0, 0, 0.5, 1, -1, 0, 1, 2, kTrue},
        MagicCase{"Clinched", 2, 2, 3.0, 6, -1, 0, 5, 6, kFalse},
        MagicCase{"LeadBeyond16Bits", 0, 0, 32769.0, 65538, -32769, -32768, 32769, 32770, kFalse},
        MagicCase{"LargestSum", 16383, 16384, 0.5, 1, 16383, 16384, 16384, 16385, kFalse},
        // A caller that skips the normaliser: GA2 rounds half to even.
        MagicCase{"QuarterRoundsDown", 2, 2, 2.25, 4, 0, 1, 4, 5, kFalse},
        MagicCase{"QuarterRoundsUp", 2, 2, 2.75, 6, -1, 0, 5, 6, kFalse},
        // Outside the ranges: exact values instead of a 16/32-bit overflow.
        MagicCase{"SumAbove16Bits", 32767, 32767, 0.0, 0, 32767, 32768, 32767, 32768, kFalse},
        MagicCase{"SumPlusLeadAbove32Bits", 32767, 1, 1073741823.5, kMax32, -1073725440,
                  -1073725439, 1073758208, 1073758209, kTrue},
        MagicCase{"LeadSaturates", 0, 0, 1e300, kMax32, -1073741824, -1073741823, 1073741824,
                  1073741825, kTrue},
        MagicCase{"NegativeOddSumIsNoParityError", 0, 1, -1.0, -2, 1, 2, 0, 1, kFalse}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MagicNumbers, NanLeadGivesZeroHalfGames) {
  RaceState s;
  s.GL1 = 4;
  s.GA = std::numeric_limits<double>::quiet_NaN();
  ComputeMagicNumbers(s);
  EXPECT_EQ(s.GA2, 0);
  EXPECT_EQ(s.MNT1, 2);
}

}  // namespace
}  // namespace karvolt
