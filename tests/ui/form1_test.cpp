// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>
#include <memory>
#include <utility>

#include "tests/support/modal.h"
#include "ui/form1.h"

using karvolt::Form1;
using karvolt::RaceState;
using karvolt::test_support::ModalCloser;

namespace {

// Object names of the input boxes, looked up with findChild. The order matters to
// testCommandTwice, which joins the texts in this order and compares them with one string.
const char* const kFields[] = {"txtGL1", "txtGL2", "txtGE", "txtGA", "txtTN1", "txtTN2", "txtDate"};
// Object names of the result labels, in the order results() joins them. The expected strings
// follow it: in "0.7880|0.2120|4.7175|3.7175|5|6|8|9" the 0.7880 is LabelP and the last 9 is
// LabelMNW2. Reordering these names breaks every such string.
const char* const kResults[] = {"LabelP",    "LabelQ",    "Label1oQ",  "LabelPoQ",
                                "LabelMNT1", "LabelMNW1", "LabelMNT2", "LabelMNW2"};
// The expected focus order, read as a ring: Tab on the last name leads back to the first.
// tabRing() counts modulo 10, so a name added or removed here means changing the loop and the
// arithmetic there too.
const char* const kTabRing[] = {"txtGL1", "txtGL2",  "txtGE",      "txtGA",           "txtTN1",
                                "txtTN2", "txtDate", "CheckInput", "ComUpdateOutput", "CmReset"};

// The form's date box is expected to show the current date in the system locale's short format, so
// the tests build their expectation the same way instead of fixing a pattern.
QString Today() { return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat); }

// A string of `count` emoji. The code point lies above U+FFFF, so each one takes two UTF-16 units:
// Emoji(12) has a QString size of 24 but 12 code points. That gap is what tells the two ways of
// counting a length limit apart.
QString Emoji(int count) {
  const char32_t grinning = U'\U0001F600';
  return QString::fromUcs4(&grinning, 1).repeated(count);
}

// The colour of a label's or box's text, as it draws it.
QColor TextColour(const QWidget* w) { return w->palette().color(w->foregroundRole()); }

// The pixel of `image` (made by `top`) farthest from `from` inside `w`.
QColor FarthestPixel(const QImage& image, const QWidget* top, const QWidget* w, QColor from) {
  // A grab is measured in device pixels, widget positions in logical ones. At a ratio of 2 a label
  // at (10, 20) starts at pixel (20, 40), so both the corner and the size are scaled before pixels
  // are read.
  const qreal dpr = image.devicePixelRatio();
  const QRect r(QPointF(QPointF(w->mapTo(top, QPoint(0, 0))) * dpr).toPoint(), w->size() * dpr);
  QColor farthest = from;
  // Starts below any possible distance, so the first pixel is always taken. An area filled evenly
  // with one colour therefore returns that colour, even when it equals `from`.
  int best = -1;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // The distance is the sum of the three channel differences. Smoothed glyph edges are
      // mixtures of text and background and so lie nearer to `from`; the farthest pixel is the
      // pure text colour. From white, (128, 0, 0) is 127 + 255 + 255 = 637 away.
      const int d = std::abs(c.red() - from.red()) + std::abs(c.green() - from.green()) +
                    std::abs(c.blue() - from.blue());
      if (d > best) best = d, farthest = c;
    }
  return farthest;
}

// The screen's pixels of `image` (a grab of `top`) at the point `at` of `w`.
QColor PixelAt(const QImage& image, const QWidget* top, const QWidget* w, QPoint at) {
  // The same scaling as in FarthestPixel, for a single point: map to the top widget first, then
  // multiply by the image's ratio.
  const QPointF p = QPointF(w->mapTo(top, at)) * image.devicePixelRatio();
  return image.pixelColor(p.toPoint());
}

}  // namespace

// Drives a real Form1 through key presses, mouse clicks and the clipboard, then checks both what
// its widgets show and what it wrote into the RaceState it was built on. Qt Test runs each private
// slot as a test, with init() before and cleanup() after every one and every data row, so no
// window state carries over. A slot ending in _data supplies the rows for the slot of the same
// name. The helpers above the slots find widgets by object name and replay short step strings.
class Form1Test : public QObject {
  Q_OBJECT

 private:
  // Declared before w_, so it is destroyed after it: the form is constructed on *race_, and the
  // tests read this object to see what the form stored.
  std::unique_ptr<RaceState> race_;
  std::unique_ptr<Form1> w_;

  // The lookups match both type and object name and return null when either differs. The tests use
  // the result without checking, so a renamed widget stops them with a crash, not a failed
  // comparison.
  QLineEdit* edit(const char* name) { return w_->findChild<QLineEdit*>(name); }
  QLabel* label(const char* name) { return w_->findChild<QLabel*>(name); }
  QPushButton* button(const char* name) { return w_->findChild<QPushButton*>(name); }
  QAction* action(const char* name) { return w_->findChild<QAction*>(name); }
  // Joins the eight result texts with bars. Eight empty labels give seven bars, which is why
  // "|||||||" stands for "no results shown" throughout.
  QString results() {
    QStringList texts;
    for (const char* r : kResults) texts << label(r)->text();
    return texts.join('|');
  }
  // Replaces the field's text by typing. The focus stays in the field afterwards, so what happens
  // on leaving it has not happened yet; the caller chooses how to leave, by Tab, a click or Enter.
  void type(const char* field, const QString& text) {
    QLineEdit* e = edit(field);
    e->setFocus(Qt::TabFocusReason);
    e->clear();
    QTest::keyClicks(e, text);
  }
  void enter(const char* field) { QTest::keyClick(edit(field), Qt::Key_Return); }
  // Keys go where the keyboard is: an open menu, the menu bar, a control.
  void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) {
    // An open popup receives the keys first, since it takes them from the control that had the
    // focus. With neither a popup nor a focused control the key goes to the window itself.
    QWidget* to = QApplication::activePopupWidget();
    if (!to) to = QApplication::focusWidget();
    QTest::keyClick(to ? to : w_.get(), k, mods);
  }
  // Runs steps separated by "|" on a text box, as a user would.
  void edit(QLineEdit* e, const QString& steps) {
    // Empty parts are skipped, so an empty step string does nothing. The bar separates steps and
    // therefore can't be part of a typed or pasted text.
    for (const QString& step : steps.split('|', Qt::SkipEmptyParts)) {
      const QString op = step.section(':', 0, 0);
      // Everything behind the first colon is the argument, further colons included. "select:1,1"
      // gives the operation "select" and the argument "1,1"; "end" has no colon and gives an empty
      // argument.
      const QString arg = step.mid(op.size() + 1);
      if (op == "type") {
        QTest::keyClicks(e, arg);
      } else if (op == "end") {
        QTest::keyClick(e, Qt::Key_End);
      } else if (op == "home") {
        QTest::keyClick(e, Qt::Key_Home);
      } else if (op == "backspace") {
        QTest::keyClick(e, Qt::Key_Backspace);
      } else if (op == "all") {
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
      } else if (op == "select") {  // select:start,length
        e->setSelection(arg.section(',', 0, 0).toInt(), arg.section(',', 1, 1).toInt());
      } else if (op == "paste") {  // Ctrl+V
        // Replaces the content of the clipboard, which is shared by the whole application, so a
        // paste step always sets its own text first.
        QGuiApplication::clipboard()->setText(arg);
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
      } else if (op == "menupaste") {  // the context menu's Paste
        QGuiApplication::clipboard()->setText(arg);
        // Calls the slot directly, so no key event is involved. A length limit enforced just in
        // key handling would let this text through.
        e->paste();
      } else if (op == "drop") {  // what a dropped text does
        e->insert(arg);
      } else if (op == "ime") {  // a text committed by an input method
        // A committed text arrives as its own event, neither a key press nor a paste. sendEvent
        // delivers it at once, so the box has handled it before the next step starts.
        QInputMethodEvent commit;
        commit.setCommitString(arg);
        QCoreApplication::sendEvent(e, &commit);
      } else {
        // By default QFAIL records the failure and returns from this helper alone; the calling
        // test goes on to its own comparison.
        QFAIL(qPrintable("unknown step " + op));
      }
    }
  }

 private slots:
  // Runs before every test and every data row. The old form is already gone by then, because
  // cleanup() reset it, so replacing race_ here leaves no form holding a dead reference.
  void init() {
    race_ = std::make_unique<RaceState>();
    w_ = std::make_unique<Form1>(*race_);
    w_->show();
    w_->activateWindow();
    // Focus and activation depend on the window system. While the window is inactive
    // QApplication::focusWidget() can be null, and the tests that follow it or send keys to it
    // would have nothing to work on.
    QVERIFY(QTest::qWaitForWindowActive(w_.get()));
  }
  // Destroys the form while race_ still exists. Qt Test calls this after a failed test as well, so
  // the next one still starts with a fresh window.
  void cleanup() { w_.reset(); }

  void startState() {
    QCOMPARE(w_->windowTitle(), QString("Baseball Probability"));
    // Compares the whole list, so an icon with an extra size fails as well as one without the 32
    // by 32 image.
    QCOMPARE(w_->windowIcon().availableSizes(), QList<QSize>{QSize(32, 32)});
    QCOMPARE(edit("txtDate")->text(), Today());
    for (const char* f : kFields)
      if (QByteArray(f) != "txtDate") QVERIFY2(edit(f)->text().isEmpty(), f);
    QCOMPARE(results(), QString("|||||||"));
    QVERIFY(label("LabelGEEr")->text().isEmpty());
    QVERIFY(label("LabelGAEr")->text().isEmpty());
    // No test step has moved the focus yet; this is where the form puts the keyboard by itself
    // when shown.
    QCOMPARE(QApplication::focusWidget(), edit("txtGL1"));
    for (const char* r : kResults) QVERIFY(label(r)->alignment() & Qt::AlignRight);
    // Places come from twips: 15 twips to the pixel at 96 dpi.
    QCOMPARE(edit("txtGL1")->geometry(), QRect(176, 32, 73, 19));
    // The geometry is relative to the parent widget. By the same rule of 15 twips to the pixel, a
    // width of 481 pixels is 7215 twips.
    QCOMPARE(w_->findChild<QGroupBox*>("Frame2")->geometry(), QRect(8, 208, 481, 225));
    // The client area is measured on the central widget, so the menu bar's height doesn't enter
    // into it.
    QCOMPARE(w_->centralWidget()->size(), QSize(494, 454));
    // These names are an interface for the other tests, which find the widgets by them. Checking
    // them here gives a readable failure with the missing name.
    for (const char* name : {"Frame1", "Frame2", "Label1", "LabelGEEr", "CheckInput",
                             "ComUpdateOutput", "CmReset", "Label12"})
      QVERIFY2(w_->findChild<QWidget*>(name), name);
  }

  void tabRing_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("backward");
    // Two rows for each control, twenty in all, so each step of the ring is tested on its own in
    // both directions, including the two wraps at its ends.
    for (int i = 0; i < 10; ++i) {
      QTest::addRow("Tab from %s", kTabRing[i]) << i << false;
      QTest::addRow("Shift+Tab from %s", kTabRing[i]) << i << true;
    }
  }
  void tabRing() {
    QFETCH(int, from);
    QFETCH(bool, backward);
    QWidget* start = w_->findChild<QWidget*>(kTabRing[from]);
    start->setFocus(Qt::OtherFocusReason);
    // Shift+Tab reaches a widget as Key_Backtab with the Shift modifier, not as Key_Tab with
    // Shift, so the simulated key has to be sent in that form.
    QTest::keyClick(start, backward ? Qt::Key_Backtab : Qt::Key_Tab,
                    backward ? Qt::ShiftModifier : Qt::NoModifier);
    // Going back adds 9 instead of subtracting 1, which keeps the number from turning negative.
    // Back from txtGL1, (0 + 9) % 10 = 9 is CmReset; forward from CmReset, (9 + 1) % 10 = 0 is
    // txtGL1.
    const int to = (from + (backward ? 9 : 1)) % 10;
    QCOMPARE(QApplication::focusWidget()->objectName(), QString(kTabRing[to]));
  }

  void maximumLength_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("limit");
    for (const char* f : {"txtGL1", "txtGL2", "txtGE"}) QTest::newRow(f) << QString(f) << 3;
    QTest::newRow("txtGA") << QString("txtGA") << 5;
    for (const char* f : {"txtTN1", "txtTN2", "txtDate"}) QTest::newRow(f) << QString(f) << 12;
  }
  void maximumLength() {
    QFETCH(QString, field);
    QFETCH(int, limit);
    const QByteArray name = field.toLatin1();
    // Types one character more than the limit and expects exactly the limit to remain: for txtGL1
    // four ones are typed and three stay.
    type(name, QString(limit + 1, '1'));
    QCOMPARE(edit(name)->text(), QString(limit, '1'));
  }

  // "5e3" has three characters and fits the limit. Leaving the field rewrites it as "5000", four
  // characters, so the limit applies to what the user enters and not to what the program writes.
  void normalisedTextMayExceedTheLength() {
    type("txtGL1", "5e3");
    QTest::keyClick(edit("txtGL1"), Qt::Key_Tab);
    QCOMPARE(edit("txtGL1")->text(), QString("5000"));
    QCOMPARE(race_->GL1, 5000);
  }

  // What keys and pastes leave in a field. `normalised`, where given, is
  // typed and left by Tab first, then the field is entered again by
  // Shift+Tab, as a user would: the program's normalised text may be longer
  // than the field's limit.
  void typingAndPasting_data() {
    // Each row streams its values in this column order: the field, the text typed and left first
    // (may be empty), the steps, and the text expected at the end.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("normalised");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("shown");
    // The limit holds after a normalisation that wrote a longer text; that
    // text can still be edited, just not made longer.
    QTest::newRow("GL1 5e3, digits typed at the end") << "txtGL1"
                                                      << "5e3"
                                                      << "end|type:999999999"
                                                      << "5000";
    // The new digit is refused. Inserting it and cutting the end would show "1500", so this row
    // tells the two behaviours apart.
    QTest::newRow("GL1 5e3, a digit typed at the start") << "txtGL1"
                                                         << "5e3"
                                                         << "home|type:1"
                                                         << "5000";
    QTest::newRow("GA 1e9, digits typed at the end") << "txtGA"
                                                     << "1e9"
                                                     << "end|type:99"
                                                     << "1000000000";
    // Covers a value that is both normalised and capped: 9e9 is rewritten as 32767, five
    // characters in a field limited to three.
    QTest::newRow("GL2 9e9 held at 32767, digits typed") << "txtGL2"
                                                         << "9e9"
                                                         << "end|type:1"
                                                         << "32767";
    QTest::newRow("GL1 5e3, the last digit deleted") << "txtGL1"
                                                     << "5e3"
                                                     << "end|backspace"
                                                     << "500";
    // Once the text is below the limit typing works again, but just up to the limit: "5000"
    // becomes "50", the first 7 gives "507" and the second finds no room.
    QTest::newRow("GL1 5e3, two deleted, two typed") << "txtGL1"
                                                     << "5e3"
                                                     << "end|backspace|backspace|type:77"
                                                     << "507";
    // The selected character is removed before the new one is counted, so replacing one by one is
    // allowed although the text stays at four characters, above the limit of three.
    QTest::newRow("GL1 5e3, one digit replaced") << "txtGL1"
                                                 << "5e3"
                                                 << "select:1,1|type:1"
                                                 << "5100";
    // Replacing everything brings the ordinary limit back: the first key removes the ten digits,
    // and the field then fills up to five characters.
    QTest::newRow("GA 1e9, all replaced by typing") << "txtGA"
                                                    << "1e9"
                                                    << "all|type:12345678"
                                                    << "12345";
    QTest::newRow("GA 1e9, a paste at the end") << "txtGA"
                                                << "1e9"
                                                << "end|paste:5"
                                                << "1000000000";
    // Replacing one digit frees one place, so one of the two pasted sevens goes in. The text keeps
    // its ten characters, already over the limit of five, but doesn't grow.
    QTest::newRow("GA 1e9, one digit replaced by a paste of two") << "txtGA"
                                                                  << "1e9"
                                                                  << "select:0,1|paste:77"
                                                                  << "7000000000";
    QTest::newRow("GL1 typed to its limit") << "txtGL1"
                                            << ""
                                            << "type:1234"
                                            << "123";
    // A paste keeps what fits, at the cursor.
    QTest::newRow("TN1 a long name pasted") << "txtTN1"
                                            << ""
                                            << "paste:Philadelphia Phillies"
                                            << "Philadelphia";
    QTest::newRow("TN1 a long name by the context menu") << "txtTN1"
                                                         << ""
                                                         << "menupaste:Philadelphia Phillies"
                                                         << "Philadelphia";
    // The four rows with the same long text send it in by four routes: Ctrl+V, the menu's Paste, a
    // drop and an input method. Each must cut it to the twelve letters of its first word.
    QTest::newRow("TN1 a long name dropped") << "txtTN1"
                                             << ""
                                             << "drop:Philadelphia Phillies"
                                             << "Philadelphia";
    QTest::newRow("TN1 a long name from an input method") << "txtTN1"
                                                          << ""
                                                          << "ime:Philadelphia Phillies"
                                                          << "Philadelphia";
    QTest::newRow("TN1 a long name pasted over a selection")
        << "txtTN1"
        << ""
        << "type:Braves|all|paste:Philadelphia Phillies"
        << "Philadelphia";
    // Two characters are present and the limit is three, so the 3 fits and the 4 is dropped.
    QTest::newRow("GL1 34 pasted after 12") << "txtGL1"
                                            << ""
                                            << "type:12|paste:34"
                                            << "123";
    // The cut is made in the pasted text, not at the end of the field: 7 goes in at the cursor and
    // 89 is dropped. Cutting the end of the combined text would leave "789".
    QTest::newRow("GL1 789 pasted before 12") << "txtGL1"
                                              << ""
                                              << "type:12|home|paste:789"
                                              << "712";
    // The date box isn't empty at the start, so its text is selected first and replaced. Ten
    // characters of date, a blank and one letter make up the limit of twelve.
    QTest::newRow("Date a long date pasted") << "txtDate"
                                             << ""
                                             << "all|paste:2026-09-27 evening"
                                             << "2026-09-27 e";
    QTest::newRow("GL1 a paste into a full field") << "txtGL1"
                                                   << ""
                                                   << "type:123|paste:4"
                                                   << "123";
    // A pasted line break ends the paste.
    QTest::newRow("TN1 LF") << "txtTN1"
                            << ""
                            << "paste:Bra\nves"
                            << "Bra";
    QTest::newRow("TN1 CR") << "txtTN1"
                            << ""
                            << "paste:Bra\rves"
                            << "Bra";
    // The paste stops at the CR, the first of the two characters, so a pair has the same effect as
    // either character alone.
    QTest::newRow("TN1 CR LF") << "txtTN1"
                               << ""
                               << "paste:Bra\r\nves"
                               << "Bra";
    // U+2028 and U+2029 are Unicode's line and paragraph separators. They end a paste just as LF
    // and CR do.
    QTest::newRow("TN1 U+2028") << "txtTN1"
                                << "" << QString("paste:Bra") + QChar(0x2028) + "ves"
                                << "Bra";
    QTest::newRow("TN1 U+2029") << "txtTN1"
                                << "" << QString("paste:Bra") + QChar(0x2029) + "ves"
                                << "Bra";
    // With the break at the very start nothing is pasted, and the text typed before stays as it
    // was.
    QTest::newRow("TN1 a line break behind typed text") << "txtTN1"
                                                        << ""
                                                        << "type:At|paste:\nlanta"
                                                        << "At";
    QTest::newRow("GL1 a line break dropped") << "txtGL1"
                                              << ""
                                              << "drop:1\n2"
                                              << "1";
    // The limit counts code points, not UTF-16 units.
    QTest::newRow("TN1 twelve emoji pasted") << "txtTN1"
                                             << ""
                                             << "paste:" + Emoji(12) << Emoji(12);
    QTest::newRow("TN1 thirteen emoji pasted") << "txtTN1"
                                               << ""
                                               << "paste:" + Emoji(13) << Emoji(12);
    // Eleven letters leave one place, and one emoji fills it: twelve code points, but thirteen
    // UTF-16 units. A limit counted in units would have to refuse or split the emoji.
    QTest::newRow("TN1 an emoji after eleven letters")
        << "txtTN1"
        << ""
        << "type:abcdefghijk|paste:" + Emoji(2) << "abcdefghijk" + Emoji(1);
  }
  void typingAndPasting() {
    QFETCH(QString, field);
    QFETCH(QString, normalised);
    QFETCH(QString, steps);
    QFETCH(QString, shown);
    QLineEdit* e = edit(field.toLatin1());
    // Leaving by Tab makes the form normalise the text, and Shift+Tab comes back to the same box.
    // Gaining the focus this way selects the whole text, so the rows begin with a step that places
    // the cursor or sets the selection.
    if (!normalised.isEmpty()) {
      type(field.toLatin1(), normalised);
      QTest::keyClick(e, Qt::Key_Tab);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
      // Guards the way back. If the focus had landed elsewhere, the steps would run on a box the
      // user isn't in, and the row would test something else.
      QCOMPARE(QApplication::focusWidget(), e);
    } else {
      e->setFocus(Qt::TabFocusReason);
    }
    edit(e, steps);
    QCOMPARE(e->text(), shown);
  }

  void enterRunsTheUpdate_data() {
    QTest::addColumn<QString>("field");
    for (const char* f : kFields) QTest::newRow(f) << QString(f);
  }
  void enterRunsTheUpdate() {
    QFETCH(QString, field);
    // setText fills the boxes without focus changes or key presses, so the values reach the
    // results solely through the Enter key sent below.
    for (auto [f, text] :
         {std::pair{"txtGL1", "6"}, {"txtGL2", "7"}, {"txtGE", "0"}, {"txtGA", "1.5"}})
      edit(f)->setText(text);
    QLineEdit* e = edit(field.toLatin1());
    e->setFocus(Qt::TabFocusReason);
    // The spies are created just before the key press and so count nothing from the preparation
    // above.
    QSignalSpy reached(e, &QLineEdit::returnPressed);
    QSignalSpy update(button("ComUpdateOutput"), &QPushButton::clicked);
    QSignalSpy check(button("CheckInput"), &QPushButton::clicked);
    QSignalSpy reset(button("CmReset"), &QPushButton::clicked);
    QTest::keyClick(e, Qt::Key_Return);
    // The figures can be checked against each other: 0.7880 + 0.2120 = 1, the third is 1 / Q, and
    // the fourth, P / Q, is one less than the third because (1 - Q) / Q = 1 / Q - 1.
    QCOMPARE(results(), QString("0.7880|0.2120|4.7175|3.7175|5|6|8|9"));
    QCOMPARE(reached.count(), 1);  // the key still reaches the box
    // Enter in a field runs the update without pressing a button. Counts can't be negative, so a
    // sum of zero proves that each of the three is zero.
    QCOMPARE(update.count() + check.count() + reset.count(), 0);
    QCOMPARE(QApplication::focusWidget(), e);
  }

  // How the focus leaves txtGL1 after "7th" was typed, and whether that
  // counts as leaving the field.
  void lostFocus_data() {
    QTest::addColumn<QString>("how");
    // True where the form is expected to store and rewrite the text as 7; false where the focus
    // goes away just for a while, or not at all, and "7th" must stay as typed.
    QTest::addColumn<bool>("normalised");
    QTest::newRow("Tab") << "tab" << true;
    QTest::newRow("Shift+Tab") << "backtab" << true;
    QTest::newRow("click on a field") << "click field" << true;
    QTest::newRow("click on Reset") << "click reset" << true;
    QTest::newRow("click on a label") << "click label" << false;
    QTest::newRow("menu opened by mouse") << "menu mouse" << false;
    QTest::newRow("Alt+F") << "alt f" << false;
    QTest::newRow("Ctrl+P") << "ctrl p" << false;
    QTest::newRow("About box") << "about" << false;
  }
  void lostFocus() {
    QFETCH(QString, how);
    QFETCH(bool, normalised);
    type("txtGL1", "7th");
    QLineEdit* gl1 = edit("txtGL1");
    // Must exist before a step opens a modal box, since such a box holds up the test until
    // something closes it. closed() then tells how many were closed.
    ModalCloser closer;
    if (how == "tab") {
      QTest::keyClick(gl1, Qt::Key_Tab);
    } else if (how == "backtab") {
      QTest::keyClick(gl1, Qt::Key_Backtab, Qt::ShiftModifier);
    } else if (how == "click field") {
      QTest::mouseClick(edit("txtTN1"), Qt::LeftButton);
    } else if (how == "click reset") {
      QTest::mouseClick(button("CmReset"), Qt::LeftButton);
    } else if (how == "click label") {
      QTest::mouseClick(label("Label5"), Qt::LeftButton);
    } else if (how == "menu mouse") {
      QMenuBar* bar = w_->menuBar();
      // actionGeometry gives the first menu's title in the menu bar's own coordinates, the ones
      // mouseClick expects, so the click lands in the middle of that title.
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions()[0]).center());
      QTRY_VERIFY(QApplication::activePopupWidget());
      QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
      QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    } else if (how == "alt f") {
      QTest::keyClick(gl1, Qt::Key_F, Qt::AltModifier);
      QTRY_VERIFY(QApplication::activePopupWidget());
      QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
      // The first Esc closes the popup but leaves the menu bar active, so a second one goes to the
      // bar to hand the keyboard back.
      QTest::keyClick(w_->menuBar(), Qt::Key_Escape);
    } else if (how == "ctrl p") {
      QTest::keyClick(gl1, Qt::Key_P, Qt::ControlModifier);
      QCOMPARE(closer.closed(), 1);  // no printer here: the failure box
    } else if (how == "about") {
      // Calls the command directly, so the box alone takes the focus, with no menu involved.
      w_->AboutCommand();
      QCOMPARE(closer.closed(), 1);
    }
    // A fresh RaceState holds 0 here, so 0 means the typed text was never stored.
    QCOMPARE(race_->GL1, normalised ? 7 : 0);
    // Reset empties the boxes, so there is no text left to compare after it. The 7 checked above
    // still shows that the field was left, and its value stored, before Reset did its work.
    if (how != "click reset") QCOMPARE(gl1->text(), QString(normalised ? "7" : "7th"));
  }

  // The menu bar or a popup takes the focus from txtGL1 after "7th" was
  // typed (or from txtTN1 after "Mets"); where the focus lands next decides
  // whether the field was left.
  void lostFocusAfterTheMenuBar_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("focus");  // where the focus ends
    // Coming back to the same field must not count as leaving it, however many menus were opened
    // in between; arriving at any other control must.
    QTest::addColumn<bool>("left");      // the field's LostFocus ran
    QTest::newRow("Alt, click on txtGL2") << "txtGL1"
                                          << "alt|click:txtGL2"
                                          << "txtGL2" << true;
    QTest::newRow("Alt+F Esc, click on txtGL2") << "txtGL1"
                                                << "alt f|esc|click:txtGL2"
                                                << "txtGL2" << true;
    QTest::newRow("menu by mouse, Esc, click on txtGL2") << "txtGL1"
                                                         << "menu|esc|click:txtGL2"
                                                         << "txtGL2" << true;
    QTest::newRow("Alt+F Esc, click on Reset") << "txtGL1"
                                               << "alt f|esc|click:CmReset"
                                               << "CmReset" << true;
    QTest::newRow("Alt+F Esc, click on the same field") << "txtGL1"
                                                        << "alt f|esc|click:txtGL1"
                                                        << "txtGL1" << false;
    QTest::newRow("Alt+F Esc Esc, back by keyboard") << "txtGL1"
                                                     << "alt f|esc|esc"
                                                     << "txtGL1" << false;
    QTest::newRow("Alt+F Esc Esc, then Tab") << "txtGL1"
                                             << "alt f|esc|esc|tab"
                                             << "txtGL2" << true;
    QTest::newRow("menu by mouse, Esc Esc, then Shift+Tab") << "txtGL1"
                                                            << "menu|esc|esc|backtab"
                                                            << "CmReset" << true;
    QTest::newRow("Alt twice, back by keyboard") << "txtGL1"
                                                 << "alt|alt"
                                                 << "txtGL1" << false;
    QTest::newRow("another window, then a click on txtGL2") << "txtGL1"
                                                            << "other window|click:txtGL2"
                                                            << "txtGL2" << true;
    QTest::newRow("name: Alt+F Esc, click on txtTN2") << "txtTN1"
                                                      << "alt f|esc|click:txtTN2"
                                                      << "txtTN2" << true;
    QTest::newRow("name: menu by mouse, Esc, click on txtGL1") << "txtTN1"
                                                               << "menu|esc|click:txtGL1"
                                                               << "txtGL1" << true;
    QTest::newRow("name: Alt+F Esc, click on the same field") << "txtTN1"
                                                              << "alt f|esc|click:txtTN1"
                                                              << "txtTN1" << false;
  }
  void lostFocusAfterTheMenuBar() {
    QFETCH(QString, field);
    QFETCH(QString, steps);
    QFETCH(QString, focus);
    QFETCH(bool, left);
    const bool name = field == "txtTN1";
    type(field.toLatin1(), name ? "Mets" : "7th");
    // Held outside the loop, so the second window stays alive through the remaining steps and is
    // destroyed when the test ends.
    std::unique_ptr<QWidget> other;
    for (const QString& step : steps.split('|')) {
      if (step == "alt") {
        key(Qt::Key_Alt);
      } else if (step == "alt f") {
        key(Qt::Key_F, Qt::AltModifier);
        // Opening the popup may take a moment, and key() sends the next Esc to whatever popup is
        // active. Without the wait the Esc could go to the text box instead.
        QTRY_VERIFY(QApplication::activePopupWidget());
      } else if (step == "menu") {
        QMenuBar* bar = w_->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions()[0]).center());
        QTRY_VERIFY(QApplication::activePopupWidget());
      } else if (step == "esc") {
        key(Qt::Key_Escape);
      } else if (step == "tab") {
        key(Qt::Key_Tab);
      } else if (step == "backtab") {
        key(Qt::Key_Backtab, Qt::ShiftModifier);
      } else if (step == "other window") {
        other = std::make_unique<QWidget>();
        other->show();
        other->activateWindow();
        // Waits until the form has really lost the activation. Going straight back might never
        // take the focus from the field, and the row would then test nothing.
        QVERIFY(QTest::qWaitForWindowActive(other.get()));
        w_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w_.get()));
      } else if (step.startsWith("click:")) {
        // "click:" has six characters, so mid(6) is the object name of the widget to click.
        QTest::mouseClick(w_->findChild<QWidget*>(step.mid(6)), Qt::LeftButton);
      }
    }
    // Retried for a while, because the focus may move when later events are handled and not during
    // the click or key press itself.
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), focus);
    if (name) {
      QCOMPARE(race_->TN1, std::string(left ? "Mets" : ""));
    } else {
      QCOMPARE(race_->GL1, left ? 7 : 0);
      // The test looks at the steps, not at where the focus ends. The row that reaches CmReset by
      // Shift+Tab never presses it, so its text is still compared; the row that clicks it has had
      // its text cleared.
      if (!steps.contains("CmReset")) QCOMPARE(edit("txtGL1")->text(), QString(left ? "7" : "7th"));
    }
  }

  void menuItemsByAccessKeys_data() {
    QTest::addColumn<int>("menuKey");
    QTest::addColumn<int>("itemKey");
    QTest::addColumn<QString>("action");
    QTest::newRow("Alt+F R") << int(Qt::Key_F) << int(Qt::Key_R) << "PrintSetup";
    QTest::newRow("Alt+F P") << int(Qt::Key_F) << int(Qt::Key_P) << "Print";
    QTest::newRow("Alt+F X") << int(Qt::Key_F) << int(Qt::Key_X) << "Exit";
    QTest::newRow("Alt+H T") << int(Qt::Key_H) << int(Qt::Key_T) << "Test";
    QTest::newRow("Alt+H A") << int(Qt::Key_H) << int(Qt::Key_A) << "About";
  }
  void menuItemsByAccessKeys() {
    QFETCH(int, menuKey);
    QFETCH(int, itemKey);
    QFETCH(QString, action);
    // The action's name is also that of a local variable, so the member function needs this->. The
    // spy is made before the menu opens and sees each trigger.
    QSignalSpy chosen(this->action(action.toLatin1()), &QAction::triggered);
    // Some of these items open a modal box; without the closer the test would stay inside it.
    ModalCloser closer;
    QTest::keyClick(edit("txtGL1"), Qt::Key(menuKey), Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget());
    // Inside an open menu the letter alone chooses the item, so it is sent without Alt.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key(itemKey));
    QTRY_COMPARE(chosen.count(), 1);
    if (action == "Exit") QTRY_VERIFY(!w_->isVisible());
  }

  void menusInOrder() {
    QStringList seen;
    // Flattens the menu bar into one list, so a single comparison covers texts, access keys,
    // order, separators and shortcuts. An item without a shortcut keeps the blank placed before
    // it, hence "&Test " in the expected list.
    for (QAction* menu : w_->menuBar()->actions()) {
      seen << menu->text();
      for (QAction* item : menu->menu()->actions())
        seen << (item->isSeparator() ? QString("-")
                                     : item->text() + " " + item->shortcut().toString());
    }
    QCOMPARE(seen, QStringList({"&File", "P&rint Setup ", "&Print... Ctrl+P", "-", "E&xit ",
                                "&Help", "&Test ", "&About... "}));
  }

  void aboutBox() {
    QString text, title;
    bool plain = false;
    QMessageBox::StandardButtons buttons;
    // Runs while the box is open. The values are copied out, since the box may no longer be there
    // once trigger() returns, and a failed QVERIFY in here leaves the lambda alone and not the
    // test.
    ModalCloser closer([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box);
      text = box->text();
      title = box->windowTitle();
      plain = box->icon() == QMessageBox::NoIcon && box->iconPixmap().isNull();
      buttons = box->standardButtons();
    });
    action("About")->trigger();
    // Shows that a box really appeared. Without one the callback would never run, and the
    // variables compared below would hold their initial values.
    QCOMPARE(closer.closed(), 1);
    QCOMPARE(title, QString("Karvolt"));
    QVERIFY(plain);
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // As a reader sees the box: one empty line after each of the first three
    // lines, three after the contact line, none between the two model lines.
    QCOMPARE(text, QString("Karvolt - Baseball probability, for Linux desktops with Qt 6\n"
                           "\n"
                           "Karvolt Version 3.0, last revised: 2000-05-07, 1600 hours\n"
                           "\n"
                           "Copyright (C) 2026 the Karvolt developers. GNU GPL v3 or later.\n"
                           "\n"
                           "Contact: the Karvolt developers, through the project's issue tracker.\n"
                           "\n"
                           "\n"
                           "\n"
                           "Uses a bivariate binomial distribution as a model,\n"
                           "and assumes each game is a 50-50 chance."));
    QVERIFY(!text.contains('\r'));
  }

  // On a real X server with no window manager nobody gives the keyboard back
  // to the window when a box closes: the window takes it itself, so that its
  // menus and Ctrl+P work again without a click.
  void keyboardBackAfterABox() {
    // Other platform plugins, such as offscreen, have no X server behind them, so the situation to
    // be tested can't arise there.
    if (QGuiApplication::platformName() != "xcb") QSKIP("needs a real X server");
    QCOMPARE(QApplication::activeWindow(), w_.get());
    ModalCloser closer;
    action("About")->trigger();
    QCOMPARE(closer.closed(), 1);
    // An X server reports a change of activation by a later event, so the check is repeated until
    // it comes or the time is up.
    QTRY_COMPARE(QApplication::activeWindow(), w_.get());
  }

  // A screenshot of the window: the client area, a frame's inside and a text
  // box share one background, the palette's Base, and the labels draw in its
  // Text, whatever the scheme; buttons keep their own colours.
  void windowColours_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("the style's palette") << false;
    QTest::newRow("a dark scheme") << true;
  }
  void windowColours() {
    QFETCH(bool, dark);
    const QPalette before = QApplication::palette();
    // The palette belongs to the whole application and would colour the tests that follow. The
    // guard also runs when a failed comparison returns early, and processing the events lets the
    // widgets take the old colours back.
    auto restore = qScopeGuard([&] {
      QApplication::setPalette(before);
      QCoreApplication::processEvents();
    });
    if (dark) {
      // Each role set here gets a colour of its own, so a widget that draws with the wrong role
      // shows a pixel that matches none of the expected ones.
      QPalette scheme = before;
      scheme.setColor(QPalette::Base, QColor(30, 32, 40));
      scheme.setColor(QPalette::Text, QColor(230, 230, 200));
      scheme.setColor(QPalette::Window, QColor(60, 60, 60));
      scheme.setColor(QPalette::WindowText, QColor(200, 200, 200));
      scheme.setColor(QPalette::Button, QColor(90, 90, 100));
      scheme.setColor(QPalette::ButtonText, QColor(250, 250, 250));
      QApplication::setPalette(scheme);
      QCoreApplication::processEvents();  // widgets take it from a posted event
    }
    const QColor base = QApplication::palette().color(QPalette::Base);
    const QColor text = QApplication::palette().color(QPalette::Text);
    // A condition for the checks below: if Base and Window were the same colour, a client area
    // drawn in Window would pass unnoticed.
    QVERIFY(base != QApplication::palette().color(QPalette::Window));
    QWidget* top = w_.get();
    QWidget* client = w_->centralWidget();
    auto* frame1 = w_->findChild<QGroupBox*>("Frame1");
    auto* frame2 = w_->findChild<QGroupBox*>("Frame2");
    // The grab is a picture of this moment. After the marks change below, the window has to be
    // grabbed again.
    QImage shot = w_->grab().toImage();
    QCOMPARE(PixelAt(shot, top, client, QPoint(client->width() - 3, client->height() - 3)), base);
    QCOMPARE(PixelAt(shot, top, client, QPoint(3, frame1->height() + 3)), base);  // between
    QCOMPARE(PixelAt(shot, top, frame1, QPoint(12, 100)), base);
    QCOMPARE(PixelAt(shot, top, frame2, QPoint(12, 100)), base);
    QLineEdit* box = edit("txtGL1");
    // The box is empty at this point, and the point lies near its right edge, half way down, clear
    // of the border.
    QCOMPARE(PixelAt(shot, top, box, QPoint(box->width() - 8, box->height() / 2)), base);
    QPushButton* check = button("CheckInput");
    QVERIFY(PixelAt(shot, top, check, QPoint(6, check->height() / 2)) != base);
    for (const char* name : {"Label1", "LabelGE", "Label5", "Label12"}) {
      // Checked twice, in the palette and in the pixels: the first says which colour the label is
      // meant to use, the second that it is the one drawn.
      QCOMPARE(TextColour(label(name)), text);
      QCOMPARE(FarthestPixel(shot, top, label(name), base), text);
    }

    // The checks' fixed colours stay: red on error, black (not the scheme's
    // text colour) without.
    type("txtGL1", "3");
    type("txtGL2", "5");
    // 4 games against each other are more than the 3 entered in txtGL1, so the check marks the
    // field. The 2 entered further down fits and takes the mark's colour away again.
    type("txtGE", "4");
    QTest::mouseClick(check, Qt::LeftButton);
    shot = w_->grab().toImage();
    QCOMPARE(FarthestPixel(shot, top, label("LabelGE"), base), QColor(128, 0, 0));
    QCOMPARE(FarthestPixel(shot, top, edit("txtGE"), base), QColor(128, 0, 0));
    // The mark's own label isn't turned red; it draws in the palette's text colour, like the
    // ordinary captions.
    QCOMPARE(FarthestPixel(shot, top, label("LabelGEEr"), base), text);
    type("txtGE", "2");
    QTest::mouseClick(check, Qt::LeftButton);
    // Read from the palette, not from a picture. Black is compared as a fixed value, so under the
    // dark scheme this fails if the field goes back to the scheme's text colour instead.
    QCOMPARE(TextColour(label("LabelGE")), QColor(0, 0, 0));
    QCOMPARE(TextColour(edit("txtGE")), QColor(0, 0, 0));
  }

  // Enter on a focused button presses it, as Space does; Esc presses none.
  void keysOnAFocusedButton_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("results");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("gl1");
    const QString shown = "0.7880|0.2120|4.7175|3.7175|5|6|8|9";
    // Every row starts from filled results with a faulty txtGE. A check adds the mark and keeps
    // the results, an update adds the mark and clears them, and a reset clears results and fields.
    // The Esc rows show that starting state unchanged.
    const struct {
      const char* name;
      int key;
      QString results, mark, gl1;
    } rows[] = {
        {"CheckInput", Qt::Key_Return, shown, "ERROR -->", "6"},
        {"CheckInput", Qt::Key_Enter, shown, "ERROR -->", "6"},
        {"CheckInput", Qt::Key_Space, shown, "ERROR -->", "6"},
        {"CheckInput", Qt::Key_Escape, shown, "", "6"},
        {"ComUpdateOutput", Qt::Key_Return, "|||||||", "ERROR -->", "6"},
        {"ComUpdateOutput", Qt::Key_Enter, "|||||||", "ERROR -->", "6"},
        {"ComUpdateOutput", Qt::Key_Escape, shown, "", "6"},
        {"CmReset", Qt::Key_Return, "|||||||", "", ""},
        {"CmReset", Qt::Key_Enter, "|||||||", "", ""},
        {"CmReset", Qt::Key_Escape, shown, "", "6"},
    };
    for (const auto& r : rows)
      QTest::addRow("%s, %s", r.name, qPrintable(QKeySequence(r.key).toString()))
          << r.name << r.key << r.results << r.mark << r.gl1;
  }
  void keysOnAFocusedButton() {
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(QString, results);
    QFETCH(QString, mark);
    QFETCH(QString, gl1);
    action("Test")->trigger();
    edit("txtGE")->setText("9");  // a check marks it, an update clears the results
    // The local `button` is the name from the row and hides the member function, hence this->.
    QPushButton* b = this->button(button.toLatin1());
    b->setFocus(Qt::TabFocusReason);
    int clicks = 0;
    // The focused button counts 1 and any other 100, so one number shows both kinds of mistake: 2
    // would be a double click, 100 the wrong button, 101 the right one plus another.
    for (QPushButton* any : w_->findChildren<QPushButton*>())
      connect(any, &QPushButton::clicked, this, [&, any] { clicks += any == b ? 1 : 100; });
    // Key_Enter is the Enter key on the number pad, which a keyboard reports with the keypad
    // modifier; Key_Return is the main one and has none.
    QTest::keyClick(b, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(clicks, key == Qt::Key_Escape ? 0 : 1);
    QCOMPARE(this->results(), results);
    QCOMPARE(label("LabelGEEr")->text(), mark);
    QCOMPARE(edit("txtGL1")->text(), gl1);
    QCOMPARE(QApplication::focusWidget(), b);
  }

  // What a screen reader hears for the marks and results: what the label
  // shows (or that it is empty, never the frame's title), described by the
  // caption beside it or, for a mark, the caption of its field.
  void accessibleLabels_data() {
    // The steps in `before` bring the form into the state to be read; an empty string means the
    // form as it was first shown.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("description");
    const QString p = "= P, Probability that 1st place team beats 2nd place team";
    const QString ge = "Games left to play each other:";
    const QString ga = "Games 1st place team is ahead:";
    QTest::newRow("P at start") << ""
                                << "empty"
                                << "LabelP" << p;
    QTest::newRow("P after Test") << "test"
                                  << "0.7880"
                                  << "LabelP" << p;
    QTest::newRow("P after Test and Reset") << "test|reset"
                                            << "empty"
                                            << "LabelP" << p;
    QTest::newRow("P after an engine failure") << "test|fail"
                                               << "empty"
                                               << "LabelP" << p;
    QTest::newRow("1/Q after Test") << "test"
                                    << "4.7175"
                                    << "Label1oQ"
                                    << "= 1 / Q";
    QTest::newRow("MNW2 at start") << ""
                                   << "empty"
                                   << "LabelMNW2"
                                   << "= Magic number to win for 2nd place team";
    QTest::newRow("MNW2 after Test") << "test"
                                     << "9"
                                     << "LabelMNW2"
                                     << "= Magic number to win for 2nd place team";
    QTest::newRow("GE mark at start") << ""
                                      << "empty"
                                      << "LabelGEEr" << ge;
    QTest::newRow("GE mark on error") << "ge error"
                                      << "ERROR -->"
                                      << "LabelGEEr" << ge;
    // The mark is set first and then removed by Test, so the label has to go back to "empty" and
    // not keep the name it had while marked.
    QTest::newRow("GE mark cleared by Test") << "ge error|test"
                                             << "empty"
                                             << "LabelGEEr" << ge;
    QTest::newRow("GA mark at start") << ""
                                      << "empty"
                                      << "LabelGAEr" << ga;
    QTest::newRow("GA mark on error") << "ga error"
                                      << "ERROR -->"
                                      << "LabelGAEr" << ga;
  }
  void accessibleLabels() {
    QFETCH(QString, before);
    QFETCH(QString, name);
    QFETCH(QString, label);
    QFETCH(QString, description);
    ModalCloser closer;
    for (const QString& step : before.split('|', Qt::SkipEmptyParts)) {
      if (step == "test") action("Test")->trigger();
      if (step == "reset") QTest::mouseClick(button("CmReset"), Qt::LeftButton);
      if (step == "ge error" || step == "ga error") {
        edit("txtGL1")->setText("6");
        edit("txtGL2")->setText("7");
        // Each kind of error changes one value and leaves the other good. Beside 6 and 7, the 8 is
        // too many games for txtGE, and 1 is refused for txtGA where 1.5 is accepted.
        edit("txtGE")->setText(step == "ge error" ? "8" : "0");
        edit("txtGA")->setText(step == "ga error" ? "1" : "1.5");
        QTest::mouseClick(button("CheckInput"), Qt::LeftButton);
      }
      if (step == "fail") {
        // Values that fit the field's three characters but are too large for the calculation. The
        // failure box opens during enter() and is closed by `closer`, so the label is read after
        // the results were cleared.
        edit("txtGL1")->setText("512");
        edit("txtGL2")->setText("512");
        enter("txtGL1");
        QCOMPARE(closer.closed(), 1);
      }
    }
    // Asks for the same accessibility object a screen reader would use, so the test covers what is
    // reported and not just the properties set on the label.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(this->label(label.toLatin1()));
    QVERIFY(a);
    QCOMPARE(a->text(QAccessible::Name), name);
    QCOMPARE(a->text(QAccessible::Description), description);
  }

  // The About box keeps its lines whole where the screen has room for the
  // longest, and its OK button is a plain one. Run once per scale factor.
  void aboutBoxKeepsItsLines() {
    int label_width = 0, box_width = 0, screen_width = 0, longest = 0;
    bool plain_ok = false;
    ModalCloser closer([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box);
      // The name QMessageBox gives its own text label. It is an internal name of Qt, so the
      // QVERIFY below reports it clearly if the label isn't found.
      auto* text = box->findChild<QLabel*>("qt_msgbox_label");
      QVERIFY(text);
      label_width = text->width();
      box_width = box->frameGeometry().width();
      screen_width = box->screen()->availableGeometry().width();
      // Each line is measured by itself in the label's own font. The widest one is the width the
      // label needs to show the text without wrapping.
      for (const QString& line : box->text().split('\n'))
        longest = std::max(longest, QFontMetrics(text->font()).horizontalAdvance(line));
      plain_ok = box->button(QMessageBox::Ok)->icon().isNull();
    });
    action("About")->trigger();
    QCOMPARE(closer.closed(), 1);
    QVERIFY(plain_ok);
    QVERIFY2(box_width <= screen_width, qPrintable(QString::number(box_width)));
    // The part of the box outside the label is box_width - label_width, and what the screen leaves
    // beyond it is the most a label can get. With a screen of 1000, a box of 760 and a label of
    // 700, that is 940: a longest line of 700 passes, one of 720 fails.
    QVERIFY2(label_width >= std::min(longest, screen_width - (box_width - label_width)),
             qPrintable(QString("label %1, longest line %2").arg(label_width).arg(longest)));
  }

  void testCommandTwice() {
    // The second round starts from the boxes, race and results the first one left, so anything
    // that piles up or depends on an empty form shows as a difference.
    for (int round = 0; round < 2; ++round) {
      action("Test")->trigger();
      QCOMPARE(results(), QString("0.7880|0.2120|4.7175|3.7175|5|6|8|9"));
    }
    QStringList texts;
    for (const char* f : kFields) texts << edit(f)->text();
    QCOMPARE(texts.join('|'), QString("6|7|0|1.5|Braves|Giants|1993-09-27"));
    QCOMPARE(race_->TN1, std::string("Braves"));
    // The lead is held as a count of half games: 1.5 in the box is stored as 3, a whole number.
    QCOMPARE(race_->GA2, 3);
  }

  void testClearsARedMark() {
    type("txtGL1", "3");
    type("txtGL2", "5");
    type("txtGE", "4");
    QTest::mouseClick(button("CheckInput"), Qt::LeftButton);
    QCOMPARE(label("LabelGEEr")->text(), QString("ERROR -->"));
    QCOMPARE(TextColour(edit("txtGE")), QColor(128, 0, 0));
    QCOMPARE(TextColour(label("LabelGE")), QColor(128, 0, 0));
    // Test fills in values that pass the check, so it must also remove the mark text and both red
    // colours left by the earlier error.
    action("Test")->trigger();
    QCOMPARE(label("LabelGEEr")->text(), QString());
    QCOMPARE(TextColour(edit("txtGE")), QColor(0, 0, 0));
    QCOMPARE(TextColour(label("LabelGE")), QColor(0, 0, 0));
  }

  void resetKeepsTheRaceAndTheMarks() {
    action("Test")->trigger();
    edit("txtGE")->setText("9");
    QTest::mouseClick(button("CheckInput"), Qt::LeftButton);
    // A copy, not a reference, so it keeps the values from before the reset for the comparisons
    // below.
    const RaceState before = *race_;
    QTest::mouseClick(button("CmReset"), Qt::LeftButton);
    for (const char* f : kFields)
      if (QByteArray(f) != "txtDate") QVERIFY2(edit(f)->text().isEmpty(), f);
    QCOMPARE(edit("txtDate")->text(), Today());
    QCOMPARE(results(), QString("|||||||"));
    // Reset empties the fields and the results but leaves the error mark, its colour and the
    // stored race alone. A later Enter or Test is what renews them.
    QCOMPARE(label("LabelGEEr")->text(), QString("ERROR -->"));
    QCOMPARE(TextColour(edit("txtGE")), QColor(128, 0, 0));
    QCOMPARE(race_->GE, before.GE);
    QCOMPARE(race_->TN1, std::string("Braves"));
    QCOMPARE(race_->MNT2, before.MNT2);
    QCOMPARE(race_->GEError, before.GEError);
  }

  void resetThenEnterShowsTheLevelRace() {
    action("Test")->trigger();
    QTest::mouseClick(button("CmReset"), Qt::LeftButton);
    edit("txtGA")->setFocus(Qt::TabFocusReason);
    enter("txtGA");
    // The emptied fields are read as zeros, not as the values still stored in the race. With both
    // teams level P and Q are 0.5, so 1 / Q is 2 and P / Q is 1, and one win decides: 0 to tie, 1
    // to win.
    QCOMPARE(results(), QString("0.5000|0.5000|2.0000|1.0000|0|1|0|1"));
    for (const char* f : {"txtGL1", "txtGL2", "txtGE", "txtGA"}) QCOMPARE(edit(f)->text(), "0");
  }

  void engineFailureShowsTheBoxBeforeClearing() {
    action("Test")->trigger();
    QString text, during;
    ModalCloser closer([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box && box->windowTitle() == "Karvolt" && box->icon() == QMessageBox::NoIcon);
      QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
      text = box->text();
      // Taken while the box is still open: the old results have to be visible then and disappear
      // after it closes. Reading them just at the end couldn't show that order.
      during = results();
    });
    edit("txtGL1")->setText("512");
    edit("txtGL2")->setText("512");
    enter("txtGL1");
    QCOMPARE(closer.closed(), 1);
    QCOMPARE(text, QString("\"Overflow\"\n\nInput numbers are too large!"));
    QCOMPARE(during, QString("0.7880|0.2120|4.7175|3.7175|5|6|8|9"));
    QCOMPARE(results(), QString("|||||||"));
  }

  void resizingMovesNothing() {
    const QRect before = button("CmReset")->geometry();
    // Smaller than the client area, then larger further down. The short waits let the resize
    // events be handled before the geometry is read, since a layout would move the button at that
    // point.
    w_->resize(200, 150);
    QTest::qWait(20);
    QCOMPARE(button("CmReset")->geometry(), before);
    w_->resize(900, 800);
    QTest::qWait(20);
    QCOMPARE(button("CmReset")->geometry(), before);
  }

  void accessibleNames() {
    const std::pair<const char*, const char*> fields[] = {
        {"txtGL1", "Label1"}, {"txtGL2", "Label2"},  {"txtGE", "LabelGE"},  {"txtGA", "LabelGA"},
        {"txtTN1", "Label4"}, {"txtTN2", "Label13"}, {"txtDate", "Label14"}};
    // Compares with the caption's current text, so rewording a caption needs no change here as
    // long as the accessible name follows it.
    for (auto [field, caption] : fields)
      QCOMPARE(edit(field)->accessibleName(), label(caption)->text());
    QCOMPARE(label("LabelP")->accessibleDescription(),
             QString("= P, Probability that 1st place team beats 2nd place team"));
    QCOMPARE(label("LabelMNW2")->accessibleDescription(),
             QString("= Magic number to win for 2nd place team"));
  }

  // No caption touches a frame's border: the frame's own drawing (without
  // its children) is plain background under and around every caption label,
  // and around its title. Run once per scale factor.
  void framesClearOfCaptions() {
    for (QGroupBox* frame : w_->findChildren<QGroupBox*>()) {
      const qreal dpr = frame->devicePixelRatioF();
      // Draws the frame alone: passing DrawWindowBackground without DrawChildren leaves out the
      // labels, whose text would otherwise be taken for a line. The image is made in device
      // pixels, so a thin border isn't lost at higher scale factors.
      auto render = [&] {
        QImage image(frame->size() * dpr, QImage::Format_ARGB32);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        frame->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        return image;
      };
      const QImage titled = render();
      const QString title = frame->title();
      // Drawing once more without a title shows which pixels belong to it. The title is put back
      // at once, before any check can leave the function.
      frame->setTitle(QString());
      const QImage untitled = render();
      frame->setTitle(title);
      // The middle of the frame serves as the sample of plain background; children aren't drawn,
      // so no caption can cover it.
      const QColor background = titled.pixelColor(titled.width() / 2, titled.height() / 2);
      auto is_background = [&](const QImage& image, int x, int y) {
        return image.pixelColor(x, y) == background;
      };
      auto device = [&](QRect r) {
        // Scales to device pixels and clips to the image, so a label close to the edge never leads
        // to reading a pixel outside it.
        return QRect(QPointF(QPointF(r.topLeft()) * dpr).toPoint(), r.size() * dpr) & titled.rect();
      };
      for (QLabel* l : frame->findChildren<QLabel*>()) {
        // Marks and results are empty at the start. They draw nothing a border could touch, so
        // they are left out.
        if (l->text().isEmpty()) continue;
        const QFontMetrics fm(l->font());
        const QRect text(l->pos(), QSize(fm.horizontalAdvance(l->text()), fm.height()));
        // The measured text is widened by one logical pixel on each side: a line right beside the
        // letters counts as touching too.
        const QRect around = device(text.adjusted(-1, -1, 1, 1));
        for (int y = around.top(); y <= around.bottom(); ++y)
          for (int x = around.left(); x <= around.right(); ++x)
            QVERIFY2(is_background(titled, x, y),
                     qPrintable(
                         QString("%1 touches a line at %2,%3").arg(l->objectName()).arg(x).arg(y)));
      }
      // The title's own pixels (those that go with it), and around them no
      // pixel that stays as it is when the title goes: no line.
      QRect glyphs;
      for (int y = 0; y < titled.height(); ++y)
        for (int x = 0; x < titled.width(); ++x)
          if (!is_background(titled, x, y) && is_background(untitled, x, y))
            glyphs |= QRect(x, y, 1, 1);
      // Without this an untitled frame, or a title that isn't drawn, would give an empty
      // rectangle, and the loop below would have nothing proper to check.
      QVERIFY2(!glyphs.isEmpty(), qPrintable(frame->objectName()));
      const QRect around = glyphs.adjusted(-dpr, -dpr, dpr, dpr) & titled.rect();
      // A pixel is accepted if it is background or if it changes when the title goes, which makes
      // it part of the title. One that isn't background and looks the same in both pictures is a
      // line, and fails.
      for (int y = around.top(); y <= around.bottom(); ++y)
        for (int x = around.left(); x <= around.right(); ++x)
          QVERIFY2(is_background(titled, x, y) || titled.pixel(x, y) != untitled.pixel(x, y),
                   qPrintable(QString("%1's title touches a line at %2,%3")
                                  .arg(frame->objectName())
                                  .arg(x)
                                  .arg(y)));
    }
  }

  // Run once per scale factor (see CMakeLists.txt).
  void captionsFit() {
    // Measured with each label's own font, so the result depends on the fonts and scale in use. A
    // caption wider or higher than its label would be cut off, because the widgets have fixed
    // places.
    for (QLabel* l : w_->findChildren<QLabel*>()) {
      const QFontMetrics fm(l->font());
      QVERIFY2(fm.horizontalAdvance(l->text()) <= l->width(), qPrintable(l->objectName()));
      QVERIFY2(fm.height() <= l->height(), qPrintable(l->objectName()));
    }
    for (QPushButton* b : w_->findChildren<QPushButton*>()) {
      const QFontMetrics fm(b->font());
      // The text must leave 8 pixels of the button's width free, since the button also has to draw
      // its border.
      QVERIFY2(fm.horizontalAdvance(b->text()) + 8 <= b->width(), qPrintable(b->objectName()));
    }
    for (QGroupBox* g : w_->findChildren<QGroupBox*>())
      QVERIFY(QFontMetrics(g->font()).horizontalAdvance(g->title()) < g->width());
  }
  void resultTextsFit() {
    for (const char* r : kResults) {
      QLabel* l = label(r);
      // Long texts for a result label, numbers as well as words. Each is measured against every
      // result label, whichever of them can show it.
      for (const char* text : {"Almost 1.0000", "8589934591.0000", "Very Small", "> 10^10"})
        QVERIFY2(QFontMetrics(l->font()).horizontalAdvance(text) <= l->width(), text);
    }
    // The widths above are measured in the widgets' fonts, and bold letters are usually wider. If
    // the window lost its bold font, the fit tests would pass too easily.
    QCOMPARE(QFontInfo(w_->font()).bold(), true);
  }
};

// Supplies main(): it creates the QApplication the widgets need and runs the slots. The .moc file
// is included after it because the Q_OBJECT class is declared in a .cpp file, so its generated
// code has to be compiled here.
QTEST_MAIN(Form1Test)
#include "form1_test.moc"
