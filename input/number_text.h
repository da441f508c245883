// SPDX-License-Identifier: GPL-3.0-or-later
// Reading numbers from field texts and writing the result texts.
//
// The point is the decimal separator in both directions, whatever the
// user's locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace karvolt {

// The leading number of a field's text, as a double.
//   "007" -> 7     "7th" -> 7     "1 2" -> 12    "1,5" -> 1     "1e2" -> 100
//   "-.5e1" -> -5  "1e" -> 1      "&H1F" -> 31   "&O17" -> 15   "abc" -> 0
// Blanks, tabs and line feeds are ignored wherever they stand. The number is
// an optional sign, digits with at most one point and an optional exponent;
// reading stops at the first character that cannot continue it. A text that
// does not begin with a number reads as 0. The decimal digits are converted
// by std::from_chars, so the double is the correctly rounded one; beyond the
// double range the value is +-infinity (or 0 on underflow). "&H" and "&O"
// read hexadecimal and octal digits as a non-negative integer.
double ReadLeadingNumber(std::string_view text);

// How far below a decimal half, in units in the last place of the double, a
// value may lie and still round as the half: about the error of the few
// roundings that computed it (9/32 comes out as 0.28124999999999994, one
// unit below 0.28125).
inline constexpr int kHalfUlps = 4;

// The value rounded to four decimals, a half in the fifth place going away
// from zero, at least one digit before the point, no grouping.
//   0.5 -> "0.5000"   0.21197509765625 -> "0.2120"   25000 -> "25000.0000"
//   110392733.71244979 -> "110392733.7124"   0.28125 -> "0.2813"
// The binary value is rounded once, from its exact decimal expansion; a
// value at most kHalfUlps units below a half rounds up with it, so
// 0.28124999999999994 shows "0.2813", and so does the double nearest to any
// decimal half (12.34565, a hair below 12.34565, shows "12.3457"). Where the
// units are coarse (beyond about 10^10) no value more than an eighth of the
// last decimal below the half counts as the half.
std::string FourDecimalText(double value);

// Plain decimal digits, a minus sign when negative: -32769 -> "-32769".
std::string IntegerText(std::int64_t value);

// Half-games as games in the shortest decimal form, never with an exponent:
// 4 -> "2", 3 -> "1.5", 1 -> "0.5". Requires half_games >= 0.
std::string HalfGameText(std::int32_t half_games);

}  // namespace karvolt
