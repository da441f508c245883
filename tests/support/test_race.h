// SPDX-License-Identifier: GPL-3.0-or-later
// The Test race as the tests expect to see it: its seven field texts and the
// eight result texts the window shows after Help > Test, written out here on
// their own rather than taken from the program's copy, so that a change
// there shows up as a failure. Plain C++, for the GoogleTest and Qt Test
// suites alike.
#pragma once

#include <array>
#include <string>

#include "input/race_form.h"

namespace karvolt::test_support {

// The texts of `table`, each at its field's place.
inline ByField<std::string> TextsByField(const std::array<FieldText, kFieldCount>& table) {
  ByField<std::string> texts;
  for (const FieldText& entry : table) texts[entry.field] = entry.text;
  return texts;
}

inline const ByField<std::string> kTestRaceFields = TextsByField({{
    {Field::GL1, "6"},
    {Field::GL2, "7"},
    {Field::GE, "0"},
    {Field::GA, "1.5"},
    {Field::TN1, "Braves"},
    {Field::TN2, "Giants"},
    {Field::Date, "1993-09-27"},
}});
// P, Q, 1/Q, P/Q, MNT1, MNW1, MNT2, MNW2.
inline const ByResult<std::string> kTestRaceResults = {"0.7880", "0.2120", "4.7175", "3.7175",
                                                       "5",      "6",      "8",      "9"};

// The texts joined by "|", as the window tests compare a row of controls.
template <std::size_t N>
std::string Joined(const std::array<std::string, N>& texts) {
  std::string joined = texts[0];
  for (std::size_t i = 1; i < N; ++i) joined += "|" + texts[i];
  return joined;
}

// The window after Help > Test.
inline PlainForm TestRaceForm() {
  PlainForm form;
  form.fields = kTestRaceFields;
  form.results = kTestRaceResults;
  return form;
}

}  // namespace karvolt::test_support
