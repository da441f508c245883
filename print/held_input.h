// SPDX-License-Identifier: GPL-3.0-or-later
// Input that arrives while a command waits on the print system: held back
// from the window and kept, as a window that is busy keeps it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <vector>

class QEvent;

namespace karvolt {

// While it lives, keys, mouse buttons (and drags) and close requests meant
// for `window` do not reach it: they are kept in the order they came. When
// it ends, they are handed to the window in that order, once the command
// that holds them has returned, each after the one before has taken effect:
// Ctrl+P typed during a print starts the next print then, and any input
// that arrives during that print is held by its own hold and follows.
//
// A key held here had its shortcut held with it: on the way back in a key
// first goes to the focused control as a shortcut override, as fresh keys
// do; where the control does not take it, an enabled action of the window
// with that shortcut (or a menu of its menu bar with that access key) is
// triggered; otherwise the key goes to the control.
class HeldInput : public QObject {
 public:
  explicit HeldInput(QWidget* window);
  ~HeldInput() override;
  HeldInput(const HeldInput&) = delete;
  HeldInput& operator=(const HeldInput&) = delete;

  // Takes in what the platform still holds back for the window, so that a
  // box shown next neither gets it nor is closed by it.
  void TakePending();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> window_;
  std::vector<std::unique_ptr<QEvent>> held_;
};

}  // namespace karvolt
