// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a QGuiApplication on the platform the environment names and writes
// every message Qt logs on the way to standard output, as "category<TAB>text"
// records ending in an ASCII record separator; Qt's fatal message ends it
// with 0, a platform that starts with 3. qt_internals_test reads what Qt
// says where a platform cannot start.
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  qInstallMessageHandler(
      [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        std::fprintf(stdout, "%s\t%s\x1e", context.category ? context.category : "",
                     text.toUtf8().constData());
        std::fflush(stdout);
        if (type == QtFatalMsg) std::_Exit(0);
      });
  QGuiApplication app(argc, argv);
  return 3;
}
