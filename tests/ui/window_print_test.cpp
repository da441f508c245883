// SPDX-License-Identifier: GPL-3.0-or-later
// What Ctrl+P writes: the one page of the report where Print Setup chose,
// placed as on the window, after failures of every kind that leave the
// chosen file as it was.
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QBuffer>
#include <QDate>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLocale>
#include <QMap>
#include <QPdfWriter>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "print/qt_internals.h"
#include "report/report_text.h"
#include "tests/ui/window_print_fixture.h"

using namespace karvolt::test_support;

namespace {

bool LibcupsInMaps() {
  QFile maps("/proc/self/maps");
  return maps.open(QIODevice::ReadOnly) &&
         maps.readAll().contains(QByteArray("/") + karvolt::kLibcups);
}

// One thing the user (or the world around the program) does before Ctrl+P.
enum class Step {
  kNoPrinter,               // nothing confirmed, and no print server
  kServerRefuses,           // a print server's socket that takes no connection
  kTcpServerRefuses,        // a print server by TCP, at a port that takes no connection
  kFile,                    // a file confirmed in Print Setup
  kMissingFolder,           // a file in a folder that does not exist
  kMakeTheFolder,           // that folder made, the settings as they were
  kFolder,                  // a folder's name confirmed as the file
  kDevFull,                 // /dev/full confirmed as the file
  kSizeLimit,               // writes past 4 KiB fail, SIGXFSZ ignored
  kSizeLimitWithItsSignal,  // the same with SIGXFSZ as the system leaves it
  kRoomAgain,               // the limit lifted, the settings as they were
  kSmallDisk,               // an old report on a tiny filesystem with no room
};

const char* Name(Step step) {
  switch (step) {
    case Step::kNoPrinter: return "no printer";
    case Step::kServerRefuses: return "server refuses";
    case Step::kTcpServerRefuses: return "TCP server refuses";
    case Step::kFile: return "file";
    case Step::kMissingFolder: return "missing folder";
    case Step::kMakeTheFolder: return "make the folder";
    case Step::kFolder: return "folder";
    case Step::kDevFull: return "/dev/full";
    case Step::kSizeLimit: return "size limit";
    case Step::kSizeLimitWithItsSignal: return "size limit, signal as it comes";
    case Step::kRoomAgain: return "room again";
    case Step::kSmallDisk: return "small disk";
  }
  return "?";
}

}  // namespace

Q_DECLARE_METATYPE(QList<Step>)

class WindowPrintTest : public PrintWindowTest {
  Q_OBJECT

 private slots:
  void init() { Start(); }
  void cleanup() { Stop(); }

  // The first function run: nothing of the printer has been asked for yet.
  // Only in a process of its own (window_print_libcups_test): any print
  // before it, by another test function, has loaded libcups already.
  void libcupsLoadsWithTheFirstPrint() {
    if (qEnvironmentVariableIsEmpty("KARVOLT_FRESH_PROCESS")) QSKIP("needs a process of its own");
    QVERIFY2(!LibcupsInMaps(), "libcups is loaded before anything was printed");
    QCOMPARE(print(), kPrintFailure);  // no printer here
    QVERIFY(LibcupsInMaps());
  }

  // Each step sets the printer up as a confirmed Print Setup would (or
  // changes the world around it), then Ctrl+P; a step that fails must show
  // the message, log one line with the reason and leave the file it names
  // as it was, and every other step prints the one page of 22 lines and
  // logs nothing.
  void printsAfterFailures_data() {
    QTest::addColumn<QList<Step>>("steps");
    QTest::newRow("no printer, then a file") << QList{Step::kNoPrinter, Step::kFile};
    QTest::newRow("fail twice, then a file")
        << QList{Step::kNoPrinter, Step::kMissingFolder, Step::kFile};
    QTest::newRow("server refuses, none, then a file")
        << QList{Step::kServerRefuses, Step::kNoPrinter, Step::kFile};
    QTest::newRow("TCP server refuses, then a file") << QList{Step::kTcpServerRefuses, Step::kFile};
    QTest::newRow("a file, a failure, a file")
        << QList{Step::kFile, Step::kMissingFolder, Step::kFile};
    QTest::newRow("missing folder, made, same settings")
        << QList{Step::kMissingFolder, Step::kMakeTheFolder};
    QTest::newRow("a folder as the file, then a file") << QList{Step::kFolder, Step::kFile};
    QTest::newRow("/dev/full, then a file") << QList{Step::kDevFull, Step::kFile};
    QTest::newRow("full disk over an old report, then room")
        << QList{Step::kFile, Step::kSizeLimit, Step::kRoomAgain};
    QTest::newRow("small full filesystem") << QList{Step::kSmallDisk, Step::kFile};
    // prlimit --fsize as the user runs it: SIGXFSZ as the system leaves it.
    QTest::newRow("size limit with its signal as it comes, then room")
        << QList{Step::kFile, Step::kSizeLimitWithItsSignal, Step::kRoomAgain};
  }
  void printsAfterFailures() {
    QFETCH(QList<Step>, steps);
    struct rlimit old_limit = {};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &old_limit) == 0);
    for (const Step step : steps) {
      const QString name = Name(step);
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
      switch (step) {
        case Step::kNoPrinter:
          file.clear();
          reason = "there is no print server at /nonexistent";
          break;
        case Step::kServerRefuses: {
          // A socket that a print server bound and takes no connection on.
          file.clear();
          const QByteArray at = QFile::encodeName(path("cups.sock"));
          sockaddr_un address{};
          address.sun_family = AF_UNIX;
          QVERIFY(size_t(at.size()) < sizeof address.sun_path);
          memcpy(address.sun_path, at.constData(), size_t(at.size()) + 1);
          server_socket.reset(new int(::socket(AF_UNIX, SOCK_STREAM, 0)));
          QVERIFY(::bind(*server_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) ==
                  0);
          qputenv("CUPS_SERVER", at);
          reason = "the print server at " + path("cups.sock") + " refused the connection";
          break;
        }
        case Step::kTcpServerRefuses:
          // Port 1 (tcpmux) of this machine, where nothing listens.
          file.clear();
          server_socket.reset(new int(-1));
          qputenv("CUPS_SERVER", "127.0.0.1:1");
          reason = "the print server at 127.0.0.1:1 refused the connection";
          break;
        case Step::kFile:
          printTo(file);
          fails = false;
          break;
        case Step::kMissingFolder:
          file = path("missing/report.pdf");
          printTo(file);
          reason = "cannot open the folder of " + file + ": No such file or directory";
          break;
        case Step::kMakeTheFolder:
          file = path("missing/report.pdf");
          QVERIFY(QDir().mkpath(path("missing")));
          fails = false;
          break;
        case Step::kFolder:
          // What an accepted dialog can leave with no printer: a folder's
          // name. One inside the scratch folder, whose entries alone are
          // compared.
          file = path("chosen folder");
          QVERIFY(QDir().mkpath(file));
          printTo(file);
          reason = "cannot write " + file + ": not a regular file";
          break;
        case Step::kDevFull:
          file = "/dev/full";
          if (!QFileInfo::exists(file)) QSKIP("no /dev/full here");
          printTo(file);
          reason = "cannot write /dev/full: not a regular file";
          break;
        case Step::kSizeLimit:
        case Step::kSizeLimitWithItsSignal: {
          // A disk that fills up while Qt writes: writes past 4 KiB fail.
          signal(SIGXFSZ, step == Step::kSizeLimit ? SIG_IGN : SIG_DFL);
          struct rlimit small = old_limit;
          small.rlim_cur = 4096;
          QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
          limited = true;
          reason = "cannot replace " + file + ": File too large";
          break;
        }
        case Step::kRoomAgain: fails = false; break;
        case Step::kSmallDisk: {
          const QString disk = qEnvironmentVariable("KARVOLT_SMALL_DISK");
          if (disk.isEmpty()) QSKIP("run by small_disk_test.sh on a small filesystem of its own");
          file = QDir(disk).filePath("report.pdf");
          QFile old(file);
          QVERIFY(old.open(QIODevice::WriteOnly));
          old.write("the report printed before\n");
          old.close();
          printTo(file);
          reason = "cannot replace " + file + ": No space left on device";
          break;
        }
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
        QVERIFY2(message == kPrintFailure, qPrintable(name + ": " + message));
        QVERIFY2(log.size() == 1 && log[0].startsWith("karvolt.print: ") && log[0].contains(reason),
                 qPrintable(name + ": " + log.join(" / ")));
        if (regular) {
          QFile after(file);
          QVERIFY(after.open(QIODevice::ReadOnly));
          QVERIFY2(after.readAll() == before, qPrintable(name + ": the old file changed"));
        } else if (!file.isEmpty() && file != "/dev/full" && !QFileInfo(file).isDir()) {
          QVERIFY2(!QFileInfo::exists(file), qPrintable(name + ": a broken file is left"));
        }
        if (file == "/dev/full") {
          struct stat st = {};
          QVERIFY(stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode));
        } else if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
          QCOMPARE(Entries(folder), entries);  // no temporary file left behind
        }
      } else {
        QVERIFY2(message.isEmpty(), qPrintable(name + ": " + message));
        QVERIFY2(log.isEmpty(), qPrintable(name + ": " + log.join(" / ")));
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

  // Every non-empty line runs left to right from the indent, a date that
  // starts with a right-to-left mark and a Hebrew name included.
  void rightToLeftLinesKeepTheIndentOnTheLeft() {
    const QString date = QLocale("ar_EG").toString(QDate(2026, 12, 22), QLocale::ShortFormat);
    QVERIFY(date.front().direction() == QChar::DirR || date.front().direction() == QChar::DirAL ||
            date.front() == QChar(0x200f) || date.front().direction() == QChar::DirAN);
    edit("txtDate")->setText(date);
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
      double eq = -1, date_at = -1, game = -1;
      for (const Word& word : *it) {
        if (word.text == "=" && eq < 0) eq = word.x;
        if (word.text == "Date") date_at = word.x;
        if (word.text == "game") game = word.x;
      }
      if (date_at >= 0)
        QVERIFY2(eq >= 0 && eq < date_at && date_at < game, "the date line runs from the right");
    }
    QVERIFY(indent > 20);  // the eight spaces, left of every line
  }
};

QTEST_MAIN(WindowPrintTest)
#include "window_print_test.moc"
