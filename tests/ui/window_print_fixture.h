// SPDX-License-Identifier: GPL-3.0-or-later
// The window's paper commands as the print suites meet them: a fresh window
// with the Test race typed in and a scratch folder for each test function,
// the print layer's log captured, and the steps a user takes (Ctrl+P, Print
// Setup worked and closed), with the printed report read back.
#pragma once

#include <sys/stat.h>

#include <QAbstractButton>
#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QMutex>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>
#include <utility>

#include "print/print_setup.h"
#include "print/qt_internals.h"
#include "report/report_text.h"
#include "tests/support/modal.h"
#include "tests/support/print_helpers.h"
#include "tests/ui/window_fixture.h"
#include "ui/race_window.h"

namespace karvolt::test_support {

inline const QString kPrintFailure = "There was a problem printing to your printer.";

// The text of a PDF line by line, blanks folded as pdftotext folds them.
inline QStringList TextLines(const QString& pdf) {
  QStringList lines = Run("pdftotext", {"-layout", pdf, "-"}).split('\n');
  for (QString& l : lines) l = l.simplified();
  lines.removeAll(QString());
  return lines;
}

// The report the window would print for `race`, folded the same way.
inline QStringList ReportLines(const RaceWindow& w, const RaceState& race) {
  QStringList lines = QString::fromStdString(ReportText(w, race, w.programInfo())).split('\n');
  for (QString& l : lines) l = l.simplified();
  lines.removeAll(QString());
  return lines;
}

struct Word {
  double x, y;
  QString text;
};

// The words of the first page with their places, in points from the top left.
inline QList<Word> Words(const QString& pdf) {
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

// The files of a folder, so that a test sees a temporary file left behind.
inline QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// What the print layer logs, line by line as Qt's own handler writes it to
// standard error; everything else goes on to the handler before.
namespace print_log {
inline QMutex lock;
inline QStringList lines;
inline QtMessageHandler earlier = nullptr;
inline void Capture(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (qstrcmp(context.category, "karvolt.print") != 0) {
    if (earlier) earlier(type, context, text);
    return;
  }
  const QMutexLocker hold(&lock);
  lines << qFormatLogMessage(type, context, text);
}
}  // namespace print_log

// The lines the print layer logged since the last call.
inline QStringList TakePrintLog() {
  const QMutexLocker hold(&print_log::lock);
  return std::exchange(print_log::lines, {});
}

// A print suite derives from this and calls Start() from its init() and
// Stop() from its cleanup().
class PrintWindowTest : public WindowTest {
 protected:
  std::unique_ptr<QTemporaryDir> dir_;

  void Start() {
    print_log::earlier = qInstallMessageHandler(print_log::Capture);
    TakePrintLog();
    dir_ = std::make_unique<QTemporaryDir>();
    WindowTest::Start();
    action("Test")->trigger();
  }
  void Stop() {
    WindowTest::Stop();
    dir_.reset();
    qInstallMessageHandler(print_log::earlier);
  }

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
    QTest::keyClick(edit("txtGA"), Qt::Key_P, Qt::ControlModifier);
    return message;
  }
  // A print queue confirmed in Print Setup.
  void printOn(const QString& queue) {
    QPrinter p(QPrinter::HighResolution);
    p.setPrinterName(queue);
    QCOMPARE(p.printerName(), queue);
    w_->printerSettings().Confirm(ReadChoice(p));
  }
  // A file confirmed in Print Setup.
  void printTo(const QString& file) { w_->printerSettings().Confirm(FileChoice(file)); }
  // The test's folder passable by another user (0711), and in it each
  // folder made with its mode, for the tests of a second user.
  bool makeFolders(const QList<std::pair<QString, mode_t>>& folders) {
    if (::chmod(QFile::encodeName(dir_->path()).constData(), 0711) != 0) return false;
    for (const auto& [folder, mode] : folders)
      if (!QDir().mkpath(folder) || ::chmod(QFile::encodeName(folder).constData(), mode) != 0)
        return false;
    return true;
  }
  // File > Print Setup; `act` works the open dialog and closes it. Where
  // the server's first answers were slow, which a busy machine can make of
  // a quick server, Print Setup says so and opens for printing to a file
  // alone: then that dialog is cancelled and Print Setup chosen once more,
  // as a user would (the rule itself is tested with a server that is slow).
  void printSetup(const std::function<void(QPrintDialog*)>& act) {
    bool seen = false;
    QStringList log;
    for (int round = 0; round < 2 && !seen; ++round) {
      bool refused = false;
      ModalCloser closer([&](QWidget* m) {
        if (auto* box = qobject_cast<QMessageBox*>(m)) {
          refused = box->text() == kSetupNoServerText;
          QVERIFY2(refused, qPrintable(box->text()));
          return;
        }
        auto* dialog = qobject_cast<QPrintDialog*>(m);
        QVERIFY(dialog);
        if (refused) return;  // rejected by the closer
        seen = true;
        act(dialog);
      });
      action("PrintSetup")->trigger();
      if (seen) break;
      log += TakePrintLog();
      if (!refused) break;
      qInfo("once more after: %s", qPrintable(log.join(" / ")));
    }
    // Where it did not open, the print log says why.
    QVERIFY2(seen, qPrintable("Print Setup did not open: " + log.join(" / ")));
  }
  // Print Setup with `file` chosen and OK; the boxes the dialog shows then
  // (answered Yes where they ask) land in `boxes`.
  void chooseInSetup(const QString& file, QStringList& boxes) {
    ModalCloser closer([&](QWidget* m) {
      auto* dialog = qobject_cast<QPrintDialog*>(m);
      QVERIFY(dialog);
      dialog->findChild<QLineEdit*>(kPrintDialogFileName)->setText(file);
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
    action("PrintSetup")->trigger();
  }
  static void confirm(QPrintDialog* dialog) {
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  }
  // One page, the window's report line for line, with the Test race's names.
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
};

}  // namespace karvolt::test_support
