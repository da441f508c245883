// SPDX-License-Identifier: GPL-3.0-or-later
// The text of the one-page report.
#pragma once

#include <string>
#include <string_view>

#include "input/race_form.h"
#include "model/race_state.h"
#include "report/program_info.h"

namespace karvolt {

// What every non-empty line of the report starts with: eight spaces.
inline constexpr std::string_view kReportIndent = "        ";

// 22 lines joined by single line feeds, none after the last. Every non-empty
// line starts with kReportIndent; lines 5, 8, 14 and 19 are empty. Field texts
// and result captions are taken as they stand, the team names from `race`:
//   "        6 = Games Left to play, 1st place team (Braves)"
//   "        4.7175 = 1 / Q, (Odds = 3.7175 : 1)"
std::string ReportText(const RaceForm& form, const RaceState& race, const ProgramInfo& info);

}  // namespace karvolt
