// SPDX-License-Identifier: GPL-3.0-or-later
// The window at the keyboard: the tab ring, Enter, leaving a field (by
// key, mouse, menu bar or another window), the menus by access keys, and
// keys on a focused button.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>
#include <utility>

#include "tests/support/modal.h"
#include "tests/ui/window_fixture.h"

using namespace karvolt::test_support;
using karvolt::RaceState;

namespace {

// The ring in Tab order: Tab moves from one entry to the next and from the last, CmReset, back to
// the first. tabRing works with positions in this array and its literals 10 and 9 are the length
// and the length less one, so a control added to the ring means changing all three.
const char* const kTabRing[] = {"txtGL1", "txtGL2",  "txtGE",      "txtGA",           "txtTN1",
                                "txtTN2", "txtDate", "CheckInput", "ComUpdateOutput", "CmReset"};

// What the user does between typing into a field and looking where the
// focus went.
struct Step {
  // Each kind has its own case in the switch of lostFocusAfterTheMenuBar, which turns it into
  // input events.
  enum Kind {
    kAlt,          // Alt pressed and released: the menu bar takes the keys
    kAltF,         // Alt+F: the File menu opens
    kF10,          // F10: the first menu, File, opens
    kMenuByMouse,  // a click on the menu bar's first menu
    kEsc,
    kTab,
    kBacktab,      // Shift+Tab
    kOtherWindow,  // another window of the program active, then this one again
    kClick,        // a click on the control named `on`
  };
  Kind kind;
  // Read for kClick alone and null for the other kinds. The pointer is stored and not the text, so
  // it has to point at something that outlives the data row, as the string literals here do.
  const char* on = nullptr;
};
Step Click(const char* on) { return {Step::kClick, on}; }

}  // namespace

// The lists of steps travel through a test data column, so the type has to be known to Qt's
// meta-type system before addColumn and QFETCH use it. The macro belongs at global scope, hence
// its place after the namespace.
Q_DECLARE_METATYPE(QList<Step>)

class RaceWindowKeysTest : public WindowTest {
  Q_OBJECT

 private slots:
  // Qt Test calls init() and cleanup() around each data row as well, so a row starts from an empty
  // window and a fresh race and cannot see what the row before it typed.
  void init() { Start(); }
  void cleanup() { Stop(); }

  // Two rows for each control of the ring, one for each direction: 20 in all.
  void tabRing_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("backward");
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
    QTest::keyClick(start, backward ? Qt::Key_Backtab : Qt::Key_Tab,
                    backward ? Qt::ShiftModifier : Qt::NoModifier);
    // Going back one place is written as going forward nine, which keeps the left side of % from
    // becoming negative. Shift+Tab from txtGL1 gives (0 + 9) % 10 = 9, CmReset; Tab from CmReset
    // gives (9 + 1) % 10 = 0, txtGL1.
    const int to = (from + (backward ? 9 : 1)) % 10;
    QCOMPARE(QApplication::focusWidget()->objectName(), QString(kTabRing[to]));
  }

  void enterRunsTheUpdate_data() {
    QTest::addColumn<QString>("field");
    for (const char* f : kFields) QTest::newRow(f) << QString(f);
  }
  // Runs once from each of the seven fields, the names and the date included, since Enter has to
  // update the results wherever the cursor is.
  void enterRunsTheUpdate() {
    QFETCH(QString, field);
    // These four inputs have to be those of the Test race, because the results are compared with
    // TestRaceResults() below. They are set directly, without typing, so that the focus does not
    // wander through the fields first and Enter is what brings the results about.
    for (auto [f, text] :
         {std::pair{"txtGL1", "6"}, {"txtGL2", "7"}, {"txtGE", "0"}, {"txtGA", "1.5"}})
      edit(f)->setText(text);
    QLineEdit* e = edit(field.toLatin1());
    e->setFocus(Qt::TabFocusReason);
    QSignalSpy reached(e, &QLineEdit::returnPressed);
    // The three button spies show that Enter reaches the update directly and not by pressing a
    // button on the way. A count is never negative, so a sum of 0 means that none of them was
    // clicked.
    QSignalSpy update(button("ComUpdateOutput"), &QPushButton::clicked);
    QSignalSpy check(button("CheckInput"), &QPushButton::clicked);
    QSignalSpy reset(button("CmReset"), &QPushButton::clicked);
    QTest::keyClick(e, Qt::Key_Return);
    QCOMPARE(results(), TestRaceResults());
    QCOMPARE(reached.count(), 1);  // the key still reaches the box
    QCOMPARE(update.count() + check.count() + reset.count(), 0);
    QCOMPARE(QApplication::focusWidget(), e);
  }

  // How the focus leaves txtGL1 after "7th" was typed, and whether that
  // counts as leaving the field.
  void lostFocus_data() {
    QTest::addColumn<QString>("how");
    // True where the field counts as left: its text has been read into the race and written back
    // as a plain number, "7th" becoming "7". In the false rows the text stays as typed and the
    // race keeps its initial 0.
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
    // Has to exist before the branches run: Ctrl+P and the About box open a modal box, and the
    // closer is what ends it so that the test can go on.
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
      // The first action of the bar is the File menu, as menusInOrder pins down.
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions()[0]).center());
      QTRY_VERIFY(QApplication::activePopupWidget());
      QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
      QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    } else if (how == "alt f") {
      QTest::keyClick(gl1, Qt::Key_F, Qt::AltModifier);
      QTRY_VERIFY(QApplication::activePopupWidget());
      QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
      // The first Escape closed the popup but left the keys with the menu bar, so the second one
      // goes to the bar, which then gives the focus back. The detour as a whole must not count as
      // leaving the field.
      QTest::keyClick(w_->menuBar(), Qt::Key_Escape);
    } else if (how == "ctrl p") {
      QTest::keyClick(gl1, Qt::Key_P, Qt::ControlModifier);
      QCOMPARE(closer.closed(), 1);  // no printer here: the failure box
    } else if (how == "about") {
      w_->AboutCommand();
      QCOMPARE(closer.closed(), 1);
    }
    QCOMPARE(race_->GL1, normalised ? 7 : 0);
    // Reset empties the box, so its text says nothing about normalising in that row. The race
    // still tells: the field was left before the button acted, and Reset does not touch the value
    // already stored.
    if (how != "click reset") QCOMPARE(gl1->text(), QString(normalised ? "7" : "7th"));
  }

  // The menu bar or a popup takes the focus from txtGL1 after "7th" was
  // typed (or from txtTN1 after "Mets"); where the focus lands next decides
  // whether the field was left.
  void lostFocusAfterTheMenuBar_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QString>("focus");  // where the focus ends
    // Follows from where the focus ends: true when it lands on another control, false when it
    // comes back to the field it started from, however long the detour was.
    QTest::addColumn<bool>("left");      // the field's LostFocus ran
    QTest::newRow("Alt, click on txtGL2")
        << "txtGL1" << QList<Step>{{Step::kAlt}, Click("txtGL2")} << "txtGL2" << true;
    QTest::newRow("Alt+F Esc, click on txtGL2")
        << "txtGL1" << QList<Step>{{Step::kAltF}, {Step::kEsc}, Click("txtGL2")} << "txtGL2"
        << true;
    QTest::newRow("menu by mouse, Esc, click on txtGL2")
        << "txtGL1" << QList<Step>{{Step::kMenuByMouse}, {Step::kEsc}, Click("txtGL2")} << "txtGL2"
        << true;
    QTest::newRow("Alt+F Esc, click on Reset")
        << "txtGL1" << QList<Step>{{Step::kAltF}, {Step::kEsc}, Click("CmReset")} << "CmReset"
        << true;
    QTest::newRow("Alt+F Esc, click on the same field")
        << "txtGL1" << QList<Step>{{Step::kAltF}, {Step::kEsc}, Click("txtGL1")} << "txtGL1"
        << false;
    // One Escape closes the popup and a second leaves the menu bar. The rows with a single Escape
    // therefore click while the bar still has the keyboard, and those with two start their next
    // key from the field again.
    QTest::newRow("Alt+F Esc Esc, back by keyboard")
        << "txtGL1" << QList<Step>{{Step::kAltF}, {Step::kEsc}, {Step::kEsc}} << "txtGL1" << false;
    QTest::newRow("Alt+F Esc Esc, then Tab")
        << "txtGL1" << QList<Step>{{Step::kAltF}, {Step::kEsc}, {Step::kEsc}, {Step::kTab}}
        << "txtGL2" << true;
    // txtGL1 is the first control of the ring, so Shift+Tab wraps round to CmReset.
    QTest::newRow("menu by mouse, Esc Esc, then Shift+Tab")
        << "txtGL1"
        << QList<Step>{{Step::kMenuByMouse}, {Step::kEsc}, {Step::kEsc}, {Step::kBacktab}}
        << "CmReset" << true;
    QTest::newRow("F10 Esc Esc, back by keyboard")
        << "txtGL1" << QList<Step>{{Step::kF10}, {Step::kEsc}, {Step::kEsc}} << "txtGL1" << false;
    QTest::newRow("F10 Esc, click on txtGL2")
        << "txtGL1" << QList<Step>{{Step::kF10}, {Step::kEsc}, Click("txtGL2")} << "txtGL2" << true;
    QTest::newRow("name: F10 Esc Esc, then Tab")
        << "txtTN1" << QList<Step>{{Step::kF10}, {Step::kEsc}, {Step::kEsc}, {Step::kTab}}
        << "txtTN2" << true;
    // The second Alt takes the keys away from the menu bar again, so this is a detour with no
    // popup at all.
    QTest::newRow("Alt twice, back by keyboard")
        << "txtGL1" << QList<Step>{{Step::kAlt}, {Step::kAlt}} << "txtGL1" << false;
    QTest::newRow("another window, then a click on txtGL2")
        << "txtGL1" << QList<Step>{{Step::kOtherWindow}, Click("txtGL2")} << "txtGL2" << true;
    QTest::newRow("name: Alt+F Esc, click on txtTN2")
        << "txtTN1" << QList<Step>{{Step::kAltF}, {Step::kEsc}, Click("txtTN2")} << "txtTN2"
        << true;
    QTest::newRow("name: menu by mouse, Esc, click on txtGL1")
        << "txtTN1" << QList<Step>{{Step::kMenuByMouse}, {Step::kEsc}, Click("txtGL1")} << "txtGL1"
        << true;
    QTest::newRow("name: Alt+F Esc, click on the same field")
        << "txtTN1" << QList<Step>{{Step::kAltF}, {Step::kEsc}, Click("txtTN1")} << "txtTN1"
        << false;
  }
  // Replays the row's steps and then looks at the focus first, at the race second. A field other
  // than txtTN1 is taken for txtGL1: it gets "7th" and is checked through GL1, so rows for further
  // fields need their own branch here.
  void lostFocusAfterTheMenuBar() {
    QFETCH(QString, field);
    QFETCH(QList<Step>, steps);
    QFETCH(QString, focus);
    QFETCH(bool, left);
    const bool name = field == "txtTN1";
    type(field.toLatin1(), name ? "Mets" : "7th");
    // Declared outside the loop so that the second window lives until the test function ends.
    // Destroyed in the middle of the steps, it could move the activation once more.
    std::unique_ptr<QWidget> other;
    bool reset = false;
    for (const Step& step : steps) {
      switch (step.kind) {
        // key() looks up its target anew for each step: an open popup, else the focus widget, else
        // the window. That is how the same kEsc first closes a menu and then leaves the menu bar.
        case Step::kAlt: key(Qt::Key_Alt); break;
        case Step::kAltF:
          key(Qt::Key_F, Qt::AltModifier);
          // The next step may be an Escape, which key() sends to the popup only if it is already
          // open; without the wait it could go to the menu bar instead.
          QTRY_VERIFY(QApplication::activePopupWidget());
          break;
        case Step::kF10:
          key(Qt::Key_F10);
          QTRY_VERIFY(QApplication::activePopupWidget());
          break;
        case Step::kMenuByMouse: {
          QMenuBar* bar = w_->menuBar();
          QTest::mouseClick(bar, Qt::LeftButton, {},
                            bar->actionGeometry(bar->actions()[0]).center());
          QTRY_VERIFY(QApplication::activePopupWidget());
          break;
        }
        case Step::kEsc: key(Qt::Key_Escape); break;
        case Step::kTab: key(Qt::Key_Tab); break;
        case Step::kBacktab: key(Qt::Key_Backtab, Qt::ShiftModifier); break;
        case Step::kOtherWindow:
          other = std::make_unique<QWidget>();
          other->show();
          other->activateWindow();
          // Both changes of activation are waited for, one after the other. Otherwise the field
          // might never really lose the focus and the row would test nothing.
          QVERIFY(QTest::qWaitForWindowActive(other.get()));
          w_->activateWindow();
          QVERIFY(QTest::qWaitForWindowActive(w_.get()));
          break;
        case Step::kClick: {
          auto* target = w_->findChild<QWidget*>(step.on);
          QVERIFY2(target, step.on);
          QTest::mouseClick(target, Qt::LeftButton);
          // Stays true once Reset has been clicked, whatever follows, because the box is then
          // empty and its text can no longer be compared.
          reset = reset || qstrcmp(step.on, "CmReset") == 0;
          break;
        }
      }
    }
    // Waited for, as the focus may arrive through events still to come. The checks of the race
    // below rely on it having settled.
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), focus);
    if (name) {
      QCOMPARE(race_->TN1, std::string(left ? "Mets" : ""));
    } else {
      QCOMPARE(race_->GL1, left ? 7 : 0);
      if (!reset) QCOMPARE(edit("txtGL1")->text(), QString(left ? "7" : "7th"));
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
    // The column named action hides the fixture's method of that name, hence this->. The spy has
    // to be in place before the keys are sent.
    QSignalSpy chosen(this->action(action.toLatin1()), &QAction::triggered);
    ModalCloser closer;
    QTest::keyClick(edit("txtGL1"), Qt::Key(menuKey), Qt::AltModifier);
    // The item's key is sent to the open popup, which takes the bare letter as an access key. Sent
    // too early, there would be no menu to receive it.
    QTRY_VERIFY(QApplication::activePopupWidget());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key(itemKey));
    QTRY_COMPARE(chosen.count(), 1);
    // For Exit the signal alone is not enough: the window must also go away, which may take
    // another turn of the event loop.
    if (action == "Exit") QTRY_VERIFY(!w_->isVisible());
  }

  // F10 opens the File menu from any control, as the desktops' own
  // programs do; Right goes on to Help, where A chooses About; after the
  // box F10 opens the File menu again.
  void f10OpensTheFirstMenu() {
    // Gives a missing widget the name "none", so that "no popup is open" can be waited for with
    // the same comparison as "File is open", and a failure prints both names.
    auto name = [](const QWidget* w) { return w ? w->objectName() : QString("none"); };
    for (const char* from : {"txtGL1", "CmReset"}) {
      w_->findChild<QWidget*>(from)->setFocus(Qt::TabFocusReason);
      QSignalSpy about(action("About"), &QAction::triggered);
      ModalCloser closer;
      key(Qt::Key_F10);
      QTRY_COMPARE(name(QApplication::activePopupWidget()), QString("File"));
      key(Qt::Key_Right);
      QTRY_COMPARE(name(QApplication::activePopupWidget()), QString("Help"));
      key(Qt::Key_A);
      QTRY_COMPARE(about.count(), 1);
      QTRY_COMPARE(closer.closed(), 1);
      QTRY_COMPARE(name(QApplication::activePopupWidget()), QString("none"));
      // After the box the focus must be back on the control F10 was pressed on, be it a text box
      // or a button.
      QTRY_COMPARE(name(QApplication::focusWidget()), QString(from));
    }
    key(Qt::Key_F10);
    QTRY_COMPARE(name(QApplication::activePopupWidget()), QString("File"));
    key(Qt::Key_Escape);
    QTRY_COMPARE(name(QApplication::activePopupWidget()), QString("none"));
  }

  // Flattens the menu bar into one list: a menu by its text, then its items as text, a space and
  // the shortcut. An item without a shortcut keeps the space, so Exit reads "E&xit " and Print
  // reads "&Print... Ctrl+P". The access keys that menuItemsByAccessKeys presses are the letters
  // after the ampersands.
  void menusInOrder() {
    QStringList seen;
    for (QAction* menu : w_->menuBar()->actions()) {
      seen << menu->text();
      for (QAction* item : menu->menu()->actions())
        seen << (item->isSeparator() ? QString("-")
                                     : item->text() + " " + item->shortcut().toString());
    }
    QCOMPARE(seen, QStringList({"&File", "P&rint Setup ", "&Print... Ctrl+P", "-", "E&xit ",
                                "&Help", "&Test ", "&About... "}));
  }

  // On a real X server with no window manager nobody gives the keyboard back
  // to the window when a box closes: the window takes it itself, so that its
  // menus and Ctrl+P work again without a click.
  void keyboardBackAfterABox() {
    if (QGuiApplication::platformName() != "xcb") QSKIP("needs a real X server");
    // The window must be active to begin with, or the last comparison would not show that it took
    // the keyboard back.
    QCOMPARE(QApplication::activeWindow(), w_.get());
    ModalCloser closer;
    action("About")->trigger();
    QCOMPARE(closer.closed(), 1);
    QTRY_COMPARE(QApplication::activeWindow(), w_.get());
  }

  // Enter on a focused button presses it, as Space does; Esc presses none.
  void keysOnAFocusedButton_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("results");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("gl1");
    // What the labels show before the key is pressed. A row that expects it says that the button
    // left the results alone; "|||||||" is eight empty labels.
    const QString shown = TestRaceResults();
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
    // The columns button, key and results hide the fixture's methods of the same names, so the
    // calls below go through this->.
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(QString, results);
    QFETCH(QString, mark);
    QFETCH(QString, gl1);
    action("Test")->trigger();
    edit("txtGE")->setText("9");  // a check marks it, an update clears the results
    QPushButton* b = this->button(button.toLatin1());
    b->setFocus(Qt::TabFocusReason);
    int clicks = 0;
    // The button under test adds 1 and any other adds 100, so one total tells both how often and
    // which: 1 is a single press of the right button, 100 a press of a wrong one, 101 both. The
    // lambdas refer to the local count, which is sound because cleanup() destroys the buttons, and
    // the connections with them, before the next row.
    for (QPushButton* any : w_->findChildren<QPushButton*>())
      connect(any, &QPushButton::clicked, this, [&, any] { clicks += any == b ? 1 : 100; });
    // Key_Enter is the key of the number pad and comes with the keypad modifier on a real
    // keyboard; Key_Return is the main one.
    QTest::keyClick(b, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(clicks, key == Qt::Key_Escape ? 0 : 1);
    QCOMPARE(this->results(), results);
    QCOMPARE(label("LabelGEEr")->text(), mark);
    QCOMPARE(edit("txtGL1")->text(), gl1);
    // Pressing a button by key leaves the focus on it, even for Reset, which empties the fields.
    QCOMPARE(QApplication::focusWidget(), b);
  }
};

QTEST_MAIN(RaceWindowKeysTest)
#include "window_keys_test.moc"
