// SPDX-License-Identifier: GPL-3.0-or-later
// libcups as the program calls it: every type, constant and signature from
// libcups's own headers (<cups/cups.h>, <cups/ipp.h>), so that the compiler
// checks each call against the installed libcups. The library itself is
// not linked but loaded with the first print (the start-up of a window
// that never prints does not load libcups and the libraries behind it);
// Qt's print plugin loads the same copy when it first asks about printers.
#pragma once

#include <cups/cups.h>
#include <cups/ipp.h>

namespace karvolt {

// The functions of libcups that the program calls, each a member of Libcups
// below with its type from libcups's headers.
// clang-format off
#define KARVOLT_LIBCUPS_FUNCTIONS(X) \
  X(cupsLastError); \
  X(cupsLastErrorString); \
  X(cupsServer); \
  X(cupsSetServer); \
  X(ippPort); \
  X(cupsUser); \
  X(cupsAddOption); \
  X(cupsFreeOptions); \
  X(cupsCreateJob); \
  X(cupsStartDocument); \
  X(cupsWriteRequestData); \
  X(cupsFinishDocument); \
  X(cupsCancelJob2); \
  X(cupsDoRequest); \
  X(ippNewRequest); \
  X(ippAddString); \
  X(ippAddStrings); \
  X(ippDelete); \
  X(ippFindAttribute); \
  X(ippGetInteger); \
  X(ippGetValueTag);
// clang-format on

// The loaded libcups, held while its functions are called: only the
// reference taken here is given back, Qt's stays. Each function pointer
// is null where this libcups lacks it; all of them are null where libcups
// cannot be loaded at all.
class Libcups {
 public:
  Libcups();
  ~Libcups();
  Libcups(const Libcups&) = delete;
  Libcups& operator=(const Libcups&) = delete;
  // Whether libcups is loaded and has every function below.
  explicit operator bool() const { return complete_; }

#define KARVOLT_LIBCUPS_FUNCTION(name) decltype(&::name) name = nullptr
  KARVOLT_LIBCUPS_FUNCTIONS(KARVOLT_LIBCUPS_FUNCTION)
#undef KARVOLT_LIBCUPS_FUNCTION

 private:
  void* handle_ = nullptr;
  bool complete_ = false;
};

}  // namespace karvolt
