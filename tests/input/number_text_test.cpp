// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include "input/number_text.h"

namespace karvolt {
namespace {

struct ReadCase {
  const char* text;
  double value;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ReadNumber : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadNumber, ReadsTheLeadingNumber) {
  const ReadCase& c = GetParam();
  const double v = ReadLeadingNumber(c.text);
  if (std::isinf(c.value)) {
    EXPECT_EQ(v, c.value);
  } else {
    EXPECT_DOUBLE_EQ(v, c.value) << '"' << c.text << '"';
  }
}

constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Rules, ReadNumber,
    testing::Values(
        // Nothing that begins a number reads as 0.
        ReadCase{"", 0}, ReadCase{"abc", 0}, ReadCase{"+", 0}, ReadCase{"-", 0}, ReadCase{".", 0},
        ReadCase{"-.", 0}, ReadCase{"e5", 0}, ReadCase{"nan", 0}, ReadCase{"inf", 0},
        ReadCase{"0x10", 0},
        // Digits, a sign, one point, an exponent.
        ReadCase{"007", 7}, ReadCase{"-4", -4}, ReadCase{"+5", 5}, ReadCase{"7th", 7},
        ReadCase{"1e2", 100}, ReadCase{"1E2", 100}, ReadCase{"1e+2", 100}, ReadCase{"1e-2", 0.01},
        ReadCase{"2.5", 2.5}, ReadCase{".5", 0.5}, ReadCase{"5.", 5}, ReadCase{"-.5e1", -5},
        ReadCase{"1.2.3", 1.2}, ReadCase{"1e2e3", 100},
        // An exponent without digits is not part of the number.
        ReadCase{"1e", 1}, ReadCase{"1e+", 1}, ReadCase{"1e-x", 1},
        // Blanks, tabs and line feeds vanish wherever they stand; a comma ends.
        ReadCase{"1 2", 12}, ReadCase{" \t1\n2 ", 12}, ReadCase{"- 1 . 5", -1.5},
        ReadCase{"1 e 2", 100}, ReadCase{"1,5", 1}, ReadCase{"1\r2", 1},
        // Hexadecimal and octal.
        ReadCase{"&H1F", 31}, ReadCase{"&h1f", 31}, ReadCase{"&O17", 15}, ReadCase{"&o17", 15},
        ReadCase{"&O8", 0}, ReadCase{"&H", 0}, ReadCase{"&X1", 0}, ReadCase{"&", 0},
        ReadCase{"& H 10", 16}, ReadCase{"&HFFFFFFFFFF", 1099511627775.0},
        // Beyond the double range.
        ReadCase{"1e999", kInf}, ReadCase{"-1e999", -kInf}, ReadCase{"1e-999", 0},
        ReadCase{"0.000001e-320", 0}, ReadCase{"123456789e301", kInf},
        ReadCase{"1e99999999999999999999", kInf}),
    [](const auto& info) {
      // Row names from the text: letters and digits kept, the rest as '_'.
      std::string name;
      for (const char* p = info.param.text; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name + "_" + std::to_string(info.index);
    });

TEST(ReadNumber, ConvertsToTheCorrectlyRoundedDouble) {
  EXPECT_EQ(ReadLeadingNumber("0.1"), 0.1);
  EXPECT_EQ(ReadLeadingNumber("2.2250738585072011e-308"), 2.2250738585072011e-308);
  // Halfway between two doubles, decided only by the last digit.
  EXPECT_EQ(ReadLeadingNumber("9007199254740993"), 9007199254740992.0);
  EXPECT_EQ(ReadLeadingNumber("9007199254740993.0000000001"), 9007199254740994.0);
}

struct FourCase {
  const char* name;
  double value;
  const char* text;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const FourCase& c, std::ostream* os) { *os << c.name; }

// The double `n` units in the last place below `x` (x > 0).
double UlpsBelow(double x, int n) {
  while (n-- > 0) x = std::nextafter(x, 0.0);
  return x;
}

class FourDecimals : public testing::TestWithParam<FourCase> {};

TEST_P(FourDecimals, RoundsTheBinaryValueOnceHalfAwayFromZero) {
  EXPECT_EQ(FourDecimalText(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FourDecimals,
    testing::Values(
        FourCase{"Zero", 0.0, "0.0000"}, FourCase{"Half", 0.5, "0.5000"},
        FourCase{"TestRaceQ", 0.21197509765625, "0.2120"},
        FourCase{"TestRaceP", 0.78802490234375, "0.7880"},
        FourCase{"WholeNumber", 25000, "25000.0000"},
        // Halves of those: nothing near a rounding point.
        FourCase{"HalfOfHalf", 0.25, "0.2500"},
        FourCase{"HalfOfTestRaceQ", 0.105987548828125, "0.1060"},
        FourCase{"HalfOfWholeNumber", 12500, "12500.0000"},
        // A half in the fifth place, exact in binary, and just below it.
        FourCase{"ExactHalfAtFifth", 0.28125, "0.2813"}, FourCase{"ExactHalfP", 0.71875, "0.7188"},
        FourCase{"OneUlpBelowHalf", UlpsBelow(0.28125, 1), "0.2813"},
        FourCase{"FourUlpsBelowHalf", UlpsBelow(0.28125, kHalfUlps), "0.2813"},
        FourCase{"FiveUlpsBelowHalf", UlpsBelow(0.28125, kHalfUlps + 1), "0.2812"},
        FourCase{"JustBelowHalf", 0.2812499, "0.2812"},
        FourCase{"JustAboveHalf", 0.2812501, "0.2813"},
        // The doubles nearest to decimal halves, a hair below or above them.
        FourCase{"HalfBinaryBelow", 12.34565, "12.3457"},  // the double is 12.345649999...
        FourCase{"SmallestShownAsNonZero", 0.00005, "0.0001"},
        FourCase{"CarryIntoUnits", 0.99995, "1.0000"},
        FourCase{"CarryAcrossNines", 9.99995, "10.0000"},
        FourCase{"HalfAtTenToTheEight", 100000000.00005, "100000000.0001"},
        FourCase{"HalfAtTenToTheNine", 1000000000.00005, "1000000000.0001"},
        FourCase{"HalfJustBelowThreshold", 9999999999.99985, "9999999999.9999"},
        FourCase{"BelowSmallest", 0.0000499999, "0.0000"},
        FourCase{"FarBelow", 4.76837158203125e-07, "0.0000"},
        FourCase{"Subnormal", 5e-324, "0.0000"}, FourCase{"NoCarry", 0.99994999, "0.9999"},
        // Large odds: the last decimal comes from the binary value itself, not
        // from a form cut to 15 digits (1, 39, 1, 17 and 1, 36, 1, 17).
        FourCase{"TenToTheEight", 100000000.0, "100000000.0000"},
        FourCase{"OddsThirteenUlpsBelowHalf", 110392733.7124498, "110392733.7124"},
        FourCase{"OddsEightUlpsBelowHalf", 3714566310.0540462, "3714566310.0540"},
        FourCase{"TenToTheNine", 1000000000.0, "1000000000.0000"},
        FourCase{"OddsTenTwenty", 2097152.0, "2097152.0000"},
        FourCase{"OddsSixteen", 8589934591.000001, "8589934591.0000"},
        FourCase{"OddsJustBelowThreshold", 9999999999.9999, "9999999999.9999"},
        FourCase{"OneUlpBelowThreshold", UlpsBelow(9999999999.9999, 1), "9999999999.9999"},
        FourCase{"BelowThresholdRoundsDown", 9999999999.99984, "9999999999.9998"},
        // Where one unit in the last place is coarser than the last decimal
        // (2^40 + 3 * 2^-12 = ...776.000732421875), the half is not reached.
        FourCase{"CoarseUnits", 0x1p40 + 0x3p-12, "1099511627776.0007"},
        FourCase{"Huge", 1e20, "100000000000000000000.0000"}, FourCase{"Negative", -0.5, "-0.5000"},
        FourCase{"NegativeRoundsToZero", -0.00001, "0.0000"},
        FourCase{"NegativeHalf", -0.28125, "-0.2813"},
        FourCase{"NegativeFewUlpsBelowHalf", -UlpsBelow(0.28125, 2), "-0.2813"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HalfGameText, ShortestFormWithoutExponent) {
  EXPECT_EQ(HalfGameText(0), "0");
  EXPECT_EQ(HalfGameText(1), "0.5");
  EXPECT_EQ(HalfGameText(3), "1.5");
  EXPECT_EQ(HalfGameText(4), "2");
  EXPECT_EQ(HalfGameText(2000000000), "1000000000");
  EXPECT_EQ(HalfGameText(2147483647), "1073741823.5");
}

}  // namespace
}  // namespace karvolt
