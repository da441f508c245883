// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/qt_internals.h"

#include <dlfcn.h>

namespace karvolt {

void* LoadedLibcups() { return dlopen(kLibcups, RTLD_LAZY | RTLD_NOLOAD); }

}  // namespace karvolt
