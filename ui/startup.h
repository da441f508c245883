// SPDX-License-Identifier: GPL-3.0-or-later
// What the program sets once at start-up.
#pragma once

#include <QString>

#include "report/program_info.h"

namespace karvolt {

ProgramInfo MakeProgramInfo();

// The About text: the lines with one empty line after each of the first
// three, three after the contact line, none between the two model lines.
std::string AboutText(const ProgramInfo& info);

// Today's date in the user's short date format: 12/22/26 in en_US.
QString TodayText();

}  // namespace karvolt
