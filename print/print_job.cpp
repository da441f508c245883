// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/print_job.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "print/qt_report_printer.h"
#include "report/print_command.h"

namespace karvolt {

namespace {

// What a job running on a thread of its own leaves for the window.
struct Outcome {
  std::mutex lock;
  std::string reason;  // empty: printed
};

}  // namespace

std::string RunReportJob(const ReportJob& job, const std::function<bool()>& wanted) {
  QtReportPrinter printer(job.choice, job.face, wanted);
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
  auto wanted = std::make_shared<std::atomic<bool>>(true);
  const bool answered = RunWithin(
      [run, job, outcome, wanted, to_file, file] {
        std::string reason = run(job, [wanted] { return wanted->load(); });
        // Given up before it ended: the window has shown its failure. What
        // became of a job that reached the print system (or the file) all
        // the same is the user's to know, in a line of its own.
        if (!wanted->load() && reason != kGivenUp) {
          const std::string late =
              to_file ? "the file " + file + " was written after the print was given up"
                      : "the print server took the job after it was given up; whether it "
                        "prints is not known";
          qCWarning(lcPrint).noquote() << QString::fromStdString(reason.empty() ? late : reason);
        }
        const std::lock_guard<std::mutex> hold(outcome->lock);
        outcome->reason = std::move(reason);
      },
      limit);
  if (!answered) {
    wanted->store(false);
    const std::string within = " within " + std::to_string(limit.count() / 1000) + " s";
    failed(to_file ? "the file " + file + " was not written" + within
                   : "the print server did not answer" + within);
    return;
  }
  std::string reason;
  {
    const std::lock_guard<std::mutex> hold(outcome->lock);
    reason = outcome->reason;
  }
  if (!reason.empty()) failed(reason);
}

}  // namespace karvolt
