// SPDX-License-Identifier: GPL-3.0-or-later
// The held handover (held_handover.h) on CUPS, through libcups: the print
// server that libcups talks to for this thread (CUPS_SERVER, the client's
// configuration, or the local socket).
#pragma once

#include <memory>
#include <string>

#include "print/held_handover.h"

namespace karvolt {

// The print system of libcups, or null where libcups cannot be loaded.
std::unique_ptr<HoldingPrintSystem> CupsPrintSystem();

// Why libcups's print server cannot be reached, or an empty text where it
// takes connections (or where no libcups is loaded). A socket path is
// tried as it is, a host by TCP at its port: "there is no print server at
// /run/cups/cups.sock", "the print server at 127.0.0.1:1 refused the
// connection", "the print server nowhere.invalid:631 is not known".
std::string UnreachableServer();

}  // namespace karvolt
