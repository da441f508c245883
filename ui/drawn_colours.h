// SPDX-License-Identifier: GPL-3.0-or-later
// The colours a control is really drawn with, as the style resolves its
// palette: the background behind its text and the text colour its scheme
// gives it. The checks' colours are chosen against these, control by
// control, since a scheme may give a class of widgets a palette of its own
// (Qt 6.8's GTK theme gives line edits a lighter base than the window's).
#pragma once

#include <QObject>
#include <functional>
#include <span>

#include "input/check_colours.h"

class QWidget;

namespace karvolt {

// The colour behind `w`'s text: the background role of the nearest of `w`
// and its containers that draws a background (a line edit, whose panel the
// style fills with its Base; a widget that fills its background; the
// window).
Rgb DrawnBackground(const QWidget& w);

// The colour the scheme gives `w`'s text (its foreground role), whatever
// palette of its own the program has set on it: the palette Qt resolves
// for a widget of its class under its container.
Rgb SchemeText(const QWidget& w);

// Calls `changed` after every palette change of `widgets` and of their
// containers up to the window (which the window itself sees as its own
// change event). Qt sends a class palette of the scheme (QLineEdit's) to
// the widgets of that class alone, and a container's change need not reach
// a child that draws on it, so each is watched.
class PaletteWatch : public QObject {
 public:
  PaletteWatch(std::span<QWidget* const> widgets, std::function<void()> changed, QObject* parent);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> changed_;
};

}  // namespace karvolt
