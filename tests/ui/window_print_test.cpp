// SPDX-License-Identifier: GPL-3.0-or-later
// The window's two paper commands as a user meets them: Ctrl+P and Print
// Setup, in sequences (a failure, then the next thing the user does).
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMutex>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "print/print_job.h"
#include "print/print_setup.h"
#include "print/qt_internals.h"
#include "report/print_command.h"
#include "report/report_text.h"
#include "tests/support/modal.h"
#include "tests/support/print_helpers.h"
#include "ui/race_window.h"

using karvolt::RaceState;
using karvolt::RaceWindow;
using karvolt::test_support::ChoiceSnapshot;
using karvolt::test_support::FileChoice;
using karvolt::test_support::ModalCloser;
using karvolt::test_support::Pages;
using karvolt::test_support::PrinterSnapshot;
using karvolt::test_support::Run;

namespace {

const QString kFailure = "There was a problem printing to your printer.";

// The text of a PDF line by line, blanks folded as pdftotext folds them.
QStringList TextLines(const QString& pdf) {
  QStringList lines = Run("pdftotext", {"-layout", pdf, "-"}).split('\n');
  for (QString& l : lines) l = l.simplified();
  lines.removeAll(QString());
  return lines;
}

QStringList ReportLines(const RaceWindow& w, const RaceState& race) {
  QStringList lines =
      QString::fromStdString(karvolt::ReportText(w, race, w.programInfo())).split('\n');
  for (QString& l : lines) l = l.simplified();
  lines.removeAll(QString());
  return lines;
}

struct Word {
  double x, y;
  QString text;
};

// The words of the first page with their places, in points from the top left.
QList<Word> Words(const QString& pdf) {
  QList<Word> words;
  const QString html = Run("pdftotext", {"-bbox", pdf, "-"});
  static const QRegularExpression word(
      "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>([^<]*)</word>");
  for (auto it = word.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    words.append({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3)});
  }
  return words;
}

bool LibcupsInMaps() {
  QFile maps("/proc/self/maps");
  return maps.open(QIODevice::ReadOnly) &&
         maps.readAll().contains(QByteArray("/") + karvolt::kLibcups);
}

// The files of a folder, so that a test sees a temporary file left behind.
QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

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

// What the print layer logs, line by line as Qt's own handler writes it to
// standard error; everything else goes on to the handler before.
QMutex log_lock;
QStringList print_log;
QtMessageHandler earlier_handler = nullptr;
void CapturePrintLog(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (qstrcmp(context.category, "karvolt.print") != 0) {
    if (earlier_handler) earlier_handler(type, context, text);
    return;
  }
  const QMutexLocker hold(&log_lock);
  print_log << qFormatLogMessage(type, context, text);
}
QStringList TakePrintLog() {
  const QMutexLocker hold(&log_lock);
  return std::exchange(print_log, {});
}

// A print system behind the job runner's seam: each job it is given takes
// `delay`, then fails for `refusal` (where not empty) or is printed, unless
// the window gave it up meanwhile.
struct StandInServer {
  std::chrono::milliseconds delay{0};
  std::string refusal;
  std::mutex lock;
  QStringList jobs;  // the lead each job was given, in order
  int printed = 0;

  static karvolt::JobRunner Runner(const std::shared_ptr<StandInServer>& server) {
    return [server](const karvolt::ReportJob& job, const std::function<bool()>& wanted) {
      {
        const std::lock_guard<std::mutex> hold(server->lock);
        server->jobs << QString::fromStdString(job.form.fields[int(karvolt::Field::GA)]);
      }
      std::this_thread::sleep_for(server->delay);
      if (wanted && !wanted()) return std::string("the print was given up");
      if (!server->refusal.empty()) return server->refusal;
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

class WindowPrintTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<RaceState> race_;
  std::unique_ptr<RaceWindow> w_;
  std::unique_ptr<QTemporaryDir> dir_;

  QString path(const QString& name) const { return dir_->filePath(name); }

  // Ctrl+P in a field, as the user presses it; the message shown, if any.
  QString print() {
    QString message;
    ModalCloser closer([&](QWidget* m) {
      if (auto* box = qobject_cast<QMessageBox*>(m)) message = box->text();
      else message = "unexpected " + QString(m->metaObject()->className());
    });
    // A shortcut of the window reaches it only while it is active, which a
    // closed box or dialog before may have left otherwise.
    w_->activateWindow();
    if (!QTest::qWaitForWindowActive(w_.get())) return "the window is not active";
    QTest::keyClick(w_->findChild<QLineEdit*>("txtGA"), Qt::Key_P, Qt::ControlModifier);
    return message;
  }
  // A print queue confirmed in Print Setup.
  void printOn(const QString& queue) {
    QPrinter p(QPrinter::HighResolution);
    p.setPrinterName(queue);
    QCOMPARE(p.printerName(), queue);
    w_->printerSettings().Confirm(karvolt::ReadChoice(p));
  }
  // The test's folder passable by another user (0711), and in it each
  // folder made with its mode, for the tests of a second user.
  bool MakeFolders(const QList<std::pair<QString, mode_t>>& folders) {
    if (::chmod(QFile::encodeName(dir_->path()).constData(), 0711) != 0) return false;
    for (const auto& [folder, mode] : folders)
      if (!QDir().mkpath(folder) || ::chmod(QFile::encodeName(folder).constData(), mode) != 0)
        return false;
    return true;
  }
  void printTo(const QString& file) { w_->printerSettings().Confirm(FileChoice(file)); }
  // File > Print Setup; `act` works the open dialog and closes it.
  void printSetup(const std::function<void(QPrintDialog*)>& act) {
    bool seen = false;
    ModalCloser closer([&](QWidget* m) {
      auto* dialog = qobject_cast<QPrintDialog*>(m);
      QVERIFY(dialog);
      seen = true;
      act(dialog);
    });
    w_->findChild<QAction*>("PrintSetup")->trigger();
    // Where it did not open, the print log says why.
    QVERIFY2(seen, qPrintable("Print Setup did not open: " + TakePrintLog().join(" / ")));
  }
  // Print Setup with `file` chosen and OK; the boxes the dialog shows then
  // (answered Yes where they ask) land in `boxes`.
  void chooseInSetup(const QString& file, QStringList& boxes) {
    ModalCloser closer([&](QWidget* m) {
      auto* dialog = qobject_cast<QPrintDialog*>(m);
      QVERIFY(dialog);
      dialog->findChild<QLineEdit*>(karvolt::kPrintDialogFileName)->setText(file);
      // A timer does not fire inside its own handler: the boxes that OK
      // opens need a closer of their own.
      ModalCloser answer([&](QWidget* b) {
        auto* box = qobject_cast<QMessageBox*>(b);
        QVERIFY(box);
        boxes << box->text();
        if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->click();
      });
      confirm(dialog);
    });
    w_->findChild<QAction*>("PrintSetup")->trigger();
  }
  static void confirm(QPrintDialog* dialog) {
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  }
  void verifyReport(const QString& file) {
    QVERIFY2(QFile::exists(file), qPrintable(file));
    QCOMPARE(Pages(file), 1);
    QCOMPARE(TextLines(file), ReportLines(*w_, *race_));
    // The names Help > Test typed reach the report through the race.
    const QStringList lines = TextLines(file);
    QVERIFY2(lines.contains("6 = Games Left to play, 1st place team (Braves)"),
             qPrintable(lines.join('/')));
    QVERIFY2(lines.contains("7 = Games Left to play, 2nd place team (Giants)"),
             qPrintable(lines.join('/')));
  }

 private slots:
  void init() {
    earlier_handler = qInstallMessageHandler(CapturePrintLog);
    TakePrintLog();
    dir_ = std::make_unique<QTemporaryDir>();
    race_ = std::make_unique<RaceState>();
    w_ = std::make_unique<RaceWindow>(*race_);
    w_->show();
    w_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w_.get()));
    w_->findChild<QAction*>("Test")->trigger();
  }
  void cleanup() {
    w_.reset();
    dir_.reset();
    qInstallMessageHandler(earlier_handler);
  }

  // The first function run: nothing of the printer has been asked for yet.
  // Only in a process of its own (window_print_libcups_test): any print
  // before it, by another test function, has loaded libcups already.
  void libcupsLoadsWithTheFirstPrint() {
    if (qEnvironmentVariableIsEmpty("KARVOLT_FRESH_PROCESS")) QSKIP("needs a process of its own");
    QVERIFY2(!LibcupsInMaps(), "libcups is loaded before anything was printed");
    QCOMPARE(print(), kFailure);  // no printer here
    QVERIFY(LibcupsInMaps());
  }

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
    QCOMPARE(shown, logged.isEmpty() ? QString() : kFailure);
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
    auto* lead = w_->findChild<QLineEdit*>("txtGA");
    auto* reset = w_->findChild<QPushButton*>("CmReset");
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

  // Each step sets the printer up as a confirmed Print Setup would (or
  // changes the world around it), then Ctrl+P; "fails" steps must show the
  // message, log one line with the reason and leave the file they name as
  // it was, and every other step prints the one page of 22 lines and logs
  // nothing.
  void printsAfterFailures_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("no printer, then a file") << QStringList{"no printer", "file"};
    QTest::newRow("fail twice, then a file") << QStringList{"no printer", "missing folder", "file"};
    QTest::newRow("server refuses, none, then a file")
        << QStringList{"server refuses", "no printer", "file"};
    QTest::newRow("a file, a failure, a file") << QStringList{"file", "missing folder", "file"};
    QTest::newRow("missing folder, made, same settings")
        << QStringList{"missing folder", "make the folder"};
    QTest::newRow("a folder as the file, then a file") << QStringList{"folder", "file"};
    QTest::newRow("/dev/full, then a file") << QStringList{"/dev/full", "file"};
    QTest::newRow("full disk over an old report, then room")
        << QStringList{"file", "size limit", "room again"};
    QTest::newRow("small full filesystem") << QStringList{"small disk", "file"};
    // prlimit --fsize as the user runs it: SIGXFSZ as the system leaves it.
    QTest::newRow("size limit with its signal as it comes, then room")
        << QStringList{"file", "size limit, signal as it comes", "room again"};
  }
  void printsAfterFailures() {
    QFETCH(QStringList, steps);
    struct rlimit old_limit {};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &old_limit) == 0);
    for (const QString& step : steps) {
      QString file = path("report.pdf");
      bool fails = true;
      QByteArray before;  // what the named file held before the print
      bool limited = false;
      QString reason;  // in the line logged for a failure
      std::unique_ptr<int, void (*)(int*)> server_socket(nullptr, [](int* fd) {
        ::close(*fd);
        delete fd;
        qputenv("CUPS_SERVER", "/nonexistent");
      });
      if (step == "no printer") {
        file.clear();
        reason = "there is no print server at /nonexistent";
      } else if (step == "server refuses") {
        // A socket that a print server bound and takes no connection on.
        file.clear();
        const QByteArray at = QFile::encodeName(path("cups.sock"));
        sockaddr_un name{};
        name.sun_family = AF_UNIX;
        QVERIFY(size_t(at.size()) < sizeof name.sun_path);
        memcpy(name.sun_path, at.constData(), size_t(at.size()) + 1);
        server_socket.reset(new int(::socket(AF_UNIX, SOCK_STREAM, 0)));
        QVERIFY(::bind(*server_socket, reinterpret_cast<sockaddr*>(&name), sizeof name) == 0);
        qputenv("CUPS_SERVER", at);
        reason = "the print server at " + path("cups.sock") + " refused the connection";
      } else if (step == "file") {
        printTo(file);
        fails = false;
      } else if (step == "missing folder") {
        file = path("missing/report.pdf");
        printTo(file);
        reason = "cannot open the folder of " + file + ": No such file or directory";
      } else if (step == "make the folder") {
        file = path("missing/report.pdf");
        QVERIFY(QDir().mkpath(path("missing")));
        fails = false;
      } else if (step == "folder") {
        // What an accepted dialog can leave with no printer: a folder's name.
        // One inside the scratch folder, whose entries alone are compared.
        file = path("chosen folder");
        QVERIFY(QDir().mkpath(file));
        printTo(file);
        reason = "cannot write " + file + ": not a regular file";
      } else if (step == "/dev/full") {
        file = "/dev/full";
        if (!QFileInfo::exists(file)) QSKIP("no /dev/full here");
        printTo(file);
        reason = "cannot write /dev/full: not a regular file";
      } else if (step == "size limit" || step == "size limit, signal as it comes") {
        // A disk that fills up while Qt writes: writes past 4 KiB fail.
        signal(SIGXFSZ, step == "size limit" ? SIG_IGN : SIG_DFL);
        struct rlimit small = old_limit;
        small.rlim_cur = 4096;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        limited = true;
        reason = "cannot replace " + file + ": File too large";
      } else if (step == "room again") {
        fails = false;
      } else if (step == "small disk") {
        const QString disk = qEnvironmentVariable("KARVOLT_SMALL_DISK");
        if (disk.isEmpty()) QSKIP("run by small_disk_test.sh on a small filesystem of its own");
        file = QDir(disk).filePath("report.pdf");
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the report printed before\n");
        old.close();
        printTo(file);
        reason = "cannot replace " + file + ": No space left on device";
      } else {
        QFAIL(qPrintable("unknown step " + step));
      }
      const QString folder = file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
      QFile old(file);
      const bool regular = QFileInfo(file).isFile();
      if (regular && old.open(QIODevice::ReadOnly)) before = old.readAll();
      const QStringList entries =
          folder.isEmpty() || file == "/dev/full" ? QStringList() : Entries(folder);
      TakePrintLog();
      const QString message = print();
      if (limited) QVERIFY(setrlimit(RLIMIT_FSIZE, &old_limit) == 0);
      const QStringList log = TakePrintLog();
      if (fails) {
        QVERIFY2(message == kFailure, qPrintable(step + ": " + message));
        QVERIFY2(log.size() == 1 && log[0].startsWith("karvolt.print: ") && log[0].contains(reason),
                 qPrintable(step + ": " + log.join(" / ")));
        if (regular) {
          QFile after(file);
          QVERIFY(after.open(QIODevice::ReadOnly));
          QVERIFY2(after.readAll() == before, qPrintable(step + ": the old file changed"));
        } else if (!file.isEmpty() && file != "/dev/full" && !QFileInfo(file).isDir()) {
          QVERIFY2(!QFileInfo::exists(file), qPrintable(step + ": a broken file is left"));
        }
        if (file == "/dev/full") {
          struct stat st {};
          QVERIFY(stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode));
        } else if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
          QCOMPARE(Entries(folder), entries);  // no temporary file left behind
        }
      } else {
        QVERIFY2(message.isEmpty(), qPrintable(step + ": " + message));
        QVERIFY2(log.isEmpty(), qPrintable(step + ": " + log.join(" / ")));
        verifyReport(file);
        QStringList expected = entries;
        if (!expected.contains(QFileInfo(file).fileName())) expected << QFileInfo(file).fileName();
        expected.sort();
        QCOMPARE(Entries(folder), expected);  // the report, and no temporary file
      }
    }
  }

  // The first line's top lies ScaleHeight / 4 - TextHeight / 2 below the top
  // of the printable area (TextHeight in the window's font, of all 22
  // lines), and line 22 lies 21 heights of the 12-point report font below.
  void reportPlacedOnThePage() {
    const QString file = path("report.pdf");
    printTo(file);
    QCOMPARE(print(), QString());
    double first = 1e9, last = -1e9;
    for (const Word& word : Words(file)) {
      first = qMin(first, word.y);
      last = qMax(last, word.y);
    }
    const QRectF area = w_->printerSettings().choice()->layout.paintRect(QPageLayout::Point);
    const double scale_height = area.height() * 20.0;  // twips
    // Worked out here rather than by the window's own function: the report's
    // 22 lines, each as high as a line of the window's font, in twips.
    const double line_height = QFontMetrics(w_->font()).height() * 1440.0 / w_->logicalDpiY();
    const double text_height = 22 * line_height;
    const std::string text = karvolt::ReportText(*w_, *race_, w_->programInfo());
    QCOMPARE(std::count(text.begin(), text.end(), '\n') + 1, 22);
    QCOMPARE(qRound((area.top() + (scale_height / 4 - text_height / 2) / 20.0) * 10),
             qRound(first * 10));
    QBuffer nowhere;
    nowhere.open(QIODevice::WriteOnly);
    QPdfWriter page(&nowhere);
    page.setResolution(1200);
    QFont report(w_->font().family());
    report.setPointSizeF(12.0);
    const double pitch = QFontMetricsF(report, &page).height() * 72.0 / 1200.0;
    QVERIFY2(qAbs((last - first) / 21.0 - pitch) < 0.01,
             qPrintable(QString("pitch %1, font height %2").arg((last - first) / 21.0).arg(pitch)));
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
    auto* lead = w_->findChild<QLineEdit*>("txtGA");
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
    w_->findChild<QAction*>("Print")->trigger();
    QCOMPARE(at_first_box, QString("box open 1.5 1"));
    QTRY_COMPARE_WITH_TIMEOUT(boxes.size(), 2, 10000);
    QCOMPARE(server->Jobs(), (QStringList{"1.5", "2"}));
    QCOMPARE(race_->GA, 2.0);
    QTRY_COMPARE_WITH_TIMEOUT(karvolt::PrintThreadsRunning(), 0, 5000);
  }

  // After Print Setup the keyboard is the window's again without anybody
  // handing it back (no window manager, no call of the test's): keys typed
  // through the X server land in the field that had the focus.
  void keyboardBackAfterPrintSetup() {
    if (QGuiApplication::platformName() != "xcb") QSKIP("needs a real X server");
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) QSKIP("needs xdotool");
    printTo(path("report.pdf"));
    auto* field = w_->findChild<QLineEdit*>("txtGL2");
    field->setFocus(Qt::TabFocusReason);
    field->clear();
    // The pointer away from the window: where the X server's focus follows
    // the pointer, it would hand the keys over by itself.
    const QRect frame = w_->frameGeometry();
    QProcess::execute("xdotool", {"mousemove", QString::number(frame.right() + 50),
                                  QString::number(frame.bottom() + 50)});
    printSetup([](QPrintDialog* dialog) { confirm(dialog); });
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), w_.get(), 3000);
    QCOMPARE(QApplication::focusWidget(), field);
    QProcess::execute("xdotool", {"type", "--delay", "20", "42"});
    QTRY_COMPARE_WITH_TIMEOUT(field->text(), QString("42"), 3000);
  }

  // The user's way: a failed print, then File > Print Setup choosing a PDF
  // file in the dialog and OK, then Ctrl+P.
  void printSetupAfterAFailedPrint() {
    QCOMPARE(print(), kFailure);
    const QString file = qEnvironmentVariable("KARVOLT_KEEP_PDF", path("report.pdf"));
    QString title, ok;
    bool modal = false;
    printSetup([&](QPrintDialog* dialog) {
      title = dialog->windowTitle();
      modal = dialog->isModal();
      ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->text();
      auto* name = dialog->findChild<QLineEdit*>(karvolt::kPrintDialogFileName);
      QVERIFY(name);
      name->setText(file);
      confirm(dialog);
    });
    QCOMPARE(title, QString("Print Setup"));
    QCOMPARE(ok, QString("OK"));
    QVERIFY(modal);
    QCOMPARE(w_->printerSettings().choice()->file, file);
    QCOMPARE(print(), QString());
    verifyReport(file);
  }

  // Whatever the open dialog has changed in its printer, Cancel (or Esc)
  // leaves the window's printer as it was, and the next print goes where
  // it went before.
  void cancelledSetupChangesNothing_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("escape");
    // Duplex and the CUPS options only a native printer keeps: the CUPS run
    // covers them.
    const char* changes[] = {"output file", "paper size", "orientation", "margins", "copies",
                             "collate",     "page order", "print range", "colour"};
    for (const char* c : changes) QTest::newRow(c) << QString(c) << false;
    QTest::newRow("output file, Esc") << "output file" << true;
  }
  void cancelledSetupChangesNothing() {
    QFETCH(QString, change);
    QFETCH(bool, escape);
    const QString file = path("report.pdf");
    printTo(file);
    const std::optional<karvolt::PrintChoice> before = w_->printerSettings().choice();
    printSetup([&](QPrintDialog* dialog) {
      QPrinter* p = dialog->printer();
      // What the dialog writes into its printer while it is open.
      if (change == "output file") p->setOutputFileName(path("other.pdf"));
      else if (change == "paper size") p->setPageSize(QPageSize(QPageSize::A5));
      else if (change == "orientation") p->setPageOrientation(QPageLayout::Landscape);
      else if (change == "margins")
        p->setPageMargins(QMarginsF(30, 30, 30, 30), QPageLayout::Point);
      else if (change == "copies") p->setCopyCount(3);
      else if (change == "collate") p->setCollateCopies(!p->collateCopies());
      else if (change == "page order") p->setPageOrder(QPrinter::LastPageFirst);
      else if (change == "print range") {
        p->setPrintRange(QPrinter::PageRange);
        p->setFromTo(2, 3);
      } else if (change == "colour") p->setColorMode(QPrinter::GrayScale);
      if (escape) QTest::keyClick(dialog, Qt::Key_Escape);
      else dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
      QVERIFY(!dialog->isVisible());
    });
    QVERIFY(w_->printerSettings().choice() == before);
    QCOMPARE(print(), QString());
    verifyReport(file);
    QVERIFY(!QFile::exists(path("other.pdf")));
  }

  // Each setting set in Print Setup and confirmed shows again when the
  // dialog reopens, OK without a change then changes nothing, and the print
  // goes where the setting says. Queue rows need the private CUPS server.
  void setupShowsWhatWasConfirmed_data() {
    QTest::addColumn<QString>("setting");
    for (const char* row : {"file", "paper A5", "landscape", "copies 3", "greyscale", "queue B",
                            "duplex on D", "job options on B", "greyscale on B"})
      QTest::newRow(row) << QString(row);
  }
  void setupShowsWhatWasConfirmed() {
    QFETCH(QString, setting);
    const bool on_b = setting.endsWith(" B") || setting.endsWith(" D");
    if (on_b && qEnvironmentVariableIsEmpty("KARVOLT_CUPS_TEST"))
      QSKIP("run by cups_print_test.sh");
    const QString queue = setting.right(1);
    if (queue == "D") {
      // A printer description that offers duplex.
      const QString duplex = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";
      if (!QFile::exists(duplex)) QSKIP("no printer description with duplex here");
      const QString out = qEnvironmentVariable("KARVOLT_CUPS_OUT");
      QVERIFY(admin("lpadmin", {"-p", "D", "-E", "-v", "file://" + out + "/D.ps", "-P", duplex}));
    }
    const QString file = path("report.pdf");
    const QString target = on_b ? queue : "Print to File (PDF)";
    printSetup([&](QPrintDialog* dialog) {
      auto* printers = dialog->findChild<QComboBox*>("printers");
      printers->setCurrentIndex(printers->findText(target));
      QCOMPARE(printers->currentText(), target);
      if (!on_b) dialog->findChild<QLineEdit*>(karvolt::kPrintDialogFileName)->setText(file);
      if (setting == "paper A5") dialog->printer()->setPageSize(QPageSize(QPageSize::A5));
      if (setting == "landscape") dialog->printer()->setPageOrientation(QPageLayout::Landscape);
      if (setting == "copies 3") dialog->findChild<QSpinBox*>("copies")->setValue(3);
      if (setting == "greyscale") dialog->findChild<QRadioButton*>("grayscale")->setChecked(true);
      if (setting == "duplex on D") {
        auto* duplex = dialog->findChild<QRadioButton*>("duplexLong");
        QVERIFY(duplex->isEnabled());
        duplex->setChecked(true);
      }
      confirm(dialog);
    });
    // Qt's dialog sets a queue's colour and the job priority only in its
    // Properties dialog (a modal of its own): confirmed as if set there.
    if (setting == "greyscale on B" || setting == "job options on B") {
      karvolt::PrintChoice choice = *w_->printerSettings().choice();
      if (setting == "greyscale on B") choice.colour = QPrinter::GrayScale;
      if (setting == "job options on B") {
        const qsizetype at = choice.cups_options.indexOf("job-priority");
        QVERIFY(at >= 0 && at % 2 == 0);
        choice.cups_options[at + 1] = "90";
      }
      w_->printerSettings().Confirm(choice);
    }
    const std::optional<karvolt::PrintChoice> first = w_->printerSettings().choice();
    QVERIFY(first);
    if (setting == "paper A5") QCOMPARE(first->layout.pageSize().id(), QPageSize::A5);
    if (setting == "landscape") QCOMPARE(first->layout.orientation(), QPageLayout::Landscape);
    if (setting == "copies 3") QCOMPARE(first->copies, 3);
    if (setting.startsWith("greyscale")) QCOMPARE(first->colour, QPrinter::GrayScale);
    if (setting == "duplex on D") QCOMPARE(first->duplex, QPrinter::DuplexLongSide);
    if (setting == "job options on B")
      QVERIFY2(first->cups_options.join(',').contains("job-priority,90"),
               qPrintable(first->cups_options.join(',')));

    printSetup([&](QPrintDialog* dialog) {
      QCOMPARE(dialog->findChild<QComboBox*>("printers")->currentText(), target);
      auto* name = dialog->findChild<QLineEdit*>(karvolt::kPrintDialogFileName);
      QCOMPARE(name->isEnabled(), !on_b);
      if (!on_b) QCOMPARE(name->text(), file);
      QCOMPARE(dialog->findChild<QSpinBox*>("copies")->value(), setting == "copies 3" ? 3 : 1);
      // A queue's colour is not on the dialog's face.
      if (!on_b)
        QCOMPARE(dialog->findChild<QRadioButton*>("grayscale")->isChecked(),
                 setting == "greyscale");
      QCOMPARE(dialog->findChild<QRadioButton*>("duplexLong")->isChecked(),
               setting == "duplex on D");
      confirm(dialog);
    });
    QVERIFY(w_->printerSettings().choice() == first);

    const int jobs = on_b ? completed(queue) : 0;
    QCOMPARE(print(), QString());
    if (on_b) {
      waitForCompleted(queue, jobs + 1);
      if (queue == "D") QVERIFY(admin("lpadmin", {"-x", "D"}));
      return;
    }
    // On A5 the longest lines run off the page's edge, as on any narrow
    // paper: the text is compared on the others.
    if (setting == "paper A5") QCOMPARE(Pages(file), 1);
    else verifyReport(file);
    const QRegularExpressionMatch page =
        QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts").match(Run("pdfinfo", {file}));
    QVERIFY(page.hasMatch());
    const QSizeF paper = first->layout.fullRectPoints().size();
    QCOMPARE(qRound(page.captured(1).toDouble()), qRound(paper.width()));
    QCOMPARE(qRound(page.captured(2).toDouble()), qRound(paper.height()));
    if (setting == "landscape") QVERIFY(paper.width() > paper.height());
  }

  // A link another user planted at the chosen name, in a folder everyone
  // may write (sticky, as /tmp): OK in Print Setup refuses the name before
  // Qt's own check opens it (which would create the file the link points
  // to), and the choice stays. A plain file there is asked about, as Qt
  // asks, and taken.
  void setupRefusesAPlantedLink() {
    if (qEnvironmentVariableIsEmpty("KARVOLT_OTHER_USER_TEST"))
      QSKIP("run by window_print_other_user_test");
    const struct passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody) QSKIP("needs a second user: run as root");
    const QString shared = path("shared"), hidden = path("private");
    QVERIFY(MakeFolders({{shared, 01777}, {hidden, 0700}}));
    const QString target = hidden + "/created.txt", link = shared + "/report.pdf";
    QCOMPARE(QProcess::execute("setpriv", {"--reuid", QString::number(nobody->pw_uid), "--regid",
                                           QString::number(nobody->pw_gid), "--clear-groups", "ln",
                                           "-s", target, link}),
             0);
    printTo(path("report.pdf"));
    const std::optional<karvolt::PrintChoice> before = w_->printerSettings().choice();

    QStringList boxes;
    chooseInSetup(link, boxes);
    QCOMPARE(boxes, QStringList{"File " + link +
                                " is not writable.\nPlease choose a different file name."});
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(w_->printerSettings().choice() == before);
    QCOMPARE(TakePrintLog(),
             QStringList{"karvolt.print: Print Setup: will not follow the link at " + link});

    const QString plain = path("plain.pdf");
    QFile old(plain);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    boxes.clear();
    chooseInSetup(plain, boxes);
    QCOMPARE(boxes, QStringList{plain + " already exists.\nDo you want to overwrite it?"});
    QCOMPARE(w_->printerSettings().choice()->file, plain);
  }

  // A pipe at the chosen name, even one's own: OK refuses it at once in
  // Qt's words, with one line in the log, where Qt's check would wait for
  // someone to open its other end; a new name is then taken.
  void setupRefusesAPipeAtOnce() {
    const QString pipe = path("report.pdf");
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0644) == 0);
    // Should the dialog open the pipe after all, a reader lets it go on
    // after 3 s rather than hang the test.
    QProcess reader;
    reader.start("timeout", {"6", "sh", "-c", "sleep 3; cat \"$0\" > /dev/null", pipe});
    printTo(path("before.pdf"));
    const std::optional<karvolt::PrintChoice> before = w_->printerSettings().choice();
    QStringList boxes;
    QElapsedTimer took;
    took.start();
    chooseInSetup(pipe, boxes);
    QVERIFY2(took.elapsed() < 2000, qPrintable(QString::number(took.elapsed()) + " ms"));
    QCOMPARE(boxes, QStringList{"File " + pipe +
                                " is not writable.\nPlease choose a different file name."});
    QCOMPARE(TakePrintLog(), QStringList{"karvolt.print: Print Setup: cannot write " + pipe +
                                         ": not a regular file"});
    QVERIFY(w_->printerSettings().choice() == before);
    boxes.clear();
    chooseInSetup(path("new.pdf"), boxes);
    QCOMPARE(boxes, QStringList{});
    QCOMPARE(w_->printerSettings().choice()->file, path("new.pdf"));
    QVERIFY(!QFileInfo::exists(path("new.pdf")));
    reader.kill();
    reader.waitForFinished();
  }

  // What another user leaves at a name in a shared folder and Qt's own check
  // would open or take: a pipe (which blocked the dialog until someone
  // opened its other end) and an empty file of theirs (which would stay
  // theirs, report and all). OK refuses both at once in Qt's words, with
  // one line in the log, and the choice stays; a file of one's own there
  // is then asked about and taken.
  void setupRefusesAPipeAndAnotherUsersFile() {
    if (qEnvironmentVariableIsEmpty("KARVOLT_OTHER_USER_TEST"))
      QSKIP("run by window_print_other_user_test");
    const struct passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody) QSKIP("needs a second user: run as root");
    const QString shared = path("shared");
    QVERIFY(MakeFolders({{shared, 01777}}));
    const QString pipe = shared + "/report.pdf", theirs = shared + "/pre.pdf";
    const QStringList as_nobody{"--reuid", QString::number(nobody->pw_uid), "--regid",
                                QString::number(nobody->pw_gid), "--clear-groups"};
    QCOMPARE(QProcess::execute("setpriv", as_nobody + QStringList{"mkfifo", "-m", "0666", pipe}),
             0);
    QCOMPARE(
        QProcess::execute("setpriv", as_nobody + QStringList{"sh", "-c", "umask 0; : > " + theirs}),
        0);
    // Should the dialog open the pipe after all, a reader lets it go on
    // after 3 s rather than hang the test.
    QProcess reader;
    reader.start("timeout", {"6", "sh", "-c", "sleep 3; cat \"$0\" > /dev/null", pipe});
    printTo(path("report.pdf"));
    const std::optional<karvolt::PrintChoice> before = w_->printerSettings().choice();

    struct Row {
      QString file;
      QString box;
      QString log;
    };
    const QList<Row> rows{
        {pipe, "File " + pipe + " is not writable.\nPlease choose a different file name.",
         "karvolt.print: Print Setup: cannot write " + pipe + ": not a regular file"},
        {theirs, "File " + theirs + " is not writable.\nPlease choose a different file name.",
         "karvolt.print: Print Setup: will not write into " + theirs +
             ": a file that another user owns in a folder others can change"},
    };
    for (const Row& row : rows) {
      QStringList boxes;
      QElapsedTimer took;
      took.start();
      chooseInSetup(row.file, boxes);
      QVERIFY2(took.elapsed() < 2000,
               qPrintable(row.file + ": " + QString::number(took.elapsed())));
      QCOMPARE(boxes, QStringList{row.box});
      QCOMPARE(TakePrintLog(), QStringList{row.log});
      QVERIFY(w_->printerSettings().choice() == before);
    }
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(theirs).constData(), &st) == 0 && st.st_size == 0 &&
            st.st_uid == nobody->pw_uid);

    const QString mine = shared + "/mine.pdf";
    QFile old(mine);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    QStringList boxes;
    chooseInSetup(mine, boxes);
    QCOMPARE(boxes, QStringList{mine + " already exists.\nDo you want to overwrite it?"});
    QCOMPARE(w_->printerSettings().choice()->file, mine);
    QVERIFY(TakePrintLog().isEmpty());
    reader.kill();
    reader.waitForFinished();
  }

  // Another user turns the chosen name into a link to the victim's folder
  // and back, as fast as they can, while the victim confirms Print Setup
  // again and again: the name is looked at once and never opened, so no
  // file ever appears through the link (Qt's own check, which opened the
  // name after the link check, created one).
  void setupNeverOpensTheNameThroughARacingLink() {
    if (qEnvironmentVariableIsEmpty("KARVOLT_OTHER_USER_TEST"))
      QSKIP("run by window_print_other_user_test");
    const struct passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody) QSKIP("needs a second user: run as root");
    const QString shared = path("shared"), hidden = path("private");
    QVERIFY(MakeFolders({{shared, 0777}, {hidden, 0700}}));
    const QString target = hidden + "/created.txt", name = shared + "/report.pdf";
    const QByteArray to = QFile::encodeName(target), at = QFile::encodeName(name);
    // Only calls that are safe in the child of a process with threads.
    const pid_t attacker = ::fork();
    if (attacker == 0) {
      if (::setgroups(0, nullptr) != 0 ||
          ::setresgid(nobody->pw_gid, nobody->pw_gid, nobody->pw_gid) != 0 ||
          ::setresuid(nobody->pw_uid, nobody->pw_uid, nobody->pw_uid) != 0)
        ::_exit(3);
      for (;;) {
        (void)::symlink(to.constData(), at.constData());
        (void)::unlink(at.constData());
      }
    }
    QVERIFY(attacker > 0);
    int refused = 0, taken = 0;
    for (int round = 0; round < 60 && !QFileInfo::exists(target); ++round) {
      QStringList boxes;
      chooseInSetup(name, boxes);
      if (boxes.isEmpty()) ++taken;
      else ++refused;
    }
    ::kill(attacker, SIGKILL);
    ::waitpid(attacker, nullptr, 0);
    const QString rounds = QString("%1 rounds refused, %2 taken").arg(refused).arg(taken);
    QVERIFY2(!QFileInfo::exists(target),
             qPrintable("a file was created through the link after " + rounds));
    qInfo("%s", qPrintable(rounds));
    QCOMPARE(TakePrintLog().size(), refused);
  }

  // Every non-empty line runs left to right from the indent, a date that
  // starts with a right-to-left mark and a Hebrew name included.
  void rightToLeftLinesKeepTheIndentOnTheLeft() {
    const QString date = QLocale("ar_EG").toString(QDate(2026, 12, 22), QLocale::ShortFormat);
    QVERIFY(date.front().direction() == QChar::DirR || date.front().direction() == QChar::DirAL ||
            date.front() == QChar(0x200f) || date.front().direction() == QChar::DirAN);
    w_->findChild<QLineEdit*>("txtDate")->setText(date);
    race_->TN1 = "הפועל";
    const QString file = qEnvironmentVariable("KARVOLT_KEEP_PDF", path("report.pdf"));
    printTo(file);
    QCOMPARE(print(), QString());
    QCOMPARE(Pages(file), 1);
    // Lines by their top; the first word of each must sit at the indent.
    QMap<int, QList<Word>> lines;
    for (const Word& word : Words(file)) lines[qRound(word.y)].append(word);
    QCOMPARE(lines.size(), 18);
    double indent = -1;
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
      double left = 1e9;
      for (const Word& word : *it) left = qMin(left, word.x);
      if (indent < 0) indent = left;
      QVERIFY2(qAbs(left - indent) < 0.5,
               qPrintable(
                   QString("line at %1 starts at %2, not %3").arg(it.key()).arg(left).arg(indent)));
      // Within the line, the literal reads left to right after the value.
      double eq = -1, date = -1, game = -1;
      for (const Word& word : *it) {
        if (word.text == "=" && eq < 0) eq = word.x;
        if (word.text == "Date") date = word.x;
        if (word.text == "game") game = word.x;
      }
      if (date >= 0)
        QVERIFY2(eq >= 0 && eq < date && date < game, "the date line runs from the right");
    }
    QVERIFY(indent > 20);  // the eight spaces, left of every line
  }

  // Driven by cups_print_test.sh against its private CUPS server, whose
  // default queue is A; B and PDF are two more.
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

    const int on_a = completed("A"), b = completed("B");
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
    waitForCompleted("A", on_a + 1);
    QCOMPARE(completed("B"), b);
    QVERIFY(!printedOn("B"));

    printSetup([&](QPrintDialog* dialog) {
      auto* printers = dialog->findChild<QComboBox*>("printers");
      printers->setCurrentIndex(printers->findText("B"));
      confirm(dialog);
    });
    QCOMPARE(w_->printerSettings().choice()->printer, QString("B"));
    QCOMPARE(print(), QString());
    waitForCompleted("B", b + 1);
    QCOMPARE(completed("A"), on_a + 1);
    QVERIFY(!printedOn("A"));
  }

  // A queue that refuses jobs is a printing failure; once it accepts again,
  // the same settings print there.
  void cupsRefusedThenAccepted() {
    if (qEnvironmentVariableIsEmpty("KARVOLT_CUPS_TEST")) QSKIP("run by cups_print_test.sh");
    printOn("A");
    const int a = completed("A");
    QVERIFY(admin("cupsreject", {"A"}));
    TakePrintLog();
    const QString refused = print();
    const QStringList log = TakePrintLog();
    QVERIFY(admin("cupsaccept", {"A"}));
    QCOMPARE(refused, kFailure);
    QVERIFY2(log.size() == 1 && log[0].startsWith("karvolt.print: the queue A rejects jobs"),
             qPrintable(log.join(" / ")));
    QCOMPARE(print(), QString());
    waitForCompleted("A", a + 1);
  }

  // A queue deleted after it was chosen: a failure, then another queue
  // chosen in Print Setup prints.
  void cupsDeletedQueueThenAnother() {
    if (qEnvironmentVariableIsEmpty("KARVOLT_CUPS_TEST")) QSKIP("run by cups_print_test.sh");
    const QString out = qEnvironmentVariable("KARVOLT_CUPS_OUT");
    QVERIFY(admin("lpadmin", {"-p", "Gone", "-E", "-v", "file://" + out + "/Gone.ps", "-m",
                              "lsb/usr/cups-pdf/CUPS-PDF_opt.ppd"}));
    printOn("Gone");
    QCOMPARE(w_->printerSettings().choice()->printer, QString("Gone"));
    QVERIFY(admin("lpadmin", {"-x", "Gone"}));
    TakePrintLog();
    QCOMPARE(print(), kFailure);
    QCOMPARE(TakePrintLog(), QStringList{"karvolt.print: the queue Gone is gone"});
    const int a = completed("A");
    printSetup([&](QPrintDialog* dialog) {
      auto* printers = dialog->findChild<QComboBox*>("printers");
      printers->setCurrentIndex(printers->findText("A"));
      confirm(dialog);
    });
    QCOMPARE(print(), QString());
    waitForCompleted("A", a + 1);
  }

  // A print server that stops answering (cupsd stopped): Ctrl+P shows the
  // message within the bound, the window repainting all the while, and
  // Print Setup does not open, also within the bound; each logs its line.
  // Once the server answers again, the job given up is not sent, the next
  // print goes out and Print Setup opens.
  void cupsStalledServerThenAnswers() {
    if (qEnvironmentVariableIsEmpty("KARVOLT_CUPS_TEST")) QSKIP("run by cups_print_test.sh");
    const pid_t cupsd = pid_t(qEnvironmentVariable("KARVOLT_CUPSD_PID").toLongLong());
    QVERIFY(cupsd > 0);
    printOn("A");
    const int on_a = completed("A");
    PaintCounter paints(w_.get());
    QTimer repaint;
    connect(&repaint, &QTimer::timeout, w_.get(), [this] { w_->update(); });
    repaint.start(100);

    // During the wait: a digit typed into the lead and a click on Reset,
    // which must wait for the print to end, and come in that order.
    auto* lead = w_->findChild<QLineEdit*>("txtGA");
    auto* reset = w_->findChild<QPushButton*>("CmReset");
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
    bool opened = false;
    clock.restart();
    {
      ModalCloser closer([&](QWidget*) { opened = true; });
      w_->findChild<QAction*>("PrintSetup")->trigger();
    }
    const qint64 setup_ms = clock.elapsed();
    const QStringList log = TakePrintLog();
    QVERIFY(::kill(cupsd, SIGCONT) == 0);

    QCOMPARE(stalled, kFailure);
    QVERIFY2(print_ms >= 9000 && print_ms < 11000, qPrintable(QString::number(print_ms)));
    QVERIFY2(painted >= 50, qPrintable(QString::number(painted)));  // 10 s at 100 ms
    QVERIFY(!opened);
    QVERIFY2(setup_ms >= 9000 && setup_ms < 11000, qPrintable(QString::number(setup_ms)));
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[0], QString("karvolt.print: the print server did not answer within 10 s"));
    QVERIFY2(log[1].startsWith("karvolt.print: Print Setup: the print server did not answer"),
             qPrintable(log[1]));

    QTRY_COMPARE_WITH_TIMEOUT(karvolt::PrintThreadsRunning(), 0, 30000);
    QCOMPARE(print(), QString());
    waitForCompleted("A", on_a + 1);
    QTest::qWait(1000);
    QCOMPARE(completed("A"), on_a + 1);  // the job given up never went out
    printSetup([](QPrintDialog* dialog) { dialog->reject(); });
    QVERIFY(TakePrintLog().isEmpty());
  }

  // A print server that holds the job's creation for 12 s (the delaying
  // proxy in front of the private server): the print fails at the bound,
  // and when the server does take the job, it is cancelled there, with a
  // line that says so, and nothing is printed. With the proxy quick again,
  // the next print goes out.
  void cupsSlowServerJobIsCancelled() {
    if (qEnvironmentVariableIsEmpty("KARVOLT_SLOW_CONTROL"))
      QSKIP("run by window_print_slow_server_test");
    printOn("A");
    const int on_a = completed("A");
    auto hold = [](const QByteArray& lines) {
      QFile control(qEnvironmentVariable("KARVOLT_SLOW_CONTROL"));
      QVERIFY(control.open(QIODevice::WriteOnly | QIODevice::Truncate));
      control.write(lines);
    };
    hold("0005 12\n0002 12\n");  // Create-Job, Print-Job
    TakePrintLog();
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(print(), kFailure);
    const qint64 waited = clock.elapsed();
    QVERIFY2(waited < 10500, qPrintable(QString::number(waited)));
    QCOMPARE(TakePrintLog(),
             QStringList{"karvolt.print: the print server did not answer within 10 s"});
    QTRY_COMPARE_WITH_TIMEOUT(karvolt::PrintThreadsRunning(), 0, 20000);
    const QStringList late = TakePrintLog();
    QVERIFY2(late.size() == 1 &&
                 QRegularExpression("^karvolt.print: the print server took the job after it was "
                                    "given up; it was cancelled there \\(job \\d+\\)$")
                     .match(late[0])
                     .hasMatch(),
             qPrintable(late.join(" / ")));
    // The cancelled job ends without a page (the file device may have
    // opened its file).
    QTRY_VERIFY_WITH_TIMEOUT(Run("lpstat", {"-o", "A"}).isEmpty(), 30000);
    QTest::qWait(1000);
    QFile out(QDir(qEnvironmentVariable("KARVOLT_CUPS_OUT")).filePath("A.ps"));
    if (out.open(QIODevice::ReadOnly)) {
      const QByteArray sent = out.readAll();
      QVERIFY2(!sent.contains("\n%%Page:"), "the job given up printed a page");
      out.close();
      QVERIFY(out.remove());
    }

    hold("");
    QCOMPARE(print(), QString());
    waitForCompleted("A", on_a + 2);  // the cancelled job counts as done
    QVERIFY(TakePrintLog().isEmpty());
  }

  // Print Setup on a server that holds every request: from the menu to the
  // open dialog, or to the end of the command where it does not open, stays
  // within the bound, however many requests the dialog makes, and the window
  // is never frozen for half of it; the log says why it did not open.
  void cupsSlowServerSetupWithinTheBound_data() {
    QTest::addColumn<QByteArray>("delay");
    QTest::newRow("every request 1 s") << QByteArray("1");
    QTest::newRow("every request 0.3 s") << QByteArray("0.3");
    QTest::newRow("every request 0.05 s") << QByteArray("0.05");
  }
  void cupsSlowServerSetupWithinTheBound() {
    if (qEnvironmentVariableIsEmpty("KARVOLT_SLOW_CONTROL"))
      QSKIP("run by window_print_slow_server_test");
    QFETCH(QByteArray, delay);
    {
      QFile control(qEnvironmentVariable("KARVOLT_SLOW_CONTROL"));
      QVERIFY(control.open(QIODevice::WriteOnly | QIODevice::Truncate));
      control.write("* " + delay + "\n");
    }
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
    qint64 opened_after = -1;
    {
      ModalCloser closer([&](QWidget*) { opened_after = clock.elapsed(); });
      w_->findChild<QAction*>("PrintSetup")->trigger();
    }
    const qint64 ended = clock.elapsed();
    tick.stop();
    const QStringList log = TakePrintLog();
    {
      QFile control(qEnvironmentVariable("KARVOLT_SLOW_CONTROL"));
      QVERIFY(control.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    const QString seen = QString("opened after %1 ms, ended after %2 ms, frozen for up to %3 ms")
                             .arg(opened_after)
                             .arg(ended)
                             .arg(longest_freeze);
    const qint64 answer = opened_after >= 0 ? opened_after : ended;
    QVERIFY2(answer < karvolt::kPrintServerWait.count() + 500, qPrintable(seen));
    QVERIFY2(longest_freeze < karvolt::kPrintServerWait.count() / 2, qPrintable(seen));
    QCOMPARE(log.size(), opened_after >= 0 ? 0 : 1);
    QTRY_COMPARE_WITH_TIMEOUT(karvolt::PrintThreadsRunning(), 0, 20000);
  }

  // Until a choice is confirmed, each print goes to the print system's
  // default printer at the time of printing: none at all (the message),
  // then a queue installed and made the default, then another default.
  // Once A is chosen in Print Setup, it holds.
  void cupsDefaultPrinterAtPrintTime() {
    if (qEnvironmentVariableIsEmpty("KARVOLT_CUPS_TEST")) QSKIP("run by cups_print_test.sh");
    for (const char* queue : {"A", "B", "PDF"}) QVERIFY(admin("lpadmin", {"-x", queue}));
    TakePrintLog();
    QCOMPARE(print(), kFailure);
    QCOMPARE(TakePrintLog(),
             QStringList{"karvolt.print: the print system has no default printer, and no output "
                         "file was chosen"});
    QVERIFY(addQueue("A") && admin("lpadmin", {"-d", "A"}));
    const int on_a = completed("A");
    QCOMPARE(print(), QString());
    waitForCompleted("A", on_a + 1);
    QVERIFY(addQueue("B") && admin("lpadmin", {"-d", "B"}));
    const int on_b = completed("B");
    QCOMPARE(print(), QString());
    waitForCompleted("B", on_b + 1);
    QCOMPARE(completed("A"), on_a + 1);
    printSetup([&](QPrintDialog* dialog) {
      auto* printers = dialog->findChild<QComboBox*>("printers");
      QCOMPARE(printers->currentText(), QString("B"));  // the default, as nothing was chosen
      printers->setCurrentIndex(printers->findText("A"));
      confirm(dialog);
    });
    QCOMPARE(print(), QString());
    waitForCompleted("A", on_a + 2);
    QCOMPARE(completed("B"), on_b + 1);
    QVERIFY(addQueue("PDF") && admin("lpadmin", {"-d", "A"}));
  }

  // The Test race on the queue PDF: the script checks the one page it
  // receives.
  void cupsPdfAfterAFailedPrint() {
    if (qEnvironmentVariableIsEmpty("KARVOLT_CUPS_TEST")) QSKIP("run by cups_print_test.sh");
    printOn("PDF");
    QVERIFY(admin("cupsreject", {"PDF"}));
    const QString refused = print();
    QVERIFY(admin("cupsaccept", {"PDF"}));
    QCOMPARE(refused, kFailure);
    QCOMPARE(print(), QString());
    waitForCompleted("PDF", 1);
  }

 private:
  static bool admin(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  }
  // Jobs the private server has finished on a queue.
  static int completed(const QString& queue) {
    const QString jobs = Run("lpstat", {"-W", "completed", "-o", queue});
    return int(jobs.split('\n', Qt::SkipEmptyParts).size());
  }
  // Waits for the queue's count of finished jobs; a queue of a file device
  // must also have written its file, which is then removed for the next job.
  static void waitForCompleted(const QString& queue, int count) {
    QTRY_COMPARE_WITH_TIMEOUT(completed(queue), count, 30000);
    if (queue == "PDF") return;
    const QString out = QDir(qEnvironmentVariable("KARVOLT_CUPS_OUT")).filePath(queue + ".ps");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(out).size() > 0, 30000);
    QVERIFY(QFile::remove(out));
  }
  // A queue of the private server, as cups_print_test.sh makes them.
  static bool addQueue(const QString& queue) {
    const QString out = qEnvironmentVariable("KARVOLT_CUPS_OUT");
    return admin("lpadmin", {"-p", queue, "-E", "-v", "file://" + out + "/" + queue + ".ps", "-m",
                             "lsb/usr/cups-pdf/CUPS-PDF_opt.ppd"});
  }
  static bool printedOn(const QString& queue) {
    return QFile::exists(QDir(qEnvironmentVariable("KARVOLT_CUPS_OUT")).filePath(queue + ".ps"));
  }
};

QTEST_MAIN(WindowPrintTest)
#include "window_print_test.moc"
