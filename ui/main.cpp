// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QList>
#include <QString>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>

#include "model/race_state.h"
#include "print/print_job.h"
#include "ui/program_version.h"
#include "ui/race_window.h"
#include "ui/start_failure.h"
#include "ui/startup.h"

namespace {

// While the application object connects to the display Qt's messages are
// held back; a fatal one (no platform could be started) becomes one line that
// names what failed, and status 1, instead of an abort with a hint about
// reinstalling.
QList<karvolt::QtStartMessage> held_messages;
QtMessageHandler default_handler = nullptr;
karvolt::StartEnvironment start_environment;

void ExitWithStartFailure(const QString& fatal) {
  const QString line = karvolt::StartFailureLine(held_messages, fatal, start_environment);
  std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
  std::_Exit(EXIT_FAILURE);
}

void HoldStartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    held_messages.append({type, QString::fromUtf8(context.category), text});
    return;
  }
  ExitWithStartFailure(text);
}

}  // namespace

int main(int argc, char** argv) {
  // Without a display or platform named Qt finds none to show the window on
  // and aborts with a hint about reinstalling; a plain line says what is
  // missing instead.
  start_environment = karvolt::StartEnvironment::OfThisProcess(argc, argv);
  if (!start_environment.display_named) {
    std::fputs("karvolt: no graphical display (DISPLAY is not set)\n", stderr);
    return EXIT_FAILURE;
  }
  default_handler = qInstallMessageHandler(HoldStartupMessage);
  QApplication app(argc, argv);
  // A platform that starts without a screen (linuxfb with no frame buffer)
  // would end in an abort when the window is made.
  if (QGuiApplication::screens().isEmpty()) {
    start_environment.platform = QGuiApplication::platformName();
    ExitWithStartFailure("no screen to show the window on");
  }
  qInstallMessageHandler(default_handler);
  for (const auto& m : held_messages) {
    const QByteArray category = m.category.toUtf8();
    default_handler(m.type, QMessageLogContext(nullptr, 0, nullptr, category.constData()), m.text);
  }
  held_messages.clear();
  QApplication::setApplicationName("Karvolt");
  QApplication::setApplicationVersion(karvolt::kProgramVersion);
  // The application id: the name of the desktop entry, and of the icons.
  QApplication::setDesktopFileName("org.karvolt.karvolt");
  // Qt's own dialogs in the desktop's language; Print Setup keeps its "OK".
  QTranslator qt_texts;
  karvolt::InstallQtTranslations(qt_texts);
  karvolt::RaceState race;
  karvolt::RaceWindow window(race);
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
