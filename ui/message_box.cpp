// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QProxyStyle>
#include <QScreen>
#include <QString>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>
#include <cmath>

#include "print/qt_internals.h"
#include "ui/startup.h"

namespace karvolt {

namespace {

// Fusion with the focus ring drawn on a push button that has the keyboard.
// Fusion, Qt's style on GNOME and where no other is
// installed, draws a focused button as it draws a default one and never
// draws its focus ring: a box's OK, default and focused, looked as if
// nothing had the keyboard.
class FocusRingStyle : public QProxyStyle {
 public:
  explicit FocusRingStyle(QObject* parent)
      : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {
    setParent(parent);
  }

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element != CE_PushButton || !(option->state & State_HasFocus)) return;
    QStyleOptionFocusRect ring;
    ring.QStyleOption::operator=(*option);
    ring.state |= State_KeyboardFocusChange;
    ring.rect = subElementRect(SE_PushButtonFocusRect, option, widget);
    ring.backgroundColor = option->palette.button().color();
    drawPrimitive(PE_FrameFocusRect, &ring, painter, widget);
  }
};

// A message box that keeps each line of its text whole where the screen has
// room for the longest, and wraps only where it must. QMessageBox wraps a
// text wider than half the screen and never grows past the screen less 480
// pixels (at most 1000): at a large desktop font the About box's long lines
// were wrapped at half the screen, or, given a wider text, cut off at the
// box's edge. Here the box takes the width its longest line needs, up to
// the screen's, and the height of the text at that width.
class KarvoltMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  // QMessageBox sizes itself as it is shown, and again on each layout
  // request (a change of font or style): each time from the text's own
  // size, then the text is fitted. A text wider than QMessageBox allows
  // would make it wrap anywhere, inside words.
  void showEvent(QShowEvent* event) override {
    if (label_) label_->setMinimumWidth(0);
    QMessageBox::showEvent(event);
    FitText();
  }
  bool event(QEvent* event) override {
    const bool layout_request = event->type() == QEvent::LayoutRequest && isVisible();
    if (layout_request && label_) label_->setMinimumWidth(0);
    const bool handled = QMessageBox::event(event);
    if (layout_request) FitText();
    // The OK has the keyboard, and Enter, Space and Esc press it: its focus
    // ring shows as the box opens, as the desktops' own boxes show theirs,
    // rather than only after a Tab (Qt's rule for a window's first focus,
    // set again as the box is activated).
    if (event->type() == QEvent::WindowActivate) setAttribute(Qt::WA_KeyboardFocusChange);
    return handled;
  }

 private:
  QLabel* label_ = findChild<QLabel*>(kMessageBoxLabel);

  void FitText() {
    QLabel* label = label_;
    QScreen* shown_on = parentWidget() ? parentWidget()->screen() : screen();
    if (!label || !layout() || !shown_on) return;
    const QFontMetricsF fm(label->font());
    qreal longest = 0;
    for (const QString& line : text().split('\n'))
      longest = std::max(longest, fm.horizontalAdvance(line));
    const int whole = static_cast<int>(std::ceil(longest)) + 1;
    // What the box adds around the text: its layout's width less the
    // text's, with the text at a width of its own.
    label->setWordWrap(true);
    label->setMinimumWidth(whole);
    layout()->invalidate();
    const int around = layout()->totalMinimumSize().width() - whole;
    // The window frame around the box, taken to be the parent window's.
    QSize frame(0, 0);
    if (parentWidget()) {
      const QWidget* top = parentWidget()->window();
      frame = top->frameGeometry().size() - top->size();
    }
    const QRect room = shown_on->availableGeometry();
    const int width = std::max(std::min(whole, room.width() - frame.width() - around), 0);
    label->setMinimumWidth(width);
    layout()->invalidate();
    const int box_width = width + around;
    setFixedSize(box_width, layout()->totalHeightForWidth(box_width));
    // Centred over the window again at its new size, within the screen.
    adjustPosition(parentWidget());
    // The size is set: the requests the fitting made need no answer, as
    // QMessageBox drops its own.
    QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
  }
};

}  // namespace

void ShowMessageBox(QWidget* parent, const std::string& text) {
  // QMessageBox::information() would always add an icon.
  KarvoltMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(kAppTitle),
                        QString::fromStdString(text), QMessageBox::Ok, parent);
  box.setObjectName("KarvoltMessage");
  box.setTextFormat(Qt::PlainText);
  // The program's English texts, laid out as the window is.
  box.setLayoutDirection(parent ? parent->window()->layoutDirection() : WindowLayoutDirection());
  // A plain OK button: some platforms give the standard buttons an icon,
  // and Qt's translations name it in the desktop's language ("Aceptar").
  box.button(QMessageBox::Ok)->setIcon(QIcon());
  box.button(QMessageBox::Ok)->setText("OK");
  // Fusion also under a proxy of a platform theme's (qt6ct's).
  const QStyle* style = QApplication::style();
  if (const auto* proxy = qobject_cast<const QProxyStyle*>(style)) style = proxy->baseStyle();
  if (style->name().compare("fusion", Qt::CaseInsensitive) == 0)
    box.button(QMessageBox::Ok)->setStyle(new FocusRingStyle(&box));
  box.exec();
  // Without a window manager nobody hands the keyboard back to the window.
  if (parent) parent->window()->activateWindow();
}

}  // namespace karvolt
