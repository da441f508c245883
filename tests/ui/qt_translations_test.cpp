// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own dialogs in the desktop's language, as start-up loads Qt's
// translations, while the window's own texts and Print Setup's "OK" stay as
// they are. Run under a locale given from outside (with_locale.sh); the
// language Qt's texts are expected in is KARVOLT_QT_LANGUAGE ("none" where
// Qt has no translation).
#include <QAbstractButton>
#include <QAction>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>
#include <functional>
#include <map>

#include "print/qt_internals.h"
#include "tests/support/modal.h"
#include "tests/ui/window_fixture.h"
#include "ui/startup.h"

using karvolt::test_support::ModalCloser;

namespace {

// Qt's texts of Print Setup as Debian's Qt translations give them.
struct DialogTexts {
  QString cancel, printer, properties;
};
const std::map<QString, DialogTexts> kExpected = {
    {"none", {"Cancel", "Printer", "P&roperties"}},
    {"de", {"Abbrechen", "Drucker", "&Eigenschaften"}},
    {"fr", {"Annuler", "Imprimante", "P&ropriétés"}},
    // Spanish names Qt's own OK button "Aceptar".
    {"es", {"Cancelar", "Impresora", "P&ropiedades"}},
    // Right-to-left languages: Qt's translations turn the application's
    // layout right to left.
    {"he", {"ביטול", "מדפסת", "&מאפיינים"}},
    {"ar", {"ألغِ", "الطّابعة", "&خصائص"}},
    {"fa", {"انصراف", "چاپگر", "وی&ژگی\u200Cها"}},
};
bool RightToLeft(const QString& language) {
  return language == "he" || language == "ar" || language == "fa";
}

// Every text of the window a user reads: title, captions, labels, buttons,
// menus and their items, with the object that carries it.
QStringList WindowTexts(const QWidget& w) {
  QStringList texts{"title=" + w.windowTitle()};
  for (auto* c : w.findChildren<QLabel*>()) texts << c->objectName() + "=" + c->text();
  for (auto* c : w.findChildren<QAbstractButton*>()) texts << c->objectName() + "=" + c->text();
  for (auto* c : w.findChildren<QGroupBox*>()) texts << c->objectName() + "=" + c->title();
  for (auto* c : w.findChildren<QMenu*>()) texts << c->objectName() + "=" + c->title();
  for (auto* c : w.findChildren<QAction*>()) texts << c->objectName() + "=" + c->text();
  return texts;
}

// Where each control of the window is, in the window's coordinates.
QStringList WindowGeometries(const QWidget& w) {
  QStringList found;
  for (auto* c : w.findChildren<QWidget*>()) {
    if (c->isWindow() || c->objectName().isEmpty()) continue;
    const QRect r(c->mapTo(&w, QPoint(0, 0)), c->size());
    found << QString("%1=%2,%3 %4x%5")
                 .arg(c->objectName())
                 .arg(r.x())
                 .arg(r.y())
                 .arg(r.width())
                 .arg(r.height());
  }
  return found;
}

// Every control, menu and box of a window that is not laid out in `direction`.
QStringList NotIn(Qt::LayoutDirection direction, const QWidget& w) {
  QStringList found;
  if (w.layoutDirection() != direction) found << w.objectName();
  for (auto* c : w.findChildren<QWidget*>())
    if (c->layoutDirection() != direction)
      found << c->metaObject()->className() + ("/" + c->objectName());
  return found;
}

// The first and the last column in which each item of `menu` that has a text
// is drawn, as the menu shows it: its text and, where it has one, its
// shortcut.
QList<std::pair<int, int>> ItemInk(QMenu& menu) {
  const QImage image = menu.grab().toImage();
  QList<std::pair<int, int>> edges;
  for (QAction* action : menu.actions()) {
    if (action->isSeparator()) continue;
    // Inside the item, clear of the menu's frame.
    const QRect item = menu.actionGeometry(action).adjusted(4, 2, -4, -2);
    const QColor background = image.pixelColor(item.topLeft());
    int first = -1, last = -1;
    for (int x = item.left(); x <= item.right(); ++x)
      for (int y = item.top(); y <= item.bottom(); ++y) {
        const QColor c = image.pixelColor(x, y);
        if (std::abs(c.lightness() - background.lightness()) < 96) continue;
        if (first < 0) first = x;
        last = x;
        break;
      }
    edges.append({first, last});
  }
  return edges;
}

}  // namespace

class QtTranslationsTest : public karvolt::test_support::WindowTest {
  Q_OBJECT

  QString language_ = qEnvironmentVariable("KARVOLT_QT_LANGUAGE");
  // Started with Qt's own -reverse, which mirrors the window.
  bool reversed_ = qEnvironmentVariableIsSet("KARVOLT_QT_REVERSE");
  Qt::LayoutDirection window_direction_ = reversed_ ? Qt::RightToLeft : Qt::LeftToRight;
  QTranslator qt_texts_;
  QTemporaryDir dir_;
  QStringList untranslated_;
  QStringList untranslated_geometries_;

  struct SeenSetup {
    QString title, ok, cancel, printer, properties;
    bool right_to_left = false;
  };
  // File > Print Setup; its texts, then `close` presses one of its buttons.
  SeenSetup printSetup(QDialogButtonBox::StandardButton close) {
    SeenSetup seen;
    ModalCloser closer([&](QWidget* m) {
      auto* dialog = qobject_cast<QPrintDialog*>(m);
      if (!dialog) return;
      auto* buttons = dialog->findChild<QDialogButtonBox*>();
      seen.title = dialog->windowTitle();
      seen.right_to_left = dialog->isRightToLeft();
      seen.ok = buttons->button(QDialogButtonBox::Ok)->text();
      seen.cancel = buttons->button(QDialogButtonBox::Cancel)->text();
      if (auto* group = dialog->findChild<QGroupBox*>("printerGroup"))
        seen.printer = group->title();
      if (auto* p = dialog->findChild<QPushButton*>(karvolt::kPrintDialogProperties))
        seen.properties = p->text();
      // With no printer the dialog prints into a file: one in the test's
      // own folder, so that OK has nothing to ask.
      if (auto* file = dialog->findChild<QLineEdit*>(karvolt::kPrintDialogFileName))
        file->setText(dir_.filePath("report.pdf"));
      buttons->button(close)->click();
    });
    action("PrintSetup")->trigger();
    return seen;
  }

 private slots:
  void initTestCase() {
    QVERIFY2(kExpected.count(language_), qPrintable("KARVOLT_QT_LANGUAGE: " + language_));
    // The window's texts before any translation is loaded.
    Start();
    untranslated_ = WindowTexts(*w_);
    untranslated_geometries_ = WindowGeometries(*w_);
    Stop();
    const bool loaded = karvolt::InstallQtTranslations(qt_texts_);
    QCOMPARE(loaded, language_ != "none");
  }
  void init() { Start(); }
  void cleanup() { Stop(); }

  // Cancelled, opened again and confirmed, opened a third time: Qt's texts
  // in the language each time, the title and the confirm button as the
  // program names them (its own translator, installed while the dialog is
  // built, goes again without taking Qt's translations with it).
  void printSetupInTheDesktopLanguage() {
    const DialogTexts& want = kExpected.at(language_);
    for (auto close : {QDialogButtonBox::Cancel, QDialogButtonBox::Ok, QDialogButtonBox::Cancel}) {
      const SeenSetup seen = printSetup(close);
      QCOMPARE(seen.title, QString("Print Setup"));
      QCOMPARE(seen.ok, QString("OK"));
      QCOMPARE(seen.cancel, want.cancel);
      QCOMPARE(seen.printer, want.printer);
      QCOMPARE(seen.properties, want.properties);
      // Qt's own dialog follows the language's direction (-reverse turns it).
      QCOMPARE(seen.right_to_left, RightToLeft(language_) != reversed_);
    }
  }

  // The window, its menu bar, its menus and its boxes stay left to right in
  // every language, also after Print Setup (which follows the language) has
  // come and gone: File at the left edge, Help after it, each control where
  // it is in English. Only -reverse mirrors them.
  void windowLeftToRight() {
    QCOMPARE(QGuiApplication::isRightToLeft(), RightToLeft(language_) != reversed_);
    for (int round = 0; round < 2; ++round) {
      QCOMPARE(NotIn(window_direction_, *w_), QStringList());
      QMenuBar* bar = w_->menuBar();
      const QRect file = bar->actionGeometry(w_->findChild<QMenu*>("File")->menuAction());
      const QRect help = bar->actionGeometry(w_->findChild<QMenu*>("Help")->menuAction());
      const QString where = QString("File at %1-%2, Help at %3-%4 of %5")
                                .arg(file.left())
                                .arg(file.right())
                                .arg(help.left())
                                .arg(help.right())
                                .arg(bar->width());
      if (reversed_)
        QVERIFY2(file.right() > bar->width() * 3 / 4 && help.right() < file.left(),
                 qPrintable(where));
      else
        QVERIFY2(file.left() < bar->width() / 4 && file.right() < help.left(), qPrintable(where));
      QCOMPARE(WindowGeometries(*w_), untranslated_geometries_);
      // The File menu as it opens.
      auto* menu = w_->findChild<QMenu*>("File");
      menu->popup(w_->mapToGlobal(QPoint(0, 0)));
      QVERIFY(QTest::qWaitForWindowExposed(menu));
      QCOMPARE(menu->layoutDirection(), window_direction_);
      // Its items drawn in its direction: each text begins at the one edge
      // ("Print..." as it is, not "...Print" at the other side).
      const auto ink = ItemInk(*menu);
      QString edges;
      for (const auto& [first, last] : ink) edges += QString(" %1-%2").arg(first).arg(last);
      for (const auto& [first, last] : ink) {
        const int at = reversed_ ? last : first;
        const int edge = reversed_ ? ink.front().second : ink.front().first;
        QVERIFY2(first >= 0 && std::abs(at - edge) <= 2, qPrintable("items drawn at" + edges));
      }
      menu->close();
      printSetup(QDialogButtonBox::Cancel);
    }
  }

  // The window's own texts are not Qt's: the same in every language, also
  // after Print Setup has come and gone.
  void windowTextsAsTheyAre() {
    QCOMPARE(WindowTexts(*w_), untranslated_);
    printSetup(QDialogButtonBox::Cancel);
    QCOMPARE(WindowTexts(*w_), untranslated_);
  }

  // The About box: the program's text, title and OK button.
  void aboutBoxAsItIs() {
    QString title, text, ok;
    QStringList not_in_direction{"not seen"};
    ModalCloser closer([&](QWidget* m) {
      auto* box = qobject_cast<QMessageBox*>(m);
      if (!box) return;
      not_in_direction = NotIn(window_direction_, *box);
      title = box->windowTitle();
      text = box->text();
      ok = box->button(QMessageBox::Ok)->text();
    });
    action("About")->trigger();
    QCOMPARE(title, QString("Karvolt"));
    QCOMPARE(text.split('\n'), karvolt::test_support::kAboutLines);
    QCOMPARE(ok, QString("OK"));
    QCOMPARE(not_in_direction, QStringList());
  }
};

QTEST_MAIN(QtTranslationsTest)
#include "qt_translations_test.moc"
