// SPDX-License-Identifier: GPL-3.0-or-later
// What the report tests print: the Test race's window and program lines
// short enough to read in an expected report.
#pragma once

#include "report/program_info.h"
#include "tests/support/test_race.h"

namespace karvolt::test_support {

inline ProgramInfo Info() {
  return {"Title", "Version", "Notice", "Contact", "Model 1", "Model 2"};
}

}  // namespace karvolt::test_support
