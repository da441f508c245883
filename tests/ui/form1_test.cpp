// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "form1.h"
#include "modal.h"

using karvolt::Form1;
using karvolt::RaceState;
using karvolt::testing::ModalCloser;

namespace {

const char* const kFields[] = {"txtGL1", "txtGL2", "txtGE", "txtGA", "txtTN1", "txtTN2", "txtDate"};
const char* const kResults[] = {"LabelP",    "LabelQ",    "Label1oQ",  "LabelPoQ",
                                "LabelMNT1", "LabelMNW1", "LabelMNT2", "LabelMNW2"};
const char* const kTabRing[] = {"txtGL1", "txtGL2",  "txtGE",      "txtGA",           "txtTN1",
                                "txtTN2", "txtDate", "CheckInput", "ComUpdateOutput", "CmReset"};

QString Today() { return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat); }

}  // namespace

class Form1Test : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<RaceState> race_;
  std::unique_ptr<Form1> w_;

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

 private slots:
  void init() {
    race_ = std::make_unique<RaceState>();
    w_ = std::make_unique<Form1>(*race_);
    w_->show();
    w_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w_.get()));
  }
  void cleanup() { w_.reset(); }

  void startState() {
    QCOMPARE(w_->windowTitle(), QString("Baseball Probability"));
    QCOMPARE(w_->windowIcon().availableSizes(), QList<QSize>{QSize(32, 32)});
    QCOMPARE(edit("txtDate")->text(), Today());
    for (const char* f : kFields)
      if (QByteArray(f) != "txtDate") QVERIFY2(edit(f)->text().isEmpty(), f);
    QCOMPARE(results(), QString("|||||||"));
    QVERIFY(label("LabelGEEr")->text().isEmpty());
    QVERIFY(label("LabelGAEr")->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), edit("txtGL1"));
    for (const char* r : kResults) QVERIFY(label(r)->alignment() & Qt::AlignRight);
    // Places come from twips: 15 twips to the pixel at 96 dpi.
    QCOMPARE(edit("txtGL1")->geometry(), QRect(176, 32, 73, 19));
    QCOMPARE(w_->findChild<QGroupBox*>("Frame2")->geometry(), QRect(8, 208, 481, 225));
    QCOMPARE(w_->centralWidget()->size(), QSize(494, 454));
    for (const char* name : {"Frame1", "Frame2", "Label1", "LabelGEEr", "CheckInput",
                             "ComUpdateOutput", "CmReset", "Label12"})
      QVERIFY2(w_->findChild<QWidget*>(name), name);
  }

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
    type(name, QString(limit + 1, '1'));
    QCOMPARE(edit(name)->text(), QString(limit, '1'));
  }

  void normalisedTextMayExceedTheLength() {
    type("txtGL1", "5e3");
    QTest::keyClick(edit("txtGL1"), Qt::Key_Tab);
    QCOMPARE(edit("txtGL1")->text(), QString("5000"));
    QCOMPARE(race_->GL1, 5000);
  }

  void enterRunsTheUpdate_data() {
    QTest::addColumn<QString>("field");
    for (const char* f : kFields) QTest::newRow(f) << QString(f);
  }
  void enterRunsTheUpdate() {
    QFETCH(QString, field);
    for (auto [f, text] :
         {std::pair{"txtGL1", "6"}, {"txtGL2", "7"}, {"txtGE", "0"}, {"txtGA", "1.5"}})
      edit(f)->setText(text);
    QLineEdit* e = edit(field.toLatin1());
    e->setFocus(Qt::TabFocusReason);
    QSignalSpy reached(e, &QLineEdit::returnPressed);
    QSignalSpy update(button("ComUpdateOutput"), &QPushButton::clicked);
    QSignalSpy check(button("CheckInput"), &QPushButton::clicked);
    QSignalSpy reset(button("CmReset"), &QPushButton::clicked);
    QTest::keyClick(e, Qt::Key_Return);
    QCOMPARE(results(), QString("0.7880|0.2120|4.7175|3.7175|5|6|8|9"));
    QCOMPARE(reached.count(), 1);  // the key still reaches the box
    QCOMPARE(update.count() + check.count() + reset.count(), 0);
    QCOMPARE(QApplication::focusWidget(), e);
  }

  // How the focus leaves txtGL1 after "7th" was typed, and whether that
  // counts as leaving the field.
  void lostFocus_data() {
    QTest::addColumn<QString>("how");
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
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions()[0]).center());
      QTRY_VERIFY(QApplication::activePopupWidget());
      QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
      QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    } else if (how == "alt f") {
      QTest::keyClick(gl1, Qt::Key_F, Qt::AltModifier);
      QTRY_VERIFY(QApplication::activePopupWidget());
      QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
      QTest::keyClick(w_->menuBar(), Qt::Key_Escape);
    } else if (how == "ctrl p") {
      QTest::keyClick(gl1, Qt::Key_P, Qt::ControlModifier);
      QCOMPARE(closer.closed(), 1);  // no printer here: the failure box
    } else if (how == "about") {
      w_->AboutCommand();
      QCOMPARE(closer.closed(), 1);
    }
    QCOMPARE(race_->GL1, normalised ? 7 : 0);
    if (how != "click reset") QCOMPARE(gl1->text(), QString(normalised ? "7" : "7th"));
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
    QSignalSpy chosen(this->action(action.toLatin1()), &QAction::triggered);
    ModalCloser closer;
    QTest::keyClick(edit("txtGL1"), Qt::Key(menuKey), Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key(itemKey));
    QTRY_COMPARE(chosen.count(), 1);
    if (action == "Exit") QTRY_VERIFY(!w_->isVisible());
  }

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

  void aboutBox() {
    QString text, title;
    bool plain = false;
    QMessageBox::StandardButtons buttons;
    ModalCloser closer([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box);
      text = box->text();
      title = box->windowTitle();
      plain = box->icon() == QMessageBox::NoIcon && box->iconPixmap().isNull();
      buttons = box->standardButtons();
    });
    action("About")->trigger();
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

  void testCommandTwice() {
    for (int round = 0; round < 2; ++round) {
      action("Test")->trigger();
      QCOMPARE(results(), QString("0.7880|0.2120|4.7175|3.7175|5|6|8|9"));
    }
    QStringList texts;
    for (const char* f : kFields) texts << edit(f)->text();
    QCOMPARE(texts.join('|'), QString("6|7|0|1.5|Braves|Giants|1993-09-27"));
    QCOMPARE(race_->TN1, std::string("Braves"));
    QCOMPARE(race_->GA2, 3);
  }

  void testClearsARedMark() {
    type("txtGL1", "3");
    type("txtGL2", "5");
    type("txtGE", "4");
    QTest::mouseClick(button("CheckInput"), Qt::LeftButton);
    QCOMPARE(label("LabelGEEr")->text(), QString("ERROR -->"));
    QCOMPARE(edit("txtGE")->palette().color(QPalette::Text), QColor(128, 0, 0));
    QCOMPARE(label("LabelGE")->palette().color(QPalette::WindowText), QColor(128, 0, 0));
    action("Test")->trigger();
    QCOMPARE(label("LabelGEEr")->text(), QString());
    QCOMPARE(edit("txtGE")->palette().color(QPalette::Text), QColor(0, 0, 0));
    QCOMPARE(label("LabelGE")->palette().color(QPalette::WindowText), QColor(0, 0, 0));
  }

  void resetKeepsTheRaceAndTheMarks() {
    action("Test")->trigger();
    edit("txtGE")->setText("9");
    QTest::mouseClick(button("CheckInput"), Qt::LeftButton);
    const RaceState before = *race_;
    QTest::mouseClick(button("CmReset"), Qt::LeftButton);
    for (const char* f : kFields)
      if (QByteArray(f) != "txtDate") QVERIFY2(edit(f)->text().isEmpty(), f);
    QCOMPARE(edit("txtDate")->text(), Today());
    QCOMPARE(results(), QString("|||||||"));
    QCOMPARE(label("LabelGEEr")->text(), QString("ERROR -->"));
    QCOMPARE(edit("txtGE")->palette().color(QPalette::Text), QColor(128, 0, 0));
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
    for (auto [field, caption] : fields)
      QCOMPARE(edit(field)->accessibleName(), label(caption)->text());
    QCOMPARE(label("LabelP")->accessibleDescription(),
             QString("= P, Probability that 1st place team beats 2nd place team"));
    QCOMPARE(label("LabelMNW2")->accessibleDescription(),
             QString("= Magic number to win for 2nd place team"));
    QVERIFY(label("LabelP")->accessibleName().isEmpty());  // the shown text speaks for it
  }

  // Run once per scale factor (see CMakeLists.txt).
  void captionsFit() {
    for (QLabel* l : w_->findChildren<QLabel*>()) {
      const QFontMetrics fm(l->font());
      QVERIFY2(fm.horizontalAdvance(l->text()) <= l->width(), qPrintable(l->objectName()));
      QVERIFY2(fm.height() <= l->height(), qPrintable(l->objectName()));
    }
    for (QPushButton* b : w_->findChildren<QPushButton*>()) {
      const QFontMetrics fm(b->font());
      QVERIFY2(fm.horizontalAdvance(b->text()) + 8 <= b->width(), qPrintable(b->objectName()));
    }
    for (QGroupBox* g : w_->findChildren<QGroupBox*>())
      QVERIFY(QFontMetrics(g->font()).horizontalAdvance(g->title()) < g->width());
  }
  void resultTextsFit() {
    for (const char* r : kResults) {
      QLabel* l = label(r);
      for (const char* text : {"Almost 1.0000", "8589934591.0000", "Very Small", "> 10^10"})
        QVERIFY2(QFontMetrics(l->font()).horizontalAdvance(text) <= l->width(), text);
    }
    QCOMPARE(QFontInfo(w_->font()).bold(), true);
  }
};

QTEST_MAIN(Form1Test)
#include "form1_test.moc"
