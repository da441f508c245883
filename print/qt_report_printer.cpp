// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/qt_report_printer.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPrinter>
#include <QTemporaryFile>
#include <QTextLayout>
#include <QTextOption>
#include <cstdio>

#include "print/print_setup.h"

namespace karvolt {

namespace {

constexpr double kTwipsPerPoint = kTwipsPerInch / 72.0;

// The answer of CUPS to the last request of this thread, read from the
// libcups that Qt's print plugin loaded for the job. The program does not
// link libcups: it and the libraries behind it load only when Qt first
// needs a printer. Returns an empty text when the last request succeeded,
// or when no libcups is loaded (then no job went to CUPS either).
std::string LastCupsError() {
  void* cups = dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
  if (!cups) return {};
  // ipp_status_t cupsLastError(void); const char* cupsLastErrorString(void);
  using LastErrorFn = int (*)();
  using LastErrorStringFn = const char* (*)();
  const auto last_error = reinterpret_cast<LastErrorFn>(dlsym(cups, "cupsLastError"));
  const auto last_text = reinterpret_cast<LastErrorStringFn>(dlsym(cups, "cupsLastErrorString"));
  // IPP_STATUS_OK_EVENTS_COMPLETE: the last of the successful status codes.
  constexpr int kLastOkStatus = 0x0007;
  std::string error;
  if (last_error && last_error() > kLastOkStatus) {
    const char* text = last_text ? last_text() : nullptr;
    error = text && *text ? text : "refused by CUPS";
  }
  dlclose(cups);  // only the reference taken above: Qt's stays
  return error;
}

// Whether `path` holds a whole PDF as Qt writes it: the file ends with the
// "%%EOF" trailer, and the "startxref" offset before it points inside the
// file at its cross-reference table. A write that failed part-way (a full
// disk) leaves the file short of either.
bool IsCompletePdf(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const qint64 size = file.size();
  if (size < 64) return false;
  if (!file.seek(size - 64)) return false;
  const QByteArray tail = file.read(64).trimmed();
  if (!tail.endsWith("%%EOF")) return false;
  const qsizetype at = tail.lastIndexOf("startxref");
  if (at < 0) return false;
  bool ok = false;
  const qint64 xref = tail.mid(at + 9, tail.size() - 5 - at - 9).trimmed().toLongLong(&ok);
  if (!ok || xref <= 0 || xref >= size - 4 || !file.seek(xref)) return false;
  return file.read(4) == "xref";
}

}  // namespace

QtReportPrinter::QtReportPrinter(const QPrinter& settings, const QFont& face)
    : job_(std::make_unique<QPrinter>(QPrinter::HighResolution)), font_(face) {
  CopyPrinterSettings(settings, *job_);
  printer_missing_ = settings.outputFormat() == QPrinter::NativeFormat &&
                     (job_->outputFormat() != QPrinter::NativeFormat ||
                      job_->printerName() != settings.printerName());
  font_.setWeight(QFont::Normal);
  font_.setItalic(false);
  font_.setUnderline(false);
  font_.setStrikeOut(false);
}

// A job that failed half-way is ended by QPainter as it goes; PDF output then
// lands in the temporary file, which goes with it.
QtReportPrinter::~QtReportPrinter() {
  if (painter_.isActive()) painter_.end();
}

void QtReportPrinter::SetFontSize(float points) {
  font_.setPointSizeF(points);
  if (painter_.isActive()) painter_.setFont(font_);
}

float QtReportPrinter::ScaleHeight() {
  if (printer_missing_) throw PrintFailure("the chosen printer is not there");
  const QRectF area = job_->pageLayout().paintRect(QPageLayout::Point);
  if (area.height() <= 0) throw PrintFailure("no printable area");
  return static_cast<float>(area.height() * kTwipsPerPoint);
}

void QtReportPrinter::Begin() {
  if (printer_missing_) throw PrintFailure("the chosen printer is not there");
  if (job_->outputFormat() == QPrinter::PdfFormat) {
    // With no printer at all Qt falls back to PDF output without a file name.
    pdf_target_ = job_->outputFileName();
    if (pdf_target_.isEmpty()) throw PrintFailure("no output file");
    const QFileInfo target(pdf_target_);
    if (target.exists()) {
      if (!target.isFile()) throw PrintFailure("the output is not a file");
      // Writing beside it and renaming would replace a file that the user
      // may not write: refuse as writing into it would.
      if (!target.isWritable()) throw PrintFailure("the output file is read-only");
      pdf_target_ = target.canonicalFilePath();  // replace the file a link points to
    }
    const QFileInfo real(pdf_target_);
    pdf_part_ = std::make_unique<QTemporaryFile>(
        real.absoluteDir().filePath("." + real.fileName() + ".XXXXXX"));
    if (!pdf_part_->open()) throw PrintFailure("cannot write in the output folder");
    pdf_part_->close();
    job_->setOutputFileName(pdf_part_->fileName());
  }
  if (!painter_.begin(job_.get())) throw PrintFailure("cannot start the print job");
  painter_.setFont(font_);
}

void QtReportPrinter::Print(const std::string& text) {
  if (!painter_.isActive()) Begin();
  else if (page_finished_ && !job_->newPage()) throw PrintFailure("cannot start a new page");
  page_finished_ = false;

  const double dots_per_twip = job_->resolution() / kTwipsPerInch;
  const QFontMetricsF metrics(font_, job_.get());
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
      QTextLayout layout(line, font_, job_.get());
      layout.setTextOption(left_to_right);
      layout.beginLayout();
      QTextLine row = layout.createLine();
      layout.endLayout();
      if (row.isValid()) layout.draw(&painter_, QPointF(0.0, y + metrics.ascent() - row.ascent()));
    }
    y += metrics.height();
  }
  current_y_ = static_cast<float>(y / dots_per_twip);
}

void QtReportPrinter::NewPage() {
  // Qt's newPage() followed by end() would add an empty sheet, so the page
  // break is only noted; the next Print turns it into a real one.
  if (painter_.isActive()) page_finished_ = true;
}

void QtReportPrinter::EndDoc() {
  if (!painter_.isActive()) return;
  if (!painter_.end()) throw PrintFailure("the print job was refused");
  page_finished_ = false;
  if (job_->printerState() == QPrinter::Error) throw PrintFailure("the printer reports an error");
  if (pdf_part_) {
    CommitPdf();
  } else if (job_->outputFormat() == QPrinter::NativeFormat) {
    // Qt hands the job to CUPS inside end() and drops the answer, so a queue
    // that refuses jobs would look like success. Its call was the last CUPS
    // request of this thread, whose status CUPS keeps for us.
    const std::string refused = LastCupsError();
    if (!refused.empty()) throw PrintFailure(refused);
  }
}

void QtReportPrinter::CommitPdf() {
  const QString part = pdf_part_->fileName();
  if (!IsCompletePdf(part)) throw PrintFailure("the PDF file was not written whole");
  const QByteArray part_name = QFile::encodeName(part);
  const int fd = ::open(part_name.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw PrintFailure("cannot reopen the PDF file");
  // The file the user chose keeps its permissions; a new one gets the usual
  // ones, not the private ones of a temporary file.
  struct stat old_file {};
  mode_t mode;
  if (::stat(QFile::encodeName(pdf_target_).constData(), &old_file) == 0) {
    mode = old_file.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  const bool synced = ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  ::close(fd);
  if (!synced) throw PrintFailure("cannot finish the PDF file");
  if (std::rename(part_name.constData(), QFile::encodeName(pdf_target_).constData()) != 0)
    throw PrintFailure("cannot put the PDF file in place");
  pdf_part_->setAutoRemove(false);
}

}  // namespace karvolt
