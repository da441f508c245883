// SPDX-License-Identifier: GPL-3.0-or-later
// Printing through a real CUPS server, the private one that
// print/cups_print_test.sh starts with queues A (the default), B and PDF:
// queues chosen, refused, deleted and made the default, a server stopped,
// and one behind a proxy that holds its requests (delaying_proxy.py).
#include <signal.h>
#include <sys/resource.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <cmath>
#include <memory>
#include <optional>
#include <thread>

#include "print/bounded_wait.h"
#include "print/cups_waits.h"
#include "tests/ui/confirmed_settings.h"
#include "tests/ui/private_cups.h"

using namespace karvolt::test_support;

namespace {

// Paint events that reach a widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* on) { on->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
};

// What the delaying proxy holds from now on: lines of "OPERATION SECONDS"
// ("*" for every request), or nothing.
void HoldRequests(const QByteArray& lines) {
  QFile control(qEnvironmentVariable("KARVOLT_SLOW_CONTROL"));
  QVERIFY(control.open(QIODevice::WriteOnly | QIODevice::Truncate));
  control.write(lines);
}

// The bound that the Print Setup rows set, shorter than the window's own
// (kPrintServerWait), which cupsStalledServerThenAnswers waits out.
constexpr std::chrono::milliseconds kSetupTestWait{4000};

// A hold of the 10 s bound at kSetupTestWait; stopped and no server (-1,
// -2) as they are.
double AtTheTestBound(double hold_at_10s) {
  return hold_at_10s < 0 ? hold_at_10s : hold_at_10s * double(kSetupTestWait.count()) / 10000.0;
}

// Trouble with the print server while it lives: the delaying proxy holds
// every request `hold` seconds, or (-1) the server is stopped (SIGSTOP),
// or (-2) there is no server (its socket moved away). End() or the end of
// its life puts the server back.
class ServerTrouble {
 public:
  explicit ServerTrouble(double hold) : kind_(hold < 0 ? int(std::lround(hold)) : 0) {
    if (kind_ == -1) QVERIFY(cupsd_ > 0 && ::kill(cupsd_, SIGSTOP) == 0);
    else if (kind_ == -2) QVERIFY(QFile::rename(socket_, socket_ + ".away"));
    else HoldRequests("* " + QByteArray::number(hold) + "\n");
  }
  ~ServerTrouble() { End(); }
  ServerTrouble(const ServerTrouble&) = delete;
  ServerTrouble& operator=(const ServerTrouble&) = delete;
  void End() {
    if (ended_) return;
    ended_ = true;
    if (kind_ == -1) ::kill(cupsd_, SIGCONT);
    else if (kind_ == -2) QFile::rename(socket_ + ".away", socket_);
    else HoldRequests("");
  }

 private:
  const int kind_;
  const pid_t cupsd_ = pid_t(qEnvironmentVariable("KARVOLT_CUPSD_PID").toLongLong());
  const QString socket_ = qEnvironmentVariable("CUPS_SERVER");
  bool ended_ = false;
};

}  // namespace

class WindowPrintCupsTest : public ConfirmedSettingsTest {
  Q_OBJECT

 private slots:
  void init() { Start(); }
  void cleanup() { Stop(); }

  // A queue with settings only a native printer has: B chosen in Print
  // Setup and cancelled keeps A and its settings; B chosen and OK prints
  // on B.
  void cupsCancelKeepsTheQueueAndOkChangesIt() {
    if (qEnvironmentVariableIsEmpty("KARVOLT_CUPS_TEST")) QSKIP("run by cups_print_test.sh");
    QPrinter a(QPrinter::HighResolution);
    a.setPrinterName("A");
    // Settings only a native printer has: duplex and the CUPS job options.
    a.setDuplex(QPrinter::DuplexLongSide);
    a.setPageOrientation(QPageLayout::Landscape);
    a.printEngine()->setProperty(karvolt::kCupsOptions, QStringList{"job-priority", "90"});
    w_->printerSettings().Confirm(karvolt::ReadChoice(a));
    const std::optional<karvolt::PrintChoice> before = w_->printerSettings().choice();
    QVERIFY(ChoiceSnapshot(*before).contains("cups options job-priority,90"));
    QCOMPARE(ChoiceSnapshot(*before), PrinterSnapshot(a));

    const int on_a = Completed("A"), b = Completed("B");
    printSetup([&](QPrintDialog* dialog) {
      auto* printers = dialog->findChild<QComboBox*>("printers");
      QVERIFY(printers);
      const int index = printers->findText("B");
      QVERIFY(index >= 0);
      printers->setCurrentIndex(index);  // applied to the dialog's printer at once
      QCOMPARE(dialog->printer()->printerName(), QString("B"));
      dialog->reject();
    });
    QVERIFY(w_->printerSettings().choice() == before);
    QCOMPARE(print(), QString());
    WaitForCompleted("A", on_a + 1);
    QCOMPARE(Completed("B"), b);
    QVERIFY(!PrintedOn("B"));

    printSetup([&](QPrintDialog* dialog) {
      auto* printers = dialog->findChild<QComboBox*>("printers");
      printers->setCurrentIndex(printers->findText("B"));
      confirm(dialog);
    });
    QCOMPARE(w_->printerSettings().choice()->printer, QString("B"));
    QCOMPARE(print(), QString());
    WaitForCompleted("B", b + 1);
    QCOMPARE(Completed("A"), on_a + 1);
    QVERIFY(!PrintedOn("A"));
  }

  // A queue that refuses jobs is a printing failure; once it accepts again,
  // the same settings print there.
  void cupsRefusedThenAccepted() {
    if (qEnvironmentVariableIsEmpty("KARVOLT_CUPS_TEST")) QSKIP("run by cups_print_test.sh");
    printOn("A");
    const int a = Completed("A");
    QVERIFY(Admin("cupsreject", {"A"}));
    TakePrintLog();
    const QString refused = print();
    const QStringList log = TakePrintLog();
    QVERIFY(Admin("cupsaccept", {"A"}));
    QCOMPARE(refused, kPrintFailure);
    QVERIFY2(log.size() == 1 && log[0].startsWith("karvolt.print: the queue A rejects jobs"),
             qPrintable(log.join(" / ")));
    QCOMPARE(print(), QString());
    WaitForCompleted("A", a + 1);
  }

  // A queue deleted after it was chosen: a failure, then another queue
  // chosen in Print Setup prints.
  void cupsDeletedQueueThenAnother() {
    if (qEnvironmentVariableIsEmpty("KARVOLT_CUPS_TEST")) QSKIP("run by cups_print_test.sh");
    QVERIFY(AddQueue("Gone"));
    printOn("Gone");
    QCOMPARE(w_->printerSettings().choice()->printer, QString("Gone"));
    QVERIFY(Admin("lpadmin", {"-x", "Gone"}));
    TakePrintLog();
    QCOMPARE(print(), kPrintFailure);
    QCOMPARE(TakePrintLog(), QStringList{"karvolt.print: the queue Gone is gone"});
    const int a = Completed("A");
    printSetup([&](QPrintDialog* dialog) {
      auto* printers = dialog->findChild<QComboBox*>("printers");
      printers->setCurrentIndex(printers->findText("A"));
      confirm(dialog);
    });
    QCOMPARE(print(), QString());
    WaitForCompleted("A", a + 1);
  }

  // The window's thread kept from its event loop between two answers of a
  // quick server, for longer than the limit (as by a slow lookup of the
  // machine's own name, which libcups makes before it fetches a printer's
  // description): that time is not the server's, so the next request on
  // the same connection still gets the server's answer, and nothing is
  // logged.
  void cupsFreezeBetweenAnswersKeepsThem() {
    if (qEnvironmentVariableIsEmpty("KARVOLT_CUPS_TEST")) QSKIP("run by cups_print_test.sh");
    TakePrintLog();
    const karvolt::BoundedServerWaits bounded(std::chrono::milliseconds(2000));
    const QStringList before = QPrinterInfo::availablePrinterNames();
    QVERIFY2(before.contains("B"), qPrintable(before.join(", ")));
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    QCOMPARE(QPrinterInfo::availablePrinterNames(), before);
    QCOMPARE(QPrinterInfo::printerInfo("B").printerName(), QString("B"));
    QCOMPARE(TakePrintLog(), QStringList());
  }

  // A print server that stops answering (cupsd stopped): Ctrl+P shows the
  // message within the window's own bound of 10 s, the window repainting
  // all the while, and Print Setup (here with the tests' shorter bound)
  // says within its bound that no printer can be chosen and opens for a
  // file; each logs its line. Once the server answers again, the job given
  // up is not sent, the next print goes out and Print Setup opens with the
  // server's printers.
  void cupsStalledServerThenAnswers() {
    if (qEnvironmentVariableIsEmpty("KARVOLT_CUPS_TEST")) QSKIP("run by cups_print_test.sh");
    const pid_t cupsd = pid_t(qEnvironmentVariable("KARVOLT_CUPSD_PID").toLongLong());
    QVERIFY(cupsd > 0);
    printOn("A");
    const int on_a = Completed("A");
    PaintCounter paints(w_.get());
    QTimer repaint;
    connect(&repaint, &QTimer::timeout, w_.get(), [this] { w_->update(); });
    repaint.start(100);

    // During the wait: a digit typed into the lead and a click on Reset,
    // which must wait for the print to end, and come in that order.
    QLineEdit* lead = edit("txtGA");
    QPushButton* reset = button("CmReset");
    lead->setFocus(Qt::OtherFocusReason);
    lead->end(false);
    QString during;
    QTimer::singleShot(1000, w_.get(), [&] {
      QTest::keyClick(w_->windowHandle(), Qt::Key_7);
      QTest::mouseClick(w_->windowHandle(), Qt::LeftButton, {},
                        reset->mapTo(w_.get(), reset->rect().center()));
      QTimer::singleShot(500, w_.get(), [&] { during = lead->text(); });
    });

    QVERIFY(::kill(cupsd, SIGSTOP) == 0);
    // A failure from here on returns at once: the server is resumed all the
    // same, so that the functions after this one meet a server that answers.
    const std::unique_ptr<const pid_t, void (*)(const pid_t*)> resume(
        &cupsd, [](const pid_t* stopped) { ::kill(*stopped, SIGCONT); });
    QElapsedTimer clock;
    clock.start();
    const QString stalled = print();
    const QString after_box = lead->text();
    QTRY_COMPARE_WITH_TIMEOUT(lead->text(), QString(), 3000);
    QTest::qWait(100);
    QCOMPARE(lead->text(), QString());  // the 7, then Reset
    QCOMPARE(during, QString("1.5"));
    QCOMPARE(after_box, QString("1.5"));
    const qint64 print_ms = clock.elapsed();
    const int painted = paints.count;
    QStringList opened;
    qint64 setup_ms = -1;
    w_->SetPrintServerWait(kSetupTestWait);
    clock.restart();
    {
      ModalCloser closer([&](QWidget* m) {
        if (setup_ms < 0) setup_ms = clock.elapsed();
        auto* box = qobject_cast<QMessageBox*>(m);
        opened << (box ? box->text() : m->metaObject()->className());
      });
      action("PrintSetup")->trigger();
    }
    const QStringList log = TakePrintLog();
    QVERIFY(::kill(cupsd, SIGCONT) == 0);

    QCOMPARE(stalled, kPrintFailure);
    QVERIFY2(print_ms >= 9000 && print_ms < 11000, qPrintable(QString::number(print_ms)));
    QVERIFY2(painted >= 50, qPrintable(QString::number(painted)));  // 10 s at 100 ms
    QCOMPARE(opened, (QStringList{karvolt::kSetupNoServerText, "QPrintDialog"}));
    QVERIFY2(setup_ms < kSetupTestWait.count(), qPrintable(QString::number(setup_ms)));
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[0], QString("karvolt.print: the print server did not answer within 10 s"));
    QVERIFY2(log[1].startsWith("karvolt.print: Print Setup: the print server did not answer"),
             qPrintable(log[1]));

    QTRY_COMPARE_WITH_TIMEOUT(karvolt::PrintThreadsRunning(), 0, 30000);
    QCOMPARE(print(), QString());
    WaitForCompleted("A", on_a + 1);
    // Every job done: the job given up never went out.
    QTRY_VERIFY_WITH_TIMEOUT(Run("lpstat", {"-o"}).isEmpty(), 30000);
    QCOMPARE(Completed("A"), on_a + 1);
    printSetup([](QPrintDialog* dialog) { dialog->reject(); });
    QVERIFY(TakePrintLog().isEmpty());
  }

  // A print to a queue under a limit on file sizes (as `prlimit --fsize`
  // sets it), then without: each goes out whole, one page on paper, or
  // fails with the box and its line; never a job cut short that the
  // window reports printed.
  void cupsPrintUnderAFileSizeLimit_data() {
    QTest::addColumn<qint64>("limit");
    QTest::newRow("no limit") << qint64(-1);
    QTest::newRow("file-size limit 8 KiB") << qint64(8192);
  }
  void cupsPrintUnderAFileSizeLimit() {
    if (qEnvironmentVariableIsEmpty("KARVOLT_CUPS_TEST")) QSKIP("run by cups_print_test.sh");
    QFETCH(qint64, limit);
    printOn("A");
    const QList<int> before = EndedJobs("A");
    rlimit was{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &was) == 0);
    TakePrintLog();
    QString shown;
    {
      // Only the soft limit, so that it can be put back.
      rlimit now = was;
      if (limit >= 0) now.rlim_cur = rlim_t(limit);
      QVERIFY(::setrlimit(RLIMIT_FSIZE, &now) == 0);
      shown = print();
      QVERIFY(::setrlimit(RLIMIT_FSIZE, &was) == 0);
    }
    const QStringList log = TakePrintLog();
    QTRY_VERIFY_WITH_TIMEOUT(Lpstat({"-o", "A"}).isEmpty(), 30000);
    QList<int> jobs = EndedJobs("A");
    for (int b : before) jobs.removeAll(b);
    const QString seen =
        QString("\"%1\", log [%2], jobs %3").arg(shown, log.join(" / ")).arg(jobs.size());
    if (!shown.isEmpty()) {
      QVERIFY2(shown == kPrintFailure && log.size() == 1, qPrintable(seen));
    } else {
      QVERIFY2(log.isEmpty() && jobs.size() == 1, qPrintable(seen));
      QTRY_VERIFY2_WITH_TIMEOUT(PagesPrinted().value(jobs[0]) > 0, qPrintable(seen), 30000);
      QFile out(CupsOut("A.ps"));
      QTRY_VERIFY_WITH_TIMEOUT(out.size() > 0, 30000);
      QVERIFY(out.open(QIODevice::ReadOnly));
      QCOMPARE(out.readAll().count("\n%%Page:"), 1);
      out.close();
      QVERIFY(out.remove());
    }
    // The next print, with no limit, goes out.
    const int on_a = Completed("A");
    QCOMPARE(print(), QString());
    WaitForCompleted("A", on_a + 1);
  }

  // Until a choice is confirmed, each print goes to the print system's
  // default printer at the time of printing: none at all (the message),
  // then a queue installed and made the default, then another default.
  // Once A is chosen in Print Setup, it holds.
  void cupsDefaultPrinterAtPrintTime() {
    if (qEnvironmentVariableIsEmpty("KARVOLT_CUPS_TEST")) QSKIP("run by cups_print_test.sh");
    for (const char* queue : {"A", "B", "PDF"}) QVERIFY(Admin("lpadmin", {"-x", queue}));
    TakePrintLog();
    QCOMPARE(print(), kPrintFailure);
    QCOMPARE(TakePrintLog(),
             QStringList{"karvolt.print: the print system has no default printer, and no output "
                         "file was chosen"});
    QVERIFY(AddQueue("A") && Admin("lpadmin", {"-d", "A"}));
    const int on_a = Completed("A");
    QCOMPARE(print(), QString());
    WaitForCompleted("A", on_a + 1);
    QVERIFY(AddQueue("B") && Admin("lpadmin", {"-d", "B"}));
    const int on_b = Completed("B");
    QCOMPARE(print(), QString());
    WaitForCompleted("B", on_b + 1);
    QCOMPARE(Completed("A"), on_a + 1);
    printSetup([&](QPrintDialog* dialog) {
      auto* printers = dialog->findChild<QComboBox*>("printers");
      QCOMPARE(printers->currentText(), QString("B"));  // the default, as nothing was chosen
      printers->setCurrentIndex(printers->findText("A"));
      confirm(dialog);
    });
    QCOMPARE(print(), QString());
    WaitForCompleted("A", on_a + 2);
    QCOMPARE(Completed("B"), on_b + 1);
    QVERIFY(AddQueue("PDF") && Admin("lpadmin", {"-d", "A"}));
  }

  // Each setting set in Print Setup and confirmed shows again when the
  // dialog reopens (confirmed_settings.h), on a file and on the queues,
  // with the server's queues in the dialog.
  void cupsSetupShowsWhatWasConfirmed_data() { addSettingRows(true); }
  void cupsSetupShowsWhatWasConfirmed() {
    if (qEnvironmentVariableIsEmpty("KARVOLT_CUPS_TEST")) QSKIP("run by cups_print_test.sh");
    QFETCH(Setting, setting);
    showsWhatWasConfirmed(setting);
  }

  // The Test race on the queue PDF: the script checks the one page it
  // receives.
  void cupsPdfAfterAFailedPrint() {
    if (qEnvironmentVariableIsEmpty("KARVOLT_CUPS_TEST")) QSKIP("run by cups_print_test.sh");
    printOn("PDF");
    QVERIFY(Admin("cupsreject", {"PDF"}));
    const QString refused = print();
    QVERIFY(Admin("cupsaccept", {"PDF"}));
    QCOMPARE(refused, kPrintFailure);
    QCOMPARE(print(), QString());
    WaitForCompleted("PDF", 1);
  }

  // A print server that holds requests, up to past the bound, before a
  // fast queue of a file device: the print either goes out (no box, no
  // line, one job that prints its page) or fails at the bound. A job given
  // up then never prints, whatever the delay, and the line that follows
  // says truly what became of it, as the server's job history and page log
  // have it, not as the program believes. KARVOLT_STRESS_ROUNDS repeats
  // each row (window_print_stress_test, beside a load on every core). With
  // the proxy quick again, the next print goes out.
  void cupsSlowServerGivenUpNeverPrints_data() {
    QTest::addColumn<QByteArray>("hold");
    QTest::newRow("every request 1 s") << QByteArray("* 1\n");
    QTest::newRow("every request 0.3 s") << QByteArray("* 0.3\n");
    QTest::newRow("every request 0.05 s") << QByteArray("* 0.05\n");
    QTest::newRow("Create-Job and Print-Job 12 s") << QByteArray("0005 12\n0002 12\n");
    QTest::newRow("Send-Document 12 s") << QByteArray("0006 12\n");
    QTest::newRow("Release-Job 12 s") << QByteArray("000d 12\n");
  }
  void cupsSlowServerGivenUpNeverPrints() {
    if (qEnvironmentVariableIsEmpty("KARVOLT_SLOW_CONTROL"))
      QSKIP("run by window_print_slow_server_test");
    QFETCH(QByteArray, hold);
    const int rounds = qMax(1, qEnvironmentVariableIntValue("KARVOLT_STRESS_ROUNDS"));
    const QRegularExpression cancelled(
        "^karvolt.print: the print server took the job after it was given up; it was cancelled "
        "there and printed nothing \\(job (\\d+)\\)$");
    printOn("A");
    int printed = 0, before_the_server = 0, cancelled_there = 0;
    for (int round = 0; round < rounds; ++round) {
      const QList<int> before = EndedJobs("A");
      HoldRequests(hold);
      TakePrintLog();
      QElapsedTimer clock;
      clock.start();
      const QString shown = print();
      const qint64 waited = clock.elapsed();
      QTRY_COMPARE_WITH_TIMEOUT(karvolt::PrintThreadsRunning(), 0, 40000);
      HoldRequests("");
      const QStringList log = TakePrintLog();
      QTRY_VERIFY_WITH_TIMEOUT(Lpstat({"-o", "A"}).isEmpty(), 30000);
      QList<int> jobs = EndedJobs("A");
      for (int b : before) jobs.removeAll(b);
      const QMap<int, int> pages = PagesPrinted();
      QStringList on_paper;
      for (int j : jobs) on_paper << QString("job %1: %2 page(s)").arg(j).arg(pages.value(j));
      const QString seen = QString("round %1 after %2 ms: \"%3\", log [%4], %5")
                               .arg(round)
                               .arg(waited)
                               .arg(shown, log.join(" / "), on_paper.join(", "));
      QVERIFY2(waited < karvolt::kPrintServerWait.count() + 500, qPrintable(seen));
      QFile out(CupsOut("A.ps"));
      if (shown.isEmpty()) {
        // Printed: one job, on paper.
        QVERIFY2(log.isEmpty() && jobs.size() == 1, qPrintable(seen));
        QTRY_VERIFY2_WITH_TIMEOUT(PagesPrinted().value(jobs[0]) > 0, qPrintable(seen), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(out.size() > 0, 30000);
        QVERIFY(out.remove());
        ++printed;
        continue;
      }
      QVERIFY2(shown == kPrintFailure && !log.isEmpty() &&
                   log[0] == "karvolt.print: the print server did not answer within 10 s",
               qPrintable(seen));
      if (log.size() == 1) {
        // Given up before the server was asked for a job: none there.
        QVERIFY2(jobs.isEmpty(), qPrintable(seen));
        ++before_the_server;
      } else {
        const QRegularExpressionMatch m = cancelled.match(log.value(1));
        QVERIFY2(log.size() == 2 && m.hasMatch() && jobs == QList<int>{m.captured(1).toInt()},
                 qPrintable(seen));
        ++cancelled_there;
      }
      // Whatever the line says, the server printed no page of it.
      QTest::qWait(300);
      for (int j : jobs) QVERIFY2(!PagesPrinted().contains(j), qPrintable(seen));
      if (out.open(QIODevice::ReadOnly)) {
        QVERIFY2(!out.readAll().contains("\n%%Page:"), qPrintable("a page printed: " + seen));
        out.close();
        QVERIFY(out.remove());
      }
    }
    qInfo(
        "%s: %d round(s): %d printed, %d given up before the server made a job, %d cancelled "
        "there unprinted",
        QTest::currentDataTag(), rounds, printed, before_the_server, cancelled_there);

    const int on_a = Completed("A");
    QCOMPARE(print(), QString());
    WaitForCompleted("A", on_a + 1);
    QVERIFY(TakePrintLog().isEmpty());
  }

  // Two windows of the same user print on the same queue at once: this
  // window's job is held past the bound by a slow server, a second window
  // (a program of its own, on the server directly) prints meanwhile, and
  // another job of the user's with the same name waits held on the queue,
  // newer than this window's. The window gives up and cancels exactly its
  // own job: the second window's page prints, the other job stays held and
  // prints once released, and this window's job prints nothing.
  void cupsTwoWindowsOneGivesUp() {
    if (qEnvironmentVariableIsEmpty("KARVOLT_SLOW_CONTROL"))
      QSKIP("run by window_print_slow_server_test");
    const QString direct = qEnvironmentVariable("KARVOLT_CUPS_DIRECT");
    printOn("A");
    const QList<int> before = EndedJobs("A");
    QFile text(path("other.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly) && text.write("another job\n") > 0);
    text.close();
    HoldRequests("0006 12\n");  // Send-Document
    TakePrintLog();

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CUPS_SERVER", direct);
    env.insert("KARVOLT_SECOND_WINDOW", "1");
    env.remove("KARVOLT_SLOW_CONTROL");
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::MergedChannels);
    // Once this window's job is on the queue (held, its document on the
    // way), so that the other job is the newer one however long this
    // window takes to draw its report.
    QString other;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, w_.get(), [&] {
      if (JobNumbers(Lpstat({"-o", "A"})).isEmpty()) return;
      poll.stop();
      second.start(QCoreApplication::applicationFilePath(), {"cupsSecondWindowPrints"});
      other = Run("lp", {"-h", direct, "-d", "A", "-t", karvolt::kReportDocName, "-H", "indefinite",
                         text.fileName()});
    });
    poll.start();
    QCOMPARE(print(), kPrintFailure);
    QVERIFY2(!poll.isActive(), "this window's job never reached the queue");
    // It may have finished during the wait.
    QVERIFY(second.state() == QProcess::NotRunning || second.waitForFinished(60000));
    const QString second_said = QString::fromLocal8Bit(second.readAll());
    QVERIFY2(second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0,
             qPrintable(second_said));
    QTRY_COMPARE_WITH_TIMEOUT(karvolt::PrintThreadsRunning(), 0, 40000);
    HoldRequests("");
    const QStringList log = TakePrintLog();
    const QRegularExpressionMatch own =
        QRegularExpression(
            "^karvolt.print: the print server took the job after it was given up; "
            "it was cancelled there and printed nothing \\(job (\\d+)\\)$")
            .match(log.value(1));
    QVERIFY2(log.size() == 2 && own.hasMatch(), qPrintable(log.join(" / ")));
    const int mine = own.captured(1).toInt();
    const QRegularExpressionMatch queued =
        QRegularExpression("request id is A-(\\d+)").match(other);
    QVERIFY2(queued.hasMatch(), qPrintable(other));
    const int held = queued.captured(1).toInt();
    QVERIFY(held > mine);
    // The other job is still held, not cancelled in this window's place.
    QCOMPARE(JobNumbers(Lpstat({"-o", "A"})), QList<int>{held});
    QVERIFY(Admin("lp", {"-h", direct, "-i", QString("A-%1").arg(held), "-H", "resume"}));
    QTRY_VERIFY_WITH_TIMEOUT(Lpstat({"-o", "A"}).isEmpty(), 30000);
    QList<int> jobs = EndedJobs("A");
    for (int b : before) jobs.removeAll(b);
    QCOMPARE(jobs.size(), 3);  // this window's, the second window's, the other
    QTRY_VERIFY_WITH_TIMEOUT(PagesPrinted().contains(held), 30000);
    const QMap<int, int> pages = PagesPrinted();
    for (int j : jobs) QCOMPARE(pages.contains(j), j != mine);
    QFile::remove(CupsOut("A.ps"));
  }

  // The second window of cupsTwoWindowsOneGivesUp, in a process of its own.
  void cupsSecondWindowPrints() {
    if (qEnvironmentVariableIsEmpty("KARVOLT_SECOND_WINDOW"))
      QSKIP("run by cupsTwoWindowsOneGivesUp");
    printOn("A");
    QCOMPARE(print(), QString());
  }

  // Print Setup on a server that holds every request, has stopped, or is
  // not there. Within the bound the user sees something: the dialog with
  // what the server answered in time, or a box that says why there are no
  // printers and then the dialog for printing to a file; the window is
  // never frozen for half of the bound; each failure logs one line. Then
  // the user chooses a PDF file there, and Ctrl+P writes the report to it
  // while the server is as slow as before. The holds are those of the 10 s
  // bound, scaled to the shorter bound the test sets (kSetupTestWait).
  void cupsSlowServerSetupShowsSomething_data() {
    QTest::addColumn<double>("hold_at_10s");  // every request; -1 stopped, -2 no server
    QTest::newRow("every request 0.05 s") << 0.05;
    QTest::newRow("every request 0.3 s") << 0.3;
    QTest::newRow("every request 0.4 s") << 0.4;
    QTest::newRow("every request 0.45 s") << 0.45;
    QTest::newRow("every request 1 s") << 1.0;
    QTest::newRow("every request 5 s") << 5.0;
    QTest::newRow("server stopped") << -1.0;
    QTest::newRow("no server") << -2.0;
  }
  void cupsSlowServerSetupShowsSomething() {
    if (qEnvironmentVariableIsEmpty("KARVOLT_SLOW_CONTROL"))
      QSKIP("run by window_print_slow_server_test");
    QFETCH(double, hold_at_10s);
    const qint64 bound = kSetupTestWait.count();
    w_->SetPrintServerWait(kSetupTestWait);
    ServerTrouble trouble(AtTheTestBound(hold_at_10s));
    if (QTest::currentTestFailed()) return;
    // The longest the window went without running its event loop.
    QElapsedTimer since_tick;
    qint64 longest_freeze = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout,
            [&] { longest_freeze = qMax(longest_freeze, since_tick.restart()); });
    since_tick.start();
    tick.start(20);
    TakePrintLog();
    QElapsedTimer clock;
    clock.start();
    qint64 seen_after = -1;
    QStringList seen;
    const QString file = path("report.pdf");
    {
      ModalCloser closer([&](QWidget* m) {
        if (seen_after < 0) seen_after = clock.elapsed();
        if (auto* box = qobject_cast<QMessageBox*>(m)) {
          seen << "box: " + box->text();
          return;  // OK
        }
        auto* dialog = qobject_cast<QPrintDialog*>(m);
        QVERIFY(dialog);
        seen << QString("dialog of %1").arg(dialog->findChild<QComboBox*>("printers")->count());
        auto* name = dialog->findChild<QLineEdit*>(karvolt::kPrintDialogFileName);
        auto* printers = dialog->findChild<QComboBox*>("printers");
        QVERIFY(name && printers);
        // Printing to a file: the last entry of the list, as Qt has it.
        printers->setCurrentIndex(printers->count() - 1);
        name->setText(file);
        confirm(dialog);
      });
      action("PrintSetup")->trigger();
    }
    tick.stop();
    const QStringList log = TakePrintLog();
    const QString what = QString("%1 after %2 ms, frozen for up to %3 ms; log: %4")
                             .arg(seen.join(", "))
                             .arg(seen_after)
                             .arg(longest_freeze)
                             .arg(log.join(" / "));
    qInfo("%s", qPrintable(what));
    QVERIFY2(seen_after >= 0 && seen_after < bound, qPrintable(what));
    QVERIFY2(longest_freeze < bound / 2, qPrintable(what));
    const bool box = seen.size() == 2 && seen[0] == "box: " + QString(karvolt::kSetupNoServerText);
    QVERIFY2(seen.size() == (box ? 2 : 1) && seen.last().startsWith("dialog"), qPrintable(what));
    QVERIFY2(log.size() <= 1, qPrintable(what));
    if (box) {
      QVERIFY2(log.size() == 1 && log[0].startsWith("karvolt.print: Print Setup: the print server "
                                                    "did not answer within"),
               qPrintable(what));
    }
    QCOMPARE(w_->printerSettings().choice()->file, file);
    QCOMPARE(print(), QString());
    verifyReport(file);
    trouble.End();
    QTRY_COMPARE_WITH_TIMEOUT(karvolt::PrintThreadsRunning(), 0, 20000);
  }

  // The dialog open on a quick server that then holds every request (2 s,
  // scaled as above) or stops: one Down key in the printer list, which
  // makes Qt ask the server on the window's thread, freezes the window for
  // less than the bound, with one line in the log where it gave up. With
  // the server quick again, B chosen in the same dialog and confirmed
  // prints on B. Or B, chosen while the server is slow, is confirmed there
  // and then: Ctrl+P then prints on B or fails as the server does, never
  // to a file; with the server quick again, Ctrl+P prints on B, and Print
  // Setup reopens on B, whose OK and Ctrl+P print on B again.
  void cupsServerSlowsWithTheDialogOpen_data() {
    QTest::addColumn<double>("hold_at_10s");  // every request; -1 stopped
    QTest::addColumn<bool>("ok_while_slow");
    QTest::newRow("every request 2 s") << 2.0 << false;
    QTest::newRow("server stopped") << -1.0 << false;
    QTest::newRow("every request 2 s, OK then") << 2.0 << true;
    QTest::newRow("server stopped, OK then") << -1.0 << true;
  }
  void cupsServerSlowsWithTheDialogOpen() {
    if (qEnvironmentVariableIsEmpty("KARVOLT_SLOW_CONTROL"))
      QSKIP("run by window_print_slow_server_test");
    QFETCH(double, hold_at_10s);
    QFETCH(bool, ok_while_slow);
    const qint64 bound = kSetupTestWait.count();
    w_->SetPrintServerWait(kSetupTestWait);
    int on_b = Completed("B");
    qint64 frozen = -1;
    QString now_on;
    QStringList log;
    std::optional<ServerTrouble> trouble;
    printSetup([&](QPrintDialog* dialog) {
      auto* printers = dialog->findChild<QComboBox*>("printers");
      QVERIFY(printers);
      printers->setCurrentIndex(printers->findText("A"));
      TakePrintLog();
      trouble.emplace(AtTheTestBound(hold_at_10s));
      if (QTest::currentTestFailed()) return;
      QElapsedTimer clock;
      clock.start();
      QTest::keyClick(printers, Qt::Key_Down);
      frozen = clock.elapsed();
      now_on = printers->currentText();
      log = TakePrintLog();
      if (!ok_while_slow) {
        trouble.reset();
        printers->setCurrentIndex(printers->findText("B"));
      }
      confirm(dialog);
    });
    const QString what =
        QString("frozen for %1 ms on %2; log: %3").arg(frozen).arg(now_on, log.join(" / "));
    qInfo("%s", qPrintable(what));
    QVERIFY2(frozen >= 0 && frozen < bound, qPrintable(what));
    QCOMPARE(now_on, QString("B"));
    QVERIFY2(log.size() <= 1, qPrintable(what));
    QCOMPARE(w_->printerSettings().choice()->printer, QString("B"));
    if (ok_while_slow) {
      // The window says that B was kept without what the server knows of it.
      const QStringList kept = TakePrintLog();
      QVERIFY2(kept.filter("B is kept as chosen").size() == 1, qPrintable(kept.join(" / ")));
      // The server as slow as before: printed on B, or given up.
      const QString said = print();
      const QStringList failed = TakePrintLog();
      qInfo("Ctrl+P with the server slow: \"%s\"; log: %s", qPrintable(said),
            qPrintable(failed.join(" / ")));
      if (said.isEmpty()) {
        WaitForCompleted("B", ++on_b);
      } else {
        QCOMPARE(said, QString(karvolt::kPrintFailureText));
        QVERIFY2(failed.size() == 1 && failed[0].contains("the print server did not answer"),
                 qPrintable(failed.join(" / ")));
      }
      trouble.reset();
      QTRY_COMPARE_WITH_TIMEOUT(karvolt::PrintThreadsRunning(), 0, 20000);
      QCOMPARE(print(), QString());
      WaitForCompleted("B", ++on_b);
      printSetup([&](QPrintDialog* dialog) {
        QCOMPARE(dialog->findChild<QComboBox*>("printers")->currentText(), QString("B"));
        confirm(dialog);
      });
      QCOMPARE(w_->printerSettings().choice()->printer, QString("B"));
    }
    QCOMPARE(print(), QString());
    WaitForCompleted("B", on_b + 1);
    QTRY_COMPARE_WITH_TIMEOUT(karvolt::PrintThreadsRunning(), 0, 20000);
  }
};

QTEST_MAIN(WindowPrintCupsTest)
#include "window_print_cups_test.moc"
