// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/print_setup.h"

#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

namespace karvolt {

namespace {

// Where Qt's CUPS print engine keeps the job options that its dialog sets
// (pages per sheet, page set, banners, priority, hold, billing and the PPD
// options of the Properties dialog), as a list of name/value pairs. Qt's
// own dialog and engine use this key; a PDF engine has no such property.
constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

}  // namespace

void CopyPrinterSettings(const QPrinter& from, QPrinter& to) {
  // The output first: changing it replaces the print engine of `to`, which
  // carries over what was set before but not necessarily in the form asked.
  if (from.outputFormat() == QPrinter::NativeFormat) {
    if (to.outputFormat() != QPrinter::NativeFormat || to.printerName() != from.printerName()) {
      if (!QPrinterInfo::printerInfo(from.printerName()).isNull())
        to.setPrinterName(from.printerName());
    }
  } else if (to.outputFormat() != QPrinter::PdfFormat) {
    to.setOutputFormat(QPrinter::PdfFormat);
  }
  if (to.outputFileName() != from.outputFileName()) {
    to.setOutputFileName(from.outputFileName());
    // An empty name turns a PDF printer into the default native one.
    if (from.outputFormat() == QPrinter::PdfFormat) to.setOutputFormat(QPrinter::PdfFormat);
  }

  to.setPageLayout(from.pageLayout());
  to.setFullPage(from.fullPage());
  to.setCopyCount(from.copyCount());
  to.setCollateCopies(from.collateCopies());
  to.setPageOrder(from.pageOrder());
  to.setPrintRange(from.printRange());
  to.setPageRanges(from.pageRanges());
  to.setColorMode(from.colorMode());
  to.setDuplex(from.duplex());
  to.setDocName(from.docName());
  const QVariant options = from.printEngine()->property(kCupsOptions);
  if (options.isValid()) to.printEngine()->setProperty(kCupsOptions, options);
}

PrinterSettings::PrinterSettings() = default;
PrinterSettings::~PrinterSettings() = default;

QPrinter& PrinterSettings::printer() {
  if (!printer_) {
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setDocName("Karvolt report");
  }
  return *printer_;
}

bool PrinterSettings::Setup(QWidget* parent) {
  // Qt's dialog writes some choices (the printer list, page order) into its
  // printer while it is open, so it gets a copy of its own.
  QPrinter choice(QPrinter::HighResolution);
  CopyPrinterSettings(printer(), choice);

  QPrintDialog dialog(&choice, parent);
  dialog.setWindowTitle("Print Setup");
  // Qt labels the confirm button "&Print"; here it chooses, not prints. Set
  // on the button itself, so that it reads "OK" in every language (Qt's
  // own OK would read "Aceptar" in Spanish); a translator installed while
  // the dialog is built would make its button box retranslate its buttons
  // once the dialog runs, into Qt's OK of the desktop's language.
  if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
    if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) ok->setText("OK");
  }

  const bool confirmed = dialog.exec() == QDialog::Accepted;
  // Without a window manager nobody hands the keyboard back to the window.
  if (parent) parent->window()->activateWindow();
  if (!confirmed) return false;
  CopyPrinterSettings(choice, printer());
  return true;
}

}  // namespace karvolt
