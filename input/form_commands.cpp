// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/form_commands.h"

#include "input/results.h"

namespace karvolt {

// Fills or clears the fields through RaceForm; only the Test race goes on to UpdateOutput, which
// fills the result labels from the fields just set.
void LoadForm(RaceForm& form, const std::string& today) { form.SetFieldText(Field::Date, today); }

void TestRace(RaceForm& form, RaceState& s, const MessageFn& show) {
  for (const FieldText& entry : kTestRace) form.SetFieldText(entry.field, entry.text);
  UpdateOutput(form, s, show);
}

void ResetForm(RaceForm& form, const std::string& today) {
  for (Field f : {Field::GL1, Field::GL2, Field::GE, Field::GA, Field::TN1, Field::TN2})
    form.SetFieldText(f, "");
  form.SetFieldText(Field::Date, today);
  // The cast relies on Result's values running from 0 to kResultCount - 1.
  for (int i = 0; i < kResultCount; ++i) form.SetResultText(static_cast<Result>(i), "");
}

}  // namespace karvolt
