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
template <typename T>
using ByButton = EnumArray<Button, T, kButtonCount>;

// The window's controls by what they are; every entry is set.
struct WindowControls {
  ByField<TextBox*> fields{};
  ByMark<QLabel*> marks{};
  ByMark<TextBox*> marked{};  // the field each mark stands for
  ByTinted<QWidget*> tinted{};
  ByResult<QLabel*> results{};
  ByButton<QPushButton*> buttons{};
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
