// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/probability.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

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

// The two texts a failure can show, made once before main so that a failure,
// like a success, allocates nothing.
const std::string kOverflowMessage = FailureMessage(kOverflow);
const std::string kBadRaceMessage = FailureMessage(kBadRace);

bool Fits16(std::int32_t v) {
  return v >= std::numeric_limits<std::int16_t>::min() &&
         v <= std::numeric_limits<std::int16_t>::max();
}

// Rows of CE and SE, GE 0 .. kMaxGE. From GE = 1023 on, SE(GE) would be
// 2^(GE + 1) >= 2^1024, beyond the largest double (the recurrence is off by
// some GE units in the last place, never by the gap of 2^971 below 2^1024),
// so such a race is an overflow before anything is computed.
constexpr int kMaxGE = 1022;

// P and Q of the race, or the message of its failure. Nothing is written to
// the race before the computation has succeeded. Inlined by force: with its
// 24 KiB frame the compiler keeps it a function of its own, and that second
// call is a noticeable share of a small race's time (docs/performance.md).
[[gnu::always_inline]] inline const std::string* Compute(RaceState& s) {
  if (s.GE < 0) return &kBadRaceMessage;

  // N, the games both teams play against other opponents, E the distinct
  // games left plus one (for the doubled weights), and MNT1 in 16 bits:
  // each step a checked 16-bit operation.
  const std::int32_t sum = s.GL2 + s.GL1;
  if (!Fits16(sum) || !Fits16(sum - s.GE) || !Fits16(sum - 2 * s.GE) || !Fits16(sum - s.GE + 1) ||
      !Fits16(s.MNT1))
    return &kOverflowMessage;
  const int N = sum - 2 * s.GE;
  const int E = sum - s.GE + 1;
  const int n = s.MNT1;
  const int G = s.GE;
  if (G > kMaxGE) return &kOverflowMessage;

  // The divisor 2^E through the logarithm and the exponential. It needs
  // nothing below, so it is made first and runs beside the recurrences.
  const double divisor = std::exp(std::log(2.0) * E);

  // CN(i) = C(N, i), the outcomes of the other games with M = i, for
  // i = 0 .. T. Once i passes N the factor reaches 0 and every later term is
  // a zero, so the sum stops at N.
  const int T = N >= 0 ? std::min(n, N) : n;

  // CE(h) = C(GE, h) over the head-to-head games and SE(h) = 2 * (CE(0) +
  // ... + CE(h)), with the first CN beside them: the three chains do not
  // wait for each other. Stack rows, not initialised: each element is
  // written before it is read.
  double CE[kMaxGE + 1];
  double SE[kMaxGE + 1];
  double CN[kMaxGE + 1];
  CE[0] = 1.0;
  SE[0] = 2.0;
  CN[0] = 1.0;
  // Each step is C(x, i) = (x * C(x, i - 1)) / m, x counting down from GE
  // or N and m up from 1, the product and the quotient formed in long
  // double and the result stored as a double. The counters stay in long
  // double: exact, and no round trip through memory as an int would need.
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

  // WT(k) counts, doubled, the head-to-head outcomes that leave the 2nd
  // place team ahead, plus those that leave the teams level, when k of the
  // other games go the 1st place team's way.
  const auto weight = [&](int k) {
    const int r = n - k;  // 0 .. n
    const int A = r >> 1;
    if (A > G) return SE[G];
    return (r & 1) ? SE[A] : SE[A] - CE[A];
  };

  // Q, not yet divided: the sum of CN(k) * WT(k) in ascending k. Where T
  // passes GE the CN chain goes on here, beside the sum.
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

  // The checks, once, as one test. The rows and the weights are finite
  // when SE(GE) is (SE grows with h and bounds CE). A CN that overflowed
  // makes its term, its weight being finite and above 0, and so every later
  // sum infinite or not a number; a sum once not finite stays so, and so
  // does its quotient by a finite divisor other than 0. So SE(GE), the
  // divisor and Q stand for every double stored above.
  q /= divisor;
  const bool stored =
      std::isfinite(SE[G]) & std::isfinite(divisor) & (divisor != 0.0) & std::isfinite(q);
  if (!stored) return &kOverflowMessage;
  // P is the complement, finite whenever Q is.
  s.Q = q;
  s.P = 1.0 - q;
  return nullptr;
}

// The failure path: the message first, then the fallback.
[[gnu::cold, gnu::noinline]] void Fail(RaceState& s, const MessageFn& show,
                                       const std::string& message) {
  if (show) show(message);
  s.P = 0.0;
  s.Q = 0.0;
  s.CalcFailed = kTrue;
}

}  // namespace

void ComputeProbability(RaceState& s, const MessageFn& show) {
  s.CalcFailed = kFalse;
  if (const std::string* failed = Compute(s)) Fail(s, show, *failed);
}

}  // namespace karvolt
