// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QList>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "model/race_state.h"
#include "print/print_job.h"
#include "ui/form1.h"
#include "ui/program_version.h"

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

// While the application object connects to the display: Qt's messages are
// held back, and a fatal one (no platform could be started: a display that
// is named but does not answer) becomes one plain line and status 1 instead
// of an abort with a hint about reinstalling.
QList<std::pair<QtMsgType, QString>> held_messages;
QtMessageHandler default_handler = nullptr;

void HoldStartupMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type != QtFatalMsg) {
    held_messages.append({type, text});
    return;
  }
  const char* display = std::getenv("DISPLAY");
  if (display != nullptr && *display != '\0')
    std::fprintf(stderr, "karvolt: no graphical display (cannot connect to DISPLAY %s)\n", display);
  else std::fputs("karvolt: no graphical display (no platform could be started)\n", stderr);
  std::_Exit(EXIT_FAILURE);
}

}  // namespace

int main(int argc, char** argv) {
  if (!DisplayNamed()) {
    std::fputs("karvolt: no graphical display (DISPLAY is not set)\n", stderr);
    return EXIT_FAILURE;
  }
  default_handler = qInstallMessageHandler(HoldStartupMessage);
  QApplication app(argc, argv);
  qInstallMessageHandler(default_handler);
  for (const auto& [type, text] : held_messages) default_handler(type, QMessageLogContext(), text);
  held_messages.clear();
  QApplication::setApplicationName("Karvolt");
  QApplication::setApplicationVersion(karvolt::kProgramVersion);
  // The application id: the name of the desktop entry, and of the icons.
  QApplication::setDesktopFileName("org.karvolt.karvolt");
  karvolt::RaceState race;
  karvolt::Form1 window(race);
  window.show();
  // Takes the keyboard also where no window manager gives it.
  window.activateWindow();
  const int status = app.exec();
  // A print given up on a print server that never answered may still wait
  // in a thread of its own: the usual teardown would take Qt away from
  // under it, should the server answer meanwhile.
  if (karvolt::PrintThreadsRunning() > 0) {
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}
