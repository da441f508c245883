// SPDX-License-Identifier: GPL-3.0-or-later
// Print Setup: the printer settings the user has confirmed, and the dialog
// that changes them.
#pragma once

#include <QPageLayout>
#include <QPageRanges>
#include <QPrintEngine>
#include <QPrinter>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

#include "model/message_fn.h"
#include "print/bounded_wait.h"
#include "print/qt_internals.h"

class QWidget;

namespace karvolt {

// The name that print jobs carry in the print system's queue.
inline constexpr const char* kReportDocName = "Karvolt report";

// What Print Setup shows when the print server does not answer in time,
// before its dialog opens with printing to a file alone.
inline constexpr const char* kSetupNoServerText =
    "The print server did not answer in time, so no printer can be chosen now.\n"
    "You can still print to a PDF file.";

// The settings of a PrintChoice that QPrinter reads and sets plainly, each
// once: its type, its member, the member's first value, and QPrinter's
// getter and setter. ReadChoice and ApplyChoice take them in this order; a
// new one is one line here.
// clang-format off
#define KARVOLT_PRINT_CHOICE_SETTINGS(X) \
  X(QPageLayout, layout, {}, pageLayout, setPageLayout) \
  X(bool, full_page, false, fullPage, setFullPage) \
  X(int, copies, 1, copyCount, setCopyCount) \
  X(bool, collate, true, collateCopies, setCollateCopies) \
  X(QPrinter::PageOrder, page_order, QPrinter::FirstPageFirst, pageOrder, setPageOrder) \
  X(QPrinter::PrintRange, print_range, QPrinter::AllPages, printRange, setPrintRange) \
  X(QPageRanges, page_ranges, {}, pageRanges, setPageRanges) \
  X(QPrinter::ColorMode, colour, QPrinter::Color, colorMode, setColorMode) \
  X(QPrinter::DuplexMode, duplex, QPrinter::DuplexNone, duplex, setDuplex) \
  X(QString, doc_name, {}, docName, setDocName)
// clang-format on

// Every setting of a printer that Qt's print dialog can change, as plain
// values: keeping or copying them asks the print system nothing. Either a
// print queue (`printer`) or PDF output into `file`; then the page size,
// orientation and margins, copies and collation, page order, print range,
// colour mode, duplex, and the CUPS job options (kCupsOptions); also
// the document name and the full-page flag.
struct PrintChoice {
  QString printer;  // empty for PDF output
  QString file;
#define KARVOLT_PRINT_CHOICE_MEMBER(type, name, first, get, set) type name = first;
  KARVOLT_PRINT_CHOICE_SETTINGS(KARVOLT_PRINT_CHOICE_MEMBER)
#undef KARVOLT_PRINT_CHOICE_MEMBER
  QStringList cups_options;

  bool ToFile() const { return printer.isEmpty(); }
  friend bool operator==(const PrintChoice&, const PrintChoice&) = default;
};

// What `p` is set up to do.
PrintChoice ReadChoice(const QPrinter& p);

// Sets `to` up as `choice` says. A print queue that the print system no
// longer knows is not set: `to` keeps its own printer, and the names then
// differ. Asks the print system, so it waits as long as its server does.
void ApplyChoice(const PrintChoice& choice, QPrinter& to);

// The window's printer settings. Until the user confirms a choice in Print
// Setup there is none, and each print goes to the print system's default
// printer at the time of printing; once confirmed, a choice holds until the
// next one.
class PrinterSettings {
 public:
  const std::optional<PrintChoice>& choice() const { return choice_; }
  void Confirm(const PrintChoice& choice) { choice_ = choice; }

  // The modal dialog "Print Setup", opened on the confirmed choice (or the
  // default printer), working on a printer of its own: its "OK" confirms
  // what it shows; Cancel, Esc or closing it changes nothing. Returns
  // whether the user confirmed. The print server is asked first on a thread
  // of its own, the window repainting meanwhile: where it answers within
  // two fifths of wait(), the dialog opens with its printers; otherwise
  // one line saying so goes to the "karvolt.print" log, `show` shows
  // kSetupNoServerText, and the dialog then opens without the server, with
  // printing to a file alone. While the dialog is built and open, the window
  // is not frozen on the server for more than two fifths of wait() at a
  // time (BoundedServerWaits): so from the menu to the dialog or the box
  // stays within wait(). `before_dialog`, where given, runs just before the
  // box or the dialog shows.
  bool Setup(QWidget* parent, const MessageFn& show = {},
             const std::function<void()>& before_dialog = {});

  // How long Print Setup lets the print server take: kPrintServerWait,
  // unless a test sets a shorter one.
  std::chrono::milliseconds wait() const { return wait_; }
  void SetWait(std::chrono::milliseconds wait) { wait_ = wait; }

 private:
  std::optional<PrintChoice> choice_;
  std::chrono::milliseconds wait_ = kPrintServerWait;
};

}  // namespace karvolt
