// SPDX-License-Identifier: GPL-3.0-or-later
// The controls of the main window: one table gives each control its place in
// twips, its caption and what it is to the program (which field, mark,
// result, button, or whose caption), and the window is built from it.
#pragma once

#include <QString>
#include <array>

#include "input/race_form.h"

class QLabel;
class QMainWindow;
class QPushButton;
class QWidget;

namespace karvolt {

class TextBox;

// The three buttons.
enum class Button { CheckInput, UpdateOutput, Reset };
inline constexpr int kButtonCount = 3;

// The window's controls by what they are; every entry is set.
struct WindowControls {
  std::array<TextBox*, kFieldCount> fields{};
  std::array<QLabel*, kMarkCount> marks{};
  std::array<TextBox*, kMarkCount> marked{};  // the field each mark stands for
  std::array<QWidget*, kTintedCount> tinted{};
  std::array<QLabel*, kResultCount> results{};
  std::array<QPushButton*, kButtonCount> buttons{};
};

// Builds the client area of `window` with every control of the table and
// gives the window its size: the two frames, the fields with their maximum
// lengths, captions as the fields' accessible names, the marks and results
// with their captions as accessible descriptions, the buttons, and the tab
// ring (kTabRing in window_layout.cpp: the fields, then the buttons).
//
// Colours: the client area, the frames and the labels use the palette's Base
// and Text roles, the text boxes' own; the buttons keep the button colours.
// Frames are drawn flat, their border clear of every caption.
WindowControls BuildWindowControls(QMainWindow& window);

// What an empty mark or result label is called to a screen reader.
inline constexpr const char* kEmptyLabelName = "empty";

// Shows `text` in a mark or result label. Its accessible name is the text,
// or kEmptyLabelName while it is empty (without a name of its own, an empty
// label would be announced by its frame's title).
void ShowLabelText(QLabel& label, const QString& text);

}  // namespace karvolt
