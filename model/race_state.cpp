// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/race_state.h"

#include <cmath>
#include <limits>

namespace karvolt {

std::int32_t TwiceRoundedHalfEven(double games) {
  const double twice = std::nearbyint(games * 2.0);  // the default rounding mode: half to even
  if (std::isnan(twice)) return 0;
  if (twice >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (twice <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(twice);
}

void ComputeMagicNumbers(RaceState& s) {
  s.GA2 = TwiceRoundedHalfEven(s.GA);
  // Within the model's ranges these 64-bit sums equal the checked 16- and
  // 32-bit ones; outside them they stay exact instead of overflowing.
  const std::int64_t sum = std::int64_t{s.GL1} + s.GL2;
  const std::int64_t diff = sum - s.GA2;
  // floor(diff / 2.0): the halving is exact in a double for these magnitudes.
  const std::int64_t mnt1 = static_cast<std::int64_t>(std::floor(static_cast<double>(diff) / 2.0));
  s.MNT1 = static_cast<std::int32_t>(mnt1);
  s.MNW1 = static_cast<std::int32_t>(mnt1 + 1);
  s.MNT2 = static_cast<std::int32_t>(sum - mnt1);
  s.MNW2 = static_cast<std::int32_t>(sum - mnt1 + 1);
  // The remainder takes the sign of the dividend, so only a positive odd sum
  // sets the flag.
  s.GAError = ((sum + s.GA2) % 2 == 1) ? kTrue : kFalse;
}

}  // namespace karvolt
