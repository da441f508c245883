// SPDX-License-Identifier: GPL-3.0-or-later
// ReportPrinter over Qt: one print job on a fresh QPrinter that carries the
// settings of the window's printer, and a QPainter that starts with the
// first printed text.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "print/held_handover.h"
#include "print/print_setup.h"
#include "report/report_printer.h"

class QPagedPaintDevice;

namespace karvolt {

// The job options that Qt's own CUPS engine hands over for `printer` (a
// printer of the print system): media, copies, sides and orientation from
// its settings, then the options of Qt's dialog (kCupsOptions).
JobOptions QueueJobOptions(const QPrinter& printer);

// Each job works on printers of its own, made from the window's confirmed
// choice (or, with none, the print system's default printer at the time of
// printing): whatever fails, the choice stays as the user made it, ready
// for the next job.
//
// Text is drawn in the family of `face` at regular weight, at the size that
// SetFontSize gives, and every line runs left to right from the left edge
// of the printable area, whatever the direction of the text in it (a right-
// to-left name or date stays readable inside its line, the indent stays on
// the left).
//
// PDF output is drawn into memory, checked whole there (its "%%EOF" trailer
// and cross-reference table), and only then written to the chosen file by
// WriteReportFile, which checks every write itself: Qt's PDF engine reports
// success even when its writes failed, as on a full disk. On any failure a
// file that was there before is left as it was.
//
// A job for a print queue is drawn the same way, for the queue's page
// layout and resolution, checked whole in memory, and handed to the print
// system in EndDoc, held until the window lets it go (held_handover.h); a
// job that the print system refuses (a queue that rejects jobs or no
// longer exists) fails there.
class QtReportPrinter : public ReportPrinter {
 public:
  // `handover`, where given, says whether the window still waits for the
  // job: asked before the job starts on a print queue and before it is
  // handed over (once given up, the job fails with kGivenUp and nothing is
  // sent), and committed before the print system lets the job print, or
  // before a PDF file is put at its name (by WriteReportFile). A job given
  // up after the print system took it is cancelled there, held, and the
  // reason says what became of it. Making a job for a print queue asks the
  // print system, so it waits as long as its server does.
  QtReportPrinter(const std::optional<PrintChoice>& choice, const QFont& face,
                  JobHandover* handover = nullptr);
  ~QtReportPrinter() override;

  void SetFontSize(float points) override;
  float ScaleHeight() override;
  void SetCurrentY(float twips) override { current_y_ = twips; }
  void PrintLines(const std::string& text) override;
  void NewPage() override;
  void EndDoc() override;

 private:
  void Begin();
  void StartPdf(const QPageLayout& layout, int resolution, const QString& title);
  void CommitPdf();
  QPagedPaintDevice& device() { return pdf_ ? static_cast<QPagedPaintDevice&>(*pdf_) : *job_; }

  std::unique_ptr<QPrinter> job_;
  bool printer_missing_ = false;  // the chosen printer is unknown to the print system
  QString chosen_queue_;          // the print queue the user chose, if any
  QString pdf_target_;            // the file the user chose, for PDF output
  QByteArray pdf_bytes_;
  QBuffer pdf_buffer_;
  std::unique_ptr<QPdfWriter> pdf_;
  JobHandover* handover_;
  std::unique_ptr<QPainter> painter_ = std::make_unique<QPainter>();
  QFont font_;
  float current_y_ = 0.0f;
  bool page_finished_ = false;
};

}  // namespace karvolt
