// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/libcups.h"

#include <dlfcn.h>

#include "print/qt_internals.h"

namespace karvolt {

Libcups::Libcups() : handle_(dlopen(kLibcups, RTLD_LAZY)) {
  if (!handle_) return;
  complete_ = true;
// The lookup stands left of &&, so after one missing function the rest are still resolved, while
// complete_ stays false.
#define KARVOLT_LIBCUPS_RESOLVE(name) \
  complete_ = (name = reinterpret_cast<decltype(&::name)>(dlsym(handle_, #name))) && complete_
  KARVOLT_LIBCUPS_FUNCTIONS(KARVOLT_LIBCUPS_RESOLVE)
#undef KARVOLT_LIBCUPS_RESOLVE
}

Libcups::~Libcups() {
  // A failed dlopen left no reference to give back.
  if (handle_) dlclose(handle_);
}

}  // namespace karvolt
