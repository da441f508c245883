// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/probability.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <vector>

namespace karvolt {

std::string FailureMessage(std::string_view description) {
  std::string text;
  text.reserve(description.size() + 34);
  text += '"';
  text += description;
  text += "\"\n\nInput numbers are too large!";
  return text;
}

namespace {

// Thrown inside the engine only; it never leaves ComputeProbability.
struct Failure {
  std::string_view description;
};

[[noreturn]] void Overflow() { throw Failure{kOverflow}; }

std::int16_t Add16(std::int32_t a, std::int32_t b) {
  std::int16_t r;
  if (__builtin_add_overflow(a, b, &r)) Overflow();
  return r;
}

std::int16_t Sub16(std::int32_t a, std::int32_t b) {
  std::int16_t r;
  if (__builtin_sub_overflow(a, b, &r)) Overflow();
  return r;
}

std::int16_t Mul16(std::int32_t a, std::int32_t b) {
  std::int16_t r;
  if (__builtin_mul_overflow(a, b, &r)) Overflow();
  return r;
}

std::int32_t Sub32(std::int32_t a, std::int32_t b) {
  std::int32_t r;
  if (__builtin_sub_overflow(a, b, &r)) Overflow();
  return r;
}

std::int16_t To16(std::int64_t v) {
  if (v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max())
    Overflow();
  return static_cast<std::int16_t>(v);
}

// Every double the engine stores goes through here: too large, infinite or
// not a number is an overflow (an invalid operation is reported the same way).
double Store(long double v) {
  const double d = static_cast<double>(v);
  if (!std::isfinite(d)) Overflow();
  return d;
}

double Divide(long double num, long double den) {
  if (den == 0.0L) Overflow();
  return Store(num / den);
}

// c(0) .. c(last) = C(n, 0) .. C(n, last) by c(i) = (x * c(i - 1)) / m, with
// x counting down from n and m up from 1: the product and the quotient are
// formed in long double, each stored value is checked.
void BinomialRow(double n, std::vector<double>& c, int last) {
  double x = n;
  double m = 1.0;
  c[0] = 1.0;
  for (int i = 1; i <= last; ++i) {
    c[i] = Divide(static_cast<long double>(x) * c[i - 1], m);
    x = Store(x - 1.0);
    m = Store(m + 1.0);
  }
}

void Compute(RaceState& s) {
  // The rows. CN and WT run 0 .. MNT1; the 16-bit MNT1 below fails on any
  // MNT1 above 32767 before they are read, so no more than 32768 elements
  // are ever needed.
  if (s.GE < 0) throw Failure{kBadRace};
  const std::size_t ge_size = static_cast<std::size_t>(s.GE) + 1;
  const std::size_t mn_size =
      static_cast<std::size_t>(std::clamp<std::int32_t>(s.MNT1, 0, 32767)) + 1;
  std::vector<double> CE(ge_size), SE(ge_size), CN(mn_size), WT(mn_size);

  // N, the games both teams play against other opponents.
  const std::int16_t N = Sub16(Sub16(Add16(s.GL2, s.GL1), s.GE), s.GE);

  // CN(i) = C(N, i), the outcomes of the other games with M = i. Once i
  // passes N the factor reaches 0 and every later CN(i) is a zero (of
  // alternating sign); the head-to-head weights and the sum for Q would then
  // only add zeros, so all three stop at N. The arrays start out zero.
  const std::int16_t n = To16(s.MNT1);
  const int terms = N >= 0 ? std::min<int>(n, N) : n;
  BinomialRow(N, CN, terms);

  // CE(h) = C(GE, h) over the head-to-head games, and its running sum,
  // doubled: SE(h) = 2 * (CE(0) + ... + CE(h)).
  BinomialRow(s.GE, CE, s.GE);
  SE[0] = 2.0;
  for (int i = 1; i <= s.GE; ++i) SE[i] = Store(2.0L * CE[i] + SE[i - 1]);

  // WT(j) counts, doubled, the head-to-head outcomes that leave the
  // 2nd place team ahead, plus those that leave the teams level.
  for (int j = 0; j <= terms; ++j) {
    const std::int32_t r = Sub32(s.MNT1, j);
    // floor(r / 2.0) without the round trip through a double: an arithmetic
    // shift floors in the same way for every 32-bit r.
    const std::int16_t A = To16(r >> 1);
    if (A > s.GE) {
      WT[j] = SE[s.GE];
    } else {
      WT[j] = SE[A];
      if (Mul16(2, A) == r) WT[j] = Store(WT[j] - CE[A]);
    }
  }

  // Q, not yet divided: the sum of CN(k) * WT(k), accumulated in the field
  // itself.
  s.Q = 0.0;
  for (int k = 0; k <= terms; ++k) {
    s.Q = Store(static_cast<long double>(CN[k]) * WT[k] + s.Q);
  }

  // The divisor 2^E, E = all distinct games left plus one (for the doubled
  // weights), through the logarithm and the exponential.
  const std::int16_t E = Add16(Sub16(Add16(s.GL2, s.GL1), s.GE), 1);
  const double exponent = Store(std::log(2.0) * E);
  const double divisor = std::exp(exponent);
  if (!std::isfinite(divisor) || divisor == 0.0) Overflow();
  s.Q = Store(s.Q / divisor);

  // P is the complement.
  s.P = Store(1.0 - s.Q);
}

}  // namespace

void ComputeProbability(RaceState& s, const MessageFn& show) {
  s.CalcFailed = kFalse;
  std::optional<std::string_view> failed;
  try {
    Compute(s);
  } catch (const Failure& f) {
    failed = f.description;
  } catch (const std::bad_alloc&) {
    failed = kOutOfMemory;
  }
  if (!failed) return;
  // The work arrays are gone by now; the message comes before the fallback.
  if (show) show(FailureMessage(*failed));
  s.P = 0.0;
  s.Q = 0.0;
  s.CalcFailed = kTrue;
}

}  // namespace karvolt
