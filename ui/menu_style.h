// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProxyStyle>

class QMenu;

namespace karvolt {

// The application's style, with a menu's items drawn in the menu's own
// direction. Qt's styles lay out a menu item's text in the painter's
// direction, which is the application's, not the menu's: where Qt's
// translations turn the application right to left (Hebrew, Arabic, Persian)
// a left-to-right menu would still show its items right-aligned, and
// "Print..." as "...Print".
class MenuStyle : public QProxyStyle {
 public:
  explicit MenuStyle(QObject* parent);

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
};

// Lays `menu` out in `direction` (a menu is a window of its own and does
// not take its window's), with that style where the direction is not the
// application's.
void KeepMenuDirection(QMenu& menu, Qt::LayoutDirection direction);

}  // namespace karvolt
