// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "form1.h"
#include "program_version.h"
#include "race_state.h"

namespace {

// Without any of these Qt finds no platform to show the window on and aborts
// with a hint about reinstalling; a plain line says what is missing instead.
bool DisplayNamed() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (!DisplayNamed()) {
    std::fputs("karvolt: no graphical display (DISPLAY is not set)\n", stderr);
    return EXIT_FAILURE;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("Karvolt");
  QApplication::setApplicationVersion(karvolt::kProgramVersion);
  // The application id: the name of the desktop entry, and of the icons.
  QApplication::setDesktopFileName("org.karvolt.karvolt");
  karvolt::RaceState race;
  karvolt::Form1 window(race);
  window.show();
  return app.exec();
}
