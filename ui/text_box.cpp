// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/text_box.h"

#include <QEvent>
#include <QPainter>
#include <optional>

#include "input/check_colours.h"
#include "input/race_form.h"
#include "ui/rgb_colour.h"

namespace karvolt {

void TextBox::SetInError(bool in_error) {
  // Qt 6.4's accessibility has no invalid-entry state (its AT-SPI bridge
  // never reports STATE_INVALID_ENTRY), so the error goes into the
  // description, which screen readers read after the name and the text.
  if (in_error == in_error_) return;
  in_error_ = in_error;
  setAccessibleDescription(in_error ? QString(kErrorMark) : QString());
}

void TextBox::TakeEdgeColours() {
  const QWidget* container = parentWidget() ? parentWidget() : this;
  const QPalette& scheme = container->palette();
  const Rgb base = ToRgb(scheme.color(QPalette::Base));
  const Rgb text = ToRgb(scheme.color(QPalette::Text));
  const Rgb highlight = ToRgb(scheme.color(QPalette::Highlight));
  // The boxes share their scheme: the searches run once for its colours,
  // not once for each box.
  struct Edges {
    Rgb base, text, highlight;
    QColor edge, focus_edge;
  };
  static std::optional<Edges> last;
  if (!last || !(last->base == base && last->text == text && last->highlight == highlight))
    last = Edges{base, text, highlight, ToQColor(EdgeBetween(base, text, kEdgeContrast)),
                 ToQColor(ReadableHue(highlight, base, kEdgeContrast))};
  edge_ = last->edge;
  focus_edge_ = last->focus_edge;
  edges_known_ = true;
}

void TextBox::paintEvent(QPaintEvent* event) {
  // The style draws the box; its own outline can be nearly the colour of
  // the background around it (1.04:1 on a dark GTK scheme), so the outer
  // ring of pixels is drawn over in a colour that stands out.
  LimitedLineEdit::paintEvent(event);
  if (!edges_known_) TakeEdgeColours();
  // Four filled strips rather than a pen's outline, so that at a
  // fractional scale each side still covers a whole device pixel.
  QPainter painter(this);
  const QColor edge = hasFocus() ? focus_edge_ : edge_;
  const int w = width(), h = height();
  painter.fillRect(QRect(0, 0, w, 1), edge);
  painter.fillRect(QRect(0, h - 1, w, 1), edge);
  painter.fillRect(QRect(0, 0, 1, h), edge);
  painter.fillRect(QRect(w - 1, 0, 1, h), edge);
}

void TextBox::changeEvent(QEvent* event) {
  // The scheme changed, or the box's own text colour: read it again.
  if (event->type() == QEvent::PaletteChange) edges_known_ = false;
  LimitedLineEdit::changeEvent(event);
}

}  // namespace karvolt
