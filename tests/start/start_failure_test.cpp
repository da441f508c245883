// SPDX-License-Identifier: GPL-3.0-or-later
// The line that replaces Qt's abort, from the messages Qt 6.4 gives on the
// way (recorded from its xcb, wayland, eglfs and missing plugins).
#include <QtTest>

#include "ui/start_failure.h"

using karvolt::QtStartMessage;
using karvolt::StartEnvironment;

namespace {

// Qt's fatal text when no plugin could start. Expected lines with "available:" repeat the list in
// its last sentence without the full stop, so a change to that list must be made in those rows
// too.
const QString kNoPlatform =
    "This application failed to start because no Qt platform plugin could be initialized. "
    "Reinstalling the application may fix this problem.\n\n"
    "Available platform plugins are: minimal, offscreen, wayland, xcb.\n";

// The same where Qt's Wayland plugins are not installed.
const QString kNoPlatformButX = QString(kNoPlatform).replace("wayland, ", "");

// The message for a plugin that does not exist, in the table's form: category, tab, text. The name
// in quotes is the one the expected line reports.
QString Missing(const char* p) {
  return QString("qt.qpa.plugin\tCould not find the Qt platform plugin \"%1\" in \"\"").arg(p);
}
// The message for a plugin that was found but did not start. It gives no reason itself; in the
// rows the reason is in the message just before it.
QString NotLoaded(const char* p) {
  return QString(
             "qt.qpa.plugin\tCould not load the Qt platform plugin \"%1\" in \"\" even "
             "though it was found.")
      .arg(p);
}
// Begins with the tab because its category is empty. The text in parentheses returns as the reason
// in the expected line.
const QString kNoWlDisplay = "\tFailed to create wl_display (No such file or directory)";

}  // namespace

// Qt Test calls each slot once per row of the table that its _data slot fills. The first pair
// checks the wording of the line from given messages and a given environment, the second how that
// environment is read from the command line and the variables.
class StartFailureTest : public QObject {
  Q_OBJECT

 private slots:
  // Values must be streamed in the order of the columns; a plain literal becomes a QString. An
  // empty variable column stands for a variable that is not set.
  void namesWhatFailed_data() {
    QTest::addColumn<QStringList>("messages");  // category, tab, text
    QTest::addColumn<QString>("fatal");
    QTest::addColumn<QString>("platform");  // QT_QPA_PLATFORM
    QTest::addColumn<QString>("wayland");   // WAYLAND_DISPLAY
    QTest::addColumn<QString>("runtime");   // XDG_RUNTIME_DIR
    QTest::addColumn<QString>("line");
    // With a single platform the line says "the graphical platform" and names it; with several, or
    // none known, it says "a graphical platform".
    QTest::newRow("no such plugin")
        << QStringList{Missing("bogus")} << kNoPlatform << "bogus"
        << ""
        << "/run/user/1000"
        << "karvolt: cannot start the graphical platform 'bogus' (no such plugin; available: "
           "minimal, offscreen, wayland, xcb)";
    // No column holds DISPLAY, so :4711 has to be taken from the message.
    QTest::newRow("X display that does not answer")
        << QStringList{"qt.qpa.xcb\tcould not connect to display :4711", NotLoaded("xcb")}
        << kNoPlatform << ""
        << ""
        << ""
        << "karvolt: no graphical display (cannot connect to DISPLAY :4711)";
    // The message ends right after "display ", and the missing name is reported as DISPLAY not
    // being set.
    QTest::newRow("xcb without DISPLAY")
        << QStringList{"qt.qpa.xcb\tcould not connect to display ", NotLoaded("xcb")} << kNoPlatform
        << "xcb"
        << ""
        << ""
        << "karvolt: no graphical display (DISPLAY is not set)";
    // A relative WAYLAND_DISPLAY is joined to the runtime folder: "nowhere" under /run/user/1000
    // gives /run/user/1000/nowhere.
    QTest::newRow("Wayland socket missing")
        << QStringList{kNoWlDisplay, NotLoaded("wayland")} << kNoPlatform << "wayland"
        << "nowhere"
        << "/run/user/1000"
        << "karvolt: no graphical display (cannot connect to the Wayland socket "
           "/run/user/1000/nowhere: No such file or directory)";
    // An absolute WAYLAND_DISPLAY is the whole path, so the runtime folder plays no part although
    // it is set.
    QTest::newRow("Wayland socket refusing, by its path")
        << QStringList{"\tFailed to create wl_display (Connection refused)", NotLoaded("wayland")}
        << kNoPlatform << "wayland"
        << "/tmp/w/dead"
        << "/run/user/1000"
        << "karvolt: no graphical display (cannot connect to the Wayland socket /tmp/w/dead: "
           "Connection refused)";
    // An empty WAYLAND_DISPLAY falls back to wayland-0. Without a runtime folder there is no path
    // to show, so the unset variable replaces the reason given in the message.
    QTest::newRow("Wayland's default socket, no runtime folder")
        << QStringList{kNoWlDisplay, NotLoaded("wayland")} << kNoPlatform << "wayland"
        << ""
        << ""
        << "karvolt: no graphical display (cannot find the Wayland socket wayland-0: "
           "XDG_RUNTIME_DIR is not set)";
    // Both failures concern a display, so they share one "no graphical display" line, in the order
    // in which the platforms were tried.
    QTest::newRow("Wayland, then X")
        << QStringList{kNoWlDisplay, NotLoaded("wayland"),
                       "qt.qpa.xcb\tcould not connect to display :4711", NotLoaded("xcb")}
        << kNoPlatform << ""
        << "nowhere"
        << "/run/user/1000"
        << "karvolt: no graphical display (cannot connect to the Wayland socket "
           "/run/user/1000/nowhere: No such file or directory; cannot connect to DISPLAY :4711)";
    // A missing plugin is not a display failure, so the line changes to "a graphical platform" and
    // puts the plugin's name before each reason. The list of available plugins is repeated from
    // the fatal text even though it names wayland.
    QTest::newRow("no Wayland plugin, then X")
        << QStringList{Missing("wayland"), "qt.qpa.xcb\tcould not connect to display ",
                       NotLoaded("xcb")}
        << kNoPlatform << ""
        << "nowhere"
        << "/run/user/1000"
        << "karvolt: cannot start a graphical platform ('wayland': no such plugin, install the "
           "package qt6-wayland; 'xcb': DISPLAY is not set; available: minimal, offscreen, "
           "wayland, xcb)";
    // A Wayland session without XWayland where Qt's Wayland plugins are not
    // installed: the line names the package that has them.
    QTest::newRow("a Wayland session without its plugin, no XWayland")
        << QStringList{Missing("wayland"), "qt.qpa.xcb\tcould not connect to display ",
                       NotLoaded("xcb")}
        << kNoPlatformButX << ""
        << "wayland-0"
        << "/run/user/1000"
        << "karvolt: cannot start a graphical platform ('wayland': no such plugin, install the "
           "package qt6-wayland; 'xcb': DISPLAY is not set; available: minimal, offscreen, xcb)";
    // Only one platform was tried, so its name stands at the front and the reason needs no prefix.
    QTest::newRow("Wayland asked for, its plugin missing")
        << QStringList{Missing("wayland")} << kNoPlatformButX << "wayland"
        << "wayland-0"
        << "/run/user/1000"
        << "karvolt: cannot start the graphical platform 'wayland' (no such plugin, install the "
           "package qt6-wayland; available: minimal, offscreen, xcb)";
    // QT_QPA_PLATFORM may list several platforms, separated by semicolons. The hint about the
    // package also covers wayland-egl, not just the plain name.
    QTest::newRow("Wayland through EGL asked for, its plugin missing")
        << QStringList{Missing("wayland-egl"), "qt.qpa.xcb\tcould not connect to display ",
                       NotLoaded("xcb")}
        << kNoPlatformButX << "wayland-egl;xcb"
        << "wayland-0"
        << "/run/user/1000"
        << "karvolt: cannot start a graphical platform ('wayland-egl': no such plugin, install "
           "the package qt6-wayland; 'xcb': DISPLAY is not set; available: minimal, offscreen, "
           "xcb)";
    // The fatal text is the platform's own and serves as the reason. No message names a plugin, so
    // 'eglfs' comes from the environment, and the unrelated warning must stay out of the line.
    QTest::newRow("a platform that ends the start itself")
        << QStringList{"default\tQStandardPaths: XDG_RUNTIME_DIR not set, defaulting to "
                       "'/tmp/runtime-root'"}
        << "Could not find DRM device!"
        << "eglfs"
        << ""
        << ""
        << "karvolt: cannot start the graphical platform 'eglfs' (Could not find DRM device!)";
    // The platform is named without the options after its colon: "vnc:size=800x600" gives 'vnc'.
    // The reason is the message before the one about loading, and no list of plugins follows it.
    QTest::newRow("a plugin that fails for a reason of its own")
        << QStringList{"\tvnc: cannot listen on port 5900", NotLoaded("vnc")} << kNoPlatform
        << "vnc:size=800x600"
        << ""
        << ""
        << "karvolt: cannot start the graphical platform 'vnc' (vnc: cannot listen on port 5900)";
    // With neither a message nor a platform to name, only the fatal text is left to report from.
    QTest::newRow("no reason given")
        << QStringList{} << kNoPlatform << ""
        << ""
        << ""
        << "karvolt: cannot start a graphical platform (none could be initialized; available: "
           "minimal, offscreen, wayland, xcb)";
  }
  // Turns the row's strings into the messages and environment that StartFailureLine takes, and
  // compares the whole line.
  void namesWhatFailed() {
    QFETCH(QStringList, messages);
    QFETCH(QString, fatal);
    QFETCH(QString, platform);
    QFETCH(QString, wayland);
    QFETCH(QString, runtime);
    QFETCH(QString, line);
    QList<QtStartMessage> before;
    // The first tab ends the category and everything after it is the text, so a string that starts
    // with a tab gets an empty category.
    for (const QString& m : messages)
      before.append({QtWarningMsg, m.section('\t', 0, 0), m.section('\t', 1)});
    QCOMPARE(karvolt::StartFailureLine(before, fatal, StartEnvironment{platform, wayland, runtime}),
             line);
  }

  // Qt's own options on the command line come before the environment, as
  // they do for Qt; an option without its value is not one.
  void optionsBeforeTheEnvironment_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("display");   // DISPLAY
    QTest::addColumn<QString>("qpa");       // QT_QPA_PLATFORM
    QTest::addColumn<QString>("platform");  // what the line names
    QTest::addColumn<bool>("named");        // a display or platform named
    QTest::newRow("nothing") << QStringList{} << ""
                             << ""
                             << "" << false;
    // A display alone counts as named, while the platform stays empty.
    QTest::newRow("DISPLAY") << QStringList{} << ":1"
                             << ""
                             << "" << true;
    QTest::newRow("QT_QPA_PLATFORM") << QStringList{} << ""
                                     << "xcb"
                                     << "xcb" << true;
    // The option wins over the variable: eglfs, not xcb.
    QTest::newRow("-platform over QT_QPA_PLATFORM") << QStringList{"-platform", "eglfs"} << ":1"
                                                    << "xcb"
                                                    << "eglfs" << true;
    QTest::newRow("--platform") << QStringList{"--platform", "eglfs"} << ""
                                << ""
                                << "eglfs" << true;
    QTest::newRow("-display alone") << QStringList{"-display", ":9"} << ""
                                    << ""
                                    << "" << true;
    QTest::newRow("-platform without its value") << QStringList{"-platform"} << ""
                                                 << ""
                                                 << "" << false;
    // An empty value counts as no display, just like a missing one.
    QTest::newRow("-display with an empty value") << QStringList{"-display", ""} << ""
                                                  << ""
                                                  << "" << false;
  }
  // OfThisProcess reads the real environment, so each row is written to the process's variables
  // and its arguments are laid out as main would get them.
  void optionsBeforeTheEnvironment() {
    QFETCH(QStringList, args);
    QFETCH(QString, display);
    QFETCH(QString, qpa);
    QFETCH(QString, platform);
    QFETCH(bool, named);
    const QByteArray old_display = qgetenv("DISPLAY"), old_qpa = qgetenv("QT_QPA_PLATFORM"),
                     old_wayland = qgetenv("WAYLAND_DISPLAY");
    // A failing QCOMPARE returns from the slot at once, so the variables are written back by a
    // guard and not by code after the comparisons.
    auto restore = qScopeGuard([&] {
      qputenv("DISPLAY", old_display);
      qputenv("QT_QPA_PLATFORM", old_qpa);
      qputenv("WAYLAND_DISPLAY", old_wayland);
    });
    qputenv("DISPLAY", display.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", qpa.toLocal8Bit());
    // The test may itself run in a Wayland session, whose display must not reach the rows that
    // expect none to be named.
    qunsetenv("WAYLAND_DISPLAY");
    // The first entry is the program's name, as in a real argv; the row's options follow it.
    QList<QByteArray> storage{"karvolt"};
    for (const QString& a : args) storage.append(a.toLocal8Bit());
    QList<char*> argv;
    // The pointers lead into the arrays held by `storage`, so it must stay alive and unchanged
    // until the call below is done. The reference is not const because argv needs writable
    // characters.
    for (QByteArray& a : storage) argv.append(a.data());
    const StartEnvironment env = StartEnvironment::OfThisProcess(int(argv.size()), argv.data());
    QCOMPARE(env.platform, platform);
    QCOMPARE(env.display_named, named);
  }
};

// Runs the slots without creating an application object, so the test needs no display or platform
// plugin of its own.
QTEST_APPLESS_MAIN(StartFailureTest)
#include "start_failure_test.moc"
