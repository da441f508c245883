// SPDX-License-Identifier: GPL-3.0-or-later
// From the field texts to the eight result labels in one pass:
// CheckInputs -> ComputeProbability (unless GEError) -> the result texts.
#pragma once

#include "input/race_form.h"
#include "model/probability.h"
#include "model/race_state.h"

namespace karvolt {

inline constexpr double kOddsThreshold = 9999999999.9999;

// Fills the result labels of `form` from the race:
//   6, 7, 0, 1.5 -> P "0.7880", Q "0.2120", 1/Q "4.7175", P/Q "3.7175", 5 6 8 9
//   2, 2, 0, 5   -> P "One", Q "Zero", the other six empty
//   10, 10, 0, 10 -> P "Almost 1.0000", Q "Very Small", odds and magic numbers
//   17, 17, 0, 17 -> both odds "> 10^10"
// With GEError all eight are empty and nothing is shown. An engine failure
// shows its message through `show` while the labels still hold their old
// texts, then empties all eight.
void UpdateOutput(RaceForm& form, RaceState& s, const MessageFn& show);

}  // namespace karvolt
