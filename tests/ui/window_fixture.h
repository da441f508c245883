// SPDX-License-Identifier: GPL-3.0-or-later
// The window as the Qt Test suites meet it: a fresh RaceWindow over a fresh race
// for each test function, shown and active, and the steps a user takes on it.
#pragma once

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDate>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPalette>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "model/race_state.h"
#include "tests/support/test_race.h"
#include "ui/race_window.h"

namespace karvolt::test_support {

inline const char* const kFields[] = {"txtGL1", "txtGL2", "txtGE",  "txtGA",
                                      "txtTN1", "txtTN2", "txtDate"};
// The fields kFields names, in its order (the window's, top to bottom and
// left to right), whatever the order of enum Field.
inline constexpr Field kFieldsInOrder[] = {Field::GL1, Field::GL2, Field::GE,  Field::GA,
                                           Field::TN1, Field::TN2, Field::Date};
inline const char* const kResults[] = {"LabelP",    "LabelQ",    "Label1oQ",  "LabelPoQ",
                                       "LabelMNT1", "LabelMNW1", "LabelMNT2", "LabelMNW2"};

// The About box's text line by line, as a reader sees it: the six lines of
// the program's information with one empty line after each of the first
// three, three after the contact line, none between the two model lines.
inline const QStringList kAboutLines = {
    "Karvolt - Baseball probability, for Linux desktops with Qt 6",
    "",
    "Karvolt Version 3.0, last revised: 2000-05-07, 1600 hours",
    "",
    "Copyright (C) 2026 the Karvolt developers. GNU GPL v3 or later.",
    "",
    "Contact: the Karvolt developers, through the project's issue tracker.",
    "",
    "",
    "",
    "Uses a bivariate binomial distribution as a model,",
    "and assumes each game is a 50-50 chance.",
};

// `date` as a user of the locale the tests run in (LC_ALL) writes it short,
// written out here rather than asked of QLocale, which the program asks:
// en_US 12/22/26, de_DE 22.12.26, C 22 Dec 2026.
inline QString ShortDate(QDate date) {
  const QString all = qEnvironmentVariable("LC_ALL");
  const QString locale = all.section('.', 0, 0);
  auto two = [](int n) { return QString("%1").arg(n, 2, 10, QChar('0')); };
  if (locale == "en_US")
    return QString("%1/%2/%3").arg(date.month()).arg(date.day()).arg(two(date.year() % 100));
  if (locale == "de_DE")
    return QString("%1.%2.%3").arg(two(date.day()), two(date.month()), two(date.year() % 100));
  if (locale == "C") {
    const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return QString("%1 %2 %3").arg(date.day()).arg(months[date.month() - 1]).arg(date.year());
  }
  return "(no short date written out for LC_ALL=" + all + ")";
}

inline QString Today() { return ShortDate(QDate::currentDate()); }

// The Test race's seven field texts and eight results, joined by "|".
inline QString TestRaceFields() {
  QStringList texts;
  for (Field f : kFieldsInOrder) texts << QString::fromStdString(kTestRaceFields[f]);
  return texts.join('|');
}
inline QString TestRaceResults() { return QString::fromStdString(Joined(kTestRaceResults)); }

// Gives the application `palette`, as a change of colour scheme does, and
// lets the widgets take it (they do from a posted event).
inline void UsePalette(const QPalette& palette) {
  QApplication::setPalette(palette);
  QCoreApplication::processEvents();
}

// The colour of a label's or box's text, as it draws it.
inline QColor TextColour(const QWidget* w) { return w->palette().color(w->foregroundRole()); }

// One thing a user does in a text box (WindowTest::edit), or a look at it.
struct EditStep {
  enum Op {
    kType,
    kEnd,
    kHome,
    kBackspace,
    kSelectAll,
    kSelect,
    kPaste,
    kMenuPaste,
    kDrop,
    kMiddlePaste,
    kSelectionPaste,
    kUndo,
    kRedo,
    kShows,
    kInputMethod,
    kInputMethodReplace,
  };
  Op op;
  QString text;
  int start = 0, length = 0;
};
using EditSteps = QList<EditStep>;
template <typename... Step>
EditSteps Steps(Step... steps) {
  return {steps...};
}

inline EditStep Type(const QString& keys) { return {EditStep::kType, keys}; }
inline EditStep End() { return {EditStep::kEnd, {}}; }
inline EditStep Home() { return {EditStep::kHome, {}}; }
inline EditStep Backspace() { return {EditStep::kBackspace, {}}; }
inline EditStep SelectAll() { return {EditStep::kSelectAll, {}}; }  // Ctrl+A
inline EditStep Select(int start, int length) { return {EditStep::kSelect, {}, start, length}; }
inline EditStep Paste(const QString& text) { return {EditStep::kPaste, text}; }
inline EditStep MenuPaste(const QString& text) { return {EditStep::kMenuPaste, text}; }
inline EditStep Drop(const QString& text) { return {EditStep::kDrop, text}; }
inline EditStep MiddlePaste(const QString& text) { return {EditStep::kMiddlePaste, text}; }
inline EditStep SelectionPaste(const QString& text) { return {EditStep::kSelectionPaste, text}; }
inline EditStep Undo() { return {EditStep::kUndo, {}}; }  // Ctrl+Z
inline EditStep Redo() { return {EditStep::kRedo, {}}; }  // Ctrl+Shift+Z
inline EditStep Shows(const QString& text) { return {EditStep::kShows, text}; }
inline EditStep InputMethod(const QString& text) { return {EditStep::kInputMethod, text}; }
inline EditStep InputMethodReplace(int length, const QString& text) {
  return {EditStep::kInputMethodReplace, text, 0, length};
}

// A test class derives from this and calls Start() from its init() and
// Stop() from its cleanup().
class WindowTest : public QObject {
 protected:
  std::unique_ptr<RaceState> race_;
  std::unique_ptr<RaceWindow> w_;

  void Start() {
    race_ = std::make_unique<RaceState>();
    w_ = std::make_unique<RaceWindow>(*race_);
    w_->show();
    w_->activateWindow();
    // A Wayland compositor activates a window only by giving it the
    // keyboard, which a headless one without a seat never does.
    if (QGuiApplication::platformName() == "wayland")
      QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
    else QVERIFY(QTest::qWaitForWindowActive(w_.get()));
  }
  void Stop() { w_.reset(); }

  QLineEdit* edit(const char* name) { return w_->findChild<QLineEdit*>(name); }
  QLabel* label(const char* name) { return w_->findChild<QLabel*>(name); }
  QPushButton* button(const char* name) { return w_->findChild<QPushButton*>(name); }
  QAction* action(const char* name) { return w_->findChild<QAction*>(name); }
  QString results() {
    QStringList texts;
    for (const char* r : kResults) texts << label(r)->text();
    return texts.join('|');
  }
  void type(const char* field, const QString& text) {
    QLineEdit* e = edit(field);
    e->setFocus(Qt::TabFocusReason);
    e->clear();
    QTest::keyClicks(e, text);
  }
  void enter(const char* field) { QTest::keyClick(edit(field), Qt::Key_Return); }
  // Keys go where the keyboard is: an open menu, the menu bar, a control.
  void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) {
    QWidget* to = QApplication::activePopupWidget();
    if (!to) to = QApplication::focusWidget();
    QTest::keyClick(to ? to : w_.get(), k, mods);
  }
  // Runs the steps on a text box, as a user would.
  void edit(QLineEdit* e, const EditSteps& steps) {
    for (const EditStep& step : steps) {
      const QString& arg = step.text;
      switch (step.op) {
        case EditStep::kType: QTest::keyClicks(e, arg); break;
        case EditStep::kEnd: QTest::keyClick(e, Qt::Key_End); break;
        case EditStep::kHome: QTest::keyClick(e, Qt::Key_Home); break;
        case EditStep::kBackspace: QTest::keyClick(e, Qt::Key_Backspace); break;
        case EditStep::kSelectAll: QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier); break;
        case EditStep::kSelect: e->setSelection(step.start, step.length); break;
        case EditStep::kPaste:  // Ctrl+V
          QGuiApplication::clipboard()->setText(arg);
          QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
          break;
        case EditStep::kMenuPaste: {  // Paste in the box's own context menu
          QGuiApplication::clipboard()->setText(arg);
          const QPoint at = e->rect().center();
          QContextMenuEvent open(QContextMenuEvent::Keyboard, at, e->mapToGlobal(at));
          QCoreApplication::sendEvent(e, &open);
          auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
          QVERIFY(menu);
          QAction* paste = nullptr;
          for (QAction* a : menu->actions())
            if (a->text().section('\t', 0, 0) == QLineEdit::tr("&Paste")) paste = a;
          QVERIFY(paste);
          paste->trigger();
          menu->close();
          break;
        }
        case EditStep::kDrop: {  // a text dragged in and dropped behind the text
          QMimeData data;
          data.setText(arg);
          const QPoint at(e->width() - 4, e->height() / 2);
          QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
          QCoreApplication::sendEvent(e, &enter);
          QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
          QCoreApplication::sendEvent(e, &drop);
          break;
        }
        case EditStep::kMiddlePaste:  // the selection pasted by the middle button, at the end
          QGuiApplication::clipboard()->setText(arg, QClipboard::Selection);
          QTest::mouseClick(e, Qt::MiddleButton, Qt::NoModifier,
                            QPoint(e->width() - 4, e->height() / 2));
          break;
        case EditStep::kSelectionPaste:  // the selection pasted by Ctrl+Shift+Insert
          QGuiApplication::clipboard()->setText(arg, QClipboard::Selection);
          QTest::keyClick(e, Qt::Key_Insert, Qt::ControlModifier | Qt::ShiftModifier);
          break;
        case EditStep::kUndo: QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier); break;
        case EditStep::kRedo:
          QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
          break;
        case EditStep::kShows: QCOMPARE(e->text(), arg); break;  // what the box shows now
        case EditStep::kInputMethod: {  // a text committed by an input method
          QInputMethodEvent commit;
          commit.setCommitString(arg);
          QCoreApplication::sendEvent(e, &commit);
          break;
        }
        case EditStep::kInputMethodReplace: {
          // The `length` characters before the cursor replaced by an input
          // method's text (a correction).
          QInputMethodEvent commit;
          commit.setCommitString(arg, -step.length, step.length);
          QCoreApplication::sendEvent(e, &commit);
          break;
        }
      }
    }
  }
};

}  // namespace karvolt::test_support

Q_DECLARE_METATYPE(karvolt::test_support::EditSteps)
