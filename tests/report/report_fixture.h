// SPDX-License-Identifier: GPL-3.0-or-later
// The program lines and the window of the Test race that the report tests
// print.
#pragma once

#include "input/race_form.h"
#include "report/program_info.h"

namespace karvolt::fixture {

inline ProgramInfo Info() {
  return {"Title", "Version", "Notice", "Contact", "Model 1", "Model 2"};
}

// The window after Help > Test.
inline PlainForm TestRaceForm() {
  PlainForm form;
  form.fields = {"6", "7", "0", "1.5", "Braves", "Giants", "1993-09-27"};
  form.results = {"0.7880", "0.2120", "4.7175", "3.7175", "5", "6", "8", "9"};
  return form;
}

}  // namespace karvolt::fixture
