// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/print_job.h"

#include <memory>
#include <mutex>
#include <optional>

#include "print/print_log.h"
#include "print/qt_report_printer.h"
#include "report/print_command.h"

namespace karvolt {

namespace {

// What a job running on a thread of its own leaves for the window, and
// whether the window still waits to read it.
struct Outcome {
  std::mutex lock;
  bool done = false;
  bool window_left = false;
  std::string reason;  // empty: printed
};

}  // namespace

std::string RunReportJob(const ReportJob& job, JobHandover* handover) {
  QtReportPrinter printer(job.choice, job.face, handover);
  std::string reason;
  PrintReport(printer, job.form, job.race, job.info, job.text_height, {},
              [&reason](const std::string& why) { reason = why; });
  return reason;
}

void RunPrintJob(const PrinterSettings& settings, const RaceForm& form, const RaceState& race,
                 const ProgramInfo& info, double line_twips, const QFont& face,
                 const MessageFn& show, std::chrono::milliseconds limit, const JobRunner& run) {
  // The report's sources as they stand now, so that a job on another
  // thread reads nothing of the window's.
  ReportJob job{settings.choice(), face, {}, race, info, {}};
  for (int f = 0; f < kFieldCount; ++f) job.form.fields[f] = form.FieldText(static_cast<Field>(f));
  for (int r = 0; r < kResultCount; ++r)
    job.form.results[r] = form.ResultText(static_cast<Result>(r));
  job.text_height = [line_twips](const std::string& text) { return LinesHeight(text, line_twips); };
  auto failed = [&show](const std::string& reason) {
    qCWarning(lcPrint).noquote() << QString::fromStdString(reason);
    if (show) show(kPrintFailureText);
  };

  // A PDF file is written on the job's thread too: a filesystem that stops
  // answering (an NFS server gone, a FUSE driver that hangs) holds the job,
  // not the window.
  const bool to_file = job.choice && job.choice->ToFile();
  const std::string file = to_file ? job.choice->file.toStdString() : std::string();
  auto outcome = std::make_shared<Outcome>();
  auto handover = std::make_shared<JobHandover>();
  const bool answered = RunWithin(
      [run, job, outcome, handover] {
        std::string reason = run(job, handover.get());
        bool window_left = false;
        {
          const std::lock_guard<std::mutex> hold(outcome->lock);
          outcome->done = true;
          outcome->reason = reason;
          window_left = outcome->window_left;
        }
        // The window has stopped waiting (and shown its failure, where it
        // gave the job up): what became of the job is the user's to know,
        // in a line of its own.
        if (window_left && !reason.empty() && reason != kGivenUp)
          qCWarning(lcPrint).noquote() << QString::fromStdString(reason);
      },
      limit);
  std::optional<std::string> reason;
  const bool gave_up = !answered && handover->GiveUp();
  {
    const std::lock_guard<std::mutex> hold(outcome->lock);
    outcome->window_left = !answered;
    if (outcome->done) reason = outcome->reason;
  }
  if (gave_up) {
    const std::string within = " within " + std::to_string(limit.count() / 1000) + " s";
    failed(to_file ? "the file " + file + " was not written" + within
                   : "the print server did not answer" + within);
    // The job ended between the bound and now: its line comes here.
    if (reason && !reason->empty() && *reason != kGivenUp)
      qCWarning(lcPrint).noquote() << QString::fromStdString(*reason);
    return;
  }
  // Answered, or let go to print (or a file to its name) just before the
  // bound: then the job's own thread logs a failure that comes later.
  if (reason && !reason->empty()) failed(*reason);
}

}  // namespace karvolt
