// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the print tests: a printer's settings as text, and a dialog
// worked from inside its exec().
#pragma once

#include <QApplication>
#include <QPageLayout>
#include <QPrintEngine>
#include <QPrinter>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace karvolt::testing {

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
  const QStringList options =
      p.printEngine()->property(QPrintEngine::PrintEnginePropertyKey(0xfe00)).toStringList();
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

// Runs `act` on the first modal widget that opens during `run`; `act` must
// close it (unlike ModalCloser, which always rejects a dialog afterwards).
inline void OnModal(const std::function<void(QWidget*)>& act, const std::function<void()>& run) {
  QTimer timer;
  bool done = false;
  timer.setInterval(10);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (done || !modal) return;
    done = true;
    act(modal);
  });
  timer.start();
  run();
}

}  // namespace karvolt::testing
