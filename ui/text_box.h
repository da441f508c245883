// SPDX-License-Identifier: GPL-3.0-or-later
// The window's text box: a single-line box with a maximum typed length
// (LimitedLineEdit) whose edge shows on every colour scheme, and which tells
// a screen reader when its entry is marked in error.
#pragma once

#include <QColor>

#include "ui/length_limit.h"

namespace karvolt {

// The style draws the box, and the box draws its outer ring of pixels over
// in a colour from the palette of its container (the scheme's, whatever
// text colour the box itself has): a blend of Text and Base that stands out
// from Base by 3:1, or, while the box has the focus, Highlight made to stand
// out by 3:1. The colours are read at the first paint and again after a
// palette change.
class TextBox : public LimitedLineEdit {
 public:
  using LimitedLineEdit::LimitedLineEdit;

  // While the box's error mark stands, its accessible description is the
  // mark's text, kErrorMark ("ERROR -->"), read with the box when it takes
  // the focus; without the mark it has none. A change is announced (Qt
  // sends a description-change event).
  void SetInError(bool in_error);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void TakeEdgeColours();

  bool in_error_ = false;
  bool edges_known_ = false;
  QColor edge_, focus_edge_;
};

}  // namespace karvolt
