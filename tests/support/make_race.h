// SPDX-License-Identifier: GPL-3.0-or-later
// A race from its four inputs, with its magic numbers worked out, as the
// model's tests and benchmarks start from.
#pragma once

#include <cstdint>

#include "model/race_state.h"

namespace karvolt::test_support {

inline RaceState MakeRace(int gl1, int gl2, int ge, double ga) {
  RaceState s;
  s.GL1 = static_cast<std::int16_t>(gl1);
  s.GL2 = static_cast<std::int16_t>(gl2);
  s.GE = static_cast<std::int16_t>(ge);
  s.GA = ga;
  ComputeMagicNumbers(s);
  return s;
}

}  // namespace karvolt::test_support
