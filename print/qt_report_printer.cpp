// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/qt_report_printer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPrinter>
#include <QTextLayout>
#include <QTextOption>
#include <string_view>

#include "file/report_file.h"
#include "print/cups_print_system.h"
#include "print/held_handover.h"
#include "print/print_setup.h"
#include "print/qt_internals.h"

namespace karvolt {

namespace {

constexpr double kTwipsPerPoint = kTwipsPerInch / 72.0;

// What QPrinter::HighResolution gives a PDF printer.
constexpr int kPdfResolution = 1200;

// Why a queue that was chosen, or any printer at all, is missing.
std::string MissingPrinter(const QString& queue) {
  const std::string unreachable = UnreachableServer();
  if (!unreachable.empty()) return unreachable;
  if (queue.isEmpty())
    return "the print system has no default printer, and no output file was chosen";
  return "the queue " + queue.toStdString() + " is gone";
}

// Whether `pdf` is a whole PDF as Qt writes it: it ends with the "%%EOF"
// trailer, and the "startxref" offset before it points inside the file at
// its cross-reference table.
bool IsCompletePdf(const QByteArray& pdf) {
  const qsizetype size = pdf.size();
  if (size < 64) return false;
  const QByteArray tail = pdf.right(64).trimmed();
  if (!tail.endsWith("%%EOF")) return false;
  const qsizetype at = tail.lastIndexOf("startxref");
  if (at < 0) return false;
  bool ok = false;
  const qint64 xref = tail.mid(at + 9, tail.size() - 5 - at - 9).trimmed().toLongLong(&ok);
  return ok && xref > 0 && xref < size - 4 && pdf.mid(xref, 4) == "xref";
}

}  // namespace

// The job options that Qt's CUPS engine would hand over with the same
// printer (QCupsPrintEnginePrivate::closePrintDevice), the options of Qt's
// dialog last.
JobOptions QueueJobOptions(const QPrinter& printer) {
  JobOptions options;
  const QPageLayout layout = printer.pageLayout();
  options.emplace_back("media", layout.pageSize().key().toStdString());
  if (printer.copyCount() > 1) {
    options.emplace_back("copies", std::to_string(printer.copyCount()));
    if (printer.collateCopies()) options.emplace_back("Collate", "True");
  }
  const bool landscape = layout.orientation() == QPageLayout::Landscape;
  switch (printer.duplex()) {
    case QPrinter::DuplexNone: options.emplace_back("sides", "one-sided"); break;
    case QPrinter::DuplexAuto:
      options.emplace_back("sides", landscape ? "two-sided-short-edge" : "two-sided-long-edge");
      break;
    case QPrinter::DuplexLongSide: options.emplace_back("sides", "two-sided-long-edge"); break;
    case QPrinter::DuplexShortSide: options.emplace_back("sides", "two-sided-short-edge"); break;
  }
  if (landscape) options.emplace_back("landscape", "");
  const QStringList dialog = printer.printEngine()->property(kCupsOptions).toStringList();
  for (qsizetype i = 0; i + 1 < dialog.size(); i += 2)
    options.emplace_back(dialog[i].toStdString(), dialog[i + 1].toStdString());
  return options;
}

QtReportPrinter::QtReportPrinter(const std::optional<PrintChoice>& choice, const QFont& face,
                                 JobHandover* handover)
    : handover_(handover), font_(face) {
  // Where a job for a print queue is still spooled to a file (the print
  // system's own), a limit on file sizes fails the job, not the program.
  IgnoreFileSizeSignal();
  font_.setWeight(QFont::Normal);
  font_.setItalic(false);
  font_.setUnderline(false);
  font_.setStrikeOut(false);
  if (choice && choice->ToFile()) {
    // Drawn into memory and checked there; the file is only written once
    // the report is whole. No print system is asked.
    pdf_target_ = choice->file;
    if (pdf_target_.isEmpty()) return;
    QPageLayout layout = choice->layout;
    if (choice->full_page) layout.setMode(QPageLayout::FullPageMode);
    StartPdf(layout, kPdfResolution, choice->doc_name);
    return;
  }
  // The print system's default printer as it is now, or the chosen queue:
  // its settings, which the report is drawn for. The report is drawn into
  // memory, as for a file, and handed to the print system whole.
  job_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (choice) {
    ApplyChoice(*choice, *job_);
    printer_missing_ =
        job_->outputFormat() != QPrinter::NativeFormat || job_->printerName() != choice->printer;
    chosen_queue_ = choice->printer;
  }
  job_->setDocName(choice ? choice->doc_name : QString(kReportDocName));
  if (!printer_missing_ && job_->outputFormat() == QPrinter::NativeFormat)
    StartPdf(job_->pageLayout(), job_->resolution(), job_->docName());
}

QtReportPrinter::~QtReportPrinter() {
  if (painter_->isActive()) painter_->end();
}

void QtReportPrinter::StartPdf(const QPageLayout& layout, int resolution, const QString& title) {
  pdf_buffer_.setBuffer(&pdf_bytes_);
  pdf_buffer_.open(QIODevice::WriteOnly);
  pdf_ = std::make_unique<QPdfWriter>(&pdf_buffer_);
  pdf_->setResolution(resolution);
  pdf_->setTitle(title);
  pdf_->setPageLayout(layout);
}

void QtReportPrinter::SetFontSize(float points) {
  font_.setPointSizeF(points);
  if (painter_->isActive()) painter_->setFont(font_);
}

float QtReportPrinter::ScaleHeight() {
  if (printer_missing_) throw PrintFailure(MissingPrinter(chosen_queue_));
  if (!pdf_ && !job_) throw PrintFailure("no output file chosen");
  const QRectF area = device().pageLayout().paintRect(QPageLayout::Point);
  if (area.height() <= 0) throw PrintFailure("no printable area");
  return static_cast<float>(area.height() * kTwipsPerPoint);
}

void QtReportPrinter::Begin() {
  if (printer_missing_) throw PrintFailure(MissingPrinter(chosen_queue_));
  // Where the font system has no font at all, Qt draws every character as
  // a box: a page of black bars is no report.
  if (QFontInfo(font_).family().isEmpty()) throw PrintFailure("no font to draw the report in");
  if (handover_ && !handover_->Wanted()) throw PrintFailure(kGivenUp);
  if (pdf_) {
    if (!painter_->begin(pdf_.get()))
      throw PrintFailure(job_ ? "cannot start the print job on " + job_->printerName().toStdString()
                              : std::string("cannot start the PDF file"));
  } else if (!job_) {
    throw PrintFailure("no output file chosen");
  } else {
    // With no printer at all Qt falls back to PDF output without a file name.
    throw PrintFailure(MissingPrinter(QString()));
  }
  painter_->setFont(font_);
}

void QtReportPrinter::PrintLines(const std::string& text) {
  if (!painter_->isActive()) Begin();
  else if (page_finished_ && !device().newPage()) throw PrintFailure("cannot start a new page");
  page_finished_ = false;

  QPagedPaintDevice& on = device();
  const double dots_per_twip = on.logicalDpiY() / kTwipsPerInch;
  const QFontMetricsF metrics(font_, &on);
  double y = current_y_ * dots_per_twip;
  // Each line is its own left-to-right paragraph: left alone, Qt would take
  // the direction from its first strong character, so a date that starts
  // with a right-to-left mark would run from the right, indent and all.
  QTextOption left_to_right(Qt::AlignLeft | Qt::AlignAbsolute);
  left_to_right.setTextDirection(Qt::LeftToRight);
  left_to_right.setWrapMode(QTextOption::NoWrap);
  const QString all = QString::fromStdString(text);
  for (const QString& line : all.split(u'\n')) {
    if (!line.isEmpty()) {
      QTextLayout layout(line, font_, &on);
      layout.setTextOption(left_to_right);
      layout.beginLayout();
      QTextLine row = layout.createLine();
      layout.endLayout();
      if (row.isValid())
        layout.draw(painter_.get(), QPointF(0.0, y + metrics.ascent() - row.ascent()));
    }
    y += metrics.height();
  }
  current_y_ = static_cast<float>(y / dots_per_twip);
}

void QtReportPrinter::NewPage() {
  // Qt's newPage() followed by end() would add an empty sheet, so the page
  // break is only noted; the next PrintLines turns it into a real one.
  if (painter_->isActive()) page_finished_ = true;
}

void QtReportPrinter::EndDoc() {
  if (!painter_->isActive()) return;
  if (job_ && handover_ && !handover_->Wanted()) throw PrintFailure(kGivenUp);
  const bool ended = painter_->end();
  page_finished_ = false;
  if (!pdf_target_.isEmpty()) return CommitPdf();
  pdf_.reset();
  if (!ended || !IsCompletePdf(pdf_bytes_)) throw PrintFailure("the print job was not made whole");
  const std::unique_ptr<HoldingPrintSystem> cups = CupsPrintSystem();
  if (!cups) throw PrintFailure("no libcups to hand the job to the print system");
  JobHandover alone;  // a job that no window waits for
  // CUPS takes the queue's name without an instance.
  const std::string queue = job_->printerName().section(u'/', 0, 0).toStdString();
  const std::string reason =
      HandOverHeld(*cups, queue, job_->docName().toStdString(), QueueJobOptions(*job_),
                   std::string_view(pdf_bytes_.constData(), size_t(pdf_bytes_.size())),
                   handover_ ? *handover_ : alone);
  if (!reason.empty()) throw PrintFailure(reason);
}

void QtReportPrinter::CommitPdf() {
  pdf_.reset();
  if (!IsCompletePdf(pdf_bytes_)) throw PrintFailure("the PDF file was not made whole");
  WriteReportFile(QFile::encodeName(pdf_target_).toStdString(),
                  std::string_view(pdf_bytes_.constData(), size_t(pdf_bytes_.size())),
                  [this] { return !handover_ || handover_->Commit(); });
}

}  // namespace karvolt
