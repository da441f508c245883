// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt printer layer: the report on a QPrinter, the copy of the printer
// settings that every job and Print Setup work on, and the dialog's texts.
#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <string>

#include <vector>

#include "print/print_setup.h"
#include "print/qt_internals.h"
#include "print/qt_report_printer.h"
#include "report/print_command.h"
#include "tests/report/report_fixture.h"
#include "tests/support/modal.h"
#include "tests/support/print_helpers.h"

using namespace karvolt;
using karvolt::test_support::FileChoice;
using karvolt::test_support::Pages;
using karvolt::test_support::PrinterSnapshot;
using karvolt::test_support::Run;

namespace {

using karvolt::test_support::Info;
using karvolt::test_support::TestRaceForm;

// One print command on a fresh job from `choice`; the messages it showed.
std::vector<std::string> PrintJob(const std::optional<PrintChoice>& choice,
                                  const QFont& face = QFont()) {
  QtReportPrinter job(choice, face);
  std::vector<std::string> messages;
  PrintReport(
      job, TestRaceForm(), RaceState(), Info(), [](const std::string&) { return 22 * 240.0; },
      [&](const std::string& m) { messages.push_back(m); });
  return messages;
}

const std::vector<std::string> kFailed{"There was a problem printing to your printer."};

}  // namespace

class QtReportPrinterTest : public QObject {
  Q_OBJECT

 private slots:
  // Each failure leaves the settings able to print: the same PrinterSettings
  // print the one page once they name a file that can be written.
  void failureThenAFile_data() {
    QTest::addColumn<QString>("output");  // relative to a scratch folder
    QTest::newRow("no printer, no file name") << QString();
    QTest::newRow("unwritable file") << "missing/folder/report.pdf";
    QTest::newRow("a folder") << ".";
    QTest::newRow("/dev/full") << "/dev/full";
  }
  void failureThenAFile() {
    QFETCH(QString, output);
    QTemporaryDir dir;
    PrinterSettings settings;  // CUPS_SERVER=/nonexistent: no printer
    if (!output.isEmpty()) settings.Confirm(FileChoice(QDir(dir.path()).filePath(output)));
    const std::optional<PrintChoice> before = settings.choice();
    QCOMPARE(PrintJob(settings.choice()), kFailed);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    QVERIFY(settings.choice() == before);

    const QString file = dir.filePath("report.pdf");
    settings.Confirm(FileChoice(file));
    QCOMPARE(PrintJob(settings.choice()), std::vector<std::string>());
    QCOMPARE(Pages(file), 1);
  }

  // A report file the user may not write is refused, as writing into it
  // would be, and stays as it was; the same settings then print once the
  // file may be written. Root may write any file: as root the test runs
  // itself again as the user nobody.
  void readOnlyFileIsRefused() {
    if (::geteuid() == 0) {
      const struct passwd* nobody = ::getpwnam("nobody");
      if (!nobody || QStandardPaths::findExecutable("setpriv").isEmpty())
        QSKIP("root may write any file, and there is no user nobody or no setpriv");
      QProcess child;
      child.setProcessChannelMode(QProcess::ForwardedChannels);
      child.start("setpriv", {"--reuid", QString::number(nobody->pw_uid), "--regid",
                              QString::number(nobody->pw_gid), "--clear-groups",
                              QCoreApplication::applicationFilePath(), "readOnlyFileIsRefused"});
      QVERIFY(child.waitForFinished(60000));
      QCOMPARE(child.exitStatus(), QProcess::NormalExit);
      QCOMPARE(child.exitCode(), 0);
      return;
    }
    QTemporaryDir dir;
    const QString file = dir.filePath("report.pdf");
    {
      QFile old(file);
      QVERIFY(old.open(QIODevice::WriteOnly));
      old.write("the old report");
    }
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner));
    PrinterSettings settings;
    settings.Confirm(FileChoice(file));
    QCOMPARE(PrintJob(settings.choice()), kFailed);
    QFile old(file);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("the old report"));
    old.close();
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(PrintJob(settings.choice()), std::vector<std::string>());
    QCOMPARE(Pages(file), 1);
  }

  // Where the font system has no font at all, the report cannot be drawn:
  // a failure, and no file of boxes. Run by CTest with no_fonts.conf.
  void noFontIsAFailure() {
    if (qEnvironmentVariableIsEmpty("KARVOLT_NO_FONTS"))
      QSKIP("run with a font system of no fonts");
    QTemporaryDir dir;
    QCOMPARE(PrintJob(FileChoice(dir.filePath("report.pdf"))), kFailed);
    QVERIFY(!QFile::exists(dir.filePath("report.pdf")));
  }

  // The report is set in the regular weight of the face it is given.
  void reportFontIsRegular() {
    QTemporaryDir dir;
    QFont bold("DejaVu Sans");
    bold.setWeight(QFont::Bold);
    bold.setItalic(true);
    QCOMPARE(PrintJob(FileChoice(dir.filePath("report.pdf")), bold), std::vector<std::string>());
    const QString fonts = Run("pdffonts", {dir.filePath("report.pdf")});
    QVERIFY2(fonts.contains("DejaVuSans"), qPrintable(fonts));
    QVERIFY2(!fonts.contains("Bold") && !fonts.contains("Oblique"), qPrintable(fonts));
  }

  // Every setting that Print Setup can change survives being kept as a
  // choice and set up again on the printer of each job and each dialog.
  void copyKeepsEverySetting_data() {
    QTest::addColumn<QString>("change");
    for (const char* c : {"output file", "paper size", "custom paper", "orientation", "margins",
                          "copies", "collate", "page order", "print range", "page ranges", "colour",
                          "document name", "full page"})
      QTest::newRow(c) << QString(c);
  }
  void copyKeepsEverySetting() {
    QFETCH(QString, change);
    QPrinter from(QPrinter::HighResolution);
    from.setOutputFormat(QPrinter::PdfFormat);
    from.setOutputFileName("/nowhere/report.pdf");
    const QStringList plain = PrinterSnapshot(from);
    if (change == "output file") from.setOutputFileName("/nowhere/other.pdf");
    else if (change == "paper size") from.setPageSize(QPageSize(QPageSize::A5));
    else if (change == "custom paper")
      from.setPageSize(QPageSize(QSizeF(100, 150), QPageSize::Millimeter));
    else if (change == "orientation") from.setPageOrientation(QPageLayout::Landscape);
    else if (change == "margins") from.setPageMargins(QMarginsF(1, 2, 3, 4), QPageLayout::Inch);
    else if (change == "copies") from.setCopyCount(4);
    else if (change == "collate") from.setCollateCopies(!from.collateCopies());
    else if (change == "page order") from.setPageOrder(QPrinter::LastPageFirst);
    else if (change == "print range") {
      from.setPrintRange(QPrinter::PageRange);
      from.setFromTo(2, 5);
    } else if (change == "page ranges") {
      QPageRanges ranges;
      ranges.addRange(1, 2);
      ranges.addPage(7);
      from.setPageRanges(ranges);
    } else if (change == "colour") from.setColorMode(QPrinter::GrayScale);
    else if (change == "document name") from.setDocName("Another name");
    else if (change == "full page") from.setFullPage(true);
    QVERIFY2(PrinterSnapshot(from) != plain, "the row changes nothing");
    const PrintChoice choice = ReadChoice(from);
    QPrinter to(QPrinter::HighResolution);
    ApplyChoice(choice, to);
    QCOMPARE(PrinterSnapshot(to), PrinterSnapshot(from));
    QVERIFY(ReadChoice(to) == choice);
  }

  // The dialog is titled for what it does and confirms with "OK"; its result
  // says whether the settings changed.
  void setupDialog_data() {
    QTest::addColumn<bool>("confirm");
    QTest::newRow("cancelled") << false;
    QTest::newRow("confirmed") << true;
  }
  void setupDialog() {
    QFETCH(bool, confirm);
    QTemporaryDir dir;
    PrinterSettings settings;
    settings.Confirm(FileChoice(dir.filePath("report.pdf")));
    QString title, ok;
    bool modal = false;
    const QPrinter* on = nullptr;
    bool result = !confirm;
    {
      karvolt::test_support::ModalCloser closer([&](QWidget* m) {
        auto* dialog = qobject_cast<QPrintDialog*>(m);
        QVERIFY(dialog);
        title = dialog->windowTitle();
        modal = dialog->isModal();
        on = dialog->printer();
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ok = buttons->button(QDialogButtonBox::Ok)->text();
        dialog->findChild<QLineEdit*>(karvolt::kPrintDialogFileName)
            ->setText(dir.filePath("other.pdf"));
        buttons->button(confirm ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
      });
      result = settings.Setup(nullptr);
    }
    QCOMPARE(result, confirm);
    QCOMPARE(title, QString("Print Setup"));
    QCOMPARE(ok, QString("OK"));
    QVERIFY(modal);
    QVERIFY(on);
    QCOMPARE(settings.choice()->file, dir.filePath(confirm ? "other.pdf" : "report.pdf"));
    // The dialog's own texts are Qt's again for any other print dialog.
    QCOMPARE(QCoreApplication::translate("QPrintDialog", "&Print"), QString("&Print"));
  }
};

QTEST_MAIN(QtReportPrinterTest)
#include "qt_report_printer_test.moc"
