// SPDX-License-Identifier: GPL-3.0-or-later
// The one line the program prints, instead of Qt's abort with a hint about
// reinstalling, when Qt cannot start a graphical platform: it names what
// failed, from what Qt said on the way.
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace karvolt {

// A message of Qt's, held back while the application object starts.
struct QtStartMessage {
  QtMsgType type;
  QString category;
  QString text;
};

// What the line depends on besides Qt's messages.
struct StartEnvironment {
  QString platform;            // -platform, else QT_QPA_PLATFORM: names separated by ';'
  QString wayland_display;     // WAYLAND_DISPLAY
  QString runtime_dir;         // XDG_RUNTIME_DIR
  bool display_named = false;  // DISPLAY, WAYLAND_DISPLAY or a platform named, or -display
  // From the environment and the options Qt itself takes from the command
  // line (-platform NAME, -display NAME, also with two dashes), which come
  // first, as they do for Qt: "karvolt -platform eglfs" names eglfs.
  static StartEnvironment OfThisProcess(int argc, char** argv);
};

// The line for a start that ended in Qt's fatal message `fatal`, after the
// messages `before`:
//   Could not find the Qt platform plugin "bogus" ...
//     -> karvolt: cannot start the graphical platform 'bogus' (no such
//        plugin; available: minimal, offscreen, xcb)
//   could not connect to display :5 (qt.qpa.xcb)
//     -> karvolt: no graphical display (cannot connect to DISPLAY :5)
//   Failed to create wl_display (No such file or directory), WAYLAND_DISPLAY
//   nowhere in /run/user/1000
//     -> karvolt: no graphical display (cannot connect to the Wayland socket
//        /run/user/1000/nowhere: No such file or directory)
//   Could not find the Qt platform plugin "wayland" ..., then xcb without
//   DISPLAY (a Wayland session without XWayland, qt6-wayland missing)
//     -> karvolt: cannot start a graphical platform ('wayland': no such
//        plugin, install the package qt6-wayland; 'xcb': DISPLAY is not
//        set; available: xcb)
// Where Qt tried several platforms, each is named with its cause.
QString StartFailureLine(const QList<QtStartMessage>& before, const QString& fatal,
                         const StartEnvironment& env);

}  // namespace karvolt
