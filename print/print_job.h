// SPDX-License-Identifier: GPL-3.0-or-later
// The print command on the window's printer settings, with the print
// system kept at arm's length: the window never waits on its server
// without a bound.
#pragma once

#include <QFont>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "input/race_form.h"
#include "model/message_fn.h"
#include "model/race_state.h"
#include "print/bounded_wait.h"
#include "print/held_handover.h"
#include "print/print_setup.h"
#include "report/print_command.h"
#include "report/program_info.h"

namespace karvolt {

// What one print job works from: the printer settings and the report's
// sources as they stood when the print began, held as copies, so that a job
// on a thread of its own reads nothing of the window's.
struct ReportJob {
  std::optional<PrintChoice> choice;
  QFont face;
  PlainForm form;
  RaceState race;
  ProgramInfo info;
  TextHeightFn text_height;
};

// Runs one job and returns the reason it failed, or an empty text. Where
// `handover` is given (a job for a print queue), it says whether the window
// still waits for the job: once the window has given it up, the job must
// never print; the job commits it before it lets the job print, and from
// then on the window no longer gives it up (held_handover.h).
using JobRunner = std::function<std::string(const ReportJob& job, JobHandover* handover)>;

// The job on Qt's printer (QtReportPrinter and PrintReport).
std::string RunReportJob(const ReportJob& job, JobHandover* handover);

// The print command (PrintReport) on `settings`: the report of `form` as it
// stands, `line_twips` the height of one line of the window's font, drawn
// in the family of `face`. Every job, for a print queue, for the print
// system's default printer or into a PDF file, runs (by `run`) through
// RunWithin: a print server that does not answer, or a file that is not
// written, within `limit` fails the print. The job, stopped at its next
// step once the server or the filesystem answers, never prints: a job the
// server took is cancelled there, held, and a second line says what the
// server then reports became of it; a file is not put at its name. A job
// already let go to print, or a file already being put in place, when the
// bound passes is no failure. Every failure shows kPrintFailureText
// through `show` and logs one line with its reason.
void RunPrintJob(const PrinterSettings& settings, const RaceForm& form, const RaceState& race,
                 const ProgramInfo& info, double line_twips, const QFont& face,
                 const MessageFn& show, std::chrono::milliseconds limit = kPrintServerWait,
                 const JobRunner& run = RunReportJob);

}  // namespace karvolt
