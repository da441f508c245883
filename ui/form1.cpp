// SPDX-License-Identifier: GPL-3.0-or-later
#include "form1.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPrinter>
#include <QPushButton>
#include <QValidator>
#include <algorithm>

#include "checks.h"
#include "form_commands.h"
#include "message_box.h"
#include "print_command.h"
#include "print_setup.h"
#include "qt_report_printer.h"
#include "results.h"
#include "startup.h"
#include "twips.h"

#include "icons/karvolt.xpm"

namespace karvolt {

namespace {

// Limits what the user types or pastes, as a maximum length does, but lets
// the program write a longer normalised value ("5e3" shows as "5000").
// QLineEdit::setMaxLength would cut such a text down to its limit.
class LengthLimit : public QValidator {
 public:
  // The parent owns the validator. BuildControls passes the line edit itself, so each limit is
  // destroyed with its field.
  LengthLimit(int limit, QObject* parent) : QValidator(parent), limit_(limit) {}
  // Invalid makes the line edit refuse a keystroke or paste outright, and the position argument is
  // not needed. With a limit of 3, "162" is taken and a typed fourth digit is rejected. Empty text
  // is Acceptable, so a field can be cleared. The size counts UTF-16 units, so a character outside
  // the basic plane uses two.
  State validate(QString& input, int&) const override {
    return input.size() <= limit_ ? Acceptable : Invalid;
  }

 private:
  int limit_;
};

// Selects the widget class that BuildControls creates for a row of kControls. A new kind needs a
// case there, or the widget pointer stays null when its name is set.
enum class Kind { Frame, Label, Text, Button };

// One row of the window's layout table. The name becomes the widget's object name, which the name
// tables below use to find it again.
struct Control {
  Kind kind;
  const char* name;
  int frame;  // the containing frame, 1 or 2, or 0 for the window; a frame's own number
  const char* caption;
  // A twip is 1/1440 inch, so at 96 dpi a width of 1095 becomes 73 pixels.
  int left, top, width, height;  // twips
  // Read for Text rows alone. A Text row that leaves it out gets a limit of 0, and its box refuses
  // all typing.
  int max_length = 0;
};

// Every control of the window, places relative to its frame.
constexpr Control kControls[] = {
    {Kind::Frame, "Frame1", 1, "Input", 120, 0, 7215, 3015},
    {Kind::Label, "Label1", 1, "Games left to play by 1st place team:", 480, 240, 3255, 255},
    {Kind::Text, "txtGL1", 1, "", 2640, 480, 1095, 285, 3},
    {Kind::Label, "Label2", 1, "Games left yo play by 2nd place team:", 480, 960, 3255, 255},
    {Kind::Text, "txtGL2", 1, "", 2640, 1200, 1095, 285, 3},
    {Kind::Label, "LabelGE", 1, "Games left to play each other:", 480, 1680, 3375, 255},
    {Kind::Label, "LabelGEEr", 1, "", 720, 1920, 975, 255},
    {Kind::Text, "txtGE", 1, "", 2640, 1920, 1095, 285, 3},
    {Kind::Label, "LabelGA", 1, "Games 1st place team is ahead:", 480, 2400, 3255, 255},
    {Kind::Label, "LabelGAEr", 1, "", 720, 2640, 975, 255},
    {Kind::Text, "txtGA", 1, "", 2640, 2640, 1095, 285, 5},
    {Kind::Label, "Label4", 1, "1St Team's name:", 4920, 240, 1575, 255},
    {Kind::Text, "txtTN1", 1, "", 4920, 480, 2055, 285, 12},
    {Kind::Label, "Label13", 1, "2nd Team's name:", 4920, 960, 1575, 255},
    {Kind::Text, "txtTN2", 1, "", 4920, 1200, 2055, 285, 12},
    {Kind::Label, "Label14", 1, "Date of morning after:", 4920, 1680, 2055, 255},
    {Kind::Text, "txtDate", 1, "", 4920, 1920, 2055, 285, 12},
    {Kind::Button, "CheckInput", 1, "Check Input", 4920, 2520, 1335, 375},
    {Kind::Frame, "Frame2", 2, "Output", 120, 3120, 7215, 3375},
    {Kind::Label, "LabelP", 2, "", 360, 480, 1575, 255},
    {Kind::Label, "Label5", 2, "= P, Probability that 1st place team beats 2nd place team", 2040,
     480, 5055, 255},
    {Kind::Label, "LabelQ", 2, "", 360, 840, 1575, 255},
    {Kind::Label, "Label6", 2, "= Q, Probability that 2nd place team beats 1st place team", 2040,
     840, 5055, 255},
    {Kind::Label, "Label1oQ", 2, "", 360, 1200, 1575, 255},
    {Kind::Label, "Label7", 2, "= 1 / Q", 2040, 1200, 1335, 255},
    {Kind::Label, "LabelPoQ", 2, "", 360, 1560, 1575, 255},
    {Kind::Label, "Label8", 2, "= Odds : 1", 2040, 1560, 1335, 255},
    {Kind::Button, "ComUpdateOutput", 2, "Update Output", 3720, 1320, 1575, 375},
    {Kind::Button, "CmReset", 2, "Reset", 5640, 1320, 1215, 375},
    {Kind::Label, "LabelMNT1", 2, "", 360, 1920, 1575, 255},
    {Kind::Label, "Label9", 2, "= Magic number to tie for 1st place team", 2040, 1920, 4935, 255},
    {Kind::Label, "LabelMNW1", 2, "", 360, 2280, 1575, 255},
    {Kind::Label, "Label10", 2, "= Magic number to win for 1st place team", 2040, 2280, 5055, 255},
    {Kind::Label, "LabelMNT2", 2, "", 360, 2640, 1575, 255},
    {Kind::Label, "Label11", 2, "= Magic number to tie for 2nd place team", 2040, 2640, 4935, 255},
    {Kind::Label, "LabelMNW2", 2, "", 360, 3000, 1575, 255},
    {Kind::Label, "Label12", 2, "= Magic number to win for 2nd place team", 2040, 3000, 4935, 255},
};

// Must reach past the frames' right edge, 120 + 7215 = 7335. The height likewise has to cover the
// lower frame, which ends at 3120 + 3375 = 6495.
constexpr int kClientWidth = 7416;   // twips
constexpr int kClientHeight = 6816;  // twips

// Indexed by the numeric value of Field, so the order must follow that enum. Each name must also
// occur in kControls as a Text row: findChild returns null for an unknown name, and BuildControls
// uses the result unchecked.
constexpr const char* kFieldNames[kFieldCount] = {"txtGL1", "txtGL2", "txtGE",  "txtGA",
                                                  "txtTN1", "txtTN2", "txtDate"};
// The caption label of each field, whose text is the field's accessible name.
constexpr const char* kFieldCaptions[kFieldCount] = {"Label1", "Label2",  "LabelGE", "LabelGA",
                                                     "Label4", "Label13", "Label14"};
// Indexed by the numeric value of Mark. These labels have empty captions in kControls and get
// their text through SetMark.
constexpr const char* kMarkNames[kMarkCount] = {"LabelGEEr", "LabelGAEr"};
// Indexed by the numeric value of Tinted. Boxes and labels are mixed here, which is why they are
// looked up as plain QWidget and SetColor has to tell them apart.
constexpr const char* kTintedNames[kTintedCount] = {"txtGE", "LabelGE", "txtGA", "LabelGA"};
// Indexed by the numeric value of Result, and parallel to kResultCaptions: entry i there is the
// label that explains entry i here.
constexpr const char* kResultNames[kResultCount] = {
    "LabelP", "LabelQ", "Label1oQ", "LabelPoQ", "LabelMNT1", "LabelMNW1", "LabelMNT2", "LabelMNW2"};
constexpr const char* kResultCaptions[kResultCount] = {"Label5", "Label6",  "Label7",  "Label8",
                                                       "Label9", "Label10", "Label11", "Label12"};

// The window's font: "MS Sans Serif" 7.8 pt bold, or a sans face that fits
// where that font is missing.
QFont WindowFont() {
  // Asked for by name; where it is missing, the first of a pinned list of
  // sans faces that is installed, so that whatever else is installed cannot
  // change the fallback. Looking the family up once is also far cheaper than
  // letting the font system search fallbacks for a missing family.
  QString family = "MS Sans Serif";
  // If neither this family nor a candidate is installed, the name stays as it is and the
  // sans-serif style hint below guides the font system's own choice.
  if (!QFontDatabase::hasFamily(family)) {
    for (const char* candidate : {"DejaVu Sans", "Liberation Sans", "Arial"}) {
      if (QFontDatabase::hasFamily(candidate)) {
        family = candidate;
        break;
      }
    }
  }
  QFont font(family);
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(7.8);
  font.setWeight(QFont::Bold);
  font.setItalic(false);
  font.setUnderline(false);
  font.setStrikeOut(false);
  return font;
}

}  // namespace

// The order of the calls matters. BuildControls sizes the window with the menu bar's height, so
// the menus must exist by then, and Load writes to the fields that BuildControls has looked up.
Form1::Form1(RaceState& race, QWidget* parent)
    : QMainWindow(parent),
      race_(race),
      message_([this](const std::string& text) { ShowMessageBox(this, text); }) {
  setObjectName("Form1");
  setWindowTitle("Baseball Probability");
  // Compiled in as XPM: read by Qt itself, without loading image plugins.
  setWindowIcon(QIcon(QPixmap(karvolt_xpm)));
  // Child widgets inherit this font. PrintCommand and TextHeightTwips read it back through font(),
  // so changing it also changes what the report is given.
  setFont(WindowFont());
  BuildMenus();
  BuildControls();
  Load();
}

Form1::~Form1() = default;

// Creates the widgets row by row from kControls, then finds them by name to fill the member
// arrays, and last wires buttons and tab order. A frame's row must come before the rows placed in
// it; otherwise their parent would be null and they would become separate windows that findChild
// on this form cannot see.
void Form1::BuildControls() {
  // The two axes are scaled separately, as a screen may report different horizontal and vertical
  // resolutions.
  const double dx = logicalDpiX(), dy = logicalDpiY();
  auto* client = new QWidget(this);
  client->setObjectName("client");
  setCentralWidget(client);
  // Indexed by Control::frame. Slot 0 stays null, because a row with frame 0 is parented to the
  // client widget instead.
  QGroupBox* frames[3] = {nullptr, nullptr, nullptr};
  for (const Control& c : kControls) {
    QWidget* parent = (c.kind == Kind::Frame || c.frame == 0) ? client : frames[c.frame];
    QWidget* w = nullptr;
    switch (c.kind) {
      case Kind::Frame: {
        auto* box = new QGroupBox(c.caption, parent);
        frames[c.frame] = box;
        w = box;
        break;
      }
      case Kind::Label: {
        auto* label = new QLabel(c.caption, parent);
        // Without this, QLabel guesses the format, and a text that looks like markup would be
        // rendered instead of shown as written.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        w = label;
        break;
      }
      case Kind::Text: {
        auto* edit = new QLineEdit(parent);
        edit->setValidator(new LengthLimit(c.max_length, edit));
        // Routes the box's key presses and focus changes through eventFilter, which runs the
        // update on Enter and LostFocus on leaving.
        edit->installEventFilter(this);
        w = edit;
        break;
      }
      case Kind::Button: {
        auto* button = new QPushButton(c.caption, parent);
        // The buttons do not claim Enter as a default action; Enter in a field is handled by
        // eventFilter.
        button->setAutoDefault(false);
        button->setDefault(false);
        w = button;
        break;
      }
    }
    w->setObjectName(c.name);
    // The position is relative to the parent, so a control inside a frame moves along when the
    // frame's own row changes.
    w->setGeometry(TwipsRect(c.left, c.top, c.width, c.height, dx, dy));
  }
  // The client area below the menu bar. The controls keep their places on
  // resizing: a smaller window hides some, a larger one shows background.
  resize(TwipsToPixels(kClientWidth, dx),
         TwipsToPixels(kClientHeight, dy) + menuBar()->sizeHint().height());

  for (int i = 0; i < kFieldCount; ++i) {
    fields_[i] = findChild<QLineEdit*>(kFieldNames[i]);
    auto* caption = findChild<QLabel*>(kFieldCaptions[i]);
    // Ties the label to its field for assistive tools. A mnemonic added to the caption with "&"
    // would move the focus to this field, but the "&" would then also appear in the accessible
    // name set below.
    caption->setBuddy(fields_[i]);
    fields_[i]->setAccessibleName(caption->text());
  }
  for (int i = 0; i < kMarkCount; ++i) marks_[i] = findChild<QLabel*>(kMarkNames[i]);
  for (int i = 0; i < kTintedCount; ++i) tinted_[i] = findChild<QWidget*>(kTintedNames[i]);
  for (int i = 0; i < kResultCount; ++i) {
    results_[i] = findChild<QLabel*>(kResultNames[i]);
    // Replaces the left alignment given to every label above. The values then end at 360 + 1575 =
    // 1935 twips, just before their captions at 2040.
    results_[i]->setAlignment(Qt::AlignRight | Qt::AlignTop);
    results_[i]->setAccessibleDescription(findChild<QLabel*>(kResultCaptions[i])->text());
  }

  auto* check = findChild<QPushButton*>("CheckInput");
  auto* update = findChild<QPushButton*>("ComUpdateOutput");
  auto* reset = findChild<QPushButton*>("CmReset");
  connect(check, &QPushButton::clicked, this, &Form1::CheckInputsCommand);
  connect(update, &QPushButton::clicked, this, &Form1::UpdateOutputCommand);
  connect(reset, &QPushButton::clicked, this, &Form1::ResetCommand);

  // Fields first, then the buttons. Each call of the loop below links one neighbour pair, so ten
  // widgets take nine calls, and they must run from front to back because each one builds on the
  // chain made so far.
  QWidget* ring[] = {fields_[0], fields_[1], fields_[2], fields_[3], fields_[4],
                     fields_[5], fields_[6], check,      update,     reset};
  for (std::size_t i = 0; i + 1 < std::size(ring); ++i) setTabOrder(ring[i], ring[i + 1]);
}

// Each action calls its command method directly. The object names let code find an action without
// depending on its visible text.
void Form1::BuildMenus() {
  QMenu* file = menuBar()->addMenu("&File");
  file->setObjectName("File");
  // The mnemonic is R because P belongs to Print in the same menu.
  QAction* setup = file->addAction("P&rint Setup", this, &Form1::PrintSetupCommand);
  setup->setObjectName("PrintSetup");
  QAction* print = file->addAction("&Print...", this, &Form1::PrintCommand);
  print->setObjectName("Print");
  print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  // Ctrl+P works whichever control of this window has the focus, but not while another window,
  // such as a message box, is active.
  print->setShortcutContext(Qt::WindowShortcut);
  QAction* separator = file->addSeparator();
  separator->setObjectName("Hi");
  QAction* exit = file->addAction("E&xit", this, &Form1::ExitCommand);
  exit->setObjectName("Exit");

  QMenu* help = menuBar()->addMenu("&Help");
  help->setObjectName("Help");
  QAction* test = help->addAction("&Test", this, &Form1::TestCommand);
  test->setObjectName("Test");
  QAction* about = help->addAction("&About...", this, &Form1::AboutCommand);
  about->setObjectName("About");
}

// Needs the arrays filled by BuildControls, since LoadForm is handed this form to work on. The
// focus is set last; as the window is not shown yet, Qt remembers the choice and applies it when
// the window becomes active.
void Form1::Load() {
  info_ = MakeProgramInfo();
  LoadForm(*this, TodayText().toStdString());
  fields_[static_cast<int>(Field::GL1)]->setFocus(Qt::OtherFocusReason);
}

// Sees a field's events before the field does. The watched object is matched against fields_ to
// get its index, which doubles as the Field value; anything else goes to the base class.
bool Form1::eventFilter(QObject* watched, QEvent* event) {
  int index = -1;
  for (int i = 0; i < kFieldCount; ++i)
    if (watched == fields_[i]) index = i;
  if (index < 0) return QMainWindow::eventFilter(watched, event);

  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Enter runs the update and still reaches the box.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) UpdateOutputCommand();
  } else if (event->type() == QEvent::FocusOut) {
    // Only a move to another control of this window counts as leaving the
    // field: an opening menu or a deactivated window does not.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // Tabbing out of txtGA, for instance, runs LostFocus(Field::GA), while opening the File menu
    // does not. A command started from a menu or with Ctrl+P therefore runs without LostFocus
    // having been called for the field being edited.
    if (reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason &&
        reason != Qt::ActiveWindowFocusReason)
      LostFocus(static_cast<Field>(index));
  }
  // Returning true would swallow the event: the box would ignore typed keys and miss its own focus
  // handling.
  return false;
}

// Carries an edited field over to the race. The four numeric fields go through their Normalize
// functions, which get both form and race; the team names are copied as typed.
void Form1::LostFocus(Field f) {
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

// The text crosses to the Qt-free side as UTF-8, and SetFieldText converts it back the same way,
// so accented team names survive the round trip.
std::string Form1::FieldText(Field f) const {
  return fields_[static_cast<int>(f)]->text().toStdString();
}

// setText is not held back by LengthLimit, so a value longer than the field's limit is kept whole.
// It also clears the field's undo history.
void Form1::SetFieldText(Field f, const std::string& text) {
  fields_[static_cast<int>(f)]->setText(QString::fromStdString(text));
}

void Form1::SetMark(Mark m, const std::string& caption) {
  marks_[static_cast<int>(m)]->setText(QString::fromStdString(caption));
}

// A line edit draws its text with the Text role and a label with WindowText, so the role depends
// on the widget. Setting it without a colour group covers active, inactive and disabled, and the
// tint stays when the window loses activation.
void Form1::SetColor(Tinted t, Rgb color) {
  QWidget* w = tinted_[static_cast<int>(t)];
  QPalette palette = w->palette();
  const QColor c(color.r, color.g, color.b);
  palette.setColor(qobject_cast<QLineEdit*>(w) ? QPalette::Text : QPalette::WindowText, c);
  w->setPalette(palette);
}

std::string Form1::ResultText(Result r) const {
  return results_[static_cast<int>(r)]->text().toStdString();
}

void Form1::SetResultText(Result r, const std::string& caption) {
  results_[static_cast<int>(r)]->setText(QString::fromStdString(caption));
}

void Form1::UpdateOutputCommand() { UpdateOutput(*this, race_, message_); }

void Form1::CheckInputsCommand() { CheckInputs(*this, race_); }

void Form1::AboutCommand() { message_(AboutText(info_)); }

void Form1::TestCommand() { TestRace(*this, race_, message_); }

// Unlike Update Output and Check Input, this does not pass race_. The date is asked for anew at
// each reset.
void Form1::ResetCommand() { ResetForm(*this, TodayText().toStdString()); }

// Closing by itself ends the program only when the last visible window goes; quit() asks the event
// loop to end as well.
void Form1::ExitCommand() {
  close();
  QCoreApplication::quit();
}

// Counts one line more than there are line breaks, so empty text is one line high and a trailing
// break adds a line. With a 16-pixel font at 96 dpi, "a\nb" is 2 * 16 = 32 pixels, or 480 twips.
// The measure is the window font on the screen, without extra leading between lines.
double Form1::TextHeightTwips(const std::string& text) const {
  const auto lines = 1 + std::count(text.begin(), text.end(), '\n');
  return PixelsToTwips(static_cast<double>(lines) * QFontMetrics(font()).height(), logicalDpiY());
}

// The report printer lives only for this call, so PrintReport must be finished with it on return.
// Text heights come from the window's screen metrics through the callback, not from the printer's.
void Form1::PrintCommand() {
  QtReportPrinter report_printer(printer(), font());
  PrintReport(
      report_printer, *this, race_, info_,
      [this](const std::string& text) { return TextHeightTwips(text); }, message_);
}

void Form1::PrintSetupCommand() { printer_.Setup(this); }

}  // namespace karvolt
