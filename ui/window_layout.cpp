// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window_layout.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRect>

#include "report/twips.h"
#include "ui/text_box.h"

namespace karvolt {

namespace {

QRect TwipsRect(int left, int top, int width, int height, double dpi_x, double dpi_y) {
  return QRect(TwipsToPixels(left, dpi_x), TwipsToPixels(top, dpi_y), TwipsToPixels(width, dpi_x),
               TwipsToPixels(height, dpi_y));
}

enum class Kind { Frame, Label, Text, Button };

// What a control is to the program.
struct Role {
  enum class What { Nothing, Field, FieldCaption, Mark, Result, ResultCaption, Button };
  What what = What::Nothing;
  // Which one it is, or whose caption: the member that `what` names (a
  // mark: `mark`, and the Field it marks).
  Field field{};
  Mark mark{};
  Result result{};
  Button button{};
  bool tinted = false;
  Tinted tint{};  // where `tinted`: the control whose text colour the checks set

  constexpr Role Tint(Tinted t) const {
    Role r = *this;
    r.tinted = true;
    r.tint = t;
    return r;
  }
};

constexpr Role Is(Field f) {
  Role r;
  r.what = Role::What::Field;
  r.field = f;
  return r;
}
constexpr Role Is(Result result) {
  Role r;
  r.what = Role::What::Result;
  r.result = result;
  return r;
}
constexpr Role Is(Button b) {
  Role r;
  r.what = Role::What::Button;
  r.button = b;
  return r;
}
constexpr Role CaptionOf(Field f) {
  Role r = Is(f);
  r.what = Role::What::FieldCaption;
  return r;
}
constexpr Role CaptionOf(Result result) {
  Role r = Is(result);
  r.what = Role::What::ResultCaption;
  return r;
}
constexpr Role MarkOf(Field f, Mark m) {
  Role r = Is(f);
  r.what = Role::What::Mark;
  r.mark = m;
  return r;
}

// A control's place, in twips, relative to its frame (a frame's: to the
// client area).
struct Twips {
  int left, top, width, height;
};
// The frame a control stands in, 1 or 2 (a frame's own number).
struct InFrame {
  int number;
};
// A text box's length limit, in characters.
struct MaxLength {
  int characters;
};

struct Control {
  Kind kind;
  const char* name;
  InFrame frame;
  const char* caption;
  Twips at;
  Role role = {};
  MaxLength max_length = {0};
};

// The rows of the table, one maker for each kind of control, so that every
// number in a row says what it is.
constexpr Control FrameRow(const char* name, InFrame number, const char* caption, Twips at) {
  return {Kind::Frame, name, number, caption, at};
}
constexpr Control LabelRow(const char* name, InFrame in, const char* caption, Twips at,
                           Role role = {}) {
  return {Kind::Label, name, in, caption, at, role};
}
constexpr Control TextRow(const char* name, InFrame in, Twips at, Role role, MaxLength limit) {
  return {Kind::Text, name, in, "", at, role, limit};
}
constexpr Control ButtonRow(const char* name, InFrame in, const char* caption, Twips at,
                            Role role) {
  return {Kind::Button, name, in, caption, at, role};
}

// Every control of the window.
constexpr Control kControls[] = {
    FrameRow("Frame1", InFrame{1}, "Input", {120, 0, 7215, 3015}),
    LabelRow("Label1", InFrame{1}, "Games left to play by 1st place team:", {480, 240, 3255, 255},
             CaptionOf(Field::GL1)),
    TextRow("txtGL1", InFrame{1}, {2640, 480, 1095, 285}, Is(Field::GL1), MaxLength{3}),
    LabelRow("Label2", InFrame{1}, "Games left yo play by 2nd place team:", {480, 960, 3255, 255},
             CaptionOf(Field::GL2)),
    TextRow("txtGL2", InFrame{1}, {2640, 1200, 1095, 285}, Is(Field::GL2), MaxLength{3}),
    LabelRow("LabelGE", InFrame{1}, "Games left to play each other:", {480, 1680, 3375, 255},
             CaptionOf(Field::GE).Tint(Tinted::LabelGE)),
    LabelRow("LabelGEEr", InFrame{1}, "", {720, 1920, 975, 255}, MarkOf(Field::GE, Mark::GEEr)),
    TextRow("txtGE", InFrame{1}, {2640, 1920, 1095, 285}, Is(Field::GE).Tint(Tinted::TxtGE),
            MaxLength{3}),
    LabelRow("LabelGA", InFrame{1}, "Games 1st place team is ahead:", {480, 2400, 3255, 255},
             CaptionOf(Field::GA).Tint(Tinted::LabelGA)),
    LabelRow("LabelGAEr", InFrame{1}, "", {720, 2640, 975, 255}, MarkOf(Field::GA, Mark::GAEr)),
    TextRow("txtGA", InFrame{1}, {2640, 2640, 1095, 285}, Is(Field::GA).Tint(Tinted::TxtGA),
            MaxLength{5}),
    LabelRow("Label4", InFrame{1}, "1St Team's name:", {4920, 240, 1575, 255},
             CaptionOf(Field::TN1)),
    TextRow("txtTN1", InFrame{1}, {4920, 480, 2055, 285}, Is(Field::TN1), MaxLength{12}),
    LabelRow("Label13", InFrame{1}, "2nd Team's name:", {4920, 960, 1575, 255},
             CaptionOf(Field::TN2)),
    TextRow("txtTN2", InFrame{1}, {4920, 1200, 2055, 285}, Is(Field::TN2), MaxLength{12}),
    LabelRow("Label14", InFrame{1}, "Date of morning after:", {4920, 1680, 2055, 255},
             CaptionOf(Field::Date)),
    TextRow("txtDate", InFrame{1}, {4920, 1920, 2055, 285}, Is(Field::Date), MaxLength{12}),
    ButtonRow("CheckInput", InFrame{1}, "Check Input", {4920, 2520, 1335, 375},
              Is(Button::CheckInput)),
    FrameRow("Frame2", InFrame{2}, "Output", {120, 3120, 7215, 3375}),
    LabelRow("LabelP", InFrame{2}, "", {360, 480, 1575, 255}, Is(Result::P)),
    LabelRow("Label5", InFrame{2}, "= P, Probability that 1st place team beats 2nd place team",
             {2040, 480, 5055, 255}, CaptionOf(Result::P)),
    LabelRow("LabelQ", InFrame{2}, "", {360, 840, 1575, 255}, Is(Result::Q)),
    LabelRow("Label6", InFrame{2}, "= Q, Probability that 2nd place team beats 1st place team",
             {2040, 840, 5055, 255}, CaptionOf(Result::Q)),
    LabelRow("Label1oQ", InFrame{2}, "", {360, 1200, 1575, 255}, Is(Result::OneOverQ)),
    LabelRow("Label7", InFrame{2}, "= 1 / Q", {2040, 1200, 1335, 255}, CaptionOf(Result::OneOverQ)),
    LabelRow("LabelPoQ", InFrame{2}, "", {360, 1560, 1575, 255}, Is(Result::POverQ)),
    LabelRow("Label8", InFrame{2}, "= Odds : 1", {2040, 1560, 1335, 255},
             CaptionOf(Result::POverQ)),
    ButtonRow("ComUpdateOutput", InFrame{2}, "Update Output", {3720, 1320, 1575, 375},
              Is(Button::UpdateOutput)),
    ButtonRow("CmReset", InFrame{2}, "Reset", {5640, 1320, 1215, 375}, Is(Button::Reset)),
    LabelRow("LabelMNT1", InFrame{2}, "", {360, 1920, 1575, 255}, Is(Result::MNT1)),
    LabelRow("Label9", InFrame{2}, "= Magic number to tie for 1st place team",
             {2040, 1920, 4935, 255}, CaptionOf(Result::MNT1)),
    LabelRow("LabelMNW1", InFrame{2}, "", {360, 2280, 1575, 255}, Is(Result::MNW1)),
    LabelRow("Label10", InFrame{2}, "= Magic number to win for 1st place team",
             {2040, 2280, 5055, 255}, CaptionOf(Result::MNW1)),
    LabelRow("LabelMNT2", InFrame{2}, "", {360, 2640, 1575, 255}, Is(Result::MNT2)),
    LabelRow("Label11", InFrame{2}, "= Magic number to tie for 2nd place team",
             {2040, 2640, 4935, 255}, CaptionOf(Result::MNT2)),
    LabelRow("LabelMNW2", InFrame{2}, "", {360, 3000, 1575, 255}, Is(Result::MNW2)),
    LabelRow("Label12", InFrame{2}, "= Magic number to win for 2nd place team",
             {2040, 3000, 4935, 255}, CaptionOf(Result::MNW2)),
};

// The tab ring (the Tab order), in the order Tab moves through it
// (Shift+Tab the other way round): every field and button once, whatever
// the order of their enums.
constexpr Role kTabRing[] = {
    Is(Field::GL1),           Is(Field::GL2),    Is(Field::GE),   Is(Field::GA),
    Is(Field::TN1),           Is(Field::TN2),    Is(Field::Date), Is(Button::CheckInput),
    Is(Button::UpdateOutput), Is(Button::Reset),
};

constexpr bool EachStopOnce() {
  ByField<int> fields{};
  ByButton<int> buttons{};
  for (const Role& r : kTabRing) {
    if (r.what == Role::What::Field) ++fields[r.field];
    else if (r.what == Role::What::Button) ++buttons[r.button];
    else return false;
  }
  for (int n : fields)
    if (n != 1) return false;
  for (int n : buttons)
    if (n != 1) return false;
  return true;
}
static_assert(EachStopOnce(), "the tab ring holds every field and every button once");

constexpr int kClientWidth = 7416;   // twips
constexpr int kClientHeight = 6816;  // twips

// Each field, mark, result, button and tinted control is exactly one row of
// the table, of the kind it needs, so the builder below fills every entry of
// WindowControls and every field and result has its caption.
constexpr bool EachRoleOnce() {
  ByField<int> fields{}, field_captions{};
  ByMark<int> marks{};
  ByResult<int> results{}, result_captions{};
  ByButton<int> buttons{};
  ByTinted<int> tinted{};
  for (const Control& c : kControls) {
    const Role& r = c.role;
    const bool label = c.kind == Kind::Label;
    switch (r.what) {
      case Role::What::Nothing: break;
      case Role::What::Field:
        if (c.kind != Kind::Text || c.max_length.characters <= 0) return false;
        ++fields[r.field];
        break;
      case Role::What::FieldCaption:
        if (!label) return false;
        ++field_captions[r.field];
        break;
      case Role::What::Mark:
        if (!label) return false;
        ++marks[r.mark];
        break;
      case Role::What::Result:
        if (!label) return false;
        ++results[r.result];
        break;
      case Role::What::ResultCaption:
        if (!label) return false;
        ++result_captions[r.result];
        break;
      case Role::What::Button:
        if (c.kind != Kind::Button) return false;
        ++buttons[r.button];
        break;
    }
    if (r.tinted) ++tinted[r.tint];
  }
  auto once = [](const auto& counts) {
    for (int n : counts)
      if (n != 1) return false;
    return true;
  };
  return once(fields) && once(field_captions) && once(marks) && once(results) &&
         once(result_captions) && once(buttons) && once(tinted);
}
static_assert(EachRoleOnce(), "every role of the window belongs to exactly one control");

// A flat frame: a one-pixel border on the window's background, its top line
// through the middle of the title, which stands in a gap of that line. The
// line then runs above the frame's first row of captions instead of through
// it, whatever the scale.
class FlatFrame : public QGroupBox {
 public:
  FlatFrame(const QString& title, QWidget* parent) : QGroupBox(title, parent) {
    setBackgroundRole(QPalette::Base);
    setForegroundRole(QPalette::Text);
    // Its captions are drawn on it (DrawnBackground).
    setAutoFillBackground(true);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    constexpr int kTitleIndent = 6;  // pixels from the left border line
    constexpr int kTitleGap = 2;     // clear pixels either side of the title
    QPainter painter(this);
    const QPalette& pal = palette();
    const QColor background = pal.color(backgroundRole());
    const QFontMetrics fm(font());
    const int line = fm.height() / 2;
    // Between the text and the background colours, so that the line shows on
    // a dark scheme as on a light one (a dark scheme's Mid can be nearly its
    // Base).
    const QColor text_colour = pal.color(QPalette::Text);
    painter.setPen(QColor::fromRgbF(0.4f * text_colour.redF() + 0.6f * background.redF(),
                                    0.4f * text_colour.greenF() + 0.6f * background.greenF(),
                                    0.4f * text_colour.blueF() + 0.6f * background.blueF()));
    painter.drawRect(QRect(0, line, width() - 1, height() - 1 - line));
    if (title().isEmpty()) return;
    const QRect text(kTitleIndent + kTitleGap, 0, fm.horizontalAdvance(title()), fm.height());
    painter.fillRect(text.adjusted(-kTitleGap, 0, kTitleGap, 0), background);
    painter.setPen(pal.color(foregroundRole()));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title());
  }
};

}  // namespace

WindowControls BuildWindowControls(QMainWindow& window) {
  const double dx = window.logicalDpiX(), dy = window.logicalDpiY();
  auto* client = new QWidget(&window);
  client->setObjectName("client");
  client->setBackgroundRole(QPalette::Base);
  client->setForegroundRole(QPalette::Text);
  client->setAutoFillBackground(true);
  window.setCentralWidget(client);

  WindowControls controls;
  ByField<QLabel*> field_captions{};
  ByResult<QLabel*> result_captions{};
  ByMark<Field> marked_fields{};
  QGroupBox* frames[3] = {nullptr, nullptr, nullptr};
  for (const Control& c : kControls) {
    QWidget* parent = c.kind == Kind::Frame ? client : frames[c.frame.number];
    QWidget* w = nullptr;
    QLabel* label = nullptr;
    switch (c.kind) {
      case Kind::Frame: w = frames[c.frame.number] = new FlatFrame(c.caption, parent); break;
      case Kind::Label:
        w = label = new QLabel(c.caption, parent);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setForegroundRole(QPalette::Text);
        break;
      case Kind::Text: w = new TextBox(c.max_length.characters, parent); break;
      case Kind::Button: {
        auto* button = new QPushButton(c.caption, parent);
        button->setAutoDefault(false);
        button->setDefault(false);
        w = button;
        break;
      }
    }
    w->setObjectName(c.name);
    w->setGeometry(TwipsRect(c.at.left, c.at.top, c.at.width, c.at.height, dx, dy));

    const Role& r = c.role;
    switch (r.what) {
      case Role::What::Nothing: break;
      case Role::What::Field: controls.fields[r.field] = static_cast<TextBox*>(w); break;
      case Role::What::FieldCaption: field_captions[r.field] = label; break;
      case Role::What::Mark:
        controls.marks[r.mark] = label;
        marked_fields[r.mark] = r.field;
        break;
      case Role::What::Result:
        controls.results[r.result] = label;
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        break;
      case Role::What::ResultCaption: result_captions[r.result] = label; break;
      case Role::What::Button: controls.buttons[r.button] = static_cast<QPushButton*>(w); break;
    }
    if (r.tinted) controls.tinted[r.tint] = w;
  }
  // The client area below the menu bar. The controls keep their places on
  // resizing: a smaller window hides some, a larger one shows background.
  window.resize(TwipsToPixels(kClientWidth, dx),
                TwipsToPixels(kClientHeight, dy) + window.menuBar()->sizeHint().height());

  for (int i = 0; i < kFieldCount; ++i) {
    field_captions[i]->setBuddy(controls.fields[i]);
    controls.fields[i]->setAccessibleName(field_captions[i]->text());
  }
  // A mark reads as what it shows, described by the caption of its field;
  // a result by the caption beside it.
  for (int i = 0; i < kMarkCount; ++i) {
    controls.marked[i] = controls.fields[marked_fields[i]];
    controls.marks[i]->setAccessibleDescription(field_captions[marked_fields[i]]->text());
    ShowLabelText(*controls.marks[i], QString());
  }
  for (int i = 0; i < kResultCount; ++i) {
    controls.results[i]->setAccessibleDescription(result_captions[i]->text());
    ShowLabelText(*controls.results[i], QString());
  }

  QWidget* previous = nullptr;
  auto ring = [&](QWidget* w) {
    if (previous) QWidget::setTabOrder(previous, w);
    previous = w;
  };
  for (const Role& stop : kTabRing) {
    if (stop.what == Role::What::Field) ring(controls.fields[stop.field]);
    else ring(controls.buttons[stop.button]);
  }
  return controls;
}

void ShowLabelText(QLabel& label, const QString& text) {
  label.setText(text);
  label.setAccessibleName(text.isEmpty() ? QString(kEmptyLabelName) : text);
}

}  // namespace karvolt
