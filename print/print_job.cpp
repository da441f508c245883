// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/print_job.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "print/qt_report_printer.h"
#include "report/print_command.h"

namespace karvolt {

Q_LOGGING_CATEGORY(lcPrint, "karvolt.print")

namespace {

std::atomic<int> threads_running{0};

// What a job running on a thread of its own leaves for the window.
struct Outcome {
  std::mutex lock;
  std::string reason;  // empty: printed
};

}  // namespace

int PrintThreadsRunning() { return threads_running.load(); }

std::string RunReportJob(const ReportJob& job, const std::function<bool()>& wanted) {
  QtReportPrinter printer(job.choice, job.face, wanted);
  std::string reason;
  PrintReport(printer, job.form, job.race, job.info, job.text_height, {},
              [&reason](const std::string& why) { reason = why; });
  return reason;
}

bool RunWithin(std::function<void()> work, std::chrono::milliseconds limit) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  ++threads_running;
  std::thread([work = std::move(work), done] {
    work();
    done->set_value();
    --threads_running;
  }).detach();

  // A print server that answers does so in well under this: no wait
  // cursor, no nested event loop for it.
  constexpr std::chrono::milliseconds kMoment{100};
  if (finished.wait_for(std::min(limit, kMoment)) == std::future_status::ready) return true;
  if (limit <= kMoment) return false;

  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  QElapsedTimer clock;
  clock.start();
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (finished.wait_for(std::chrono::seconds(0)) == std::future_status::ready ||
        clock.elapsed() + kMoment.count() >= limit.count())
      loop.quit();
  });
  poll.start();
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  QGuiApplication::restoreOverrideCursor();
  return finished.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void PrintOn(const PrinterSettings& settings, const RaceForm& form, const RaceState& race,
             const ProgramInfo& info, double line_twips, const QFont& face, const MessageFn& show,
             std::chrono::milliseconds limit, const JobRunner& run) {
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

  if (job.choice && job.choice->ToFile()) {
    const std::string reason = run(job, {});
    if (!reason.empty()) failed(reason);
    return;
  }

  auto outcome = std::make_shared<Outcome>();
  auto wanted = std::make_shared<std::atomic<bool>>(true);
  const bool answered = RunWithin(
      [run, job, outcome, wanted] {
        std::string reason = run(job, [wanted] { return wanted->load(); });
        // Given up before it ended: the window has shown its failure. What
        // became of a job that reached the print system all the same is the
        // user's to know, in a line of its own.
        if (!wanted->load() && reason != kGivenUp) {
          qCWarning(lcPrint).noquote() << QString::fromStdString(
              reason.empty() ? "the print server took the job after it was given up; whether "
                               "it prints is not known"
                             : reason);
        }
        const std::lock_guard<std::mutex> hold(outcome->lock);
        outcome->reason = std::move(reason);
      },
      limit);
  if (!answered) {
    wanted->store(false);
    failed("the print server did not answer within " + std::to_string(limit.count() / 1000) + " s");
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
