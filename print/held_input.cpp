// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/held_input.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>

namespace karvolt {

namespace {

using Events = std::vector<std::unique_ptr<QEvent>>;

// What a shortcut of `window` does with `key`, as the shortcut map does it
// for a fresh key; whether one took it.
bool TriggerShortcut(QWidget& window, const QKeyEvent& key) {
  const QKeySequence pressed(key.keyCombination());
  for (QAction* action : window.findChildren<QAction*>()) {
    if (action->isEnabled() && action->shortcutContext() != Qt::WidgetShortcut &&
        action->shortcuts().contains(pressed)) {
      action->trigger();
      return true;
    }
  }
  if (auto* main = qobject_cast<QMainWindow*>(&window)) {
    QMenuBar* bar = main->menuBar();
    for (QAction* menu : bar->actions()) {
      if (menu->isEnabled() && menu->isVisible() &&
          QKeySequence::mnemonic(menu->text()) == pressed) {
        bar->setActiveAction(menu);
        return true;
      }
    }
  }
  return false;
}

// Hands the held event at `next` and those after it to `window`, each in
// a pass of the event loop of its own, as the platform hands input over:
// what one starts (a command, a box closed and the window active again)
// has taken its effect before the next is sent.
void Replay(QPointer<QWidget> window, std::shared_ptr<Events> events, size_t next) {
  if (!window || !window->windowHandle() || next >= events->size()) return;
  QWindow* handle = window->windowHandle();
  QEvent* event = (*events)[next].get();
  bool sent = false;
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    QKeyEvent override_(QEvent::ShortcutOverride, key->key(), key->modifiers(),
                        key->nativeScanCode(), key->nativeVirtualKey(), key->nativeModifiers(),
                        key->text(), key->isAutoRepeat(), key->count());
    override_.ignore();
    QCoreApplication::sendEvent(handle, &override_);
    sent = !override_.isAccepted() && TriggerShortcut(*window, *key);
  }
  if (event->isPointerEvent()) {
    // To the control under the press, which keeps the buttons until they
    // are all released, as the platform's grab keeps them.
    static QPointer<QWidget> pressed;
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    const QPointF at = mouse->position();
    QWidget* to = mouse->type() == QEvent::MouseButtonPress || !pressed
                      ? window->childAt(at.toPoint())
                      : pressed.data();
    if (!to) to = window;
    if (mouse->type() == QEvent::MouseButtonPress) pressed = to;
    const QPointF local = to->mapFrom(window, at);
    QMouseEvent now(mouse->type(), local, at, window->mapToGlobal(at), mouse->button(),
                    mouse->buttons(), mouse->modifiers(), mouse->pointingDevice());
    QCoreApplication::sendEvent(to, &now);
    if (mouse->buttons() == Qt::NoButton) pressed = nullptr;
    sent = true;
  }
  if (!sent) QCoreApplication::sendEvent(handle, event);
  QTimer::singleShot(0, window, [window, events, next] { Replay(window, events, next + 1); });
}

}  // namespace

HeldInput::HeldInput(QWidget* window) : window_(window) { qApp->installEventFilter(this); }

HeldInput::~HeldInput() {
  qApp->removeEventFilter(this);
  if (held_.empty() || !window_) return;
  // After the command that held them has returned: a command they start
  // then runs on its own, not inside this one.
  auto events = std::make_shared<Events>(std::move(held_));
  QPointer<QWidget> window = window_;
  QTimer::singleShot(0, window_, [window, events] { Replay(window, events, 0); });
}

void HeldInput::TakePending() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

bool HeldInput::eventFilter(QObject* watched, QEvent* event) {
  if (!window_) return false;
  // The window's own platform window, where the platform delivers input,
  // or a control of it, where input sent straight to a control lands.
  QWidget* control = nullptr;
  if (watched->isWindowType()) {
    if (watched != window_->windowHandle()) return false;
  } else if (watched->isWidgetType()) {
    control = static_cast<QWidget*>(watched);
    if (control->window() != window_) return false;
  } else {
    return false;
  }

  switch (event->type()) {
    case QEvent::ShortcutOverride:
      // Taken by the hold, so that the key comes on as a key press and is
      // kept whole, its shortcut with it.
      event->accept();
      return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: held_.emplace_back(event->clone()); return true;
    case QEvent::MouseMove:
      if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) return false;
      [[fallthrough]];
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
      // Kept in the window's coordinates, where it goes back in.
      const auto* mouse = static_cast<QMouseEvent*>(event);
      const QPointF at = control ? control->mapTo(window_, mouse->position()) : mouse->position();
      held_.emplace_back(new QMouseEvent(mouse->type(), at, at, mouse->globalPosition(),
                                         mouse->button(), mouse->buttons(), mouse->modifiers(),
                                         mouse->pointingDevice()));
      return true;
    }
    case QEvent::Close:
      held_.emplace_back(new QCloseEvent);
      event->ignore();
      return true;
    default: return false;
  }
}

}  // namespace karvolt
