// SPDX-License-Identifier: GPL-3.0-or-later
// File > Print Setup as a user works it: after a failed print, cancelled
// after changes, confirmed and reopened, with a pipe at the chosen name,
// and on a real X server, where the keyboard must come back to the window.
#include <sys/stat.h>

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <optional>

#include "tests/ui/confirmed_settings.h"

using namespace karvolt::test_support;

namespace {

// What the open dialog writes into its printer; `other` is a file's name
// other than the one confirmed.
using Change = void (*)(QPrinter* p, const QString& other);

}  // namespace

Q_DECLARE_METATYPE(Change)

class WindowPrintSetupTest : public ConfirmedSettingsTest {
  Q_OBJECT

 private slots:
  void init() { Start(); }
  void cleanup() { Stop(); }

  // The user's way: a failed print, then File > Print Setup choosing a PDF
  // file in the dialog and OK, then Ctrl+P.
  void printSetupAfterAFailedPrint() {
    QCOMPARE(print(), kPrintFailure);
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
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("escape");
    // Duplex and the CUPS options only a native printer keeps: the CUPS run
    // covers them.
    const Change output_file = [](QPrinter* p, const QString& other) {
      p->setOutputFileName(other);
    };
    QTest::newRow("output file") << output_file << false;
    QTest::newRow("paper size") << Change([](QPrinter* p, const QString&) {
      p->setPageSize(QPageSize(QPageSize::A5));
    }) << false;
    QTest::newRow("orientation") << Change([](QPrinter* p, const QString&) {
      p->setPageOrientation(QPageLayout::Landscape);
    }) << false;
    QTest::newRow("margins") << Change([](QPrinter* p, const QString&) {
      p->setPageMargins(QMarginsF(30, 30, 30, 30), QPageLayout::Point);
    }) << false;
    QTest::newRow("copies") << Change([](QPrinter* p, const QString&) { p->setCopyCount(3); })
                            << false;
    QTest::newRow("collate") << Change([](QPrinter* p, const QString&) {
      p->setCollateCopies(!p->collateCopies());
    }) << false;
    QTest::newRow("page order") << Change([](QPrinter* p, const QString&) {
      p->setPageOrder(QPrinter::LastPageFirst);
    }) << false;
    QTest::newRow("print range") << Change([](QPrinter* p, const QString&) {
      p->setPrintRange(QPrinter::PageRange);
      p->setFromTo(2, 3);
    }) << false;
    QTest::newRow("colour") << Change([](QPrinter* p, const QString&) {
      p->setColorMode(QPrinter::GrayScale);
    }) << false;
    QTest::newRow("output file, Esc") << output_file << true;
  }
  void cancelledSetupChangesNothing() {
    QFETCH(Change, change);
    QFETCH(bool, escape);
    const QString file = path("report.pdf");
    printTo(file);
    const std::optional<karvolt::PrintChoice> before = w_->printerSettings().choice();
    printSetup([&](QPrintDialog* dialog) {
      change(dialog->printer(), path("other.pdf"));
      if (escape) QTest::keyClick(dialog, Qt::Key_Escape);
      else dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
      QVERIFY(!dialog->isVisible());
    });
    QVERIFY(w_->printerSettings().choice() == before);
    QCOMPARE(print(), QString());
    verifyReport(file);
    QVERIFY(!QFile::exists(path("other.pdf")));
  }

  // Each setting on a file, set in Print Setup and confirmed, shows again
  // when the dialog reopens (confirmed_settings.h); the rows on a queue
  // run in window_print_cups_test.
  void setupShowsWhatWasConfirmed_data() { addSettingRows(false); }
  void setupShowsWhatWasConfirmed() {
    QFETCH(Setting, setting);
    showsWhatWasConfirmed(setting);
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

  // After Print Setup the keyboard is the window's again without anybody
  // handing it back (no window manager, no call of the test's): keys typed
  // through the X server land in the field that had the focus.
  void keyboardBackAfterPrintSetup() {
    if (QGuiApplication::platformName() != "xcb") QSKIP("needs a real X server");
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) QSKIP("needs xdotool");
    printTo(path("report.pdf"));
    QLineEdit* field = edit("txtGL2");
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
};

QTEST_MAIN(WindowPrintSetupTest)
#include "window_print_setup_test.moc"
