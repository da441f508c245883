// SPDX-License-Identifier: GPL-3.0-or-later
// The controls of the main window: one table gives each control its place in
// twips, its caption and what it is to the program (which field, mark,
// result, button, or whose caption), and the window is built from it.
#pragma once

#include <QString>
#include <array>

#include "race_form.h"

class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QWidget;

namespace karvolt {

// The three buttons, in the order of the tab ring.
enum class Button { CheckInput, UpdateOutput, Reset };
inline constexpr int kButtonCount = 3;

// The window's controls by what they are; every entry is set.
struct WindowControls {
  std::array<QLineEdit*, kFieldCount> fields{};
  std::array<QLabel*, kMarkCount> marks{};
  std::array<QWidget*, kTintedCount> tinted{};
  std::array<QLabel*, kResultCount> results{};
  std::array<QPushButton*, kButtonCount> buttons{};
};

// Builds the client area of `window` with every control of the table and
// gives the window its size: the two frames, the fields with their maximum
// lengths, captions as the fields' accessible names, the results with their
// captions as accessible descriptions, the buttons, and the tab ring (the
// fields, then the buttons, in their enums' order).
WindowControls BuildWindowControls(QMainWindow& window);

}  // namespace karvolt
