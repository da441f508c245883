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

#include "print/qt_internals.h"

class QWidget;

namespace karvolt {

// The name that print jobs carry in the print system's queue.
inline constexpr const char* kReportDocName = "Karvolt report";

// Every setting of a printer that Qt's print dialog can change, as plain
// values: keeping or copying them asks the print system nothing. Either a
// print queue (`printer`) or PDF output into `file`; then the page size,
// orientation and margins, copies and collation, page order, print range,
// colour mode, duplex, and the CUPS job options (kCupsOptions); also
// the document name and the full-page flag.
struct PrintChoice {
  QString printer;  // empty for PDF output
  QString file;
  QPageLayout layout;
  bool full_page = false;
  int copies = 1;
  bool collate = true;
  QPrinter::PageOrder page_order = QPrinter::FirstPageFirst;
  QPrinter::PrintRange print_range = QPrinter::AllPages;
  QPageRanges page_ranges;
  QPrinter::ColorMode colour = QPrinter::Color;
  QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
  QString doc_name;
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
  // whether the user confirmed. The print system must answer within
  // kPrintServerWait first, the window repainting meanwhile: otherwise the
  // dialog does not open, one line saying so goes to the "karvolt.print"
  // log, and the command ends.
  // `before_dialog`, where given, runs just before the dialog shows.
  bool Setup(QWidget* parent, const std::function<void()>& before_dialog = {});

 private:
  std::optional<PrintChoice> choice_;
};

}  // namespace karvolt
