// SPDX-License-Identifier: GPL-3.0-or-later
// The window while a print waits for the print server: the bound it keeps,
// what a refusal, a late answer and a print show, and the user's keys,
// clicks and close request, held until the print is over and then
// delivered in order.
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "print/bounded_wait.h"
#include "print/print_job.h"
#include "tests/ui/window_print_fixture.h"

using namespace karvolt::test_support;

namespace {

// A print system behind the job runner's seam: each job it is given takes
// `delay`, then fails for `refusal` (where not empty) or is printed, unless
// the window gave it up meanwhile; as the real one, it commits the job
// before it prints it.
struct StandInServer {
  std::chrono::milliseconds delay{0};
  std::string refusal;
  std::mutex lock;
  QStringList jobs;  // the lead each job was given, in order
  int printed = 0;

  static karvolt::JobRunner Runner(const std::shared_ptr<StandInServer>& server) {
    return [server](const karvolt::ReportJob& job, karvolt::JobHandover* handover) {
      {
        const std::lock_guard<std::mutex> hold(server->lock);
        server->jobs << QString::fromStdString(job.form.fields[int(karvolt::Field::GA)]);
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
};

}  // namespace

class WindowPrintWaitTest : public PrintWindowTest {
  Q_OBJECT

 private slots:
  void init() { Start(); }
  void cleanup() { Stop(); }

  // The job runner's seam at the window's own bound: a print system that
  // refuses the job, one that answers only after the bound (the print fails
  // at the bound, and the job, given up, is not printed when it answers),
  // and one that prints. Each fails or prints as the one line says, and the
  // next print after it goes out.
  void printServerOutcomes_data() {
    QTest::addColumn<int>("delay_ms");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("logged");
    QTest::newRow("refuses") << 0 << "the queue A rejects jobs"
                             << "karvolt.print: the queue A rejects jobs";
    QTest::newRow("answers after the bound")
        << 10500 << QString() << "karvolt.print: the print server did not answer within 10 s";
    QTest::newRow("answers") << 300 << QString() << QString();
  }
  void printServerOutcomes() {
    QFETCH(int, delay_ms);
    QFETCH(QString, refusal);
    QFETCH(QString, logged);
    auto server = std::make_shared<StandInServer>();
    server->delay = std::chrono::milliseconds(delay_ms);
    server->refusal = refusal.toStdString();
    w_->SetPrintJob(StandInServer::Runner(server), karvolt::kPrintServerWait);
    QElapsedTimer clock;
    clock.start();
    const QString shown = print();
    const qint64 waited = clock.elapsed();
    QCOMPARE(shown, logged.isEmpty() ? QString() : kPrintFailure);
    QCOMPARE(TakePrintLog(), logged.isEmpty() ? QStringList() : QStringList{logged});
    const qint64 bound = karvolt::kPrintServerWait.count();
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

  // Keys, a click and a close request while a print waits (sent to the
  // window as the platform sends them): none takes effect inside the
  // print. A failure box shows first and stays, whatever keys came before
  // it (Return among them); then the input reaches the window in order:
  // the lead edited, Return's update, Ctrl+P's second print (of the edited
  // lead), the click on Reset, and at last the close.
  void inputDuringTheWaitComesAfter_data() {
    QTest::addColumn<int>("delay_ms");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("no answer within the bound") << 2500 << QString();
    QTest::newRow("refused") << 700 << "the queue A rejects jobs";
    QTest::newRow("printed") << 700 << QString();
  }
  void inputDuringTheWaitComesAfter() {
    QFETCH(int, delay_ms);
    QFETCH(QString, refusal);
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
