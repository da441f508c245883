// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QPrinter;
class QWidget;

namespace karvolt {

// The modal print dialog on `printer`: what the user confirms there is what
// the next print uses; cancelling changes nothing.
void ShowPrinterDialog(QPrinter& printer, QWidget* parent);

}  // namespace karvolt
