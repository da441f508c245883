// SPDX-License-Identifier: GPL-3.0-or-later
// The probability engine as it was first written, kept to check the engine
// against bit for bit and to time it in bench/: the four work arrays
// allocated on every call, the recurrences run one after another, and every
// integer step and every stored double checked as it is made, the first
// failure thrown. Same contract as karvolt::ComputeProbability.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/message_fn.h"
#include "model/race_state.h"

namespace karvolt::reference {

// Sums the ways the second team can finish ahead, a tie counting half, and divides by the number
// of equally likely outcomes to get Q, with P as the rest. ComputeProbability wraps
// detail::Compute, which reads GL1, GL2, GE and MNT1, so MNT1 must be worked out beforehand. The
// checked helpers throw Failure, which the wrapper turns into a message and zeroed results.
inline constexpr std::string_view kOverflow = "Overflow";
inline constexpr std::string_view kOutOfMemory = "Out of memory";
inline constexpr std::string_view kBadRace = "Subscript out of range";

namespace detail {

struct Failure {
  std::string_view description;
};

[[noreturn]] inline void Overflow() { throw Failure{kOverflow}; }

// The builtin tests the exact sum against the 16-bit result, not the 32-bit operands, so 32767 + 1
// throws instead of wrapping.
inline std::int16_t Add16(std::int32_t a, std::int32_t b) {
  std::int16_t r;
  if (__builtin_add_overflow(a, b, &r)) Overflow();
  return r;
}

inline std::int16_t Sub16(std::int32_t a, std::int32_t b) {
  std::int16_t r;
  if (__builtin_sub_overflow(a, b, &r)) Overflow();
  return r;
}

inline std::int16_t Mul16(std::int32_t a, std::int32_t b) {
  std::int16_t r;
  if (__builtin_mul_overflow(a, b, &r)) Overflow();
  return r;
}

inline std::int32_t Sub32(std::int32_t a, std::int32_t b) {
  std::int32_t r;
  if (__builtin_sub_overflow(a, b, &r)) Overflow();
  return r;
}

inline std::int16_t To16(std::int64_t v) {
  if (v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max())
    Overflow();
  return static_cast<std::int16_t>(v);
}

// Checked after narrowing, since a finite long double can still become infinite as a double.
inline double Store(long double v) {
  const double d = static_cast<double>(v);
  if (!std::isfinite(d)) Overflow();
  return d;
}

inline double Divide(long double num, long double den) {
  if (den == 0.0L) Overflow();
  return Store(num / den);
}

// Each coefficient is the one before times (n - i + 1) / i: n = 4 gives 1, 4, 6, 4, 1. `c` must
// hold last + 1 entries.
inline void BinomialRow(double n, std::vector<double>& c, int last) {
  double x = n;
  double m = 1.0;
  c[0] = 1.0;
  for (int i = 1; i <= last; ++i) {
    c[i] = Divide(static_cast<long double>(x) * c[i - 1], m);
    x = Store(x - 1.0);
    m = Store(m + 1.0);
  }
}

inline void Compute(RaceState& s) {
  if (s.GE < 0) throw Failure{kBadRace};
  const std::size_t ge_size = static_cast<std::size_t>(s.GE) + 1;
  // Clamped because the allocation comes before To16 rejects an MNT1 outside 16 bits.
  const std::size_t mn_size =
      static_cast<std::size_t>(std::clamp<std::int32_t>(s.MNT1, 0, 32767)) + 1;
  std::vector<double> CE(ge_size), SE(ge_size), CN(mn_size), WT(mn_size);

  const std::int16_t N = Sub16(Sub16(Add16(s.GL2, s.GL1), s.GE), s.GE);
  const std::int16_t n = To16(s.MNT1);
  // Coefficients past a non-negative N are zero, so stopping there loses nothing.
  const int terms = N >= 0 ? std::min<int>(n, N) : n;
  BinomialRow(N, CN, terms);

  BinomialRow(s.GE, CE, s.GE);
  SE[0] = 2.0;
  for (int i = 1; i <= s.GE; ++i) SE[i] = Store(2.0L * CE[i] + SE[i - 1]);

  for (int j = 0; j <= terms; ++j) {
    const std::int32_t r = Sub32(s.MNT1, j);
    const std::int16_t A = To16(r >> 1);
    if (A > s.GE) {
      WT[j] = SE[s.GE];
    } else {
      WT[j] = SE[A];
      // SE holds doubled sums, so taking CE[A] off once leaves an exact tie at half weight.
      if (Mul16(2, A) == r) WT[j] = Store(WT[j] - CE[A]);
    }
  }

  s.Q = 0.0;
  for (int k = 0; k <= terms; ++k) {
    s.Q = Store(static_cast<long double>(CN[k]) * WT[k] + s.Q);
  }

  // The extra 1 cancels the doubled weights. For 6, 7, 0 and MNT1 5, the sum 3473 over 2^14 gives
  // 0.2120.
  const std::int16_t E = Add16(Sub16(Add16(s.GL2, s.GL1), s.GE), 1);
  const double exponent = Store(std::log(2.0) * E);
  const double divisor = std::exp(exponent);
  if (!std::isfinite(divisor) || divisor == 0.0) Overflow();
  s.Q = Store(s.Q / divisor);

  s.P = Store(1.0 - s.Q);
}

}  // namespace detail

inline void ComputeProbability(RaceState& s, const MessageFn& show) {
  s.CalcFailed = kFalse;
  std::optional<std::string_view> failed;
  try {
    detail::Compute(s);
  } catch (const detail::Failure& f) {
    failed = f.description;
  } catch (const std::bad_alloc&) {
    failed = kOutOfMemory;
  }
  if (!failed) return;
  if (show) show("\"" + std::string(*failed) + "\"\n\nInput numbers are too large!");
  // A throw midway can leave a partial sum in Q.
  s.P = 0.0;
  s.Q = 0.0;
  s.CalcFailed = kTrue;
}

}  // namespace karvolt::reference
