// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/start_failure.h"

#include <QRegularExpression>
#include <QStringList>

#include "print/qt_internals.h"

namespace karvolt {

namespace {

// Why one platform could not be started.
struct Failure {
  QString platform;
  QString cause;
  bool display = false;  // the cause is a display that does not answer
  bool missing = false;  // the plugin is not installed
};

// An unset variable comes back as a null string, so the isEmpty() tests below treat unset and
// set-but-empty alike.
QString Environment(const char* name) { return qEnvironmentVariable(name); }

// Why the Wayland compositor's socket did not answer: where libwayland
// looked for it, and what the connection said.
QString WaylandCause(const StartEnvironment& env, const QString& error) {
  const QString name = env.wayland_display.isEmpty() ? "wayland-0" : env.wayland_display;
  // A name that is a full path is used as it stands and needs no XDG_RUNTIME_DIR, so this test
  // comes before the one for the directory. Otherwise "wayland-1" with "/run/user/1000" is
  // reported as "/run/user/1000/wayland-1".
  if (name.startsWith('/')) return "cannot connect to the Wayland socket " + name + ": " + error;
  if (env.runtime_dir.isEmpty())
    return "cannot find the Wayland socket " + name + ": XDG_RUNTIME_DIR is not set";
  return "cannot connect to the Wayland socket " + env.runtime_dir + '/' + name + ": " + error;
}

// Where the plugin of a platform comes from, for a plugin that is not
// installed: Debian keeps Qt's Wayland plugins (wayland, wayland-egl, ...)
// in a package of their own, which a Qt program's libraries do not bring.
QString MissingPluginCause(const QString& platform) {
  if (platform.startsWith("wayland")) return "no such plugin, install the package qt6-wayland";
  return "no such plugin";
}

}  // namespace

StartEnvironment StartEnvironment::OfThisProcess(int argc, char** argv) {
  StartEnvironment env{Environment("QT_QPA_PLATFORM"), Environment("WAYLAND_DISPLAY"),
                       Environment("XDG_RUNTIME_DIR")};
  bool display_option = false;
  // Stops one short of the last argument: both options take a value, so argv[++i] stays in range,
  // and a trailing "-platform" without one is ignored. The ++i also keeps the value from being
  // read as an option.
  for (int i = 1; i + 1 < argc; ++i) {
    QString option = QString::fromLocal8Bit(argv[i]);
    // "--platform" and "-platform" count as the same option.
    if (option.startsWith("--")) option.remove(0, 1);
    if (option == "-platform") {
      // Replaces what QT_QPA_PLATFORM gave; of several such options the last one counts.
      env.platform = QString::fromLocal8Bit(argv[++i]);
    } else if (option == "-display") {
      display_option = argv[++i][0] != '\0';
    }
  }
  // Only says that something is named, not that it answers; main() checks it before it creates the
  // application.
  env.display_named = display_option || !env.platform.isEmpty() || !env.wayland_display.isEmpty() ||
                      !Environment("DISPLAY").isEmpty();
  return env;
}

QString StartFailureLine(const QList<QtStartMessage>& before, const QString& fatal,
                         const StartEnvironment& env) {
  // Qt 6's own words, as it tries each platform in turn (qt_internals.h).
  static const QRegularExpression missing(kQtPluginMissing);
  static const QRegularExpression not_loaded(kQtPluginNotLoaded);
  static const QRegularExpression x_display(kQtNoXDisplay);
  static const QRegularExpression wayland(kQtNoWaylandDisplay);
  static const QRegularExpression available(kQtAvailablePlugins);

  QList<Failure> failures;
  Failure pending;  // the cause Qt gave before saying which plugin failed
  QString other;    // the last message that said nothing Qt-specific
  for (const QtStartMessage& m : before) {
    QRegularExpressionMatch match;
    if ((match = missing.match(m.text)).hasMatch()) {
      failures.append({match.captured(1), MissingPluginCause(match.captured(1)), false, true});
    } else if ((match = not_loaded.match(m.text)).hasMatch()) {
      Failure f = pending.cause.isEmpty() ? Failure{{}, other} : pending;
      f.platform = match.captured(1);
      if (f.cause.isEmpty()) f.cause = "it could not be loaded";
      failures.append(f);
      pending = {};
      other.clear();
    } else if ((match = x_display.match(m.text)).hasMatch() && m.category == kQtXcbCategory) {
      const QString display = match.captured(1).trimmed();
      pending = {{},
                 display.isEmpty() ? QString("DISPLAY is not set")
                                   : "cannot connect to DISPLAY " + display,
                 true};
    } else if ((match = wayland.match(m.text)).hasMatch()) {
      pending = {{}, WaylandCause(env, match.captured(1)), true};
    } else {
      other = m.text.section('\n', 0, 0).trimmed();
    }
  }

  QString plugins;
  const QRegularExpressionMatch list = available.match(fatal);
  if (list.hasMatch()) {
    plugins = list.captured(1).trimmed();
  } else {
    // A platform that ended the start itself: the first one named that has
    // not failed yet, or Qt's default.
    QString platform = "xcb";
    for (const QString& name : env.platform.split(';', Qt::SkipEmptyParts)) {
      const QString plain = name.section(':', 0, 0);
      bool tried = false;
      for (const Failure& f : failures) tried = tried || f.platform == plain;
      if (!tried) {
        platform = plain;
        break;
      }
    }
    failures.append({platform, fatal.section('\n', 0, 0).trimmed()});
  }

  if (failures.isEmpty())  // Qt gave up without saying why
    return "karvolt: cannot start a graphical platform (none could be initialized" +
           (plugins.isEmpty() ? QString() : "; available: " + plugins) + ")";
  bool all_displays = true;
  bool any_missing = false;
  for (const Failure& f : failures) {
    all_displays = all_displays && f.display;
    any_missing = any_missing || f.missing;
  }
  const QString tail = any_missing && !plugins.isEmpty() ? "; available: " + plugins : QString();
  if (all_displays) {
    QStringList causes;
    for (const Failure& f : failures) causes << f.cause;
    causes.removeDuplicates();
    return "karvolt: no graphical display (" + causes.join("; ") + ")";
  }
  if (failures.size() == 1)
    return "karvolt: cannot start the graphical platform '" + failures[0].platform + "' (" +
           failures[0].cause + tail + ")";
  QStringList causes;
  for (const Failure& f : failures) causes << "'" + f.platform + "': " + f.cause;
  return "karvolt: cannot start a graphical platform (" + causes.join("; ") + tail + ")";
}

}  // namespace karvolt
