// SPDX-License-Identifier: GPL-3.0-or-later
// What the print command needs of a printer. Heights and positions are in
// twips (1/1440 inch). Any operation may throw PrintFailure.
#pragma once

#include <stdexcept>
#include <string>

#include "report/twips.h"

namespace karvolt {

struct PrintFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ReportPrinter {
 public:
  virtual ~ReportPrinter() = default;
  virtual void SetFontSize(float points) = 0;
  // Height of the printable area of the page.
  virtual float ScaleHeight() = 0;
  // Where the next PrintLines starts, below the top of the printable area; not
  // clamped, a negative value stays negative.
  virtual void SetCurrentY(float twips) = 0;
  // Prints the text from the left edge of the printable area, each line feed
  // one line lower; a page begins only once something is printed on it.
  virtual void PrintLines(const std::string& text) = 0;
  // Finishes the current page.
  virtual void NewPage() = 0;
  // Finishes the document and hands it to the print system; right after
  // NewPage it adds no empty sheet.
  virtual void EndDoc() = 0;
};

}  // namespace karvolt
