// SPDX-License-Identifier: GPL-3.0-or-later
// An independent reference for the probability engine, for the tests and the
// fuzzer: the outcomes of all remaining games counted in exact integers, by
// the change they bring to the 1st place team's lead in half-games. A game
// against another opponent moves the lead by one half-game either way, a
// head-to-head game by two; the 2nd place team finishes ahead when the lead
// ends below zero, level when it ends at zero. Nothing here knows MNT1 or the
// engine's recurrences.
//
//   LeadChanges(13, 0), lead 3 half-games (the Test race) -> Q 3473 / 16384
//   LeadChanges(2, 2),  lead 2 (3, 3, 2, 1)                -> Q 9 / 32
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace karvolt::exact {

// Up to 62 games: the doubled count of the outcomes, 2^(games + 1), still
// fits 64 bits, and so does every binomial coefficient on the way.
inline constexpr int kMaxGames = 62;

// C(n, k) for 0 <= k <= n <= kMaxGames, by Pascal's rule.
inline constexpr auto kBinomial = [] {
  std::array<std::array<std::uint64_t, kMaxGames + 1>, kMaxGames + 1> b{};
  for (int n = 0; n <= kMaxGames; ++n) {
    b[n][0] = 1;
    for (int k = 1; k <= n; ++k) b[n][k] = b[n - 1][k - 1] + b[n - 1][k];
  }
  return b;
}();

// The outcomes of `outside` games against other opponents and `h2h`
// head-to-head games, by the change of the lead in half-games:
// counts[change + offset], offset = outside + 2 * h2h. They add up to
// 2^(outside + h2h). Requires outside, h2h >= 0 and outside + h2h <= kMaxGames.
struct LeadChanges {
  LeadChanges(int outside, int h2h) : offset(outside + 2 * h2h), counts(2 * offset + 1) {
    for (int x = 0; x <= outside; ++x)
      for (int h = 0; h <= h2h; ++h)
        counts[(2 * x - outside) + (4 * h - 2 * h2h) + offset] +=
            kBinomial[outside][x] * kBinomial[h2h][h];
  }

  // Q for a race that starts `lead2` half-games ahead: the outcomes that
  // leave the 2nd place team ahead, plus half those that end level, over all
  // outcomes, as the double nearest the exact fraction. (The doubled counts
  // fit 64 bits and their total is a power of two, so the long double
  // quotient is exact and the one rounding is to double.)
  double Q(std::int64_t lead2) const {
    std::uint64_t weighted = 0, total = 0;
    for (int i = 0; i < static_cast<int>(counts.size()); ++i) {
      const std::int64_t final_lead = lead2 + i - offset;
      total += counts[i];
      if (final_lead < 0) weighted += 2 * counts[i];
      if (final_lead == 0) weighted += counts[i];
    }
    return static_cast<double>(static_cast<long double>(weighted) / (2.0L * total));
  }

  int offset;
  std::vector<std::uint64_t> counts;
};

// How far the engine's Q may lie from the exact one, relative to it, for a
// race of `outside` games against other opponents and `h2h` head-to-head
// games (first order in the unit roundoff u = 2^-53 of a double):
// - each step of a binomial row forms x * c / m in long double and stores
//   it, one rounding of u (plus two of 2^-64): CN(i) is within i steps, at
//   most `outside`, and CE(h) within `h2h`;
// - SE(h), a sum of positive terms, adds one rounding per term: 2 * h2h;
// - WT = SE(A) - CE(A) is at least half of SE(A) and at least CE(A), so
//   the subtraction at most doubles SE's error and adds CE's: 5 * h2h + 1;
// - the weighted sum of positive terms adds one rounding per term (at most
//   `outside` + 1) to the largest term error, outside + 5 * h2h + 1;
// - the divisor exp(ln(2) * E), E = outside + h2h + 1: the double ln(2)
//   lies 2.3e-17 below ln 2 (E times that in the exponent), the product
//   rounds by half an ulp (at most u * E * ln 2), and exp and the division
//   add a rounding each. Measured on this machine, exp(ln(2) * E) / 2^E - 1
//   reaches 8.0e-14 at E = 994, against the 1.0e-13 allowed here;
// - the reference itself is rounded once to double.
// For 1022 games that is at most 3.3e-13 without and 6.7e-13 with
// head-to-head games; the measured errors of a few hundred such races stay
// below 1e-13, most of it the divisor's.
inline double QRelativeBound(int outside, int h2h) {
  constexpr double u = 0x1p-53;
  constexpr double ld = 0x1p-64;
  const double steps = 2.0 * outside + 5.0 * h2h + 4.0;
  const double divisor = (outside + h2h + 1) * (2.4e-17 + u * 0.6931471805599453) + 2.0 * u;
  return steps * (u + 2.0 * ld) + divisor;
}

}  // namespace karvolt::exact
