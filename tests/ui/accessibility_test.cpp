// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader hears: the names and descriptions of the fields,
// the results and the marks.
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <utility>

#include "tests/support/modal.h"
#include "tests/ui/window_fixture.h"
#include "ui/announcer.h"

using namespace karvolt::test_support;
using karvolt::RaceState;

namespace {

// The objects whose accessible description changed, as Qt announces them.
QList<QObject*> description_changes;
void RecordDescriptionChange(QAccessibleEvent* event) {
  if (event->type() == QAccessible::DescriptionChanged) description_changes << event->object();
}

// What the window said to a screen reader: the name of each notification
// as it appeared, and whether the window had the keyboard back then (no box
// open, the window active, the focus in one of its controls).
struct Said {
  QString text;
  bool window_has_keyboard;
};
QList<Said> said;
void RecordNotification(QAccessibleEvent* event) {
  if (event->type() != QAccessible::ObjectShow) return;
  QAccessibleInterface* a = event->accessibleInterface();
  if (!a || a->role() != QAccessible::Notification) return;
  QWidget* window = a->object() ? static_cast<QWidget*>(a->object())->window() : nullptr;
  QWidget* focus = QApplication::focusWidget();
  said << Said{a->text(QAccessible::Name), !QApplication::activeModalWidget() && window &&
                                               window->isActiveWindow() && focus &&
                                               focus->window() == window};
}

}  // namespace

class AccessibilityTest : public WindowTest {
  Q_OBJECT

 private slots:
  void init() { Start(); }
  void cleanup() { Stop(); }

  // A window that never had the keyboard (a compositor without a seat
  // gives it none) says what a command changed at once: there is no
  // activation to wait for. Said again, the newer message is said.
  void saidInAWindowNeverActive() {
    QWidget window;
    karvolt::Announcer announcer(window);
    auto* notice = window.findChild<QWidget*>(karvolt::kNotificationName);
    QVERIFY(notice);
    QVERIFY(!window.isActiveWindow());
    for (const QString p : {"0.2500", "One"}) {
      announcer.ProbabilityShown(p);
      announcer.Say();
      QCOMPARE(notice->accessibleName(), "P = " + p);
    }
  }

  // What a screen reader hears for the marks and results: what the label
  // shows (or that it is empty, never the frame's title), described by the
  // caption beside it or, for a mark, the caption of its field.
  void accessibleLabels_data() {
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
        edit("txtGE")->setText(step == "ge error" ? "8" : "0");
        edit("txtGA")->setText(step == "ga error" ? "1" : "1.5");
        QTest::mouseClick(button("CheckInput"), Qt::LeftButton);
      }
      if (step == "fail") {
        edit("txtGL1")->setText("512");
        edit("txtGL2")->setText("512");
        enter("txtGL1");
        QCOMPARE(closer.closed(), 1);
      }
    }
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(this->label(label.toLatin1()));
    QVERIFY(a);
    QCOMPARE(a->text(QAccessible::Name), name);
    QCOMPARE(a->text(QAccessible::Description), description);
  }

  // A field whose mark stands is described by the mark's text, so that a
  // screen reader user who tabs to it hears it is in error; each change is
  // announced once, and the description goes with the mark. In sequence:
  // the steps a user takes, and what the two fields are described as after
  // each, with the fields whose description change was announced.
  void fieldInErrorForAScreenReader() {
    // Qt announces accessibility events only while a bridge listens: on a
    // real X server with an accessibility bus (see CMakeLists.txt), not on
    // the offscreen platform, where only the descriptions are checked.
    const bool announcing = QGuiApplication::platformName() == "xcb";
    if (announcing) QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 5000);
    const QAccessible::UpdateHandler before =
        QAccessible::installUpdateHandler(RecordDescriptionChange);
    auto restore = qScopeGuard([before] { QAccessible::installUpdateHandler(before); });
    QLineEdit* ge = edit("txtGE");
    QLineEdit* ga = edit("txtGA");
    auto check = [&](const char* gl1, const char* gl2, const char* ge_text, const char* ga_text) {
      edit("txtGL1")->setText(gl1);
      edit("txtGL2")->setText(gl2);
      ge->setText(ge_text);
      ga->setText(ga_text);
      QTest::mouseClick(button("CheckInput"), Qt::LeftButton);
    };
    auto described = [&](QLineEdit* field) {
      return QAccessible::queryAccessibleInterface(field)->text(QAccessible::Description);
    };
    const struct {
      const char* step;
      std::function<void()> act;
      QString ge, ga;
      QList<QObject*> announced;
    } steps[] = {
        {"at start", [] {}, "", "", {}},
        {"games each other above games left",
         [&] { check("3", "5", "4", "0"); },
         "ERROR -->",
         "",
         {ge}},
        {"the same check again", [&] { check("3", "5", "4", "0"); }, "ERROR -->", "", {}},
        {"games ahead of the wrong parity too",
         [&] { check("3", "5", "4", "1.5"); },
         "ERROR -->",
         "ERROR -->",
         {ga}},
        {"games each other mended", [&] { check("3", "5", "2", "1.5"); }, "", "ERROR -->", {ge}},
        {"Reset leaves the mark",
         [&] { QTest::mouseClick(button("CmReset"), Qt::LeftButton); },
         "",
         "ERROR -->",
         {}},
        {"Test clears it", [&] { action("Test")->trigger(); }, "", "", {ga}},
    };
    for (const auto& s : steps) {
      description_changes.clear();
      s.act();
      QVERIFY2(described(ge) == s.ge && described(ga) == s.ga, s.step);
      QCOMPARE(label("LabelGEEr")->text(), s.ge);  // the description goes with the mark
      QCOMPARE(label("LabelGAEr")->text(), s.ga);
      // Compared element by element: QList's own == hands memcmp a null
      // pointer for two empty lists, which the sanitizer build rejects.
      if (announcing)
        QVERIFY2(std::equal(description_changes.begin(), description_changes.end(),
                            s.announced.begin(), s.announced.end()),
                 s.step);
    }
  }

  // With the focus kept in a field or on a button, what a command changed
  // is said to a screen reader as a notification: after an update the
  // probability, before it each mark that appeared; after Check Input the
  // marks that appeared. A mark that stands is not said again, Reset says
  // nothing, and after an engine failure the emptied probability is said
  // once its box has closed and the window has the keyboard back (a box
  // that takes the keyboard first, as a user's does). The notification
  // never shows on screen. In sequence: each step and what was said during
  // it.
  void resultsSaidToAScreenReader() {
    const bool announcing = QGuiApplication::platformName() == "xcb";
    if (!announcing) QSKIP("Qt sends accessibility events only to a bridge (accessibility_on_x)");
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 5000);
    const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(RecordNotification);
    auto restore = qScopeGuard([before] { QAccessible::installUpdateHandler(before); });
    bool box_took_keyboard = false;
    ModalCloser closer([&](QWidget* box) { box_took_keyboard = QTest::qWaitForWindowActive(box); });
    auto fill = [&](const QStringList& values) {
      const char* const fields[] = {"txtGL1", "txtGL2", "txtGE", "txtGA"};
      for (int i = 0; i < 4; ++i) edit(fields[i])->setText(values[i]);
    };
    const QString ge_mark = "ERROR --> Games left to play each other";
    const QString ga_mark = "ERROR --> Games 1st place team is ahead";
    const struct {
      const char* step;
      std::function<void()> act;
      QStringList said;
      int boxes;
    } steps[] = {
        {"Help > Test", [&] { action("Test")->trigger(); }, {"P = 0.7880"}, 0},
        {"Enter with games each other above games left",
         [&] {
           fill({"6", "7", "8", "1.5"});
           enter("txtGE");
         },
         {ge_mark + ". P = empty"},
         0},
        {"Check Input, the mark standing",
         [&] { QTest::mouseClick(button("CheckInput"), Qt::LeftButton); },
         {},
         0},
        {"Update Output, games each other mended, a lead of the wrong parity",
         [&] {
           fill({"6", "7", "0", "1"});
           QTest::mouseClick(button("ComUpdateOutput"), Qt::LeftButton);
         },
         {ga_mark + ". P = 0.7880"},
         0},
        {"Enter again, the mark standing", [&] { enter("txtGA"); }, {"P = 0.7880"}, 0},
        {"Reset", [&] { QTest::mouseClick(button("CmReset"), Qt::LeftButton); }, {}, 0},
        {"Enter with too many games for the engine",
         [&] {
           fill({"512", "512", "0", "0"});
           enter("txtGL1");
         },
         {"P = empty"},
         1},
        {"Check Input with games each other above games left",
         [&] {
           fill({"3", "5", "4", "0"});
           QTest::mouseClick(button("CheckInput"), Qt::LeftButton);
         },
         {ge_mark},
         1},
        {"Enter in the date field", [&] { enter("txtDate"); }, {"P = empty"}, 1},
    };
    QWidget* notice = w_->findChild<QWidget*>(karvolt::kNotificationName);
    for (const auto& s : steps) {
      said.clear();
      s.act();
      // Said at once, or, after a box, once the window is active again.
      if (!s.said.isEmpty()) QTRY_VERIFY_WITH_TIMEOUT(!said.isEmpty(), 5000);
      QStringList texts;
      for (const Said& one : said) {
        texts << one.text;
        QVERIFY2(one.window_has_keyboard, s.step);
      }
      QVERIFY2(texts == s.said, qPrintable(QString("%1: said %2").arg(s.step, texts.join(" | "))));
      QCOMPARE(closer.closed(), s.boxes);
      QVERIFY2(notice && !notice->isVisible(), s.step);
    }
    QVERIFY(box_took_keyboard);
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
  }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
