// SPDX-License-Identifier: GPL-3.0-or-later
// From the field texts into RaceState, and the two consistency marks.
#pragma once

#include "input/race_form.h"
#include "model/race_state.h"

namespace karvolt {

// Whole-game fields: |v| rounded half to even, into GL1 / GL2 / GE, and the
// digits written back (even when the field already reads so).
//   "007" -> 7   "-4" -> 4   "2.5" -> 2   "3.5" -> 4   "" -> 0
// A value above 32767 is held at 32767, the largest a 16-bit member takes,
// and the field shows 32767: every race with such a field then fails in the
// probability engine with its "Input numbers are too large!" message.
void NormalizeGL1(RaceForm& form, RaceState& s);
void NormalizeGL2(RaceForm& form, RaceState& s);
void NormalizeGE(RaceForm& form, RaceState& s);

// Games ahead: GA2 = 2|v| rounded half to even, GA = GA2 / 2, the field shows
// GA in its shortest form.
//   "1.3" -> "1.5" (GA2 3)   "1.25" -> "1" (GA2 2)   "1.75" -> "2" (GA2 4)
// A GA2 above 2147483647 is held there; the field shows "1073741823.5".
void NormalizeGA(RaceForm& form, RaceState& s);

// The four normalisers (GL1, GL2, GA, GE), the names into TN1 and TN2, the
// games-each-other check with its mark, ComputeMagicNumbers, and the
// games-ahead mark from GAError. Writes no result label.
void CheckInputs(RaceForm& form, RaceState& s);

}  // namespace karvolt
