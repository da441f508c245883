// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>

#include "form1.h"
#include "race_state.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Karvolt");
  QApplication::setApplicationVersion("1.0.0");
  QApplication::setDesktopFileName("org.karvolt.Karvolt");
  karvolt::RaceState race;
  karvolt::Form1 window(race);
  window.show();
  return app.exec();
}
