// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/drawn_colours.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

#include "ui/rgb_colour.h"

namespace karvolt {

Rgb DrawnBackground(const QWidget& w) {
  for (const QWidget* at = &w; at; at = at->parentWidget()) {
    // The colour comes from the palette and role of the widget that matched, not from `w`'s. The
    // walk ends at the first window, so a dialog never takes its parent window's colour.
    if (qobject_cast<const QLineEdit*>(at) || at->autoFillBackground() || at->isWindow())
      return ToRgb(at->palette().color(at->backgroundRole()));
  }
  return ToRgb(w.palette().color(w.backgroundRole()));
}

Rgb SchemeText(const QWidget& w) {
  // As Qt resolves a widget's palette: its class's (or the application's),
  // with the roles that a container set explicitly taking precedence.
  QPalette natural = QApplication::palette(&w);
  // Roles set explicitly on the container win and `natural` fills the rest; `w.palette()` is not
  // read, so a colour set on `w` itself cannot come back as the scheme's.
  if (const QWidget* container = w.parentWidget()) natural = container->palette().resolve(natural);
  return ToRgb(natural.color(w.foregroundRole()));
}

PaletteWatch::PaletteWatch(std::span<QWidget* const> widgets, std::function<void()> changed,
                           QObject* parent)
    : QObject(parent), changed_(std::move(changed)) {
  // Widgets may share a container: installing the same filter again only moves it, so `changed_`
  // still runs once per event.
  for (QWidget* w : widgets)
    for (QWidget* at = w; at && !at->isWindow(); at = at->parentWidget())
      at->installEventFilter(this);
}

bool PaletteWatch::eventFilter(QObject* watched, QEvent* event) {
  // Setting a different palette on a watched widget inside `changed_` re-enters here before it
  // returns, so the callback must settle.
  if (event->type() == QEvent::PaletteChange) changed_();
  return QObject::eventFilter(watched, event);
}

}  // namespace karvolt
