// SPDX-License-Identifier: GPL-3.0-or-later
// How putting a report file in place fails.
#pragma once

#include <stdexcept>

namespace karvolt {

// A file not written, or not put at its name, with a one-line reason that
// names the path and the system's error, e.g. "cannot replace
// /srv/report.pdf: Permission denied". The printer that writes the file
// passes it on as it is: the print command takes any std::exception.
struct ReportFileFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace karvolt
