// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/bounded_wait.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <thread>

namespace karvolt {

// Runs work on a detached thread and waits in two stages: a plain block of up to 100 ms, then a
// nested event loop. A shared promise signals completion. An atomic counter tracks unfinished
// threads, abandoned ones included.
Q_LOGGING_CATEGORY(lcPrint, "karvolt.print")

namespace {

std::atomic<int> threads_running{0};

}  // namespace

int PrintThreadsRunning() { return threads_running.load(); }

bool RunWithin(std::function<void()> work, std::chrono::milliseconds limit) {
  // Shared ownership, because the thread may outlive this call and still set the promise.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  ++threads_running;
  std::thread([work = std::move(work), done] {
    work();
    done->set_value();
    // Follows set_value, so the count may still include this thread just after RunWithin returns
    // true.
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
    // The clock missed the first 100 ms, hence the addition: a 10000 ms limit quits at 9900
    // elapsed.
    if (finished.wait_for(std::chrono::seconds(0)) == std::future_status::ready ||
        clock.elapsed() + kMoment.count() >= limit.count())
      loop.quit();
  });
  poll.start();
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  QGuiApplication::restoreOverrideCursor();
  return finished.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace karvolt
