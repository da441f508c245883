// SPDX-License-Identifier: GPL-3.0-or-later
// Print Setup: the printer settings the user has confirmed, and the dialog
// that changes them.
#pragma once

#include <memory>

class QPrinter;
class QWidget;

namespace karvolt {

// The window's printer. Nothing is ever painted on this QPrinter: each print
// job runs on a fresh copy of it (QtReportPrinter), so a job that fails, at
// whatever step, leaves these settings idle and as the user chose them.
class PrinterSettings {
 public:
  PrinterSettings();
  ~PrinterSettings();
  PrinterSettings(const PrinterSettings&) = delete;
  PrinterSettings& operator=(const PrinterSettings&) = delete;

  // Made on first use: it asks the print system for its printers (and loads
  // Qt's print plugin), which start-up need not wait for.
  QPrinter& printer();

  // The modal dialog "Print Setup", working on a copy of printer(): its "OK"
  // copies what the user chose back into printer(); Cancel, Esc or closing
  // it changes nothing. Returns whether the user confirmed.
  bool Setup(QWidget* parent);

 private:
  std::unique_ptr<QPrinter> printer_;
};

// Copies into `to` every setting of `from` that Qt's print dialog can change:
// printer or PDF output and its file, page size, orientation and margins,
// copies and collation, page order, print range, colour mode, duplex, and
// the CUPS job options (pages per sheet, page set, banners, priority, hold,
// billing, the printer's own PPD options); also the document name and the
// full-page flag. A printer name that the print system no longer knows is
// not copied: `to` keeps its own printer and the names then differ.
void CopyPrinterSettings(const QPrinter& from, QPrinter& to);

}  // namespace karvolt
