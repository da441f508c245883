// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>

#include "input/race_form.h"

namespace karvolt {

namespace {

// The notification widget: a plain widget that is never shown.
class Notice : public QWidget {
 public:
  using QWidget::QWidget;
};

// Qt gives a plain widget the role of a client area; the notice is a
// notification, which the AT-SPI bridge reports as ROLE_NOTIFICATION.
QAccessibleInterface* NoticeAccessible(const QString&, QObject* object) {
  if (auto* notice = dynamic_cast<Notice*>(object))
    return new QAccessibleWidget(notice, QAccessible::Notification);
  return nullptr;
}

}  // namespace

Announcer::Announcer(QWidget& window) : window_(window) {
  static const bool installed = [] {
    QAccessible::installFactory(NoticeAccessible);
    return true;
  }();
  (void)installed;
  notice_ = new Notice(&window);
  notice_->setObjectName(kNotificationName);
  // Hidden before the window is first shown, it stays hidden with it.
  notice_->setGeometry(0, 0, 0, 0);
  notice_->setVisible(false);
  notice_->setFocusPolicy(Qt::NoFocus);
  window_.installEventFilter(this);
}

void Announcer::MarkAppeared(const QString& field_caption) {
  QString caption = field_caption;
  if (caption.endsWith(':')) caption.chop(1);
  pending_ << QString(kErrorMark) + ' ' + caption;
}

void Announcer::ProbabilityShown(const QString& p_name) { pending_ << "P = " + p_name; }

void Announcer::Say() {
  if (pending_.isEmpty()) return;
  message_ = pending_.join(". ");
  pending_.clear();
  // A window that was never active (a compositor without a seat) has
  // nothing to wait for.
  if (window_.isActiveWindow() || !lost_activation_) Send();
  else waiting_ = true;
}

bool Announcer::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &window_) return false;
  if (event->type() == QEvent::WindowDeactivate) lost_activation_ = true;
  if (event->type() != QEvent::WindowActivate) return false;
  lost_activation_ = false;
  // The window's activation reaches the accessibility bridge first (its
  // filter is the application's); the focus moves into the window after
  // it, within the same activation. The message is sent once that is done.
  if (waiting_) {
    waiting_ = false;
    QMetaObject::invokeMethod(this, &Announcer::Send, Qt::QueuedConnection);
  }
  return false;
}

void Announcer::Send() {
  // The name first, so that it is there when the screen reader, told that
  // the notification appeared, reads it.
  notice_->setAccessibleName(message_);
  QAccessibleEvent shown(notice_, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&shown);
}

}  // namespace karvolt
