// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/print_setup.h"

#include "file/report_file.h"
#include "print/bounded_wait.h"
#include "print/cups_waits.h"
#include "print/print_log.h"
#include "print/qt_internals.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

namespace karvolt {

namespace {

// CUPS job options (name/value pairs) as in `options`, with the page set
// taken from `from`.
QStringList WithPageSet(const QStringList& options, const QStringList& from) {
  QStringList merged;
  for (qsizetype i = 0; i + 1 < options.size(); i += 2) {
    if (options[i] != QLatin1String("page-set")) merged << options[i] << options[i + 1];
  }
  for (qsizetype i = 0; i + 1 < from.size(); i += 2) {
    if (from[i] == QLatin1String("page-set")) merged << from[i] << from[i + 1];
  }
  return merged;
}

// Qt's own check of a chosen file, and its boxes, on what the report's
// writer finds at the name: whether the dialog may take it.
bool CheckChosenFile(QWidget* dialog, const QString& file) {
  const NameCheck check = CheckReportName(QFile::encodeName(file).toStdString());
  switch (check.verdict) {
    case NameCheck::Verdict::kNew: return true;
    case NameCheck::Verdict::kExisting:
      return QMessageBox::question(
                 dialog, dialog->windowTitle(),
                 QPrintDialog::tr("%1 already exists.\nDo you want to overwrite it?").arg(file),
                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    case NameCheck::Verdict::kFolder:
      QMessageBox::warning(
          dialog, dialog->windowTitle(),
          QPrintDialog::tr("%1 is a directory.\nPlease choose a different file name.").arg(file));
      return false;
    case NameCheck::Verdict::kRefusedLink:
      qCWarning(lcPrint).noquote() << "Print Setup: will not follow the link at" << file;
      break;
    case NameCheck::Verdict::kRefused:
      qCWarning(lcPrint).noquote() << "Print Setup:" << QString::fromStdString(check.reason);
      break;
    case NameCheck::Verdict::kNotWritable: break;
  }
  QMessageBox::warning(
      dialog, dialog->windowTitle(),
      QPrintDialog::tr("File %1 is not writable.\nPlease choose a different file name.").arg(file));
  return false;
}

}  // namespace

PrintChoice ReadChoice(const QPrinter& p) {
  PrintChoice c;
  if (p.outputFormat() == QPrinter::NativeFormat) c.printer = p.printerName();
  else c.file = p.outputFileName();
#define KARVOLT_READ_SETTING(type, name, first, get, set) c.name = p.get();
  KARVOLT_PRINT_CHOICE_SETTINGS(KARVOLT_READ_SETTING)
#undef KARVOLT_READ_SETTING
  c.cups_options = p.printEngine()->property(kCupsOptions).toStringList();
  return c;
}

void ApplyChoice(const PrintChoice& c, QPrinter& to) {
  // The output first: changing it replaces the print engine of `to`, which
  // carries over what was set before but not necessarily in the form asked.
  if (!c.ToFile()) {
    if (to.outputFormat() != QPrinter::NativeFormat || to.printerName() != c.printer) {
      if (!QPrinterInfo::printerInfo(c.printer).isNull()) to.setPrinterName(c.printer);
    }
    if (!to.outputFileName().isEmpty()) to.setOutputFileName(QString());
  } else {
    if (to.outputFormat() != QPrinter::PdfFormat) to.setOutputFormat(QPrinter::PdfFormat);
    if (to.outputFileName() != c.file) {
      to.setOutputFileName(c.file);
      // An empty name turns a PDF printer into the default native one.
      to.setOutputFormat(QPrinter::PdfFormat);
    }
  }
#define KARVOLT_APPLY_SETTING(type, name, first, get, set) to.set(c.name);
  KARVOLT_PRINT_CHOICE_SETTINGS(KARVOLT_APPLY_SETTING)
#undef KARVOLT_APPLY_SETTING
  if (to.outputFormat() == QPrinter::NativeFormat)
    to.printEngine()->setProperty(kCupsOptions, c.cups_options);
}

bool PrinterSettings::Setup(QWidget* parent, const MessageFn& show,
                            const std::function<void()>& before_dialog) {
  // The print system writes the printer's description to a file as the
  // dialog is built: a limit on file sizes fails that, not the program.
  IgnoreFileSizeSignal();
  // Qt's dialog asks the print system for its printers, the default one
  // and the one it opens on as it is built, on this thread, and waits as
  // long as the server takes. The same questions are asked first on a
  // thread of its own, the window repainting; the dialog asks the server
  // again only where the answers came within two fifths of the bound, and
  // asking them again (about as long) is cut at two fifths too
  // (BoundedServerWaits), as is any later freeze while the dialog is open:
  // the two stay within the bound. Otherwise the user is told, and the
  // dialog opens without the server, with printing to a file, which needs
  // none.
  const QString queue = choice_ && !choice_->ToFile() ? choice_->printer : QString();
  const std::chrono::milliseconds probe_limit = wait_ * 2 / 5;
  const bool answered = RunWithin(
      [queue] {
        const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
        const QPrinterInfo opened =
            queue.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(queue);
        (void)opened.supportedPageSizes();
        (void)opened.defaultPageSize();
        (void)opened.supportedDuplexModes();
      },
      probe_limit);
  std::optional<NoPrintServer> no_server;
  if (!answered) {
    qCWarning(lcPrint).noquote()
        << QString(
               "Print Setup: the print server did not answer within %1 s; printing to a "
               "file only")
               .arg(probe_limit.count() / 1000.0);
    if (before_dialog) before_dialog();
    if (show) show(kSetupNoServerText);
    no_server.emplace();
  }
  std::optional<BoundedServerWaits> bounded;
  if (answered) bounded.emplace(wait_ * 2 / 5);

  // The dialog gets a printer of its own: it writes some choices (the
  // printer list, page order) into it while it is open.
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(kReportDocName);
  if (choice_) ApplyChoice(*choice_, printer);

  QPrintDialog dialog(&printer, parent);
  dialog.setWindowTitle("Print Setup");
  auto* buttons = dialog.findChild<QDialogButtonBox*>();
  // Qt labels the confirm button "&Print"; here it chooses, not prints. Set
  // on the button itself, so that it reads "OK" in every language (Qt's
  // own OK would read "Aceptar" in Spanish); a translator installed while
  // the dialog is built would make its button box retranslate its buttons
  // once the dialog runs, into Qt's OK of the desktop's language.
  if (buttons) {
    if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) ok->setText("OK");
  }
  // Building the dialog moved its printer to the default queue and took
  // some settings from it: back to what was confirmed, which the dialog
  // then shows as it opens.
  if (choice_) ApplyChoice(*choice_, printer);

  // Qt's dialog checks a chosen file by opening it for appending, by its
  // name: that follows a link planted there (creating the file it points
  // to, even when a check just before found no link), and blocks on a pipe
  // until someone opens its other end. Its check of the file is made here
  // instead, as the report's writer looks at the name and in Qt's own
  // words, without opening anything; Qt's check then runs on the rest
  // (the job options) with the file name turned off for the moment.
  if (buttons) {
    QObject::disconnect(buttons, &QDialogButtonBox::accepted, &dialog, nullptr);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog] {
      auto* name = dialog.findChild<QLineEdit*>(kPrintDialogFileName);
      if (name && name->isEnabled()) {
        QString file = name->text();
        if (QDir::isRelativePath(file)) file = QDir::home().filePath(file);
        if (!CheckChosenFile(&dialog, file)) return;
        name->setEnabled(false);
      }
      const bool checked = QMetaObject::invokeMethod(&dialog, kPrintDialogCheckFields);
      if (name) name->setEnabled(true);
      if (!checked) dialog.accept();
    });
  }

  bool properties_opened = false;
  if (auto* properties = dialog.findChild<QAbstractButton*>(kPrintDialogProperties))
    QObject::connect(properties, &QAbstractButton::clicked, [&] { properties_opened = true; });

  if (before_dialog) before_dialog();
  const bool confirmed = dialog.exec() == QDialog::Accepted;
  // Without a window manager nobody hands the keyboard back to the window.
  if (parent) parent->window()->activateWindow();
  if (!confirmed) return false;
  PrintChoice chosen = ReadChoice(printer);
  // Qt's dialog moves its printer to the queue picked in its list only
  // where the print server then lists that queue: where the server did not
  // answer in time, the printer stays on the queue before, or falls back
  // to PDF output without a file name, which nobody chose. The list says
  // what the user picked (its last entry is printing to a file); a queue
  // the printer does not show is kept by its name, with the rest of the
  // settings as the dialog had them, and found again at print time.
  auto* printers = dialog.findChild<QComboBox*>(kPrintDialogPrinters);
  const int picked = printers ? printers->currentIndex() : -1;
  if (picked >= 0 && picked < printers->count() - 1 && chosen.printer != printers->currentText()) {
    chosen.printer = printers->currentText();
    chosen.file.clear();
    chosen.cups_options.clear();
    qCWarning(lcPrint).noquote()
        << QString(
               "Print Setup: the print server did not answer about %1; %1 is kept as chosen, "
               "without its own settings")
               .arg(chosen.printer);
  } else if (chosen.ToFile() && chosen.file.isEmpty()) {
    qCWarning(lcPrint).noquote()
        << "Print Setup: the choice made in the dialog could not be read back; nothing changed";
    return false;
  }
  if (choice_ && !properties_opened && chosen.printer == choice_->printer) {
    // The job options (and, for a queue, the colour) come from the dialog's
    // Properties, which start from the printer's defaults whenever they are
    // not opened: where the user did not open them, what was confirmed
    // stays. The page set is on the dialog's face and is taken from it.
    chosen.cups_options = WithPageSet(choice_->cups_options, chosen.cups_options);
    if (!chosen.ToFile()) chosen.colour = choice_->colour;
  }
  choice_ = chosen;
  return true;
}

}  // namespace karvolt
