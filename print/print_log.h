// SPDX-License-Identifier: GPL-3.0-or-later
// The print layer's log.
#pragma once

#include <QLoggingCategory>

namespace karvolt {

// One line for each printing failure, with its reason, e.g.
// "karvolt.print: cannot replace /home/u/report.pdf: Permission denied".
// Nothing on success.
Q_DECLARE_LOGGING_CATEGORY(lcPrint)

}  // namespace karvolt
