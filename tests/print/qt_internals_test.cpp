// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of Qt that Karvolt relies on although Qt does not document them
// (print/qt_internals.h), each still where this Qt build has it. A failure
// names the one that has gone and what stops working without it.
#include <dlfcn.h>
#include <sys/resource.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

#include "print/libcups.h"
#include "print/qt_internals.h"
#include "tests/print/standin_print_server.h"

using namespace karvolt;

class QtInternalsTest : public QObject {
  Q_OBJECT

 private slots:
  void printDialogFileName() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer);
    QVERIFY2(dialog.findChild<QLineEdit*>(kPrintDialogFileName),
             "kPrintDialogFileName: QPrintDialog has no QLineEdit \"filename\" "
             "(qprintwidget.ui); Print Setup cannot check the chosen file itself");
  }

  // Print Setup reads the user's pick from this list where the print
  // server did not answer about it: the queues, then printing to a file.
  void printDialogPrinters() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer);
    auto* printers = dialog.findChild<QComboBox*>(kPrintDialogPrinters);
    QVERIFY2(printers,
             "kPrintDialogPrinters: QPrintDialog has no QComboBox \"printers\" "
             "(qprintwidget.ui); Print Setup cannot read a printer picked on a "
             "stalled server");
    // Qt fills the list as the dialog shows.
    dialog.show();
    QCoreApplication::processEvents();
    const QString to_file = QCoreApplication::translate("QPrintDialog", "Print to File (PDF)");
    const bool last_to_file =
        printers->count() > 0 && printers->itemText(printers->count() - 1) == to_file;
    dialog.reject();
    QVERIFY2(last_to_file,
             "kPrintDialogPrinters: the last entry of QPrintDialog's printer list is no "
             "longer printing to a file (QUnixPrintWidgetPrivate::updateWidget)");
  }

  void printDialogProperties() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer);
    QVERIFY2(dialog.findChild<QPushButton*>(kPrintDialogProperties),
             "kPrintDialogProperties: QPrintDialog has no QPushButton \"properties\" "
             "(qprintwidget.ui); Print Setup would drop the confirmed job options");
  }

  // The slot is called as Print Setup calls it: the file name turned off,
  // checked before; with nothing else to check it accepts the dialog.
  void printDialogCheckFields() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("report.pdf"));
    QPrintDialog dialog(&printer);
    if (auto* name = dialog.findChild<QLineEdit*>(kPrintDialogFileName)) name->setEnabled(false);
    QVERIFY2(QMetaObject::invokeMethod(&dialog, kPrintDialogCheckFields),
             "kPrintDialogCheckFields: QPrintDialog has no slot _q_checkFields() "
             "(qprintdialog.h); Print Setup skips Qt's check of the job options");
    QVERIFY2(dialog.result() == QDialog::Accepted,
             "kPrintDialogCheckFields: _q_checkFields() no longer accepts a dialog "
             "whose fields pass; Print Setup's OK would do nothing");
  }

  // Print Setup's dialog, taken over as Print Setup takes it: the first
  // button box found is the dialog's own, with its "&Print", and its
  // accepted() went to the dialog.
  void printDialogButtonBox() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    QPushButton* ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
    QVERIFY2(ok && ok->text() == QPrintDialog::tr("&Print"),
             "QPrintDialog's button box: the first QDialogButtonBox in QPrintDialog has no "
             "Ok button \"&Print\" (qprintdialog_unix.cpp); Print Setup's OK would keep Qt's "
             "label, or miss it");
    QVERIFY2(QObject::disconnect(buttons, &QDialogButtonBox::accepted, &dialog, nullptr),
             "QPrintDialog's button box: its accepted() is no longer connected to the dialog "
             "(qprintdialog_unix.cpp); Qt would check a chosen file by opening it, before "
             "Print Setup's own check");
  }

  // What Qt logs where a platform cannot start, read by StartFailureLine:
  // each row starts a QGuiApplication (qt_start_messages) where its
  // platform cannot start, and names the message it must find.
  void startMessages_data() {
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("captured");
    QTest::newRow("plugin not found") << "karvolt-none"
                                      << "kQtPluginMissing" << kQtPluginMissing << "qt.qpa.plugin"
                                      << "karvolt-none";
    QTest::newRow("plugins available") << "karvolt-none"
                                       << "kQtAvailablePlugins" << kQtAvailablePlugins << ""
                                       << "";
    QTest::newRow("no X display") << "xcb"
                                  << "kQtNoXDisplay" << kQtNoXDisplay << kQtXcbCategory << ":4095";
    QTest::newRow("plugin found, not loaded")
        << "xcb"
        << "kQtPluginNotLoaded" << kQtPluginNotLoaded << "qt.qpa.plugin"
        << "xcb";
    QTest::newRow("no Wayland display") << "wayland"
                                        << "kQtNoWaylandDisplay" << kQtNoWaylandDisplay << ""
                                        << "";
  }

  void startMessages() {
    QFETCH(QString, platform);
    QFETCH(QString, name);
    QFETCH(QString, pattern);
    QFETCH(QString, category);
    QFETCH(QString, captured);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", platform);
    env.insert("DISPLAY", ":4095");  // no X server
    env.insert("WAYLAND_DISPLAY", "karvolt-none");
    env.insert("XDG_RUNTIME_DIR", dir.path());
    QProcess qt;
    qt.setProcessEnvironment(env);
    qt.setWorkingDirectory(dir.path());
    qt.setChildProcessModifier([] {
      const rlimit none{0, 0};
      ::setrlimit(RLIMIT_CORE, &none);
    });
    qt.start(KARVOLT_QT_START_MESSAGES, {});
    QVERIFY(qt.waitForFinished(30000));
    QCOMPARE(qt.exitCode(), 0);  // Qt's fatal message came
    const QStringList records = QString::fromUtf8(qt.readAllStandardOutput()).split(u'\x1e');
    const QRegularExpression expression(pattern);
    bool found = false;
    for (const QString& record : records) {
      const QString from = record.section(u'\t', 0, 0);
      const QString text = record.section(u'\t', 1);
      const QRegularExpressionMatch match = expression.match(text);
      if (match.hasMatch() && (category.isEmpty() || from == category) &&
          (captured.isEmpty() || match.captured(1) == captured))
        found = true;
      else if (platform == "wayland" && QRegularExpression(kQtPluginMissing).match(text).hasMatch())
        QSKIP("no Wayland platform plugin here (qt6-wayland)");
    }
    QVERIFY2(found, qPrintable(name + ": Qt no longer says so where the platform " + platform +
                               " cannot start (qguiapplication.cpp, the platform plugin); the "
                               "line of a failed start would lose its cause. Qt said: " +
                               records.join(" | ")));
  }

  void messageBoxLabel() {
    QMessageBox box(QMessageBox::NoIcon, "Karvolt", "one line", QMessageBox::Ok);
    auto* label = box.findChild<QLabel*>(kMessageBoxLabel);
    QVERIFY2(label && label->text() == "one line",
             "kMessageBoxLabel: QMessageBox's text is not in a QLabel \"qt_msgbox_label\" "
             "(qmessagebox.cpp); the window's boxes would wrap their lines");
  }

  // A click into a field and a press on a button released over a field,
  // sent to the window's platform window as HeldInput sends them back.
  void clicksSentToTheWindow() {
    QWidget window;
    auto* first = new QLineEdit("one", &window);
    auto* second = new QLineEdit("two", &window);
    second->move(0, 40);
    auto* button = new QPushButton("button", &window);
    button->move(0, 80);
    window.resize(200, 140);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    first->setFocus(Qt::OtherFocusReason);
    auto send = [&](QEvent::Type type, QWidget* over, Qt::MouseButtons buttons) {
      const QPointF at = over->geometry().center();
      QMouseEvent event(type, at, at, window.mapToGlobal(at), Qt::LeftButton, buttons, {});
      QCoreApplication::sendEvent(window.windowHandle(), &event);
    };
    send(QEvent::MouseButtonPress, second, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, second, Qt::NoButton);
    QVERIFY2(second->hasFocus(),
             "a click sent to a widget's platform window no longer gives the focus "
             "(QWidgetWindow::handleMouseEvent); a click held during a print would not "
             "move it");
    send(QEvent::MouseButtonPress, button, Qt::LeftButton);
    send(QEvent::MouseMove, first, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, first, Qt::NoButton);
    QVERIFY2(!button->isDown() && second->text() == "two" && button->hasFocus(),
             "a press sent to a widget's platform window no longer keeps its grab "
             "(qt_button_down); a button pressed during a print could stay down");
  }

  // Once Qt's print plugin has asked about printers, the libcups it loaded
  // is the one the print layer hands its jobs to (one copy, one connection
  // per thread), and it has every function the print layer calls.
  void libcupsAfterThePrintPlugin() {
    QPrinterInfo::availablePrinterNames();
    void* cups = LoadedLibcups();
    QVERIFY2(cups,
             "LoadedLibcups: no libcups.so.2 loaded after Qt's print plugin started; "
             "the print layer would load a second libcups");
    dlclose(cups);
    const Libcups functions;
    QVERIFY2(functions, "Libcups: the loaded libcups lacks a function the print layer calls");
  }

  // Only a printer of the print system has Qt's CUPS engine: on the private
  // server of cups_print_test.sh (qt_internals_cups_test), or where no
  // server runs, on a stand-in's printer.
  void cupsOptionsKey() {
    std::optional<karvolt::test_support::StandInPrintServer> standin;
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
      standin.emplace();
      QVERIFY(standin->ready());
      QVERIFY(QPrinterInfo::availablePrinterNames().contains("S"));
    }
    QPrinter printer(QPrinter::HighResolution);
    QCOMPARE(printer.outputFormat(), QPrinter::NativeFormat);
    const QStringList options{"job-priority", "90"};
    printer.printEngine()->setProperty(kCupsOptions, options);
    QVERIFY2(printer.printEngine()->property(kCupsOptions).toStringList() == options,
             "kCupsOptions: Qt's CUPS print engine does not keep job options under the "
             "key 0xfe00 (PPK_CupsOptions, qcups_p.h); confirmed job options would be lost");
  }
};

QTEST_MAIN(QtInternalsTest)
#include "qt_internals_test.moc"
