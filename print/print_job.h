// SPDX-License-Identifier: GPL-3.0-or-later
// The print command on the window's printer settings, with the print
// system kept at arm's length: the window never waits on its server
// without a bound.
#pragma once

#include <QFont>
#include <QLoggingCategory>
#include <chrono>
#include <functional>

#include "input/race_form.h"
#include "model/message.h"
#include "model/race_state.h"
#include "print/print_setup.h"
#include "report/program_info.h"

namespace karvolt {

// One line for each printing failure, with its reason, e.g.
// "karvolt.print: cannot replace /home/u/report.pdf: Permission denied".
// Nothing on success.
Q_DECLARE_LOGGING_CATEGORY(lcPrint)

// Runs `work` on a thread of its own and waits for it at most `limit`. The
// calling thread's event loop runs meanwhile for everything but user input:
// the window repaints, while keys and clicks wait for the end, as they do
// behind a window that is busy. Returns whether `work` finished in time; if
// not, its thread runs on by itself until `work` returns, so `work` must
// own (hold copies of) everything it uses.
bool RunWithin(std::function<void()> work, std::chrono::milliseconds limit);

// How many threads that RunWithin started have not finished yet.
int PrintThreadsRunning();

// The print command (PrintReport) on `settings`: the report of `form` as it
// stands, `line_twips` the height of one line of the window's font, drawn
// in the family of `face`. PDF output into a file is made on the calling
// thread: it needs no print server. A job for a print queue, or for the
// print system's default printer, runs through RunWithin: a print server
// that does not answer within `limit` fails the print (the job, stopped at
// its next step once the server answers, is not sent). Every failure shows
// kPrintFailureText through `show` and logs one line with its reason.
void PrintOn(const PrinterSettings& settings, const RaceForm& form, const RaceState& race,
             const ProgramInfo& info, double line_twips, const QFont& face, const MessageFn& show,
             std::chrono::milliseconds limit = kPrintServerWait);

}  // namespace karvolt
