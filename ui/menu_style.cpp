// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/menu_style.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace karvolt {

MenuStyle::MenuStyle(QObject* parent)
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {
  setParent(parent);
}

void MenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const {
  if (element != CE_MenuItem || option->direction == painter->layoutDirection()) {
    QProxyStyle::drawControl(element, option, painter, widget);
    return;
  }
  painter->save();
  painter->setLayoutDirection(option->direction);
  QProxyStyle::drawControl(element, option, painter, widget);
  painter->restore();
}

void KeepMenuDirection(QMenu& menu, Qt::LayoutDirection direction) {
  menu.setLayoutDirection(direction);
  // Only then: in every other case the menus keep the application's style
  // object itself, and start-up builds no second one.
  if (direction == QGuiApplication::layoutDirection()) return;
  menu.setStyle(new MenuStyle(&menu));
}

}  // namespace karvolt
