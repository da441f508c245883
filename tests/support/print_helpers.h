// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the print tests: running a tool and reading a PDF's pages, and
// a printer's settings as text.
#pragma once

#include <QPageLayout>
#include <QPrintEngine>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "print/print_setup.h"
#include "print/qt_internals.h"

namespace karvolt::test_support {

// What `program` printed on its standard output, or an empty text when it
// could not run or failed.
inline QString Run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return QString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The number of pages of a PDF file, as pdfinfo reads it; -1 if it cannot.
inline int Pages(const QString& pdf) {
  const QRegularExpressionMatch m =
      QRegularExpression("Pages:\\s+(\\d+)\\n").match(Run("pdfinfo", {pdf}));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Every setting of a QPrinter that the print dialog can change, as readable
// text: two printers with the same snapshot print the same way.
inline QStringList PrinterSnapshot(const QPrinter& p) {
  const QPageLayout layout = p.pageLayout();
  const QMarginsF m = layout.margins();
  QStringList pages;
  for (const QPageRanges::Range& r : p.pageRanges().toRangeList())
    pages << QString("%1-%2").arg(r.from).arg(r.to);
  // The CUPS job options Qt's dialog sets (pages per sheet, page set,
  // banners, priority, hold, billing, PPD options); none on a PDF printer.
  const QStringList options = p.printEngine()->property(karvolt::kCupsOptions).toStringList();
  return {
      QString("format %1").arg(p.outputFormat() == QPrinter::NativeFormat ? "native" : "pdf"),
      "printer " + p.printerName(),
      "file " + p.outputFileName(),
      "paper " + layout.pageSize().key(),
      QString("orientation %1").arg(layout.orientation()),
      QString("margins %1 %2 %3 %4 unit %5")
          .arg(m.left())
          .arg(m.top())
          .arg(m.right())
          .arg(m.bottom())
          .arg(layout.units()),
      QString("full page %1").arg(p.fullPage()),
      QString("copies %1").arg(p.copyCount()),
      QString("collate %1").arg(p.collateCopies()),
      QString("page order %1").arg(p.pageOrder()),
      QString("print range %1").arg(p.printRange()),
      "page ranges " + pages.join(','),
      QString("colour %1").arg(p.colorMode()),
      QString("duplex %1").arg(p.duplex()),
      "document " + p.docName(),
      "cups options " + options.join(','),
  };
}

// What Print Setup confirms for "Print to File (PDF)" into `file`, with the
// PDF printer's own defaults otherwise.
inline PrintChoice FileChoice(const QString& file) {
  QPrinter p(QPrinter::HighResolution);
  p.setOutputFormat(QPrinter::PdfFormat);
  p.setOutputFileName(file);
  p.setDocName(kReportDocName);
  return ReadChoice(p);
}

// The snapshot of a printer set up as `choice` says.
inline QStringList ChoiceSnapshot(const PrintChoice& choice) {
  QPrinter p(QPrinter::HighResolution);
  ApplyChoice(choice, p);
  return PrinterSnapshot(p);
}

}  // namespace karvolt::test_support
