// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

class QWidget;

namespace karvolt {

inline constexpr const char* kAppTitle = "Karvolt";

// Every message of the program: modal, titled "Karvolt", a plain OK button
// only, no icon. Each line of the text stays whole where the screen is wide
// enough for the longest. Returns when the user closes it.
void ShowMessageBox(QWidget* parent, const std::string& text);

}  // namespace karvolt
