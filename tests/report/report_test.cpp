// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "form1.h"
#include "modal.h"
#include "print_command.h"
#include "qt_report_printer.h"
#include "report_text.h"

using namespace karvolt;

namespace {

ProgramInfo Info() { return {"Title", "Version", "Notice", "Contact", "Model 1", "Model 2"}; }

// The race fields and result captions of the Test race after an update.
PlainForm TestRaceForm() {
  PlainForm form;
  // The order is fixed by index: both teams' games left, games against each other, games ahead,
  // the two names, the date. The report prints the date first, and takes the names from the
  // RaceState instead of from entries 4 and 5.
  form.fields = {"6", "7", "0", "1.5", "Braves", "Giants", "1993-09-27"};
  // P, Q, 1 / Q and the odds come first, then the four magic numbers, though the report prints the
  // magic numbers above P. The values agree with each other: 1 - 0.7880 = 0.2120 and 4.7175 - 1 =
  // 3.7175.
  form.results = {"0.7880", "0.2120", "4.7175", "3.7175", "5", "6", "8", "9"};
  return form;
}

RaceState Named(const char* tn1, const char* tn2) {
  RaceState race;
  race.TN1 = tn1;
  race.TN2 = tn2;
  return race;
}

// Blank lines are kept as empty entries, so entry n - 1 is report line n. A newline at the end of
// the text would add one more empty entry.
QStringList Lines(const std::string& text) { return QString::fromStdString(text).split('\n'); }

// Records the printer calls; may be told to fail at one of them.
class RecordingPrinter : public ReportPrinter {
 public:
  std::vector<std::string> calls;
  // A prefix of the call to fail at, such as "Print" for "Print 812"; while it is empty no call
  // fails.
  std::string fail_at;
  float scale_height = 15840.0f;  // 11 inches

  void SetFontSize(float points) override { Call("FontSize " + Num(points)); }
  float ScaleHeight() override {
    Call("ScaleHeight");
    return scale_height;
  }
  void SetCurrentY(float twips) override { Call("CurrentY " + Num(twips)); }
  // Only the length in bytes is recorded, which keeps the call lists short; the wording is checked
  // by the tests that compare ReportText itself.
  void Print(const std::string& text) override { Call("Print " + std::to_string(text.size())); }
  void NewPage() override { Call("NewPage"); }
  void EndDoc() override { Call("EndDoc"); }

 private:
  // QString::number writes up to six significant digits without trailing zeros, so 12.0f becomes
  // "12" and -1640.0f becomes "-1640", the forms the expected lists use.
  static std::string Num(float v) { return QString::number(v).toStdString(); }
  // The call is recorded before it may throw, so the failing call counts in calls. A getter such
  // as ScaleHeight throws here before it returns its value.
  void Call(const std::string& what) {
    calls.push_back(what);
    // rfind from position 0 can match only at the start, which makes this a prefix test. fail_at
    // stays set, so a second print on the same recorder would fail at the same call again.
    if (!fail_at.empty() && what.rfind(fail_at, 0) == 0) throw PrintFailure(what);
  }
};

// Gives the program's standard output, or an empty string when it cannot start, runs longer than
// 30 seconds or exits with an error. Callers look for expected text in the result, so a missing
// tool fails their check.
QString Run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return QString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

// The tests climb from the plain text of ReportText, through PrintReport's calls on a
// RecordingPrinter, to QtReportPrinter and the real window. Qt Test runs a slot once for each row
// that its _data partner adds.
class ReportTest : public QObject {
  Q_OBJECT

 private slots:
  void testRaceReport() {
    const std::string text = ReportText(TestRaceForm(), Named("Braves", "Giants"), Info());
    const std::string expected =
        "        Title\n"
        "        Version\n"
        "        Notice\n"
        "        Contact\n"
        "\n"
        "        Model 1\n"
        "        Model 2\n"
        "\n"
        "        1993-09-27 = Date of morning after last game\n"
        "        6 = Games Left to play, 1st place team (Braves)\n"
        "        7 = Games Left to play, 2nd place team (Giants)\n"
        "        0 = Games to play each other\n"
        "        1.5 = Games 1st place team is ahead.  0, 0.5, ...\n"
        "\n"
        "        5 = Magic Number to tie for 1st place team\n"
        "        6 = Magic Number to win for 1st place team\n"
        "        8 = Magic Number to tie for 2nd place team\n"
        "        9 = Magic Number to win for 2nd place team\n"
        "\n"
        "        0.7880 = P = Probability that 1st place team beats 2nd place team\n"
        "        0.2120 = Q = Probability that 2nd place team beats 1st place team\n"
        "        4.7175 = 1 / Q, (Odds = 3.7175 : 1)";
    // Compared as QString so that a mismatch shows both texts in the test output.
    QCOMPARE(QString::fromStdString(text), QString::fromStdString(expected));
  }

  // Rows: what the form and the race hold, and lines of the report (1-based).
  void reportLines_data() {
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("tn1");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("expected");
    const QStringList race{"6", "7", "0", "1.5", "Braves", "Giants", "1993-09-27"};
    // One empty string for each result caption; reportLines reads kResultCount entries by index,
    // so a shorter list would be read past its end.
    const QStringList empty(8, QString());
    // An empty value still leaves its line in place: eight blanks of indent, nothing, then " = ",
    // which makes nine blanks before the equals sign.
    QTest::newRow("empty magic number")
        << empty << race << "Braves" << 15 << "         = Magic Number to tie for 1st place team";
    QTest::newRow("empty odds") << empty << race << "Braves" << 22
                                << "         = 1 / Q, (Odds =  : 1)";
    const QStringList small{
        "Almost 1.0000", "Very Small", "> 10^10", "> 10^10", "0", "1", "34", "35"};
    QTest::newRow("almost one")
        << small << race << "Braves" << 20
        << "        Almost 1.0000 = P = Probability that 1st place team beats 2nd place team";
    QTest::newRow("very small")
        << small << race << "Braves" << 21
        << "        Very Small = Q = Probability that 2nd place team beats 1st place team";
    QTest::newRow("huge odds twice")
        << small << race << "Braves" << 22 << "        > 10^10 = 1 / Q, (Odds = > 10^10 : 1)";
    const QStringList decided{"One", "Zero", "", "", "", "", "", ""};
    QTest::newRow("one")
        << decided << race << "Braves" << 20
        << "        One = P = Probability that 1st place team beats 2nd place team";
    QTest::newRow("zero, empty magic")
        << decided << race << "Braves" << 18 << "         = Magic Number to win for 2nd place team";
    // A name typed into the field but not yet left: the race's name prints.
    QStringList typed = race;
    typed[4] = "Cubs";
    QTest::newRow("name typed, not left")
        << decided << typed << "Braves" << 10
        << "        6 = Games Left to play, 1st place team (Braves)";
    // Right after Reset: empty fields, the names still in the race.
    const QStringList reset{"", "", "", "", "", "", "12/22/26"};
    QTest::newRow("after reset") << empty << reset << "Braves" << 10
                                 << "         = Games Left to play, 1st place team (Braves)";
    QTest::newRow("after reset, date")
        << empty << reset << "Braves" << 9 << "        12/22/26 = Date of morning after last game";
    QTest::newRow("typed, not normalised")
        << empty << QStringList{"7th", "", "", "1,3", "", "", ""} << "" << 13
        << "        1,3 = Games 1st place team is ahead.  0, 0.5, ...";
    // The name passes through std::string as UTF-8 in both directions; a conversion through
    // Latin-1 would lose the Greek letters.
    QTest::newRow("name outside Latin-1")
        << empty << race << QString::fromUtf8("Ποδοσφαιράκι") << 10
        << QString::fromUtf8("        6 = Games Left to play, 1st place team (Ποδοσφαιράκι)");
  }
  void reportLines() {
    QFETCH(QStringList, results);
    QFETCH(QStringList, fields);
    QFETCH(QString, tn1);
    QFETCH(int, line);
    QFETCH(QString, expected);
    PlainForm form;
    for (int i = 0; i < kFieldCount; ++i) form.fields[i] = fields[i].toStdString();
    for (int i = 0; i < kResultCount; ++i) form.results[i] = results[i].toStdString();
    // The temporary string behind c_str() lives until the end of this statement, so the pointer is
    // still good while Named and ReportText run.
    const std::string text = ReportText(form, Named(tn1.toStdString().c_str(), "Giants"), Info());
    const QStringList lines = Lines(text);
    QCOMPARE(lines.size(), 22);
    // Rows count lines from 1, the list from 0. The size check above comes first so that a short
    // report fails there and not on this index.
    QCOMPARE(lines[line - 1], expected);
    for (int empty : {5, 8, 14, 19}) QCOMPARE(lines[empty - 1], QString());
    // Lines splits at '\n' alone, so a carriage return would otherwise stay hidden at the end of
    // lines that no row compares.
    QVERIFY(!QString::fromStdString(text).contains('\r'));
    QVERIFY(!QString::fromStdString(text).endsWith('\n'));
  }

  void printSequence_data() {
    QTest::addColumn<float>("scaleHeight");
    QTest::addColumn<QString>("currentY");
    // TextHeight 22 * 240 = 5280 twips, so the half height is 2640.
    QTest::newRow("letter page") << 15840.0f << "CurrentY 1320";
    // A quarter of 4000 is 1000, and 1000 - 2640 = -1640: the start above the page is passed on,
    // not raised to zero.
    QTest::newRow("short page, negative start") << 4000.0f << "CurrentY -1640";
  }
  void printSequence() {
    QFETCH(float, scaleHeight);
    QFETCH(QString, currentY);
    RecordingPrinter printer;
    printer.scale_height = scaleHeight;
    const PlainForm form = TestRaceForm();
    const RaceState race = Named("Braves", "Giants");
    std::vector<std::string> messages;
    std::string measured;
    PrintReport(
        printer, form, race, Info(),
        [&](const std::string& text) {
          measured = text;
          // Stands in for the window's measurement: 22 lines of 240 twips, which is 12 points a
          // line.
          return 22 * 240.0;
        },
        [&](const std::string& m) { messages.push_back(m); });
    QVERIFY(messages.empty());
    const std::string text = ReportText(form, race, Info());
    QCOMPARE(measured, text);  // the window measures the whole report
    // The text goes out in a single Print call, after the font size and the position are set;
    // NewPage comes before EndDoc.
    const std::vector<std::string> expected{"FontSize 12",
                                            "ScaleHeight",
                                            currentY.toStdString(),
                                            "Print " + std::to_string(text.size()),
                                            "NewPage",
                                            "EndDoc"};
    QCOMPARE(printer.calls, expected);
  }

  void printFailureStopsTheJob_data() {
    QTest::addColumn<QString>("failAt");
    QTest::addColumn<int>("calls");
    QTest::newRow("font size") << "FontSize" << 1;
    QTest::newRow("scale height") << "ScaleHeight" << 2;
    // CurrentY is the third call and has no row of its own, so a failing Print is the fourth.
    QTest::newRow("print") << "Print" << 4;
    QTest::newRow("new page") << "NewPage" << 5;
    QTest::newRow("end doc") << "EndDoc" << 6;
  }
  void printFailureStopsTheJob() {
    QFETCH(QString, failAt);
    QFETCH(int, calls);
    RecordingPrinter printer;
    printer.fail_at = failAt.toStdString();
    std::vector<std::string> messages;
    PrintReport(
        printer, TestRaceForm(), RaceState(), Info(), [](const std::string&) { return 100.0; },
        [&](const std::string& m) { messages.push_back(m); });
    // Equal counts mean that nothing followed the failing call, not even EndDoc to finish the job.
    QCOMPARE(int(printer.calls.size()), calls);
    QCOMPARE(messages, std::vector<std::string>{"There was a problem printing to your printer."});
  }

  void failureWithoutAPrinter() {
    QPrinter printer(QPrinter::HighResolution);  // CUPS_SERVER=/nonexistent: no printer
    QtReportPrinter qt_printer(printer, QFont());
    std::vector<std::string> messages;
    PrintReport(
        qt_printer, TestRaceForm(), RaceState(), Info(), [](const std::string&) { return 100.0; },
        [&](const std::string& m) { messages.push_back(m); });
    QCOMPARE(messages, std::vector<std::string>{"There was a problem printing to your printer."});
  }

  void failureWithAnUnwritableFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("missing/folder/report.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    QtReportPrinter qt_printer(printer, QFont());
    std::vector<std::string> messages;
    PrintReport(
        qt_printer, TestRaceForm(), RaceState(), Info(), [](const std::string&) { return 100.0; },
        [&](const std::string& m) { messages.push_back(m); });
    QCOMPARE(messages.size(), size_t(1));
    // The missing folders must not be created for the sake of the file either.
    QVERIFY(!QFile::exists(path));
  }

  // The window's own print command, to a PDF file: one page, the 22 lines.
  void windowPrintsOnePagePdf() {
    QTemporaryDir dir;
    // KARVOLT_KEEP_PDF names a place where the PDF outlives the test; without it the file goes
    // with the temporary folder.
    const QString path = qEnvironmentVariable("KARVOLT_KEEP_PDF", dir.filePath("report.pdf"));
    RaceState race;
    Form1 w(race);
    w.show();
    w.activateWindow();
    // The key press below works through a shortcut, which Qt delivers only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.printer().setOutputFormat(QPrinter::PdfFormat);
    w.printer().setOutputFileName(path);
    w.findChild<QAction*>("Test")->trigger();
    // Must be alive before the key press: a message box would otherwise hold the test in its own
    // event loop. A count of 0 afterwards shows that no box opened.
    karvolt::testing::ModalCloser closer;
    QTest::keyClick(w.findChild<QLineEdit*>("txtGA"), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(closer.closed(), 0);
    QVERIFY(QFile::exists(path));
    // The newline right after the 1 keeps a count such as 12 from matching.
    QVERIFY(Run("pdfinfo", {path}).contains(QRegularExpression("Pages:\\s+1\\n")));
    QStringList got = Run("pdftotext", {"-layout", path, "-"}).split('\n');
    for (QString& l : got) l = l.simplified();  // pdftotext folds runs of blanks
    got.removeAll(QString());
    got.removeAll(QString("\f"));
    // Built from the window's own fields and the same race object, so it follows whatever the Test
    // action filled in. Indents and blank lines are dropped on both sides; testRaceReport checks
    // those.
    QStringList want = Lines(ReportText(w, race, w.programInfo()));
    for (QString& l : want) l = l.simplified();
    want.removeAll(QString());
    QCOMPARE(got, want);
  }

  void printSetupWorksOnTheOnePrinter_data() {
    QTest::addColumn<bool>("accept");
    QTest::newRow("cancelled") << false;
    QTest::newRow("confirmed") << true;
  }
  void printSetupWorksOnTheOnePrinter() {
    QFETCH(bool, accept);
    RaceState race;
    Form1 w(race);
    w.show();
    QPrinter* on = nullptr;
    bool modal = false;
    QString fileBefore, fileAfter;
    karvolt::testing::ModalCloser closer([&](QWidget* m) {
      auto* dialog = qobject_cast<QPrintDialog*>(m);
      // Inside the lambda a failed QVERIFY leaves only the lambda, so the checks after the trigger
      // still run.
      QVERIFY(dialog);
      on = dialog->printer();
      modal = dialog->isModal();
      // In the cancelled row nothing is done here, and ModalCloser rejects the dialog itself.
      if (accept) dialog->accept();
    });
    fileBefore = w.printer().outputFileName();
    w.findChild<QAction*>("PrintSetup")->trigger();
    fileAfter = w.printer().outputFileName();
    QCOMPARE(closer.closed(), 1);
    // Compares addresses: the dialog must work on the window's own printer, not on a copy.
    QCOMPARE(on, &w.printer());
    QVERIFY(modal);
    // With no printer here a confirmed dialog can only choose a file.
    if (accept) QVERIFY(fileAfter != fileBefore);
    else QCOMPARE(fileAfter, fileBefore);
  }

  // Driven by cups_print_test.sh against its private CUPS server.
  void printThroughCups() {
    if (qEnvironmentVariableIsEmpty("KARVOLT_CUPS_TEST")) QSKIP("run by cups_print_test.sh");
    RaceState race;
    Form1 w(race);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(w.printer().outputFormat() == QPrinter::NativeFormat);
    // "PDF" is the name of the print queue here; the output format is the native one checked
    // above.
    QCOMPARE(w.printer().printerName(), QString("PDF"));
    w.findChild<QAction*>("Test")->trigger();
    QString message;
    // The text is copied while the box is still open. If no box opens, message stays empty, which
    // is what the accepting queue expects.
    karvolt::testing::ModalCloser failure(
        [&](QWidget* m) { message = qobject_cast<QMessageBox*>(m)->text(); });
    QTest::keyClick(w.findChild<QLineEdit*>("txtGL1"), Qt::Key_P, Qt::ControlModifier);
    // A queue that refuses jobs is a printing failure, not a silent nothing.
    if (qEnvironmentVariableIsSet("KARVOLT_CUPS_REFUSES"))
      QCOMPARE(message, QString("There was a problem printing to your printer."));
    else QCOMPARE(message, QString());
  }
};

QTEST_MAIN(ReportTest)
#include "report_test.moc"
