// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/print_command.h"

#include <algorithm>
#include <cmath>

#include "report/report_text.h"

namespace karvolt {

double LinesHeight(const std::string& text, double line_height) {
  // Empty text still counts as one line, and a trailing line feed adds another.
  return static_cast<double>(1 + std::count(text.begin(), text.end(), '\n')) * line_height;
}

void PrintReport(ReportPrinter& printer, const RaceForm& form, const RaceState& race,
                 const ProgramInfo& info, const TextHeightFn& text_height, const MessageFn& show,
                 const MessageFn& why) {
  try {
    const std::string text = ReportText(form, race, info);
    printer.SetFontSize(kReportFontPoints);
    const float half = static_cast<float>(text_height(text)) / 2.0f;
    const float middle = printer.ScaleHeight() * kReportMiddleDown;
    const float y = middle - half;
    // A report taller than half the page gives a negative y, which passes: height 8000 on 14400
    // gives 3600 - 4000 = -400. Only infinity and NaN stop here, before any text is printed.
    if (!std::isfinite(y)) throw PrintFailure("page position out of range");
    printer.SetCurrentY(y);
    printer.PrintLines(text);
    printer.NewPage();
    printer.EndDoc();
  } catch (const std::exception& failure) {
    // Either callback may be empty, and calling an empty std::function would throw out of this
    // handler.
    if (why) why(failure.what());
    if (show) show(kPrintFailureText);
  }
}

}  // namespace karvolt
