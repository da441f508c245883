// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/race_window.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <algorithm>
#include <utility>

#include "input/check_colours.h"
#include "input/checks.h"
#include "input/form_commands.h"
#include "input/results.h"
#include "print/print_job.h"
#include "print/print_setup.h"
#include "report/print_command.h"
#include "report/twips.h"
#include "ui/drawn_colours.h"
#include "ui/held_input.h"
#include "ui/menu_style.h"
#include "ui/message_box.h"
#include "ui/rgb_colour.h"
#include "ui/startup.h"
#include "ui/text_box.h"
#include "ui/window_icon.h"

namespace karvolt {

namespace {

// The window's font, bold; where its family is missing, the first of the
// fallbacks that is installed.
constexpr const char* kWindowFontFamily = "MS Sans Serif";
constexpr double kWindowFontPoints = 7.8;
constexpr const char* kWindowFontFallbacks[] = {"DejaVu Sans", "Liberation Sans", "Arial"};

// The window's font: kWindowFontFamily, or a sans face that fits where that
// font is missing.
QFont WindowFont() {
  // Asked for by name; where it is missing, the first of a pinned list of
  // sans faces that is installed, so that whatever else is installed cannot
  // change the fallback. The installed families are read once and compared
  // by name: QFontDatabase::hasFamily first resolves fontconfig aliases,
  // which costs about as much per call as the font system's own fallback
  // search for a missing family (docs/performance.md).
  const QStringList installed = QFontDatabase::families();
  QString family = kWindowFontFamily;
  if (!installed.contains(family, Qt::CaseInsensitive)) {
    for (const char* candidate : kWindowFontFallbacks) {
      if (installed.contains(QLatin1String(candidate), Qt::CaseInsensitive)) {
        family = candidate;
        break;
      }
    }
  }
  QFont font(family);
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(kWindowFontPoints);
  font.setWeight(QFont::Bold);
  font.setItalic(false);
  font.setUnderline(false);
  font.setStrikeOut(false);
  return font;
}

}  // namespace

RaceWindow::RaceWindow(RaceState& race, QWidget* parent)
    : QMainWindow(parent),
      race_(race),
      message_([this](const std::string& text) { ShowMessageBox(this, text); }) {
  setObjectName("Form1");
  setWindowTitle("Baseball Probability");
  // Set here, the direction holds for every control and for the menu bar;
  // the menus are windows of their own and set it too.
  setLayoutDirection(WindowLayoutDirection());
  // The launcher's icon at each of its sizes.
  setWindowIcon(WindowIcon());
  setFont(WindowFont());
  TakeTextRatio();
  BuildMenus();
  controls_ = BuildWindowControls(*this);
  const auto show_colours_again = [this] { ShowColours(); };
  new PaletteWatch(controls_.tinted, show_colours_again, this);
  for (QWidget* field : controls_.fields) field->installEventFilter(this);
  for (QPushButton* button : controls_.buttons) button->installEventFilter(this);
  auto on_click = [this](Button b, void (RaceWindow::*command)()) {
    connect(controls_.buttons[b], &QPushButton::clicked, this, command);
  };
  on_click(Button::CheckInput, &RaceWindow::CheckInputsCommand);
  on_click(Button::UpdateOutput, &RaceWindow::UpdateOutputCommand);
  on_click(Button::Reset, &RaceWindow::ResetCommand);
  Load();
}

RaceWindow::~RaceWindow() = default;

void RaceWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu("&File");
  KeepMenuDirection(*file, layoutDirection());
  file->setObjectName("File");
  QAction* setup = file->addAction("P&rint Setup", this, &RaceWindow::PrintSetupCommand);
  setup->setObjectName("PrintSetup");
  QAction* print = file->addAction("&Print...", this, &RaceWindow::PrintCommand);
  print->setObjectName("Print");
  print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  print->setShortcutContext(Qt::WindowShortcut);
  QAction* separator = file->addSeparator();
  separator->setObjectName("Hi");
  QAction* exit = file->addAction("E&xit", this, &RaceWindow::ExitCommand);
  exit->setObjectName("Exit");

  QMenu* help = menuBar()->addMenu("&Help");
  KeepMenuDirection(*help, layoutDirection());
  help->setObjectName("Help");
  QAction* test = help->addAction("&Test", this, &RaceWindow::TestCommand);
  test->setObjectName("Test");
  QAction* about = help->addAction("&About...", this, &RaceWindow::AboutCommand);
  about->setObjectName("About");

  // F10 opens the first menu, as in GNOME's and KDE's programs; the arrows
  // then move through the menus, Esc closes them.
  auto* menu_key = new QAction(this);
  menu_key->setObjectName("MenuKey");
  menu_key->setShortcut(QKeySequence(Qt::Key_F10));
  menu_key->setShortcutContext(Qt::WindowShortcut);
  connect(menu_key, &QAction::triggered, this,
          [this, file] { menuBar()->setActiveAction(file->menuAction()); });
  addAction(menu_key);
}

void RaceWindow::Load() {
  info_ = MakeProgramInfo();
  LoadForm(*this, TodayText().toStdString());
  controls_.fields[Field::GL1]->setFocus(Qt::OtherFocusReason);
}

bool RaceWindow::eventFilter(QObject* watched, QEvent* event) {
  auto index_of = [watched](const auto& controls) {
    const auto at = std::find(controls.begin(), controls.end(), watched);
    return at == controls.end() ? -1 : static_cast<int>(at - controls.begin());
  };
  const int field = index_of(controls_.fields);
  const int button = index_of(controls_.buttons);
  if (field < 0 && button < 0) return QMainWindow::eventFilter(watched, event);

  switch (event->type()) {
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) break;
      // Enter in a field runs the update and still reaches the box; on a
      // focused button it presses that button.
      if (field >= 0) {
        UpdateOutputCommand();
      } else {
        if (!key->isAutoRepeat()) controls_.buttons[button]->click();
        return true;
      }
      break;
    }
    case QEvent::FocusIn:
      // The focus came back from a menu, a popup or another window: if it
      // landed on another control, the field it had left is left now.
      if (focus_away_from_ >= 0) {
        const int left = std::exchange(focus_away_from_, -1);
        if (left != field) LostFocus(static_cast<Field>(left));
      }
      break;
    case QEvent::FocusOut: {
      if (field < 0) break;
      // Only a move to another control of this window counts as leaving the
      // field: an opening menu or a deactivated window does not, until the
      // focus comes back elsewhere.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason ||
          reason == Qt::ActiveWindowFocusReason)
        focus_away_from_ = field;
      else LostFocus(static_cast<Field>(field));
      break;
    }
    default: break;
  }
  return false;
}

void RaceWindow::LostFocus(Field f) {
  switch (f) {
    case Field::GL1: NormalizeGL1(*this, race_); break;
    case Field::GL2: NormalizeGL2(*this, race_); break;
    case Field::GE: NormalizeGE(*this, race_); break;
    case Field::GA: NormalizeGA(*this, race_); break;
    case Field::TN1: race_.TN1 = FieldText(Field::TN1); break;
    case Field::TN2: race_.TN2 = FieldText(Field::TN2); break;
    case Field::Date: break;  // leaving the date does nothing
  }
}

std::string RaceWindow::FieldText(Field f) const {
  return controls_.fields[f]->text().toStdString();
}

void RaceWindow::SetFieldText(Field f, const std::string& text) {
  controls_.fields[f]->setText(QString::fromStdString(text));
}

void RaceWindow::SetMark(Mark m, const std::string& caption) {
  QLabel& mark = *controls_.marks[m];
  if (mark.text().isEmpty() && !caption.empty())
    announcer_.MarkAppeared(controls_.marked[m]->accessibleName());
  ShowLabelText(mark, QString::fromStdString(caption));
  // While the mark stands, a screen reader hears that its field is in error.
  controls_.marked[m]->SetInError(!caption.empty());
}

// The checks ask for black or red; the control shows that colour where it
// reads on the background it is drawn on, and a readable one of its kind
// where it would not (ReadableCheckColour).
void RaceWindow::SetColor(Tinted t, Rgb color) {
  asked_[t] = color;
  ShowColour(t);
}

void RaceWindow::ShowColours() {
  for (int i = 0; i < kTintedCount; ++i) ShowColour(static_cast<Tinted>(i));
}

void RaceWindow::ShowColour(Tinted t) {
  if (!asked_[t]) return;
  QWidget& control = *controls_.tinted[t];
  const ChosenFrom from{*asked_[t], DrawnBackground(control), SchemeText(control), text_ratio_};
  if (chosen_from_[t] == from) return;
  chosen_from_[t] = from;
  const QColor colour =
      ToQColor(ReadableCheckColour(from.asked, from.background, from.scheme_text, from.ratio));
  // Setting a palette restyles and repaints the control: only on a change.
  if (colour == shown_[t]) return;
  shown_[t] = colour;
  // Text boxes and labels alike draw their text in the Text role; every
  // other role stays the scheme's.
  QPalette own;
  own.setColor(QPalette::Text, colour);
  control.setPalette(own);
}

void RaceWindow::changeEvent(QEvent* event) {
  // A new scheme: the check colours are chosen again for it, in the state
  // the checks left them. The controls and what they are drawn on tell
  // their own changes (PaletteWatch), which may come after the window's.
  if (event->type() == QEvent::PaletteChange) {
    TakeTextRatio();
    ShowColours();
  }
  QMainWindow::changeEvent(event);
}

void RaceWindow::TakeTextRatio() {
  // How much contrast the check colours need is the scheme's: its window's.
  const QPalette& scheme = palette();
  text_ratio_ = TextContrastFor(
      ToRgb(scheme.color(QPalette::Window)), ToRgb(scheme.color(QPalette::WindowText)),
      ToRgb(scheme.color(QPalette::Base)), ToRgb(scheme.color(QPalette::Text)));
}

std::string RaceWindow::ResultText(Result r) const {
  return controls_.results[r]->text().toStdString();
}

void RaceWindow::SetResultText(Result r, const std::string& caption) {
  ShowLabelText(*controls_.results[r], QString::fromStdString(caption));
}

// The focus stays where it was, so a screen reader is told what changed:
// the marks that appeared and the probability (the other results it reads
// when asked).
void RaceWindow::UpdateOutputCommand() {
  UpdateOutput(*this, race_, message_);
  SayResults();
}

void RaceWindow::CheckInputsCommand() {
  CheckInputs(*this, race_);
  announcer_.Say();
}

void RaceWindow::AboutCommand() { message_(AboutText(info_)); }

void RaceWindow::TestCommand() {
  TestRace(*this, race_, message_);
  SayResults();
}

void RaceWindow::SayResults() {
  announcer_.ProbabilityShown(controls_.results[Result::P]->accessibleName());
  announcer_.Say();
}

void RaceWindow::ResetCommand() { ResetForm(*this, TodayText().toStdString()); }

void RaceWindow::ExitCommand() {
  close();
  QCoreApplication::quit();
}

double RaceWindow::LineHeightTwips() const {
  return PixelsToTwips(QFontMetrics(font()).height(), logicalDpiY());
}

// Keys, clicks and a close request that come while a print waits on the
// print system wait too, and reach the window once the print has ended; a
// failure box shows before them.
void RaceWindow::PrintCommand() {
  HeldInput held(this);
  const MessageFn box = [this, &held](const std::string& text) {
    held.TakePending();
    message_(text);
  };
  RunPrintJob(printer_, *this, race_, info_, LineHeightTwips(), font(), box, print_wait_,
              print_job_);
}

void RaceWindow::PrintSetupCommand() {
  HeldInput held(this);
  const MessageFn box = [this, &held](const std::string& text) {
    held.TakePending();
    message_(text);
  };
  printer_.Setup(this, box, [&held] { held.TakePending(); });
}

}  // namespace karvolt
