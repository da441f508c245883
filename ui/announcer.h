// SPDX-License-Identifier: GPL-3.0-or-later
// What the window says to a screen reader when a command changes what it
// shows while the focus stays where it was. Orca speaks neither a label's new
// caption (unless that label has the focus) nor a text box's new description
// as Qt 6.4 sends it (with the object where Orca expects the text); it
// speaks a notification as it appears. So the window owns one notification
// that never shows on screen: it takes no place in the layout and paints
// nothing. Each message becomes its name, and the screen reader is told
// that it appeared, which is how it hears a desktop notification.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

namespace karvolt {

// The accessible object name of the window's notification.
inline constexpr const char* kNotificationName = "ScreenReaderNotice";

class Announcer : public QObject {
 public:
  // A hidden notification, a child of `window`.
  explicit Announcer(QWidget& window);

  // A mark appeared beside the field with this caption: said as the mark
  // and the caption without its colon ("ERROR --> Games left to play each
  // other"), in the next message.
  void MarkAppeared(const QString& field_caption);
  // The probability as the result label P now reads to a screen reader
  // (its accessible name: "0.7880", "One", "empty"): "P = 0.7880" in the
  // next message.
  void ProbabilityShown(const QString& p_name);
  // Says what was noted since the last message, in one message, in the
  // order noted and joined by ". ": "ERROR --> Games 1st place team is
  // ahead. P = 0.7880". Nothing noted, nothing is said. While the window
  // has lost the activation it had (a message box of the command has just
  // closed), the message waits until the window is active again and the
  // focus is back in it, so that the screen reader's own words for the
  // window and the field come first and do not cut the message short; a
  // newer message replaces one still waiting.
  void Say();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Send();

  QWidget& window_;
  QWidget* notice_;
  QStringList pending_;
  QString message_;
  bool waiting_ = false;
  bool lost_activation_ = false;
};

}  // namespace karvolt
