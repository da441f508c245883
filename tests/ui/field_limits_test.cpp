// SPDX-License-Identifier: GPL-3.0-or-later
// What typing, pasting, dropping and input methods leave in a field: its
// length limit, and the program's own longer texts.
#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QtTest>

#include "tests/ui/window_fixture.h"

using namespace karvolt::test_support;
using karvolt::RaceState;

namespace {

QString Emoji(int count) {
  const char32_t grinning = U'\U0001F600';
  return QString::fromUcs4(&grinning, 1).repeated(count);
}

}  // namespace

class FieldLimitsTest : public WindowTest {
  Q_OBJECT

 private slots:
  void init() { Start(); }
  void cleanup() { Stop(); }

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
    type(name, QString(limit + 1, '1'));
    QCOMPARE(edit(name)->text(), QString(limit, '1'));
  }

  void normalisedTextMayExceedTheLength() {
    type("txtGL1", "5e3");
    QTest::keyClick(edit("txtGL1"), Qt::Key_Tab);
    QCOMPARE(edit("txtGL1")->text(), QString("5000"));
    QCOMPARE(race_->GL1, 5000);
  }

  // What keys and pastes leave in a field. `normalised`, where given, is
  // typed and left by Tab first, then the field is entered again by
  // Shift+Tab, as a user would (RunSteps): the program's normalised text may
  // be longer than the field's limit.
  void typingAndPasting_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("normalised");
    QTest::addColumn<EditSteps>("steps");
    QTest::addColumn<QString>("shown");
    // The limit holds after a normalisation that wrote a longer text; that
    // text can still be edited, just not made longer.
    QTest::newRow("GL1 5e3, digits typed at the end")
        << "txtGL1"
        << "5e3" << Steps(End(), Type("999999999")) << "5000";
    QTest::newRow("GL1 5e3, a digit typed at the start")
        << "txtGL1"
        << "5e3" << Steps(Home(), Type("1")) << "5000";
    QTest::newRow("GA 1e9, digits typed at the end")
        << "txtGA"
        << "1e9" << Steps(End(), Type("99")) << "1000000000";
    QTest::newRow("GL2 9e9 held at 32767, digits typed")
        << "txtGL2"
        << "9e9" << Steps(End(), Type("1")) << "32767";
    QTest::newRow("GL1 5e3, the last digit deleted") << "txtGL1"
                                                     << "5e3" << Steps(End(), Backspace()) << "500";
    QTest::newRow("GL1 5e3, two deleted, two typed")
        << "txtGL1"
        << "5e3" << Steps(End(), Backspace(), Backspace(), Type("77")) << "507";
    // What replaces a selection fits once the selection is gone: where
    // nothing does, the selection still goes.
    QTest::newRow("GL1 5e3, one digit selected, a digit typed")
        << "txtGL1"
        << "5e3" << Steps(Select(1, 1), Type("1")) << "500";
    QTest::newRow("GL1 5e3, all selected, 1234 typed")
        << "txtGL1"
        << "5e3" << Steps(SelectAll(), Type("1234")) << "123";
    QTest::newRow("GL1 5e3, all selected, 123456 pasted")
        << "txtGL1"
        << "5e3" << Steps(SelectAll(), Paste("123456")) << "123";
    QTest::newRow("GL1 5e3, the last two selected, 9876 pasted")
        << "txtGL1"
        << "5e3" << Steps(Select(2, 2), Paste("9876")) << "509";
    QTest::newRow("GA 9e9, all selected, 98765432109876 pasted")
        << "txtGA"
        << "9e9" << Steps(SelectAll(), Paste("98765432109876")) << "98765";
    QTest::newRow("GA 1e9, all replaced by typing")
        << "txtGA"
        << "1e9" << Steps(SelectAll(), Type("12345678")) << "12345";
    QTest::newRow("GA 1e9, a paste at the end")
        << "txtGA"
        << "1e9" << Steps(End(), Paste("5")) << "1000000000";
    QTest::newRow("GA 1e9, one digit selected, a paste of two")
        << "txtGA"
        << "1e9" << Steps(Select(0, 1), Paste("77")) << "000000000";
    QTest::newRow("TN1 a long name by the context menu over a selection")
        << "txtTN1"
        << "" << Steps(Type("Giants"), SelectAll(), MenuPaste("Philadelphia Phillies"))
        << "Philadelphia";
    QTest::newRow("TN1 a long name dropped behind a short one")
        << "txtTN1"
        << "" << Steps(Type("Giants"), Drop("Phillies")) << "GiantsPhilli";
    QTest::newRow("TN1 a name dropped into a full field")
        << "txtTN1"
        << "" << Steps(Type("Philadelphia"), Drop("Phillies")) << "Philadelphia";
    QTest::newRow("GL1 typed to its limit") << "txtGL1"
                                            << "" << Steps(Type("1234")) << "123";
    // A paste keeps what fits, at the cursor.
    QTest::newRow("TN1 a long name pasted")
        << "txtTN1"
        << "" << Steps(Paste("Philadelphia Phillies")) << "Philadelphia";
    QTest::newRow("TN1 a long name by the context menu")
        << "txtTN1"
        << "" << Steps(MenuPaste("Philadelphia Phillies")) << "Philadelphia";
    QTest::newRow("TN1 a long name dropped")
        << "txtTN1"
        << "" << Steps(Drop("Philadelphia Phillies")) << "Philadelphia";
    QTest::newRow("TN1 a long name from an input method")
        << "txtTN1"
        << "" << Steps(InputMethod("Philadelphia Phillies")) << "Philadelphia";
    QTest::newRow("TN1 a long name pasted over a selection")
        << "txtTN1"
        << "" << Steps(Type("Braves"), SelectAll(), Paste("Philadelphia Phillies"))
        << "Philadelphia";
    QTest::newRow("GL1 34 pasted after 12") << "txtGL1"
                                            << "" << Steps(Type("12"), Paste("34")) << "123";
    QTest::newRow("GL1 789 pasted before 12")
        << "txtGL1"
        << "" << Steps(Type("12"), Home(), Paste("789")) << "712";
    QTest::newRow("Date a long date pasted")
        << "txtDate"
        << "" << Steps(SelectAll(), Paste("2026-09-27 evening")) << "2026-09-27 e";
    QTest::newRow("GL1 a paste into a full field") << "txtGL1"
                                                   << "" << Steps(Type("123"), Paste("4")) << "123";
    // A pasted line break ends the paste.
    QTest::newRow("TN1 LF") << "txtTN1"
                            << "" << Steps(Paste("Bra\nves")) << "Bra";
    QTest::newRow("TN1 CR") << "txtTN1"
                            << "" << Steps(Paste("Bra\rves")) << "Bra";
    QTest::newRow("TN1 CR LF") << "txtTN1"
                               << "" << Steps(Paste("Bra\r\nves")) << "Bra";
    QTest::newRow("TN1 U+2028") << "txtTN1"
                                << "" << Steps(Paste(QString("Bra") + QChar(0x2028) + "ves"))
                                << "Bra";
    QTest::newRow("TN1 U+2029") << "txtTN1"
                                << "" << Steps(Paste(QString("Bra") + QChar(0x2029) + "ves"))
                                << "Bra";
    QTest::newRow("TN1 a line break behind typed text")
        << "txtTN1"
        << "" << Steps(Type("At"), Paste("\nlanta")) << "At";
    QTest::newRow("GL1 a line break dropped") << "txtGL1"
                                              << "" << Steps(Drop("1\n2")) << "1";
    // The limit counts code points, not UTF-16 units.
    QTest::newRow("TN1 twelve emoji pasted") << "txtTN1"
                                             << "" << Steps(Paste(Emoji(12))) << Emoji(12);
    QTest::newRow("TN1 thirteen emoji pasted") << "txtTN1"
                                               << "" << Steps(Paste(Emoji(13))) << Emoji(12);
    QTest::newRow("TN1 an emoji after eleven letters")
        << "txtTN1"
        << "" << Steps(Type("abcdefghijk"), Paste(Emoji(2))) << "abcdefghijk" + Emoji(1);
    // Emoji already in the field count one each too.
    QTest::newRow("TN1 six emoji pasted after six")
        << "txtTN1"
        << "" << Steps(Paste(Emoji(6)), Paste(Emoji(7))) << Emoji(12);
    QTest::newRow("TN1 a letter typed after eleven emoji")
        << "txtTN1"
        << "" << Steps(Paste(Emoji(11)), Type("ab")) << Emoji(11) + "a";
    // An input method replacing text before the cursor frees its room first.
    QTest::newRow("TN1 full, an input method corrects its end")
        << "txtTN1"
        << "" << Steps(Type("Philadelphix"), InputMethodReplace(2, "ia")) << "Philadelphia";
  }
  void typingAndPasting() {
    QFETCH(QString, shown);
    QLineEdit* e = RunSteps();
    QCOMPARE(e->text(), shown);
  }

  // Undo (Ctrl+Z) and redo (Ctrl+Shift+Z) after edits the limit cut or
  // refused, and after edits of the program's longer texts; Shows() checks
  // the box on the way. `normalised` as above.
  void undoAndRedo_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("normalised");
    QTest::addColumn<EditSteps>("steps");
    QTest::newRow("GL1 5e3, Backspace")
        << "txtGL1"
        << "5e3"
        << Steps(End(), Backspace(), Shows("500"), Undo(), Shows("5000"), Redo(), Shows("500"));
    QTest::newRow("GL1 5e3, all deleted")
        << "txtGL1"
        << "5e3" << Steps(Backspace(), Shows(""), Undo(), Shows("5000"), Redo(), Shows(""));
    QTest::newRow("GA 9e9, Backspace")
        << "txtGA"
        << "9e9"
        << Steps(End(), Backspace(), Shows("1073741823."), Undo(), Shows("1073741823.5"), Redo(),
                 Shows("1073741823."));
    QTest::newRow("GL1 5e3, a digit over one selected")
        << "txtGL1"
        << "5e3"
        << Steps(Select(1, 1), Type("1"), Shows("500"), Undo(), Shows("5000"), Redo(),
                 Shows("500"));
    QTest::newRow("GL1 5e3, a cut paste over all")
        << "txtGL1"
        << "5e3"
        << Steps(SelectAll(), Paste("123456"), Shows("123"), Undo(), Shows("5000"), Redo(),
                 Shows("123"));
    QTest::newRow("TN1 a cut paste over a selection")
        << "txtTN1"
        << ""
        << Steps(Type("Giants"), SelectAll(), Paste("Philadelphia Phillies"), Shows("Philadelphia"),
                 Undo(), Shows("Giants"), Redo(), Shows("Philadelphia"), Undo(), Shows("Giants"),
                 Undo(), Shows(""));
    QTest::newRow("TN1 emptied, then a paste")
        << "txtTN1"
        << ""
        << Steps(Type("Giants"), SelectAll(), Backspace(), Shows(""), Paste("Braves"),
                 Shows("Braves"), Undo(), Shows(""), Undo(), Shows("Giants"), Redo(), Shows(""),
                 Redo(), Shows("Braves"));
    QTest::newRow("TN1 emptied, then a drop")
        << "txtTN1"
        << ""
        << Steps(Type("Giants"), SelectAll(), Backspace(), Drop("Braves"), Shows("Braves"), Undo(),
                 Shows(""), Undo(), Shows("Giants"));
    QTest::newRow("TN1 a cut paste by the context menu")
        << "txtTN1"
        << ""
        << Steps(Type("Giants"), SelectAll(), MenuPaste("Philadelphia Phillies"), Undo(),
                 Shows("Giants"), Redo(), Shows("Philadelphia"));
    QTest::newRow("TN1 a cut drop")
        << "txtTN1"
        << ""
        << Steps(Type("Giants"), Drop("Phillies"), Shows("GiantsPhilli"), Undo(), Shows("Giants"),
                 Redo(), Shows("GiantsPhilli"));
    QTest::newRow("TN1 a cut input method text over a selection")
        << "txtTN1"
        << ""
        << Steps(Type("Giants"), SelectAll(), InputMethod("Philadelphia Phillies"),
                 Shows("Philadelphia"), Undo(), Shows("Giants"), Redo(), Shows("Philadelphia"));
    // A paste and a drop are undo steps of their own, whether cut or not.
    QTest::newRow("GL1 a cut paste behind typed digits")
        << "txtGL1"
        << ""
        << Steps(Type("12"), Paste("34"), Shows("123"), Undo(), Shows("12"), Undo(), Shows(""),
                 Redo(), Shows("12"), Redo(), Shows("123"));
    QTest::newRow("TN1 typing behind a paste")
        << "txtTN1"
        << "" << Steps(Paste("Bra"), Type("ves"), Undo(), Shows("Bra"), Undo(), Shows(""));
    // A refused key leaves the history as it was.
    QTest::newRow("GL1 a key refused in a full field")
        << "txtGL1"
        << ""
        << Steps(Type("12"), Home(), Type("3"), Type("4"), Shows("312"), Undo(), Shows("12"),
                 Redo(), Shows("312"));
    QTest::newRow("GL1 5e3, a key refused")
        << "txtGL1"
        << "5e3" << Steps(End(), Type("9"), Shows("5000"), Backspace(), Undo(), Shows("5000"));
    QTest::newRow("GL1 a paste refused in a full field")
        << "txtGL1"
        << "" << Steps(Type("123"), Paste("4"), Shows("123"), Undo(), Shows(""));
  }
  // Where the clipboard has a selection (X11): the middle button and
  // Ctrl+Shift+Insert paste it, and keep the limit and the undo.
  void selectionPaste_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("normalised");
    QTest::addColumn<EditSteps>("steps");
    QTest::newRow("GA the middle button behind a 0")
        << "txtGA"
        << ""
        << Steps(Type("0"), MiddlePaste("123456"), Shows("01234"), Undo(), Shows("0"), Redo(),
                 Shows("01234"));
    QTest::newRow("GL1 5e3, the middle button at the end")
        << "txtGL1"
        << "5e3" << Steps(MiddlePaste("7"), Shows("5000"));
    QTest::newRow("TN1 Ctrl+Shift+Insert over a selection")
        << "txtTN1"
        << ""
        << Steps(Type("Giants"), SelectAll(), SelectionPaste("Philadelphia Phillies"),
                 Shows("Philadelphia"), Undo(), Shows("Giants"));
  }
  void selectionPaste() {
    if (!QGuiApplication::clipboard()->supportsSelection()) QSKIP("no selection to paste here");
    RunSteps();
  }

  void undoAndRedo() { RunSteps(); }

  // Text moved in from another program: where only part of it fits, the
  // source must keep its text, so the drop is a copy, or refused.
  void movedTextThatIsCut_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("possible");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("action");  // what the source is told
    QTest::addColumn<QString>("shown");
    const int both = Qt::CopyAction | Qt::MoveAction;
    QTest::newRow("fits: moved") << "Mets" << both << true << int(Qt::MoveAction) << "GiantsMets";
    QTest::newRow("cut: copied") << "Phillies" << both << true << int(Qt::CopyAction)
                                 << "GiantsPhilli";
    QTest::newRow("cut, no copy allowed: refused")
        << "Phillies" << int(Qt::MoveAction) << false << int(Qt::MoveAction) << "Giants";
  }
  void movedTextThatIsCut() {
    QFETCH(QString, text);
    QFETCH(int, possible);
    QFETCH(bool, accepted);
    QFETCH(int, action);
    QFETCH(QString, shown);
    QLineEdit* e = edit("txtTN1");
    e->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(e, "Giants");
    QMimeData data;
    data.setText(text);
    const QPoint at(e->width() - 4, e->height() / 2);
    const auto actions = Qt::DropActions(possible);
    // Shift held: the user asks for a move.
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(e, &enter);
    QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(drop.proposedAction(), Qt::MoveAction);
    QCoreApplication::sendEvent(e, &drop);
    QCOMPARE(drop.isAccepted(), accepted);
    if (accepted) QCOMPARE(int(drop.dropAction()), action);
    QCOMPARE(e->text(), shown);
  }

 private:
  // Enters the row's field, after typing its `normalised` text and leaving
  // it where there is one, and runs the row's steps on it.
  QLineEdit* RunSteps() {
    QFETCH(QString, field);
    QFETCH(QString, normalised);
    QFETCH(EditSteps, steps);
    QLineEdit* e = edit(field.toLatin1());
    if (!normalised.isEmpty()) {
      type(field.toLatin1(), normalised);
      QTest::keyClick(e, Qt::Key_Tab);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
      if (QApplication::focusWidget() != e)
        QTest::qFail("the field is not entered again", __FILE__, __LINE__);
    } else {
      e->setFocus(Qt::TabFocusReason);
    }
    edit(e, steps);
    return e;
  }
};

QTEST_MAIN(FieldLimitsTest)
#include "field_limits_test.moc"
