// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/held_input.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>
#include <deque>
#include <memory>

namespace karvolt {

namespace {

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

// One held event. A mouse event is kept as its data and made again when it
// goes back in: the platform's, and any made on its pointing device, share
// their point with the device's next event, which moves it.
struct HeldEvent {
  explicit HeldEvent(QEvent* kept) : event(kept) {}
  HeldEvent(const QMouseEvent& m, QPointF in_window)
      : mouse(m.type()),
        at(in_window),
        global(m.globalPosition()),
        button(m.button()),
        buttons(m.buttons()),
        modifiers(m.modifiers()),
        device(m.pointingDevice()),
        timestamp(m.timestamp()) {}

  std::unique_ptr<QEvent> event;  // a key or a close request
  QEvent::Type mouse = QEvent::None;
  QPointF at, global;  // in the window's coordinates, and on the screen
  Qt::MouseButton button = Qt::NoButton;
  Qt::MouseButtons buttons;
  Qt::KeyboardModifiers modifiers;
  const QPointingDevice* device = nullptr;
  quint64 timestamp = 0;
};

}  // namespace

// The one queue of held input of a window, a child of it: it filters the
// window's input while a hold lives and while what it holds is handed on.
class HeldInputQueue : public QObject {
 public:
  explicit HeldInputQueue(QWidget* window) : QObject(window), window_(window) {}
  ~HeldInputQueue() override { Listen(false); }
  HeldInputQueue(const HeldInputQueue&) = delete;
  HeldInputQueue& operator=(const HeldInputQueue&) = delete;

  static HeldInputQueue* Of(QWidget* window) {
    for (QObject* child : window->children())
      if (auto* queue = dynamic_cast<HeldInputQueue*>(child)) return queue;
    return new HeldInputQueue(window);
  }

  bool Pending() const { return holds_ > 0 || !held_.empty(); }
  void Hold() {
    ++holds_;
    Listen(true);
  }
  void Release() {
    // After the command that held them has returned: a command they start
    // then runs on its own, not inside this one.
    if (--holds_ == 0) ScheduleNext();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Listen(bool on) {
    if (on == listening_) return;
    listening_ = on;
    if (on) qApp->installEventFilter(this);
    else qApp->removeEventFilter(this);
  }
  void ScheduleNext() {
    if (next_scheduled_) return;
    next_scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
      next_scheduled_ = false;
      HandOnNext();
    });
  }
  void HandOnNext();
  void Deliver(HeldEvent& held);

  QWidget* window_;  // the parent
  std::deque<HeldEvent> held_;
  int holds_ = 0;
  bool listening_ = false;
  bool next_scheduled_ = false;
  // While a held event is handed on (and no hold began inside it), the
  // input it gives rise to passes.
  bool handing_on_ = false;
};

// Hands on the first held event, in a pass of the event loop of its own,
// as the platform hands input over: what one starts (a command, a box
// closed and the window active again) has taken its effect before the next
// is sent. While a hold lives nothing is handed on: its end goes on; nor
// while the one before is still being handed on (it opened a box).
void HeldInputQueue::HandOnNext() {
  if (holds_ > 0 || handing_on_) return;
  if (held_.empty() || !window_->windowHandle()) {
    held_.clear();
    Listen(false);
    return;
  }
  HeldEvent event = std::move(held_.front());
  held_.pop_front();
  const QPointer<HeldInputQueue> alive(this);
  handing_on_ = true;
  Deliver(event);
  if (!alive) return;
  handing_on_ = false;
  if (held_.empty() && holds_ == 0) Listen(false);
  else ScheduleNext();
}

void HeldInputQueue::Deliver(HeldEvent& held) {
  QWindow* handle = window_->windowHandle();
  // Clicks to the control under the press, with the grab that the press
  // sets up, as the window's platform window hands on what the platform
  // sends it: it gives the focus as for a fresh click, which a mouse event
  // sent straight to a control does not (print/qt_internals.h).
  if (held.mouse != QEvent::None) {
    QMouseEvent mouse(held.mouse, held.at, held.at, held.global, held.button, held.buttons,
                      held.modifiers, held.device);
    mouse.setTimestamp(held.timestamp);
    QCoreApplication::sendEvent(handle, &mouse);
    return;
  }
  QEvent& event = *held.event;
  if (event.type() == QEvent::KeyPress) {
    const auto& key = static_cast<const QKeyEvent&>(event);
    QKeyEvent override_(QEvent::ShortcutOverride, key.key(), key.modifiers(), key.nativeScanCode(),
                        key.nativeVirtualKey(), key.nativeModifiers(), key.text(),
                        key.isAutoRepeat(), key.count());
    override_.ignore();
    QCoreApplication::sendEvent(handle, &override_);
    if (!override_.isAccepted() && TriggerShortcut(*window_, key)) return;
  }
  // Keys to the focused control, a close request to the window.
  QCoreApplication::sendEvent(handle, &event);
}

bool HeldInputQueue::eventFilter(QObject* watched, QEvent* event) {
  if (holds_ == 0 && (handing_on_ || held_.empty())) return false;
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
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // The second press of a double click: the window hands on the double
      // click that follows it in its place.
      if (mouse->flags().testFlag(Qt::MouseEventCreatedDoubleClick)) return true;
      // Kept in the window's coordinates, where it goes back in.
      const QPointF at = control ? control->mapTo(window_, mouse->position()) : mouse->position();
      held_.emplace_back(*mouse, at);
      return true;
    }
    case QEvent::Close:
      held_.emplace_back(new QCloseEvent);
      event->ignore();
      return true;
    default: return false;
  }
}

HeldInput::HeldInput(QWidget* window) : queue_(HeldInputQueue::Of(window)) { queue_->Hold(); }

HeldInput::~HeldInput() {
  if (queue_) queue_->Release();
}

bool HeldInput::Pending(QWidget* window) {
  for (QObject* child : window->children())
    if (auto* queue = dynamic_cast<HeldInputQueue*>(child)) return queue->Pending();
  return false;
}

void HeldInput::TakePending() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

}  // namespace karvolt
