// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up probe: the program's own start (application, Qt's translations,
// window, show), which
// prints the CLOCK_MONOTONIC time once the first paint of the window is done,
// and quits.
// Built three times: with KARVOLT_WINDOW it opens Karvolt's main window,
// with KARVOLT_STAND_IN a stand-in of it (the same menus and controls, at the
// same places, as plain Qt widgets in Qt's default font, with no logic), and
// with neither a bare Qt window with one label, the toolkit's floor.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <cstdio>
#include <ctime>

#ifdef KARVOLT_WINDOW
#include <QTranslator>

#include "ui/race_window.h"
#include "ui/startup.h"
#elif defined(KARVOLT_STAND_IN)
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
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

#ifdef KARVOLT_STAND_IN
// The window's controls: Frame, Label, Text box or Button, the frame it
// lies in, its caption, its place in twips (15 to the pixel).
struct StandInControl {
  char kind;
  int frame;
  const char* caption;
  int left, top, width, height;
};
constexpr StandInControl kStandIn[] = {
    {'F', 1, "Input", 120, 0, 7215, 3015},
    {'L', 1, "Games left to play by 1st place team:", 480, 240, 3255, 255},
    {'T', 1, "", 2640, 480, 1095, 285},
    {'L', 1, "Games left yo play by 2nd place team:", 480, 960, 3255, 255},
    {'T', 1, "", 2640, 1200, 1095, 285},
    {'L', 1, "Games left to play each other:", 480, 1680, 3375, 255},
    {'L', 1, "", 720, 1920, 975, 255},
    {'T', 1, "", 2640, 1920, 1095, 285},
    {'L', 1, "Games 1st place team is ahead:", 480, 2400, 3255, 255},
    {'L', 1, "", 720, 2640, 975, 255},
    {'T', 1, "", 2640, 2640, 1095, 285},
    {'L', 1, "1St Team's name:", 4920, 240, 1575, 255},
    {'T', 1, "", 4920, 480, 2055, 285},
    {'L', 1, "2nd Team's name:", 4920, 960, 1575, 255},
    {'T', 1, "", 4920, 1200, 2055, 285},
    {'L', 1, "Date of morning after:", 4920, 1680, 2055, 255},
    {'T', 1, "", 4920, 1920, 2055, 285},
    {'B', 1, "Check Input", 4920, 2520, 1335, 375},
    {'F', 2, "Output", 120, 3120, 7215, 3375},
    {'L', 2, "", 360, 480, 1575, 255},
    {'L', 2, "= P, Probability that 1st place team beats 2nd place team", 2040, 480, 5055, 255},
    {'L', 2, "", 360, 840, 1575, 255},
    {'L', 2, "= Q, Probability that 2nd place team beats 1st place team", 2040, 840, 5055, 255},
    {'L', 2, "", 360, 1200, 1575, 255},
    {'L', 2, "= 1 / Q", 2040, 1200, 1335, 255},
    {'L', 2, "", 360, 1560, 1575, 255},
    {'L', 2, "= Odds : 1", 2040, 1560, 1335, 255},
    {'B', 2, "Update Output", 3720, 1320, 1575, 375},
    {'B', 2, "Reset", 5640, 1320, 1215, 375},
    {'L', 2, "", 360, 1920, 1575, 255},
    {'L', 2, "= Magic number to tie for 1st place team", 2040, 1920, 4935, 255},
    {'L', 2, "", 360, 2280, 1575, 255},
    {'L', 2, "= Magic number to win for 1st place team", 2040, 2280, 5055, 255},
    {'L', 2, "", 360, 2640, 1575, 255},
    {'L', 2, "= Magic number to tie for 2nd place team", 2040, 2640, 4935, 255},
    {'L', 2, "", 360, 3000, 1575, 255},
    {'L', 2, "= Magic number to win for 2nd place team", 2040, 3000, 4935, 255},
};

void BuildStandIn(QMainWindow& window) {
  QMenu* file = window.menuBar()->addMenu("&File");
  file->addAction("P&rint Setup");
  file->addAction("&Print...")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  file->addSeparator();
  file->addAction("E&xit");
  QMenu* help = window.menuBar()->addMenu("&Help");
  help->addAction("&Test");
  help->addAction("&About...");
  auto* client = new QWidget(&window);
  client->setBackgroundRole(QPalette::Base);
  client->setAutoFillBackground(true);
  window.setCentralWidget(client);
  QWidget* frames[3] = {client, client, client};
  for (const StandInControl& c : kStandIn) {
    QWidget* parent = c.kind == 'F' ? client : frames[c.frame];
    QWidget* w = nullptr;
    switch (c.kind) {
      case 'F': w = frames[c.frame] = new QGroupBox(c.caption, parent); break;
      case 'L': w = new QLabel(c.caption, parent); break;
      case 'T': w = new QLineEdit(parent); break;
      default: w = new QPushButton(c.caption, parent); break;
    }
    w->setGeometry(c.left / 15, c.top / 15, c.width / 15, c.height / 15);
  }
  window.resize(7416 / 15, 6816 / 15 + window.menuBar()->sizeHint().height());
}
#endif

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
#ifdef KARVOLT_WINDOW
  QApplication::setApplicationName("Karvolt");
  QTranslator qt_texts;
  karvolt::InstallQtTranslations(qt_texts);
  karvolt::RaceState race;
  karvolt::RaceWindow window(race);
#elif defined(KARVOLT_STAND_IN)
  QMainWindow window;
  window.setWindowTitle("Baseball Probability");
  BuildStandIn(window);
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
