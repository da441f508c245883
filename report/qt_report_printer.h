// SPDX-License-Identifier: GPL-3.0-or-later
// ReportPrinter over one QPrinter and a QPainter that starts with the first
// printed text.
#pragma once

#include <QFont>
#include <QPainter>

#include "report_printer.h"

class QPrinter;

namespace karvolt {

class QtReportPrinter : public ReportPrinter {
 public:
  // `font` gives the face; SetFontSize sets its size. The printer must
  // outlive this object.
  QtReportPrinter(QPrinter& printer, const QFont& font);
  ~QtReportPrinter() override;

  void SetFontSize(float points) override;
  float ScaleHeight() override;
  void SetCurrentY(float twips) override { current_y_ = twips; }
  void Print(const std::string& text) override;
  void NewPage() override;
  void EndDoc() override;

 private:
  QPrinter& printer_;
  QPainter painter_;
  QFont font_;
  float current_y_ = 0.0f;
  bool page_finished_ = false;
};

}  // namespace karvolt
