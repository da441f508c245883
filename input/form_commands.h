// SPDX-License-Identifier: GPL-3.0-or-later
// The commands of the window that work on the fields as a whole: what the
// window shows when it opens, the Test race, and Reset.
#pragma once

#include <array>
#include <string>

#include "input/race_form.h"
#include "model/message_fn.h"
#include "model/race_state.h"

namespace karvolt {

// The Test race, field by field, typed in this order.
inline constexpr std::array<FieldText, kFieldCount> kTestRace = {{
    {Field::GL1, "6"},
    {Field::GL2, "7"},
    {Field::GE, "0"},
    {Field::GA, "1.5"},
    {Field::TN1, "Braves"},
    {Field::TN2, "Giants"},
    {Field::Date, "1993-09-27"},
}};
static_assert(EachFieldOnce(kTestRace), "the Test race fills every field once");

// On opening: the date field shows `today`; every other field stays empty.
void LoadForm(RaceForm& form, const std::string& today);

// Help > Test: the Test race into the seven fields, then UpdateOutput, so
// the window shows P "0.7880", Q "0.2120", 4.7175, 3.7175, 5, 6, 8 and 9.
void TestRace(RaceForm& form, RaceState& s, const MessageFn& show);

// Reset: empties the six fields of the race and the eight result labels, and
// the date field shows `today`. The marks, their colours and the race in
// memory stay as they are, until the next check.
void ResetForm(RaceForm& form, const std::string& today);

}  // namespace karvolt
