// SPDX-License-Identifier: GPL-3.0-or-later
// What typing, pasting, dropping and input methods leave in a field: its
// length limit, and the program's own longer texts.
#include <QApplication>
#include <QLineEdit>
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
  // Shift+Tab, as a user would: the program's normalised text may be longer
  // than the field's limit.
  void typingAndPasting_data() {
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
    QTest::newRow("GL1 5e3, a digit typed at the start") << "txtGL1"
                                                         << "5e3"
                                                         << "home|type:1"
                                                         << "5000";
    QTest::newRow("GA 1e9, digits typed at the end") << "txtGA"
                                                     << "1e9"
                                                     << "end|type:99"
                                                     << "1000000000";
    QTest::newRow("GL2 9e9 held at 32767, digits typed") << "txtGL2"
                                                         << "9e9"
                                                         << "end|type:1"
                                                         << "32767";
    QTest::newRow("GL1 5e3, the last digit deleted") << "txtGL1"
                                                     << "5e3"
                                                     << "end|backspace"
                                                     << "500";
    QTest::newRow("GL1 5e3, two deleted, two typed") << "txtGL1"
                                                     << "5e3"
                                                     << "end|backspace|backspace|type:77"
                                                     << "507";
    QTest::newRow("GL1 5e3, one digit replaced") << "txtGL1"
                                                 << "5e3"
                                                 << "select:1,1|type:1"
                                                 << "5100";
    QTest::newRow("GA 1e9, all replaced by typing") << "txtGA"
                                                    << "1e9"
                                                    << "all|type:12345678"
                                                    << "12345";
    QTest::newRow("GA 1e9, a paste at the end") << "txtGA"
                                                << "1e9"
                                                << "end|paste:5"
                                                << "1000000000";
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
    QTest::newRow("GL1 34 pasted after 12") << "txtGL1"
                                            << ""
                                            << "type:12|paste:34"
                                            << "123";
    QTest::newRow("GL1 789 pasted before 12") << "txtGL1"
                                              << ""
                                              << "type:12|home|paste:789"
                                              << "712";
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
    QTest::newRow("TN1 CR LF") << "txtTN1"
                               << ""
                               << "paste:Bra\r\nves"
                               << "Bra";
    QTest::newRow("TN1 U+2028") << "txtTN1"
                                << "" << QString("paste:Bra") + QChar(0x2028) + "ves"
                                << "Bra";
    QTest::newRow("TN1 U+2029") << "txtTN1"
                                << "" << QString("paste:Bra") + QChar(0x2029) + "ves"
                                << "Bra";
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
    if (!normalised.isEmpty()) {
      type(field.toLatin1(), normalised);
      QTest::keyClick(e, Qt::Key_Tab);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
      QCOMPARE(QApplication::focusWidget(), e);
    } else {
      e->setFocus(Qt::TabFocusReason);
    }
    edit(e, steps);
    QCOMPARE(e->text(), shown);
  }
};

QTEST_MAIN(FieldLimitsTest)
#include "field_limits_test.moc"
