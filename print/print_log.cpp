// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/print_log.h"

namespace karvolt {

Q_LOGGING_CATEGORY(lcPrint, "karvolt.print")

}  // namespace karvolt
