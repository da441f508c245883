// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a Wayland compositor (weston's headless backend, started by
// with_weston.sh): its size, the boxes and dialogs it opens as modal
// windows of its own, a print to a PDF file, and keys typed into it. The
// compositor has no seat, so keys reach the window from the test, not
// through the compositor, and the window is never active: Ctrl+P and the
// menus' access keys, which need an active window, are not driven here.
#include <QGuiApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QScreen>
#include <QWindow>
#include <QtTest>
#include <functional>

#include "report/twips.h"
#include "tests/ui/window_print_fixture.h"

using namespace karvolt::test_support;

namespace {

// How a user opens one of the window's message boxes.
using Opener = void (*)(karvolt::RaceWindow& w);

}  // namespace

Q_DECLARE_METATYPE(Opener)

class WindowWaylandTest : public PrintWindowTest {
  Q_OBJECT

  // What a modal window of the program shows the compositor: a window of
  // its own, exposed, over the main window (its parent toplevel), modal,
  // the one the application takes input for.
  void verifyModalOverTheWindow(QWidget* modal) {
    QVERIFY(modal->isWindow());
    QVERIFY(QTest::qWaitForWindowExposed(modal));
    QVERIFY(modal->isModal());
    QCOMPARE(QApplication::activeModalWidget(), modal);
    QVERIFY(modal->windowHandle());
    QCOMPARE(modal->windowHandle()->transientParent(), w_->windowHandle());
  }

 private slots:
  void initTestCase() {
    // Not a fallback to X or to the offscreen platform.
    QCOMPARE(QGuiApplication::platformName(), QString("wayland"));
  }
  void init() { Start(); }
  void cleanup() { Stop(); }

  // The client area as the compositor shows it is 7416 x 6816 twips, to the
  // pixel, and the window's surface is the size the window asked for.
  void sizeInTwips() {
    const double dpi = w_->logicalDpiX();
    QCOMPARE(dpi, 96.0);
    const QSize client = w_->centralWidget()->size();
    QCOMPARE(client, QSize(494, 454));
    QVERIFY2(std::abs(karvolt::PixelsToTwips(client.width(), dpi) - 7416) < 15,
             qPrintable(QString::number(client.width())));
    QVERIFY2(std::abs(karvolt::PixelsToTwips(client.height(), dpi) - 6816) < 15,
             qPrintable(QString::number(client.height())));
    QCOMPARE(w_->windowHandle()->size(), w_->size());
    QCOMPARE(w_->size(), QSize(494, w_->menuBar()->height() + 454));
    QCOMPARE(w_->windowState(), Qt::WindowNoState);
  }

  // Each message box opens modal over the window and closes with OK; then
  // the same box again, and the window goes on.
  void boxesOpenModalAndClose_data() {
    QTest::addColumn<Opener>("open");
    QTest::addColumn<QString>("text");
    QTest::newRow("About") << Opener([](karvolt::RaceWindow& w) {
      w.findChild<QAction*>("About")->trigger();
    }) << QString("Karvolt - Baseball probability");
    QTest::newRow("engine failure") << Opener([](karvolt::RaceWindow& w) {
      w.findChild<QLineEdit*>("txtGL1")->setText("512");
      w.findChild<QLineEdit*>("txtGL2")->setText("512");
      QTest::keyClick(w.findChild<QLineEdit*>("txtGL1"), Qt::Key_Return);
    }) << QString("\"Overflow\"");
    QTest::newRow("print failure") << Opener([](karvolt::RaceWindow& w) {
      w.printerSettings().Confirm(FileChoice("/nonexistent/folder/report.pdf"));
      w.findChild<QAction*>("Print")->trigger();
    }) << kPrintFailure;
  }
  void boxesOpenModalAndClose() {
    QFETCH(Opener, open);
    QFETCH(QString, text);
    QStringList seen;
    ModalCloser closer([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box);
      verifyModalOverTheWindow(box);
      QCOMPARE(box->windowTitle(), QString("Karvolt"));
      seen << box->text();
    });
    open(*w_);
    open(*w_);
    QCOMPARE(closer.closed(), 2);
    QCOMPARE(seen.size(), 2);
    for (const QString& shown : seen) QVERIFY2(shown.startsWith(text), qPrintable(shown));
    QVERIFY(!QApplication::activeModalWidget());
    // The window takes the next command.
    action("Test")->trigger();
    QCOMPARE(results(), TestRaceResults());
  }

  // Print Setup opens modal over the window, Cancel closes it and keeps the
  // file confirmed before, and the next print writes that file.
  void printSetupOpensAndCancels() {
    const QString file = path("report.pdf");
    printTo(file);
    const std::optional<karvolt::PrintChoice> before = w_->printerSettings().choice();
    for (int round = 0; round < 2; ++round) {
      printSetup([&](QPrintDialog* dialog) {
        verifyModalOverTheWindow(dialog);
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        QVERIFY(!dialog->isVisible());
      });
    }
    QVERIFY(w_->printerSettings().choice() == before);
    ModalCloser no_box;
    action("Print")->trigger();
    QCOMPARE(no_box.closed(), 0);
    verifyReport(file);
  }

  // File > Print to a PDF file, twice: the second replaces the first.
  void printsToAPdfFile() {
    const QString file = path("report.pdf");
    printTo(file);
    ModalCloser no_box;
    action("Print")->trigger();
    verifyReport(file);
    type("txtTN1", "Cubs");
    QTest::keyClick(edit("txtTN1"), Qt::Key_Return);
    action("Print")->trigger();
    QCOMPARE(no_box.closed(), 0);
    QVERIFY(TextLines(file).contains("6 = Games Left to play, 1st place team (Cubs)"));
  }

  // Keys typed into the fields and Enter: the update runs, a red mark
  // shows, and the next Enter after a correction clears it.
  void keysTypedIntoTheWindow() {
    action("Test")->trigger();
    type("txtGA", "1");
    enter("txtGA");
    QCOMPARE(label("LabelGAEr")->text(), QString("ERROR -->"));
    type("txtGA", "1.5");
    enter("txtGA");
    QVERIFY(label("LabelGAEr")->text().isEmpty());
    QCOMPARE(results(), TestRaceResults());
  }
};

QTEST_MAIN(WindowWaylandTest)
#include "window_wayland_test.moc"
