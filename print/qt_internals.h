// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of Qt that Karvolt relies on although Qt does not document them,
// as Qt 6.4 (Debian 12, qt6-base 6.4.2) has them; the paths below are in
// Qt's qtbase sources. A Qt that moves one of them breaks a feature without
// a word: qt_internals_test then fails and names the one that has gone.
#pragma once

#include <QPrintEngine>

namespace karvolt {

// The print engine property in which Qt's CUPS engine keeps the job options
// that its print dialog sets (pages per sheet, page set, banners, priority,
// hold, billing and the PPD options of the Properties dialog), as a list of
// name/value pairs; a PDF engine has no such property. Qt: PPK_CupsOptions
// in src/printsupport/kernel/qcups_p.h, kept by QCupsPrintEngine
// (src/plugins/printsupport/cups/qcupsprintengine.cpp).
inline constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// QPrintDialog's own check of its fields (the file to print to, conflicting
// job options), which accepts the dialog when they pass. Qt: the private
// slot Q_PRIVATE_SLOT(d_func(), void _q_checkFields()) of QPrintDialog in
// src/printsupport/dialogs/qprintdialog.h, on Unix but macOS.
inline constexpr const char* kPrintDialogCheckFields = "_q_checkFields";

// QPrintDialog's button box: the first QDialogButtonBox among its children
// is its own, its Ok button is the dialog's "&Print", and Qt connects its
// accepted() to the dialog itself (to _q_checkFields). Print Setup relabels
// that button "OK" and takes accepted() over, to check the chosen file
// before Qt does. Qt: QPrintDialogPrivate::init in
// src/printsupport/dialogs/qprintdialog_unix.cpp.

// Object names inside QPrintDialog (src/printsupport/dialogs/
// qprintwidget.ui, the page of QUnixPrintWidget): the QComboBox of the
// printers (the print system's queues, then printing to a file), the
// QLineEdit of the file to print to, and the QPushButton that opens
// QPrintPropertiesDialog.
inline constexpr const char* kPrintDialogPrinters = "printers";
inline constexpr const char* kPrintDialogFileName = "filename";
inline constexpr const char* kPrintDialogProperties = "properties";

// Object name of the QLabel that holds a QMessageBox's text. Qt:
// QMessageBoxPrivate::init in src/widgets/dialogs/qmessagebox.cpp.
inline constexpr const char* kMessageBoxLabel = "qt_msgbox_label";

// The library that Qt's CUPS print plugin (libcupsprintersupport.so, from
// src/plugins/printsupport/cups) links, by its soname. Karvolt does not link
// it: the plugin loads it when Qt first asks about printers, and the print
// layer (libcups.h) loads the same copy.
inline constexpr const char* kLibcups = "libcups.so.2";

// A mouse event sent to the platform window of a top-level widget (its
// QWidgetWindow, QWidget::windowHandle()) is handed on as one from the
// platform: to the control under the press, which keeps the events until
// the buttons are up (the grab), and with the focus that a click gives,
// which a mouse event sent straight to a control does not get (QApplication
// gives it only for an event from the platform, and the QWidgetWindow hands
// its own on as one). HeldInput (ui/held_input.cpp) hands held clicks back
// this way. Qt:
// QWidgetWindow::handleMouseEvent in src/widgets/kernel/qwidgetwindow.cpp;
// QApplicationPrivate::sendMouseEvent and giveFocusAccordingToFocusPolicy
// in src/widgets/kernel/qapplication.cpp.

// Qt's own words as it starts a graphical platform, which the one line of a
// start that failed (StartFailureLine, ui/start_failure.cpp) is made from,
// as regular expressions on the text of each message; they are the same in
// every language. Qt: init_platform in src/gui/kernel/qguiapplication.cpp
// (a plugin not found, found but not loaded, and the fatal message with the
// plugins available), QXcbIntegration's connection in
// src/plugins/platforms/xcb (logged to kQtXcbCategory) and QWaylandDisplay
// in qtwayland's src/client/qwaylanddisplay.cpp.
inline constexpr const char* kQtPluginMissing =
    R"re(^Could not find the Qt platform plugin "([^"]*)")re";
inline constexpr const char* kQtPluginNotLoaded =
    R"re(^Could not load the Qt platform plugin "([^"]*)".* even though it was found)re";
inline constexpr const char* kQtNoXDisplay = R"re(^could not connect to display ?(.*)$)re";
inline constexpr const char* kQtXcbCategory = "qt.qpa.xcb";
inline constexpr const char* kQtNoWaylandDisplay = R"re(^Failed to create wl_display \((.*)\)$)re";
inline constexpr const char* kQtAvailablePlugins =
    R"re(Available platform plugins are: ([^\n]*?)\.?\s*$)re";

// A handle on the libcups that Qt's print plugin loaded, to be given back
// with dlclose() (Qt's own reference stays); null while no libcups is
// loaded.
void* LoadedLibcups();

}  // namespace karvolt
