// SPDX-License-Identifier: GPL-3.0-or-later
// The six lines that describe the program: shown by About, printed at the
// head of the report.
#pragma once

#include <string>

namespace karvolt {

struct ProgramInfo {
  std::string TitleLine;
  std::string VersionLine;
  std::string NoticeLine;
  std::string ContactLine;
  std::string ModelLine1;
  std::string ModelLine2;
};

}  // namespace karvolt
