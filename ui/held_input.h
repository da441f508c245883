// SPDX-License-Identifier: GPL-3.0-or-later
// Input that arrives while a command waits on the print system: held back
// from the window and kept, as a window that is busy keeps it.
#pragma once

#include <QPointer>
#include <QWidget>

namespace karvolt {

class HeldInputQueue;

// While it lives, keys, mouse buttons (and drags) and close requests meant
// for `window` do not reach it: they are kept in the order they came. When
// it ends, they are handed to the window in that order, once the command
// that holds them has returned, each after the one before has taken effect:
// Ctrl+P typed during a print starts the next print then.
//
// A window has one queue. A hold that begins while an earlier one's input is
// still being handed on (the Ctrl+P among it started a print that waits in
// turn) adds to the same queue, behind what is still to come; and input that
// arrives while the queue is being handed on waits behind it too. So what
// was typed and clicked reaches the window in the order it was typed and
// clicked, however the holds overlap.
//
// A click goes back in as the platform sends it, through the window: to
// the control under the press, which keeps the buttons until they are all
// released (a press on a button released over a field leaves the button
// up and unclicked); the press moves the focus as a fresh click does and
// puts the cursor where it was; a double click and a drag do in a text box
// what they do there fresh, and the keys after go where the focus then is.
//
// A key held here had its shortcut held with it: on the way back in a key
// first goes to the focused control as a shortcut override, as fresh keys
// do; where the control does not take it, an enabled action of the window
// with that shortcut (or a menu of its menu bar with that access key) is
// triggered; otherwise the key goes to the control.
class HeldInput {
 public:
  explicit HeldInput(QWidget* window);
  ~HeldInput();
  HeldInput(const HeldInput&) = delete;
  HeldInput& operator=(const HeldInput&) = delete;

  // Takes in what the platform still holds back for the window, so that a
  // box shown next neither gets it nor is closed by it.
  void TakePending();

  // Whether input for `window` is held, or still to be handed on to it.
  static bool Pending(QWidget* window);

 private:
  QPointer<HeldInputQueue> queue_;
};

}  // namespace karvolt
