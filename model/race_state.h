// SPDX-License-Identifier: GPL-3.0-or-later
// The one pennant race on screen, and the magic numbers derived from it.
//
// RaceState is a plain record at the widths the program relies on: games are
// 16-bit, half-games and magic numbers 32-bit, flags 16-bit with True = -1.
// The program's main keeps the one instance and hands it to the window.
#pragma once

#include <cstdint>
#include <string>

namespace karvolt {

using Flag = std::int16_t;
inline constexpr Flag kTrue = -1;
inline constexpr Flag kFalse = 0;

struct RaceState {
  std::string TN1;           // name of the 1st place team, UTF-8
  std::string TN2;           // name of the 2nd place team, UTF-8
  std::int16_t GL1 = 0;      // games left to the 1st place team
  std::int16_t GL2 = 0;      // games left to the 2nd place team
  std::int16_t GE = 0;       // games left against each other (also in GL1 and GL2)
  double GA = 0.0;           // games the 1st place team is ahead, a multiple of 0.5
  std::int32_t GA2 = 0;      // the lead in half-games
  std::int32_t MNT1 = 0;     // magic number to tie, 1st place team
  std::int32_t MNW1 = 0;     // magic number to win, 1st place team
  std::int32_t MNT2 = 0;     // magic number to tie, 2nd place team
  std::int32_t MNW2 = 0;     // magic number to win, 2nd place team
  double P = 0.0;            // 1st place team finishes ahead, a tie counted half
  double Q = 0.0;            // 2nd place team finishes ahead, a tie counted half
  Flag GAError = kFalse;     // GL1 + GL2 + GA2 is odd
  Flag GEError = kFalse;     // GE exceeds GL1 or GL2
  Flag CalcFailed = kFalse;  // no probabilities available
};

// The widths the program relies on.
static_assert(sizeof(RaceState::GL1) == 2 && sizeof(RaceState::GL2) == 2 &&
              sizeof(RaceState::GE) == 2);
static_assert(sizeof(RaceState::GA2) == 4 && sizeof(RaceState::MNT1) == 4 &&
              sizeof(RaceState::MNW1) == 4 && sizeof(RaceState::MNT2) == 4 &&
              sizeof(RaceState::MNW2) == 4);
static_assert(sizeof(Flag) == 2);

// Twice `games`, rounded to the nearest integer with halves to even, held to
// the 32-bit range; NaN gives 0. The lead in half-games:
//   1.5 -> 3   1.25 -> 2 (2.5 to even)   1.75 -> 4   1e300 -> 2147483647
std::int32_t TwiceRoundedHalfEven(double games);

// Writes GA2, MNT1, MNW1, MNT2, MNW2 and GAError, in that order, from GA, GL1
// and GL2.
//   GL1 6, GL2 7, GA 1.5 -> GA2 3, MNT1 5, MNW1 6, MNT2 8, MNW2 9, GAError False
//   GL1 6, GL2 7, GA 1   -> GA2 2, MNT1 5 (floor of 11/2), ..., GAError True
//
// GA2 is GA * 2 rounded half to even. Outside the model's ranges the sums are
// formed exactly in 64 bits rather than at 16/32 bits; every result then still
// fits its 32-bit field, since |GL1 + GL2| <= 65536 and GA2 is a 32-bit value.
// A GA whose double does not fit 32 bits saturates GA2 (NaN gives 0).
// The ranges: GL1, GL2 >= 0, GL1 + GL2 <= 32767, GA2 >= 0 and
// GL1 + GL2 + GA2 <= 2147483647.
void ComputeMagicNumbers(RaceState& s);

}  // namespace karvolt
