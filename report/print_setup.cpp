// SPDX-License-Identifier: GPL-3.0-or-later
#include "print_setup.h"

#include <QPrintDialog>

namespace karvolt {

void ShowPrinterDialog(QPrinter& printer, QWidget* parent) {
  QPrintDialog dialog(&printer, parent);
  // Accepting stores the settings in printer itself, so the result of exec is not needed.
  dialog.exec();
}

}  // namespace karvolt
