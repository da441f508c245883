// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/bounded_wait.h"

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <thread>

namespace karvolt {

namespace {

std::atomic<int> threads_running{0};

}  // namespace

int PrintThreadsRunning() { return threads_running.load(); }

bool RunWithin(std::function<void()> work, std::chrono::milliseconds limit,
               const WaitClock& clock) {
  const WaitClock now = clock ? clock : [] { return std::chrono::steady_clock::now(); };
  const auto start = now();
  // Shared with the thread's lambda, so that a thread that outlives the wait still has a live
  // promise to set once this call has returned.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  // Counted before the thread exists and taken off only after set_value, so the count can still
  // include this thread just after a true return.
  ++threads_running;
  std::thread([work = std::move(work), done] {
    work();
    done->set_value();
    --threads_running;
  }).detach();

  // A print server that answers does so in well under this: no wait
  // cursor, no nested event loop for it.
  constexpr std::chrono::milliseconds kMoment{100};
  // The smaller of the two keeps a limit below 100 ms in force: with 30 ms this waits 30, not 100.
  if (finished.wait_for(std::min(limit, kMoment)) == std::future_status::ready) return true;
  const auto over = [&] { return now() - start >= limit; };
  if (over()) return false;

  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (finished.wait_for(std::chrono::seconds(0)) == std::future_status::ready || over())
      loop.quit();
  });
  poll.start();
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  QGuiApplication::restoreOverrideCursor();
  // Asked afresh rather than told by what ended the loop, so work that finishes just as the limit
  // passes still counts.
  return finished.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace karvolt
