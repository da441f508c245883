// SPDX-License-Identifier: GPL-3.0-or-later
// The window while a print waits for the print server: the bound it keeps,
// what a refusal, a late answer and a print show, and the user's keys,
// clicks and close request, held until the print is over and then
// delivered in order.
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "print/bounded_wait.h"
#include "print/print_job.h"
#include "tests/ui/window_print_fixture.h"
#include "ui/held_input.h"

using namespace karvolt::test_support;

namespace {

// The bound that printServerOutcomes sets.
constexpr std::chrono::milliseconds kOutcomesWait{2000};

// A print system behind the job runner's seam: each job it is given takes
// `delay`, then fails for `refusal` (where not empty) or is printed, unless
// the window gave it up meanwhile; as the real one, it commits the job
// before it prints it. A gated one first holds each job until the test
// lets it go on (Release), so that what the test does while the window
// waits is done before the job answers, however slow the machine.
struct StandInServer {
  std::chrono::milliseconds delay{0};
  std::string refusal;
  bool gated = false;
  std::mutex lock;
  std::condition_variable gate;
  int released = 0;  // jobs let go on, in order
  QStringList jobs;  // the lead each job was given, in order
  int printed = 0;

  static karvolt::JobRunner Runner(const std::shared_ptr<StandInServer>& server) {
    return [server](const karvolt::ReportJob& job, karvolt::JobHandover* handover) {
      {
        std::unique_lock<std::mutex> hold(server->lock);
        const int index = int(server->jobs.size());
        server->jobs << QString::fromStdString(job.form.fields[int(karvolt::Field::GA)]);
        // Bounded, as every wait of a test: a test that fails before it
        // lets the job go leaves no thread behind for long.
        if (server->gated)
          server->gate.wait_for(hold, std::chrono::seconds(30),
                                [&] { return server->released > index; });
      }
      std::this_thread::sleep_for(server->delay);
      if (handover && !handover->Wanted()) return std::string(karvolt::kGivenUp);
      if (!server->refusal.empty()) return server->refusal;
      if (handover && !handover->Commit()) return std::string(karvolt::kGivenUp);
      const std::lock_guard<std::mutex> hold(server->lock);
      ++server->printed;
      return std::string();
    };
  }
  QStringList Jobs() {
    const std::lock_guard<std::mutex> hold(lock);
    return jobs;
  }
  int Printed() {
    const std::lock_guard<std::mutex> hold(lock);
    return printed;
  }
  // Lets the next `count` jobs (those given already, and those to come)
  // go on.
  void Release(int count = 1) {
    {
      const std::lock_guard<std::mutex> hold(lock);
      released += count;
    }
    gate.notify_all();
  }
};

// One thing a user does with the mouse or the keyboard while a print waits.
struct Gesture {
  enum Kind { kClick, kDoubleClick, kDrag, kPressOnto, kType } kind;
  QString control;  // the object name of the control pressed
  int at = 0;       // in a text box: the cursor position the press lands on
  int to = 0;       // a drag's: the cursor position the release lands on
  QString onto;     // kPressOnto: the control the release lands on
  QString keys;     // kType: the characters typed
};
using Gestures = QList<Gesture>;
Gesture Click(const QString& box, int at) { return {Gesture::kClick, box, at, 0, {}, {}}; }
Gesture DoubleClick(const QString& box, int at) {
  return {Gesture::kDoubleClick, box, at, 0, {}, {}};
}
Gesture Drag(const QString& box, int from, int to) {
  return {Gesture::kDrag, box, from, to, {}, {}};
}
// Pressed on `control`, moved onto `onto` and released there.
Gesture PressOnto(const QString& control, const QString& onto) {
  return {Gesture::kPressOnto, control, 0, 0, onto, {}};
}
Gesture Keys(const QString& keys) { return {Gesture::kType, {}, 0, 0, {}, keys}; }

// Where a press in `box` puts the cursor before the character `at`: the
// middle of the run of points the box itself maps to that position.
QPoint CursorPoint(QLineEdit* box, int at) {
  const int y = box->height() / 2;
  int first = -1, last = -1;
  for (int x = 0; x < box->width(); ++x) {
    if (box->cursorPositionAt(QPoint(x, y)) != at) continue;
    if (first < 0) first = x;
    last = x;
  }
  return first < 0 ? QPoint(-1, -1) : QPoint((first + last) / 2, y);
}

}  // namespace

Q_DECLARE_METATYPE(Gestures)

class WindowPrintWaitTest : public PrintWindowTest {
  Q_OBJECT

  // A print to a gated server that refuses the job once let go, started
  // from the end of the row's `start` field.
  std::shared_ptr<StandInServer> startHeld() {
    QFETCH(QString, start);
    auto server = std::make_shared<StandInServer>();
    server->gated = true;
    server->refusal = "the queue A rejects jobs";
    w_->SetPrintJob(StandInServer::Runner(server), std::chrono::milliseconds(20000));
    QLineEdit* first = edit(qPrintable(start));
    first->setFocus(Qt::OtherFocusReason);
    first->end(false);
    return server;
  }
  // Where a gesture's press (or, `release`, its release) lands, in the
  // window's coordinates.
  QPoint pointOf(const Gesture& g, bool release) {
    const QString& name = release && g.kind == Gesture::kPressOnto ? g.onto : g.control;
    auto* control = w_->findChild<QWidget*>(name);
    if (!control) return {};
    auto* box = qobject_cast<QLineEdit*>(control);
    const QPoint at = box && g.kind != Gesture::kPressOnto
                          ? CursorPoint(box, release && g.kind == Gesture::kDrag ? g.to : g.at)
                          : control->rect().center();
    return control->mapTo(w_.get(), at);
  }
  // The gestures, sent to the window as the platform sends them.
  void perform(const Gestures& gestures) {
    QWindow* window = w_->windowHandle();
    for (const Gesture& g : gestures) {
      const QPoint from = pointOf(g, false);
      switch (g.kind) {
        case Gesture::kClick: QTest::mouseClick(window, Qt::LeftButton, {}, from); break;
        case Gesture::kDoubleClick: QTest::mouseDClick(window, Qt::LeftButton, {}, from); break;
        case Gesture::kDrag:
        case Gesture::kPressOnto:
          QTest::mousePress(window, Qt::LeftButton, {}, from);
          QTest::mouseMove(window, pointOf(g, true));
          QTest::mouseRelease(window, Qt::LeftButton, {}, pointOf(g, true));
          break;
        case Gesture::kType:
          for (const QChar c : g.keys) QTest::keyClick(window, c.toLatin1());
          break;
      }
    }
  }
  // The gestures as a shell command of xdotool runs, one after the other,
  // in the X window's pixels (xdotool's type takes the rest of its line).
  QString xdotoolScript(const Gestures& gestures) {
    const QString window = QString::number(w_->winId());
    const qreal ratio = w_->devicePixelRatioF();
    QStringList runs;
    auto move = [&](QPoint at) {
      return QString("mousemove --window %1 --sync %2 %3")
          .arg(window)
          .arg(qRound(at.x() * ratio))
          .arg(qRound(at.y() * ratio));
    };
    for (const Gesture& g : gestures) {
      switch (g.kind) {
        case Gesture::kClick: runs << move(pointOf(g, false)) + " click 1"; break;
        case Gesture::kDoubleClick:
          runs << move(pointOf(g, false)) + " click --repeat 2 --delay 60 1";
          break;
        case Gesture::kDrag:
        case Gesture::kPressOnto:
          runs << move(pointOf(g, false)) + " mousedown 1 " + move(pointOf(g, true)) + " mouseup 1";
          break;
        case Gesture::kType: runs << "type --delay 30 " + g.keys; break;
      }
    }
    return "xdotool " + runs.join(" && xdotool ");
  }
  QString fieldTexts() {
    QStringList texts;
    for (const char* f : kFields) texts << edit(f)->text();
    return texts.join('|');
  }
  // Ctrl+P; the one failure box closed; then the window as the row says
  // once all that was held has been handed on, and no button left down.
  void checkHandedOn(const std::shared_ptr<StandInServer>& server) {
    QFETCH(QString, fields);
    QFETCH(QString, focus);
    QFETCH(QString, name);
    QStringList boxes;
    QString at_box;
    ModalCloser closer([&](QWidget* m) {
      boxes << static_cast<QMessageBox*>(m)->text();
      at_box = fieldTexts();
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(boxes.size() == 1 && !karvolt::HeldInput::Pending(w_.get()), 15000);
    // Nothing took effect before the box.
    QCOMPARE(at_box, QString("6|7|0|1.5|Braves|Giants|1993-09-27"));
    QCOMPARE(boxes, QStringList{kPrintFailure});
    QCOMPARE(fieldTexts(), fields);
    QWidget* focused = QApplication::focusWidget();
    QCOMPARE(focused ? focused->objectName() : QString("none"), focus);
    QCOMPARE(QString::fromStdString(race_->TN1), name);
    for (QPushButton* b : w_->findChildren<QPushButton*>())
      QVERIFY2(!b->isDown(), qPrintable(b->objectName() + " is drawn down"));
    QCOMPARE(server->Jobs().size(), 1);
    QCOMPARE(TakePrintLog(), QStringList{"karvolt.print: the queue A rejects jobs"});
    QTRY_COMPARE_WITH_TIMEOUT(karvolt::PrintThreadsRunning(), 0, 5000);
  }

 private slots:
  void init() { Start(); }
  void cleanup() { Stop(); }

  // The job runner's seam at a bound of the test's (kOutcomesWait; the
  // window's own 10 s is waited out in window_print_cups_test): a print
  // system that refuses the job, one that answers only after the bound
  // (the print fails at the bound, and the job, given up, is not printed
  // when it answers), and one that prints. Each fails or prints as the one
  // line says, and the next print after it goes out.
  void printServerOutcomes_data() {
    QTest::addColumn<int>("delay_ms");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("logged");
    QTest::newRow("refuses") << 0 << "the queue A rejects jobs"
                             << "karvolt.print: the queue A rejects jobs";
    QTest::newRow("answers after the bound")
        << int(kOutcomesWait.count()) + 500 << QString()
        << "karvolt.print: the print server did not answer within 2 s";
    QTest::newRow("answers") << 300 << QString() << QString();
  }
  void printServerOutcomes() {
    QFETCH(int, delay_ms);
    QFETCH(QString, refusal);
    QFETCH(QString, logged);
    auto server = std::make_shared<StandInServer>();
    server->delay = std::chrono::milliseconds(delay_ms);
    server->refusal = refusal.toStdString();
    w_->SetPrintJob(StandInServer::Runner(server), kOutcomesWait);
    QElapsedTimer clock;
    clock.start();
    const QString shown = print();
    const qint64 waited = clock.elapsed();
    QCOMPARE(shown, logged.isEmpty() ? QString() : kPrintFailure);
    QCOMPARE(TakePrintLog(), logged.isEmpty() ? QStringList() : QStringList{logged});
    const qint64 bound = kOutcomesWait.count();
    QVERIFY2(waited < bound + 500, qPrintable(QString::number(waited)));
    if (delay_ms > bound) QVERIFY2(waited >= bound - 200, qPrintable(QString::number(waited)));
    QTRY_COMPARE_WITH_TIMEOUT(karvolt::PrintThreadsRunning(), 0, 5000);
    QCOMPARE(server->Printed(), logged.isEmpty() ? 1 : 0);

    server->delay = std::chrono::milliseconds(0);
    server->refusal.clear();
    QCOMPARE(print(), QString());
    QCOMPARE(server->Printed(), logged.isEmpty() ? 2 : 1);
    QVERIFY(TakePrintLog().isEmpty());
  }

  // The busy cursor while the window waits for the print system, over the
  // whole application, and the normal one again afterwards: once printed,
  // and on the failure box of a refusal or of a job given up at the bound
  // (kOutcomesWait), and on the print after it. The job is held until the
  // test has seen the cursor, which it looks at from the window's event
  // loop, which only runs during the wait.
  void busyCursorDuringTheWait_data() {
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("given_up");
    QTest::newRow("printed") << QString() << false;
    QTest::newRow("refused") << "the queue A rejects jobs" << false;
    QTest::newRow("given up at the bound") << QString() << true;
  }
  void busyCursorDuringTheWait() {
    QFETCH(QString, refusal);
    QFETCH(bool, given_up);
    auto server = std::make_shared<StandInServer>();
    server->gated = true;
    server->refusal = refusal.toStdString();
    w_->SetPrintJob(StandInServer::Runner(server), kOutcomesWait);
    auto shape = [] {
      const QCursor* c = QGuiApplication::overrideCursor();
      return c ? int(c->shape()) : -1;
    };
    QList<int> during;
    QTimer look;
    connect(&look, &QTimer::timeout, [&] {
      if (server->Jobs().size() != 1 || !during.isEmpty()) return;
      during << shape();
      if (!given_up) server->Release();
    });
    look.start(10);
    int on_box = -2;
    QString shown;
    {
      ModalCloser closer([&](QWidget* m) {
        on_box = shape();
        if (auto* box = qobject_cast<QMessageBox*>(m)) shown = box->text();
      });
      w_->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(w_.get()));
      QTest::keyClick(edit("txtGA"), Qt::Key_P, Qt::ControlModifier);
    }
    look.stop();
    server->Release();
    QCOMPARE(during, QList<int>{int(Qt::WaitCursor)});
    QCOMPARE(shape(), -1);
    const bool failed = given_up || !refusal.isEmpty();
    QCOMPARE(shown, failed ? kPrintFailure : QString());
    QCOMPARE(on_box, failed ? -1 : -2);
    QTRY_COMPARE_WITH_TIMEOUT(karvolt::PrintThreadsRunning(), 0, 5000);
    TakePrintLog();

    server->gated = false;
    server->refusal.clear();
    QCOMPARE(print(), QString());
    QCOMPARE(shape(), -1);
    QCOMPARE(server->Printed(), failed ? 1 : 2);
  }

  // A PDF file whose filesystem does not answer (an NFS server gone, a FUSE
  // driver that hangs), stood in by a job that takes `delay_ms` before it
  // draws and writes the report for real: past the bound the print fails
  // with the one line and the window goes on; the job, given up, writes
  // nothing when it comes back. The next print writes the file.
  void fileWriteOutcomes_data() {
    QTest::addColumn<int>("delay_ms");
    QTest::newRow("not written within the bound") << 10500;
    QTest::newRow("written") << 300;
  }
  void fileWriteOutcomes() {
    QFETCH(int, delay_ms);
    const QString file = path("report.pdf");
    printTo(file);
    auto delay = std::make_shared<std::atomic<int>>(delay_ms);
    w_->SetPrintJob(
        [delay](const karvolt::ReportJob& job, karvolt::JobHandover* handover) {
          std::this_thread::sleep_for(std::chrono::milliseconds(delay->load()));
          return karvolt::RunReportJob(job, handover);
        },
        karvolt::kPrintServerWait);
    const bool late = delay_ms > karvolt::kPrintServerWait.count();
    QElapsedTimer clock;
    clock.start();
    const QString shown = print();
    const qint64 waited = clock.elapsed();
    QCOMPARE(shown, late ? kPrintFailure : QString());
    QCOMPARE(TakePrintLog(),
             late ? QStringList{"karvolt.print: the file " + file + " was not written within 10 s"}
                  : QStringList());
    QVERIFY2(waited < karvolt::kPrintServerWait.count() + 500, qPrintable(QString::number(waited)));
    QTRY_COMPARE_WITH_TIMEOUT(karvolt::PrintThreadsRunning(), 0, 5000);
    QCOMPARE(QFileInfo::exists(file), !late);
    QVERIFY(TakePrintLog().isEmpty());

    delay->store(0);
    QCOMPARE(print(), QString());
    QCOMPARE(TextLines(file), ReportLines(*w_, *race_));
    QVERIFY(TakePrintLog().isEmpty());
  }

  // Keys, a click and a close request while a print waits (sent to the
  // window as the platform sends them): none takes effect inside the
  // print. A failure box shows first and stays, whatever keys came before
  // it (Return among them); then the input reaches the window in order:
  // the lead edited, Return's update, Ctrl+P's second print (of the edited
  // lead), the click on Reset, and at last the close.
  void inputDuringTheWaitComesAfter_data() {
    QTest::addColumn<int>("delay_ms");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("to_file");
    QTest::newRow("no answer within the bound") << 2500 << QString() << false;
    QTest::newRow("refused") << 700 << "the queue A rejects jobs" << false;
    QTest::newRow("printed") << 700 << QString() << false;
    // A PDF file whose filesystem stops answering holds the window no more.
    QTest::newRow("file not written within the bound") << 2500 << QString() << true;
    QTest::newRow("file written") << 700 << QString() << true;
  }
  void inputDuringTheWaitComesAfter() {
    QFETCH(int, delay_ms);
    QFETCH(QString, refusal);
    QFETCH(bool, to_file);
    if (to_file) printTo(path("report.pdf"));
    const bool fails = delay_ms > 1500 || !refusal.isEmpty();
    auto server = std::make_shared<StandInServer>();
    server->delay = std::chrono::milliseconds(delay_ms);
    server->refusal = refusal.toStdString();
    w_->SetPrintJob(StandInServer::Runner(server), std::chrono::milliseconds(1500));
    QLineEdit* lead = edit("txtGA");
    QPushButton* reset = button("CmReset");
    QVERIFY(lead && reset);
    lead->setFocus(Qt::OtherFocusReason);
    lead->end(false);
    QWindow* window = w_->windowHandle();
    QTimer::singleShot(300, w_.get(), [&] {
      for (int i = 0; i < 3; ++i) QTest::keyClick(window, Qt::Key_Backspace);
      QTest::keyClick(window, Qt::Key_2);
      QTest::keyClick(window, Qt::Key_Return);
      QTest::keyClick(window, Qt::Key_P, Qt::ControlModifier);
      QTest::mouseClick(window, Qt::LeftButton, {}, reset->mapTo(w_.get(), reset->rect().center()));
      QCloseEvent close;
      QCoreApplication::sendEvent(window, &close);
    });
    QStringList boxes;
    QString at_first_box;
    ModalCloser closer([&](QWidget* m) {
      auto* box = qobject_cast<QMessageBox*>(m);
      boxes << (box ? box->text() : QString("unexpected"));
      if (boxes.size() > 1) return;
      // A while with the box open: the held Return must not close it.
      QTest::qWait(300);
      at_first_box = QString("%1 %2 %3 %4")
                         .arg(m->isVisible() ? "box open" : "box closed", lead->text())
                         .arg(server->Jobs().size())
                         .arg(w_->isVisible() ? "window open" : "window closed");
    });
    QTest::keyClick(lead, Qt::Key_P, Qt::ControlModifier);
    if (fails) QCOMPARE(at_first_box, QString("box open 1.5 1 window open"));
    else QCOMPARE(lead->text(), QString("1.5"));
    QTRY_VERIFY_WITH_TIMEOUT(!w_->isVisible(), 10000);
    QCOMPARE(server->Jobs(), (QStringList{"1.5", "2"}));
    QCOMPARE(race_->GA, 2.0);
    QCOMPARE(lead->text(), QString());
    QCOMPARE(boxes.size(), fails ? 2 : 0);
    QTRY_COMPARE_WITH_TIMEOUT(karvolt::PrintThreadsRunning(), 0, 5000);
  }

  // A click into a text box while a print waits, then keys; a double click,
  // a drag, two clicks with keys between; a press on Reset released over a
  // field. Once the failure box is closed each takes effect as it would
  // have at once: the focus moves to the box clicked, with the cursor
  // where the click was, a double click selects a word and a drag the text
  // dragged over, and the keys after go where the focus then is; a press
  // released off its button leaves it up and unclicked. Each row starts
  // from the Test race with the focus at the end of txtGL1 (where Help >
  // Test leaves it), or, to click txtGL1, of txtDate.
  void clicksDuringTheWait_data() {
    QTest::addColumn<QString>("start");  // the field with the focus at first
    QTest::addColumn<Gestures>("gestures");
    QTest::addColumn<QString>("fields");  // the seven field texts afterwards
    QTest::addColumn<QString>("focus");   // the control with the focus
    QTest::addColumn<QString>("name");    // TN1 of the race afterwards
    QTest::newRow("txtGL1") << QString("txtDate") << Gestures{Click("txtGL1", 0), Keys("X")}
                            << "X6|7|0|1.5|Braves|Giants|1993-09-27"
                            << "txtGL1"
                            << "Braves";
    QTest::newRow("txtGL2") << QString("txtGL1") << Gestures{Click("txtGL2", 0), Keys("X")}
                            << "6|X7|0|1.5|Braves|Giants|1993-09-27"
                            << "txtGL2"
                            << "Braves";
    QTest::newRow("txtGE") << QString("txtGL1") << Gestures{Click("txtGE", 0), Keys("X")}
                           << "6|7|X0|1.5|Braves|Giants|1993-09-27"
                           << "txtGE"
                           << "Braves";
    QTest::newRow("txtGA") << QString("txtGL1") << Gestures{Click("txtGA", 1), Keys("X")}
                           << "6|7|0|1X.5|Braves|Giants|1993-09-27"
                           << "txtGA"
                           << "Braves";
    QTest::newRow("txtTN1") << QString("txtGL1") << Gestures{Click("txtTN1", 3), Keys("X")}
                            << "6|7|0|1.5|BraXves|Giants|1993-09-27"
                            << "txtTN1"
                            << "Braves";
    QTest::newRow("txtTN2") << QString("txtGL1") << Gestures{Click("txtTN2", 0), Keys("X")}
                            << "6|7|0|1.5|Braves|XGiants|1993-09-27"
                            << "txtTN2"
                            << "Braves";
    QTest::newRow("txtDate") << QString("txtGL1") << Gestures{Click("txtDate", 4), Keys("X")}
                             << "6|7|0|1.5|Braves|Giants|1993X-09-27"
                             << "txtDate"
                             << "Braves";
    QTest::newRow("double click on a name")
        << QString("txtGL1") << Gestures{DoubleClick("txtTN2", 2), Keys("X")}
        << "6|7|0|1.5|Braves|X|1993-09-27"
        << "txtTN2"
        << "Braves";
    QTest::newRow("double click in the date")
        << QString("txtGL1") << Gestures{DoubleClick("txtDate", 6), Keys("X")}
        << "6|7|0|1.5|Braves|Giants|1993-X-27"
        << "txtDate"
        << "Braves";
    QTest::newRow("drag over a name")
        << QString("txtGL1") << Gestures{Drag("txtTN1", 1, 4), Keys("X")}
        << "6|7|0|1.5|BXes|Giants|1993-09-27"
        << "txtTN1"
        << "Braves";
    QTest::newRow("two clicks, keys after each")
        << QString("txtGL1")
        << Gestures{Click("txtTN1", 0), Keys("A"), Click("txtGA", 3), Keys("0")}
        << "6|7|0|1.50|ABraves|Giants|1993-09-27"
        << "txtGA"
        << "ABraves";
    QTest::newRow("press on Reset released over a field")
        << QString("txtGL1") << Gestures{PressOnto("CmReset", "txtTN1"), Keys("X")}
        << "6|7|0|1.5|Braves|Giants|1993-09-27"
        << "CmReset"
        << "Braves";
  }
  void clicksDuringTheWait() {
    QFETCH(Gestures, gestures);
    auto server = startHeld();
    QTimer::singleShot(0, w_.get(), [&] {
      perform(gestures);
      server->Release();
    });
    checkHandedOn(server);
  }

  // The same on a real X server, the gestures made by xdotool through the
  // X server's queue, as a user's mouse and keys come.
  void clicksDuringTheWaitOnX_data() { clicksDuringTheWait_data(); }
  void clicksDuringTheWaitOnX() {
    if (QGuiApplication::platformName() != "xcb") QSKIP("needs a real X server");
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) QSKIP("needs xdotool");
    QFETCH(Gestures, gestures);
    const QString window = QString::number(w_->winId());
    QCOMPARE(QProcess::execute("xdotool", {"windowfocus", "--sync", window}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), w_.get(), 3000);
    auto server = startHeld();
    QProcess xdotool;
    // The X server has sent every event once the last xdotool has ended; the job
    // answers a moment later, by when the window has read them.
    connect(&xdotool, &QProcess::finished, w_.get(),
            [server] { QTimer::singleShot(500, [server] { server->Release(); }); });
    QTimer::singleShot(0, w_.get(), [&] { xdotool.start("sh", {"-c", xdotoolScript(gestures)}); });
    checkHandedOn(server);
    QCOMPARE(xdotool.exitCode(), 0);
  }

  // Two prints that wait, the second started by a Ctrl+P typed during the
  // first: what was typed during the first wait and during the second
  // comes out in the order it was typed, the second hold's input behind
  // the rest of the first's. Each failure box is closed by Return.
  void twoWaitsOneOrder_data() {
    QTest::addColumn<bool>("refused");
    QTest::newRow("refused") << true;
    QTest::newRow("no answer within the bound") << false;
  }
  void twoWaitsOneOrder() {
    QFETCH(bool, refused);
    auto server = std::make_shared<StandInServer>();
    server->gated = true;
    server->refusal = "the queue A rejects jobs";
    // Refused: each job answers once the keys are typed; otherwise none
    // answers before the window's bound.
    w_->SetPrintJob(StandInServer::Runner(server),
                    refused ? std::chrono::milliseconds(20000) : std::chrono::milliseconds(1500));
    QLineEdit* name = edit("txtTN1");
    name->clear();
    name->setFocus(Qt::OtherFocusReason);
    QWindow* window = w_->windowHandle();
    auto type = [window](const char* keys) {
      for (const char* k = keys; *k; ++k) QTest::keyClick(window, *k);
    };
    QTimer::singleShot(0, w_.get(), [&] {
      type("gh");
      QTest::keyClick(window, Qt::Key_P, Qt::ControlModifier);
      type("ijkl");
      if (refused) server->Release();
    });
    bool typed = false;
    QTimer second;
    second.setInterval(10);
    connect(&second, &QTimer::timeout, w_.get(), [&] {
      if (typed || server->Jobs().size() < 2) return;
      typed = true;
      type("mnop");
      if (refused) server->Release();
    });
    second.start();
    QStringList boxes;
    ModalCloser closer([&](QWidget* m) {
      boxes << static_cast<QMessageBox*>(m)->text();
      QTest::keyClick(m, Qt::Key_Return);
    });
    QTest::keyClick(name, Qt::Key_P, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(boxes.size() == 2 && !karvolt::HeldInput::Pending(w_.get()), 15000);
    QCOMPARE(name->text(), QString("ghijklmnop"));
    QCOMPARE(boxes, (QStringList{kPrintFailure, kPrintFailure}));
    QCOMPARE(server->Jobs().size(), 2);
    QCOMPARE(TakePrintLog().size(), 2);
    server->Release(2);
    QTRY_COMPARE_WITH_TIMEOUT(karvolt::PrintThreadsRunning(), 0, 5000);
  }

  // The same on a real X server, typed by xdotool; the jobs refused once
  // the keys of their wait are typed.
  void twoWaitsOneOrderOnX() {
    if (QGuiApplication::platformName() != "xcb") QSKIP("needs a real X server");
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) QSKIP("needs xdotool");
    auto server = std::make_shared<StandInServer>();
    server->gated = true;
    server->refusal = "the queue A rejects jobs";
    w_->SetPrintJob(StandInServer::Runner(server), std::chrono::milliseconds(20000));
    QLineEdit* name = edit("txtTN1");
    name->clear();
    name->setFocus(Qt::OtherFocusReason);
    const QString window = QString::number(w_->winId());
    QCOMPARE(QProcess::execute("xdotool", {"windowfocus", "--sync", window}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), w_.get(), 3000);
    // Each wait's keys, typed into the window (which has taken the
    // keyboard back from the box before); the job answers a moment after
    // the last xdotool has ended, by when the window has read them.
    QProcess xdotool;
    connect(&xdotool, &QProcess::finished, w_.get(),
            [server] { QTimer::singleShot(500, [server] { server->Release(); }); });
    auto type = [&](const QString& keys) {
      xdotool.start(
          "sh", {"-c", QString("xdotool windowfocus --sync %1 && xdotool %2").arg(window, keys)});
    };
    QTimer::singleShot(0, w_.get(),
                       [&] { type("type gh && xdotool key ctrl+p && xdotool type ijkl"); });
    bool typed = false;
    QTimer second;
    second.setInterval(10);
    connect(&second, &QTimer::timeout, w_.get(), [&] {
      if (typed || server->Jobs().size() < 2 || xdotool.state() != QProcess::NotRunning) return;
      typed = true;
      type("type mnop");
    });
    second.start();
    QStringList boxes;
    ModalCloser closer([&](QWidget* m) {
      boxes << static_cast<QMessageBox*>(m)->text();
      QTest::keyClick(m, Qt::Key_Return);
    });
    action("Print")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(boxes.size() == 2 && !karvolt::HeldInput::Pending(w_.get()), 20000);
    QCOMPARE(name->text(), QString("ghijklmnop"));
    QCOMPARE(server->Jobs().size(), 2);
    server->Release(2);
    QTRY_COMPARE_WITH_TIMEOUT(karvolt::PrintThreadsRunning(), 0, 5000);
  }

  // Keys typed on a real X server while a print waits (xdotool, through
  // the X server's queue, as a user's keys come): held, the failure box
  // shows first and stays, then the keys reach the window in order, the
  // Ctrl+P among them starting the second print.
  void inputDuringTheWaitOnX() {
    if (QGuiApplication::platformName() != "xcb") QSKIP("needs a real X server");
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) QSKIP("needs xdotool");
    auto server = std::make_shared<StandInServer>();
    server->delay = std::chrono::milliseconds(1500);
    server->refusal = "the queue A rejects jobs";
    w_->SetPrintJob(StandInServer::Runner(server), std::chrono::milliseconds(3000));
    QLineEdit* lead = edit("txtGA");
    lead->setFocus(Qt::OtherFocusReason);
    lead->end(false);
    const QString window = QString::number(w_->winId());
    QCOMPARE(QProcess::execute("xdotool", {"windowfocus", "--sync", window}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), w_.get(), 3000);

    QTimer::singleShot(300, w_.get(), [] {
      QProcess::startDetached("xdotool", {"key", "--delay", "30", "BackSpace", "BackSpace",
                                          "BackSpace", "2", "Return", "ctrl+p"});
    });
    QStringList boxes;
    QString at_first_box;
    ModalCloser closer([&](QWidget* m) {
      boxes << static_cast<QMessageBox*>(m)->text();
      if (boxes.size() > 1) return;
      QTest::qWait(300);
      at_first_box = QString("%1 %2 %3")
                         .arg(m->isVisible() ? "box open" : "box closed", lead->text())
                         .arg(server->Jobs().size());
    });
    action("Print")->trigger();
    QCOMPARE(at_first_box, QString("box open 1.5 1"));
    QTRY_COMPARE_WITH_TIMEOUT(boxes.size(), 2, 10000);
    QCOMPARE(server->Jobs(), (QStringList{"1.5", "2"}));
    QCOMPARE(race_->GA, 2.0);
    QTRY_COMPARE_WITH_TIMEOUT(karvolt::PrintThreadsRunning(), 0, 5000);
  }
};

QTEST_MAIN(WindowPrintWaitTest)
#include "window_print_wait_test.moc"
