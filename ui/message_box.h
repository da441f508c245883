// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

class QWidget;

namespace karvolt {

inline constexpr const char* kAppTitle = "Karvolt";

// Every message of the program: modal, titled "Karvolt", an OK button only,
// no icon. Returns when the user closes it.
void ShowMessageBox(QWidget* parent, const std::string& text);

}  // namespace karvolt
