// SPDX-License-Identifier: GPL-3.0-or-later
// The print command: the report of the race on screen, as one page.
#pragma once

#include <functional>
#include <string>

#include "input/race_form.h"
#include "model/message_fn.h"
#include "model/race_state.h"
#include "report/program_info.h"
#include "report/report_printer.h"

namespace karvolt {

inline constexpr const char* kPrintFailureText = "There was a problem printing to your printer.";

// The report's font size, in points.
inline constexpr float kReportFontPoints = 12.0f;

// How far down the printable area the report's middle goes, as a share of
// its height.
inline constexpr float kReportMiddleDown = 0.25f;

// Height in twips of a text in the window's font: the sum of its line heights.
using TextHeightFn = std::function<double(const std::string&)>;

// The height of `text` in lines of `line_height` each: one line, and one
// more for each line feed.   "a\nb" with lines of 165 twips -> 330
double LinesHeight(const std::string& text, double line_height);

// Sets the font size kReportFontPoints, centres the report around a quarter
// of the page height (CurrentY = ScaleHeight * kReportMiddleDown -
// TextHeight / 2, in single precision, unclamped), prints it in one request, then NewPage and
// EndDoc. On any failure hands its reason (the PrintFailure's text) to `why`, shows
// kPrintFailureText through `show` and sends nothing more to the printer.
// Changes nothing of the program's.
void PrintReport(ReportPrinter& printer, const RaceForm& form, const RaceState& race,
                 const ProgramInfo& info, const TextHeightFn& text_height, const MessageFn& show,
                 const MessageFn& why = {});

}  // namespace karvolt
