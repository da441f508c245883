// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up probe: the program's own start (application, Qt's translations,
// window, show), which
// prints the CLOCK_MONOTONIC time once the first paint of the window is done,
// and quits.
// Built twice: with KARVOLT_WINDOW it opens Karvolt's main window, without it
// a bare Qt window with one label, the toolkit's floor.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <cstdio>
#include <ctime>

#ifdef KARVOLT_WINDOW
#include <QTranslator>

#include "ui/form1.h"
#include "ui/startup.h"
#else
#include <QLabel>
#endif

namespace {

class FirstPaint : public QObject {
 public:
  explicit FirstPaint(QWidget* window) : window_(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!done_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == window_) {
      done_ = true;
      // The filter runs before the paint itself; the timer fires once the
      // paint (and its flush to the screen) is done.
      QTimer::singleShot(0, qApp, [] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        QCoreApplication::quit();
      });
    }
    return false;
  }

 private:
  QWidget* window_;
  bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
#ifdef KARVOLT_WINDOW
  QApplication::setApplicationName("Karvolt");
  QTranslator qt_texts;
  karvolt::InstallQtTranslations(qt_texts);
  karvolt::RaceState race;
  karvolt::Form1 window(race);
#else
  // As large as Karvolt's window, so that both draw the same number of pixels.
  QLabel window("Hello");
  window.resize(494, 471);
#endif
  FirstPaint probe(&window);
  app.installEventFilter(&probe);
  window.show();
  return app.exec();
}
