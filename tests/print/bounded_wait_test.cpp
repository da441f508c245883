// SPDX-License-Identifier: GPL-3.0-or-later
// The bounded wait measured on a clock of the test's own, which moves ten
// milliseconds each time the wait reads it: where the wait ends on that
// clock does not depend on how busy the machine is.
#include <QtTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "print/bounded_wait.h"

namespace {

// Work that ends when the test lets it.
struct Gate {
  std::mutex lock;
  std::condition_variable changed;
  bool open = false;

  void Open() {
    const std::lock_guard<std::mutex> hold(lock);
    open = true;
    changed.notify_all();
  }
  void Pass() {
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [this] { return open; });
  }
};

constexpr int kStep = 10;

// A clock that the wait moves on by reading it, and that opens the gate
// when it reaches `opens_at` (never, where that is negative).
struct TestClock {
  std::chrono::steady_clock::time_point start{};
  std::atomic<int> ms{0};
  int opens_at = -1;
  std::shared_ptr<Gate> gate;

  karvolt::WaitClock Reader() {
    return [this] {
      const int now = ms.fetch_add(kStep);
      if (now == opens_at) gate->Open();
      return start + std::chrono::milliseconds(now);
    };
  }
};

}  // namespace

class BoundedWaitTest : public QObject {
  Q_OBJECT

 private slots:
  // Where the work ends, on the test's clock, against the bound: at once,
  // inside it, never. A wait that has not got its answer ends at the bound
  // itself, not one look of the clock later; one that has, at once; and
  // the next wait after either starts afresh.
  void endsAtTheBound_data() {
    QTest::addColumn<int>("limit_ms");
    QTest::addColumn<int>("opens_at");  // -1: the work ends only when the test lets it
    QTest::addColumn<bool>("answered");
    QTest::newRow("work done at once") << 500 << 0 << true;
    QTest::newRow("work done inside the bound") << 500 << 20 << true;
    QTest::newRow("no answer") << 500 << -1 << false;
    QTest::newRow("no answer, a bound shorter than a moment") << 50 << -1 << false;
  }
  void endsAtTheBound() {
    QFETCH(int, limit_ms);
    QFETCH(int, opens_at);
    QFETCH(bool, answered);
    for (int round = 0; round < 2; ++round) {
      auto gate = std::make_shared<Gate>();
      TestClock clock;
      clock.opens_at = opens_at;
      clock.gate = gate;
      const bool got = karvolt::RunWithin([gate] { gate->Pass(); },
                                          std::chrono::milliseconds(limit_ms), clock.Reader());
      // The clock's last reading, in ms since the first one.
      const int ended_at = clock.ms.load() - kStep;
      gate->Open();
      QTRY_COMPARE_WITH_TIMEOUT(karvolt::PrintThreadsRunning(), 0, 5000);
      QCOMPARE(got, answered);
      if (answered) QVERIFY2(ended_at < limit_ms, qPrintable(QString::number(ended_at)));
      else QCOMPARE(ended_at, limit_ms);
    }
  }
};

QTEST_MAIN(BoundedWaitTest)
#include "bounded_wait_test.moc"
