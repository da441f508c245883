// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace karvolt {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

double ReadRadix(std::string_view s, int radix) {
  double value = 0.0;
  for (char c : s) {
    int d;
    if (IsDigit(c)) {
      d = c - '0';
    } else if (radix == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
      d = (c | 0x20) - 'a' + 10;
    } else {
      break;
    }
    if (d >= radix) break;
    value = value * radix + d;  // exact up to 2^53, infinity far beyond
  }
  return value;
}

}  // namespace

double ReadLeadingNumber(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n') s += c;

  if (s.size() >= 2 && s[0] == '&') {
    const char kind = static_cast<char>(s[1] | 0x20);
    if (kind == 'h') return ReadRadix(std::string_view(s).substr(2), 16);
    if (kind == 'o') return ReadRadix(std::string_view(s).substr(2), 8);
    return 0.0;
  }

  // Scan the longest prefix that forms a number: [sign] digits [. digits] [e [sign] digits].
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const std::size_t mantissa_begin = i;
  std::int64_t integer_digits = 0;  // significant digits before the point
  std::int64_t leading_zeros = 0;   // zeros after the point before the first other digit
  bool seen_nonzero = false, any_digit = false;
  while (i < s.size() && IsDigit(s[i])) {
    any_digit = true;
    if (s[i] != '0') seen_nonzero = true;
    if (seen_nonzero) ++integer_digits;
    ++i;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) {
      any_digit = true;
      if (s[i] != '0') seen_nonzero = true;
      if (!seen_nonzero) ++leading_zeros;
      ++i;
    }
  }
  if (!any_digit) return 0.0;
  const std::size_t mantissa_end = i;
  std::size_t end = i;
  std::int64_t exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    bool exp_negative = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp_negative = s[j++] == '-';
    if (j < s.size() && IsDigit(s[j])) {
      while (j < s.size() && IsDigit(s[j])) {
        if (exponent < 1'000'000'000) exponent = exponent * 10 + (s[j] - '0');
        ++j;
      }
      if (exp_negative) exponent = -exponent;
      end = j;
    }
  }

  // from_chars takes no '+' and no sign at all here: the sign is applied after.
  std::string token = s.substr(mantissa_begin, mantissa_end - mantissa_begin);
  if (end > mantissa_end) {
    token += 'e';
    token += std::to_string(exponent);
  }
  double value = 0.0;
  const std::errc ec = std::from_chars(token.data(), token.data() + token.size(), value).ec;
  if (ec == std::errc::result_out_of_range) {
    // Out of range either way; the decimal exponent of the leading digit tells which.
    const std::int64_t magnitude =
        exponent + (integer_digits > 0 ? integer_digits : -leading_zeros);
    value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

std::string FourDecimalText(double value) {
  if (!std::isfinite(value)) return value != value ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);

  // magnitude = mantissa * 2^-shift exactly, with a 53-bit mantissa: one
  // unit in the last place is 2^-shift.
  int exponent = 0;
  const double fraction = std::frexp(magnitude, &exponent);
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  const int shift = 53 - exponent;

  // The digits of magnitude * 10^4, rounded once.
  std::string scaled;
  if (shift <= 0) {
    // A whole number of 2^53 or more: its exact digits, and four zeros.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::fixed, 0);
    scaled.assign(buf, res.ptr);
    scaled += "0000";
  } else {
    // magnitude * 10^4 = scaled_units * 2^-shift: below 2^67, so exact in
    // 128 bits. One decimal step of the result is 2^shift units and one
    // unit in the last place of the value 10^4 units.
    __extension__ typedef unsigned __int128 Wide;
    const Wide units = static_cast<Wide>(mantissa) * 10000u;
    Wide whole = 0;
    if (shift < 128) {
      whole = units >> shift;
      const Wide rest = units - (whole << shift);
      const Wide half = static_cast<Wide>(1) << (shift - 1);
      // A value a few units in the last place below a half counts as the
      // half, but never more than an eighth of a step below it.
      const Wide near = std::min<Wide>(static_cast<Wide>(kHalfUlps) * 10000u, half >> 2);
      if (rest + near >= half) ++whole;
    }  // else below 2^-61: far from any half
    do {
      scaled.insert(scaled.begin(), static_cast<char>('0' + static_cast<int>(whole % 10u)));
      whole /= 10u;
    } while (whole != 0);
  }
  const bool zero = scaled.find_first_not_of('0') == std::string::npos;
  if (scaled.size() < 5) scaled.insert(0, 5 - scaled.size(), '0');
  scaled.insert(scaled.size() - 4, 1, '.');
  return (negative && !zero) ? "-" + scaled : scaled;
}

std::string IntegerText(std::int64_t value) { return std::to_string(value); }

std::string HalfGameText(std::int32_t half_games) {
  std::string text = std::to_string(half_games / 2);
  if (half_games % 2 != 0) text += ".5";
  return text;
}

}  // namespace karvolt
