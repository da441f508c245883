// SPDX-License-Identifier: GPL-3.0-or-later
// The window runs the commands of the form layer (Test, Reset, the update)
// from its menus, buttons and keys; what the commands do to the fields is
// tested one layer lower, on a plain form.
#include <QAction>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "tests/support/modal.h"
#include "tests/ui/window_fixture.h"

using namespace karvolt::test_support;
using karvolt::RaceState;

class WindowCommandsTest : public WindowTest {
  Q_OBJECT

 private slots:
  void init() { Start(); }
  void cleanup() { Stop(); }

  // Help > Test twice, the Reset button, then Enter: the window hands each to
  // its command and shows what the command left.
  void menusButtonsAndKeysRunTheCommands() {
    for (int round = 0; round < 2; ++round) {
      action("Test")->trigger();
      QCOMPARE(results(), TestRaceResults());
    }
    QStringList texts;
    for (const char* f : kFields) texts << edit(f)->text();
    QCOMPARE(texts.join('|'), TestRaceFields());
    QCOMPARE(race_->TN1, std::string("Braves"));
    QTest::mouseClick(button("CmReset"), Qt::LeftButton);
    texts.clear();
    for (const char* f : kFields) texts << edit(f)->text();
    QCOMPARE(texts.join('|'), "||||||" + Today());
    QCOMPARE(results(), QString("|||||||"));
    QCOMPARE(race_->TN1, std::string("Braves"));  // until the next check
    edit("txtGA")->setFocus(Qt::TabFocusReason);
    enter("txtGA");
    QCOMPARE(results(), QString("0.5000|0.5000|2.0000|1.0000|0|1|0|1"));
  }

  void testClearsARedMark() {
    type("txtGL1", "3");
    type("txtGL2", "5");
    type("txtGE", "4");
    QTest::mouseClick(button("CheckInput"), Qt::LeftButton);
    QCOMPARE(label("LabelGEEr")->text(), QString("ERROR -->"));
    QCOMPARE(TextColour(edit("txtGE")), QColor(128, 0, 0));
    QCOMPARE(TextColour(label("LabelGE")), QColor(128, 0, 0));
    action("Test")->trigger();
    QCOMPARE(label("LabelGEEr")->text(), QString());
    QCOMPARE(TextColour(edit("txtGE")), QColor(0, 0, 0));
    QCOMPARE(TextColour(label("LabelGE")), QColor(0, 0, 0));
  }

  void engineFailureShowsTheBoxBeforeClearing() {
    action("Test")->trigger();
    QString text, during;
    ModalCloser closer([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box && box->windowTitle() == "Karvolt" && box->icon() == QMessageBox::NoIcon);
      QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
      text = box->text();
      during = results();
    });
    edit("txtGL1")->setText("512");
    edit("txtGL2")->setText("512");
    enter("txtGL1");
    QCOMPARE(closer.closed(), 1);
    QCOMPARE(text, QString("\"Overflow\"\n\nInput numbers are too large!"));
    QCOMPARE(during, TestRaceResults());
    QCOMPARE(results(), QString("|||||||"));
  }
};

QTEST_MAIN(WindowCommandsTest)
#include "window_commands_test.moc"
