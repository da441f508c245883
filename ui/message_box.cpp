// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/message_box.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QString>
#include <algorithm>
#include <cmath>

#include "print/qt_internals.h"
#include "ui/startup.h"

namespace karvolt {

namespace {

// A message box wraps a text wider than half the screen; this one keeps each
// line whole as long as the screen has room for the longest, and only
// wraps where it must.
void KeepLinesWhole(QMessageBox& box, QWidget* parent) {
  auto* label = box.findChild<QLabel*>(kMessageBoxLabel);
  if (!label) return;
  box.ensurePolished();
  const QFontMetricsF fm(label->font());
  qreal longest = 0;
  for (const QString& line : box.text().split('\n'))
    longest = std::max(longest, fm.horizontalAdvance(line));
  QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  // What the box adds around the text, and the window frame around the box
  // (taken to be the parent window's), stay within the screen too.
  int around = box.layout() ? box.layout()->totalSizeHint().width() - label->sizeHint().width() : 0;
  if (parent) around += parent->window()->frameGeometry().width() - parent->window()->width();
  const int room = screen->availableGeometry().width() - around;
  label->setMinimumWidth(std::min(static_cast<int>(std::ceil(longest)) + 1, room));
}

}  // namespace

void ShowMessageBox(QWidget* parent, const std::string& text) {
  // QMessageBox::information() would always add an icon.
  QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(kAppTitle), QString::fromStdString(text),
                  QMessageBox::Ok, parent);
  box.setObjectName("KarvoltMessage");
  box.setTextFormat(Qt::PlainText);
  // The program's English texts, laid out as the window is.
  box.setLayoutDirection(parent ? parent->window()->layoutDirection() : WindowLayoutDirection());
  // A plain OK button: some platforms give the standard buttons an icon,
  // and Qt's translations name it in the desktop's language ("Aceptar").
  box.button(QMessageBox::Ok)->setIcon(QIcon());
  box.button(QMessageBox::Ok)->setText("OK");
  KeepLinesWhole(box, parent);
  box.exec();
  // Without a window manager nobody hands the keyboard back to the window.
  if (parent) parent->window()->activateWindow();
}

}  // namespace karvolt
