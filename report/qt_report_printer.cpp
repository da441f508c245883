// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_report_printer.h"

#include <cups/cups.h>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPrinter>
#include <QString>

namespace karvolt {

namespace {
constexpr double kTwipsPerPoint = kTwipsPerInch / 72.0;
}  // namespace

QtReportPrinter::QtReportPrinter(QPrinter& printer, const QFont& font)
    : printer_(printer), font_(font) {}

// A job that failed half-way is left as it is: ending the painter here is the
// print system's business, not a request of ours.
QtReportPrinter::~QtReportPrinter() = default;

void QtReportPrinter::SetFontSize(float points) {
  font_.setPointSizeF(points);
  if (painter_.isActive()) painter_.setFont(font_);
}

float QtReportPrinter::ScaleHeight() {
  const QRectF area = printer_.pageLayout().paintRect(QPageLayout::Point);
  if (area.height() <= 0) throw PrintFailure("no printable area");
  return static_cast<float>(area.height() * kTwipsPerPoint);
}

void QtReportPrinter::Print(const std::string& text) {
  if (!painter_.isActive()) {
    // With no printer at all Qt falls back to PDF output without a file
    // name, and begin() fails here; so does an unwritable output file.
    if (!painter_.begin(&printer_)) throw PrintFailure("cannot start the print job");
    painter_.setFont(font_);
  } else if (page_finished_) {
    if (!printer_.newPage()) throw PrintFailure("cannot start a new page");
  }
  page_finished_ = false;

  const double dots_per_twip = printer_.resolution() / kTwipsPerInch;
  const QFontMetricsF metrics(font_, &printer_);
  double y = current_y_ * dots_per_twip;
  const QString all = QString::fromStdString(text);
  for (const QString& line : all.split(u'\n')) {
    if (!line.isEmpty()) painter_.drawText(QPointF(0.0, y + metrics.ascent()), line);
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
  if (printer_.printerState() == QPrinter::Error)
    throw PrintFailure("the printer reports an error");
  if (printer_.outputFormat() == QPrinter::NativeFormat) {
    // Qt hands the job to CUPS inside end() and drops the answer, so a queue
    // that refuses jobs would look like success. Its call was the last CUPS
    // request of this thread, whose status CUPS keeps for us.
    if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
      throw PrintFailure(cupsLastErrorString() ? cupsLastErrorString() : "refused by CUPS");
  }
}

}  // namespace karvolt
