// SPDX-License-Identifier: GPL-3.0-or-later
// The window on screen: its start state and places, colours read back from
// a grab, captions that fit and keep clear of the frames, the About box.
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QtTest>
#include <algorithm>

#include "print/qt_internals.h"
#include "tests/support/modal.h"
#include "tests/support/print_helpers.h"
#include "tests/ui/window_fixture.h"

using namespace karvolt::test_support;
using karvolt::RaceState;

namespace {

// The pixel of `image` (made by `top`) farthest from `from` inside `w`.
QColor FarthestPixel(const QImage& image, const QWidget* top, const QWidget* w, QColor from) {
  const qreal dpr = image.devicePixelRatio();
  const QRect r(QPointF(QPointF(w->mapTo(top, QPoint(0, 0))) * dpr).toPoint(), w->size() * dpr);
  QColor farthest = from;
  int best = -1;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      const int d = std::abs(c.red() - from.red()) + std::abs(c.green() - from.green()) +
                    std::abs(c.blue() - from.blue());
      if (d > best) best = d, farthest = c;
    }
  return farthest;
}

// The screen's pixels of `image` (a grab of `top`) at the point `at` of `w`.
QColor PixelAt(const QImage& image, const QWidget* top, const QWidget* w, QPoint at) {
  const QPointF p = QPointF(w->mapTo(top, at)) * image.devicePixelRatio();
  return image.pixelColor(p.toPoint());
}

// The palettes of windowColours.
enum Scheme { kStylePalette, kDark, kBoxBaseOfItsOwn };
// How a user opens one of the program's message boxes.
using BoxOpener = void (*)(karvolt::RaceWindow& w);

// `from` with the given roles in the given colours (every colour group).
QPalette WithColours(QPalette from,
                     std::initializer_list<std::pair<QPalette::ColorRole, QColor>> colours) {
  for (const auto& [role, colour] : colours) from.setColor(role, colour);
  return from;
}

}  // namespace

Q_DECLARE_METATYPE(BoxOpener)

class WindowLookTest : public WindowTest {
  Q_OBJECT

  QDate started_on_;

 private slots:
  void init() {
    started_on_ = QDate::currentDate();
    Start();
  }
  void cleanup() { Stop(); }

  // Run in several locales (see CMakeLists.txt): the date field's text is
  // today's date in the locale's short form.
  void startState() {
    // Today's date when the window was made, or after midnight now.
    const QString date = edit("txtDate")->text();
    QVERIFY2(date == ShortDate(started_on_) || date == Today(),
             qPrintable(QString("the date field shows \"%1\", not \"%2\"").arg(date, Today())));
    QCOMPARE(w_->windowState(), Qt::WindowNoState);
    QCOMPARE(w_->windowTitle(), QString("Baseball Probability"));
    // The window's icon has every size the package installs for the
    // launcher, each the launcher's pixel for pixel as both are drawn
    // (premultiplied); at twice the scale, 32 px is drawn from the 64 px
    // image, not scaled up.
    auto differing = [](const QImage& a, const QImage& b) {
      const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
      const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
      if (x.size() != y.size()) return -1;
      int differ = 0;
      for (int py = 0; py < x.height(); ++py)
        for (int px = 0; px < x.width(); ++px) differ += x.pixel(px, py) != y.pixel(px, py);
      return differ;
    };
    const QIcon icon = w_->windowIcon();
    QList<QSize> installed;
    for (const QString& dir : QDir(KARVOLT_LAUNCHER_ICONS).entryList({"*x*"}, QDir::Dirs)) {
      const QImage launcher(
          QString(KARVOLT_LAUNCHER_ICONS "/%1/apps/org.karvolt.karvolt.png").arg(dir));
      QVERIFY2(!launcher.isNull(), qPrintable(dir));
      installed << launcher.size();
      QCOMPARE(differing(icon.pixmap(launcher.size(), 1.0).toImage(), launcher), 0);
    }
    QCOMPARE(installed.size(), 8);
    std::sort(installed.begin(), installed.end(),
              [](QSize a, QSize b) { return a.width() < b.width(); });
    QList<QSize> sizes = icon.availableSizes();
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    QCOMPARE(sizes, installed);
    const QImage at_twice = icon.pixmap(QSize(32, 32), 2.0).toImage();
    QCOMPARE(
        differing(at_twice, QImage(KARVOLT_LAUNCHER_ICONS "/64x64/apps/org.karvolt.karvolt.png")),
        0);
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
    // Line by line, single line feeds; no line feed after the last.
    QCOMPARE(text.split('\n'), kAboutLines);
    QVERIFY(!text.contains('\r'));
  }

  // A screenshot of the window: the client area, a frame's inside and a text
  // box share one background, the palette's Base, and the labels draw in its
  // Text, whatever the scheme; buttons keep their own colours.
  //
  // The checks' colours: red RGB(128, 0, 0) on error and black (not the
  // scheme's text colour) without, where they reach 4.5:1 on the
  // background; on a dark scheme, where neither does, a red of the same hue
  // lightened just until it does, and the scheme's text colour. Each
  // control's colour is chosen against what it is drawn on: a caption
  // against its frame, a box against its own base, which Qt 6.8's GTK theme
  // makes lighter than the window's (Adwaita dark: #353535 in the boxes,
  // #323232 around them), and a scheme can give the boxes alone.
  void windowColours_data() {
    QTest::addColumn<int>("scheme");
    QTest::addColumn<QColor>("error_caption");
    QTest::addColumn<QColor>("error_box");
    QTest::addColumn<QColor>("normal");
    QTest::newRow("the style's palette")
        << int(kStylePalette) << QColor(128, 0, 0) << QColor(128, 0, 0) << QColor(0, 0, 0);
    QTest::newRow("a dark scheme")
        << int(kDark) << QColor(255, 54, 54) << QColor(255, 54, 54) << QColor(230, 230, 200);
    QTest::newRow("boxes with a base of their own")
        << int(kBoxBaseOfItsOwn) << QColor(255, 103, 103) << QColor(255, 110, 110)
        << QColor(255, 255, 255);
  }
  void windowColours() {
    QFETCH(int, scheme);
    QFETCH(QColor, error_caption);
    QFETCH(QColor, error_box);
    QFETCH(QColor, normal);
    const QPalette before = QApplication::palette();
    auto restore = qScopeGuard([&] { UsePalette(before); });
    if (scheme == kDark) {
      UsePalette(WithColours(before, {{QPalette::Base, QColor(30, 32, 40)},
                                      {QPalette::Text, QColor(230, 230, 200)},
                                      {QPalette::Window, QColor(60, 60, 60)},
                                      {QPalette::WindowText, QColor(200, 200, 200)},
                                      {QPalette::Button, QColor(90, 90, 100)},
                                      {QPalette::ButtonText, QColor(250, 250, 250)}}));
    } else if (scheme == kBoxBaseOfItsOwn) {
      // Adwaita dark as Qt 6.8's GTK theme gives it: the window's Base and
      // Window #323232, a line edit's Base #353535.
      const QPalette window = WithColours(before, {{QPalette::Base, QColor(0x32, 0x32, 0x32)},
                                                   {QPalette::Window, QColor(0x32, 0x32, 0x32)},
                                                   {QPalette::Text, QColor(255, 255, 255)},
                                                   {QPalette::WindowText, QColor(255, 255, 255)},
                                                   {QPalette::Button, QColor(0x3a, 0x3a, 0x3a)},
                                                   {QPalette::ButtonText, QColor(255, 255, 255)}});
      UsePalette(window);
      const QPalette boxes = WithColours(window, {{QPalette::Base, QColor(0x35, 0x35, 0x35)}});
      QApplication::setPalette(boxes, "QLineEdit");
      QCoreApplication::processEvents();
    }
    const QColor base = QApplication::palette().color(QPalette::Base);
    const QColor text = QApplication::palette().color(QPalette::Text);
    const QColor box_base = QApplication::palette(edit("txtGE")).color(QPalette::Base);
    QVERIFY(base != QApplication::palette().color(QPalette::Window) || scheme == kBoxBaseOfItsOwn);
    QWidget* top = w_.get();
    QWidget* client = w_->centralWidget();
    auto* frame1 = w_->findChild<QGroupBox*>("Frame1");
    auto* frame2 = w_->findChild<QGroupBox*>("Frame2");
    QImage shot = w_->grab().toImage();
    QCOMPARE(PixelAt(shot, top, client, QPoint(client->width() - 3, client->height() - 3)), base);
    QCOMPARE(PixelAt(shot, top, client, QPoint(3, frame1->height() + 3)), base);  // between
    QCOMPARE(PixelAt(shot, top, frame1, QPoint(12, 100)), base);
    QCOMPARE(PixelAt(shot, top, frame2, QPoint(12, 100)), base);
    QLineEdit* box = edit("txtGL1");
    QCOMPARE(PixelAt(shot, top, box, QPoint(box->width() - 8, box->height() / 2)), box_base);
    QPushButton* check = button("CheckInput");
    QVERIFY(PixelAt(shot, top, check, QPoint(6, check->height() / 2)) != base);
    for (const char* name : {"Label1", "LabelGE", "Label5", "Label12"}) {
      QCOMPARE(TextColour(label(name)), text);
      QCOMPARE(FarthestPixel(shot, top, label(name), base), text);
    }

    type("txtGL1", "3");
    type("txtGL2", "5");
    type("txtGE", "4");
    QTest::mouseClick(check, Qt::LeftButton);
    shot = w_->grab().toImage();
    QCOMPARE(FarthestPixel(shot, top, label("LabelGE"), base), error_caption);
    QCOMPARE(FarthestPixel(shot, top, edit("txtGE"), box_base), error_box);
    QCOMPARE(FarthestPixel(shot, top, label("LabelGEEr"), base), text);
    type("txtGE", "2");
    QTest::mouseClick(check, Qt::LeftButton);
    QCOMPARE(TextColour(label("LabelGE")), normal);
    QCOMPARE(TextColour(edit("txtGE")), normal);
  }

  // The About box keeps its lines whole where the screen has room for the
  // longest, and its OK button is a plain one. Run once per scale factor.
  void aboutBoxKeepsItsLines() {
    int label_width = 0, box_width = 0, screen_width = 0, longest = 0;
    bool plain_ok = false;
    ModalCloser closer([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box);
      auto* text = box->findChild<QLabel*>(karvolt::kMessageBoxLabel);
      QVERIFY(text);
      label_width = text->width();
      box_width = box->frameGeometry().width();
      screen_width = box->screen()->availableGeometry().width();
      for (const QString& line : box->text().split('\n'))
        longest = std::max(longest, QFontMetrics(text->font()).horizontalAdvance(line));
      plain_ok = box->button(QMessageBox::Ok)->icon().isNull();
    });
    action("About")->trigger();
    QCOMPARE(closer.closed(), 1);
    QVERIFY(plain_ok);
    QVERIFY2(box_width <= screen_width, qPrintable(QString::number(box_width)));
    QVERIFY2(label_width >= std::min(longest, screen_width - (box_width - label_width)),
             qPrintable(QString("label %1, longest line %2").arg(label_width).arg(longest)));
  }

  // Every message box shows its whole text at the desktop's font sizes
  // from 8 to 24 points: within the screen, no line cut off at the box's
  // edge, no line below its bottom. Run on screens of 1366 x 768 and
  // 1920 x 1080 (see CMakeLists.txt); the desktop's font is the
  // application's, which the box takes (it is a window of its own).
  void messageBoxesShowTheirWholeText_data() {
    QTest::addColumn<BoxOpener>("open");
    QTest::addColumn<int>("points");
    const std::pair<const char*, BoxOpener> boxes[] = {
        {"About", [](karvolt::RaceWindow& w) { w.findChild<QAction*>("About")->trigger(); }},
        {"engine failure",
         [](karvolt::RaceWindow& w) {
           w.findChild<QLineEdit*>("txtGL1")->setText("512");
           w.findChild<QLineEdit*>("txtGL2")->setText("512");
           QTest::keyClick(w.findChild<QLineEdit*>("txtGL1"), Qt::Key_Return);
         }},
        {"print failure",
         [](karvolt::RaceWindow& w) {
           w.printerSettings().Confirm(FileChoice("/nonexistent/folder/report.pdf"));
           w.findChild<QAction*>("Print")->trigger();
         }},
    };
    for (const auto& [name, open] : boxes)
      for (int points : {8, 11, 14, 16, 18, 20, 22, 24})
        QTest::addRow("%s at %d pt", name, points) << open << points;
  }
  void messageBoxesShowTheirWholeText() {
    QFETCH(BoxOpener, open);
    QFETCH(int, points);
    const QFont before = QApplication::font();
    const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
    QFont desktop("DejaVu Sans");
    desktop.setPointSize(points);
    QApplication::setFont(desktop);
    QStringList faults;
    QString text;
    ModalCloser closer([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box);
      QVERIFY(QTest::qWaitForWindowExposed(box));
      text = box->text();
      auto* label = box->findChild<QLabel*>(karvolt::kMessageBoxLabel);
      QVERIFY(label);
      QCOMPARE(QFontInfo(label->font()).pointSize(), points);
      const QRect screen = box->screen()->availableGeometry();
      // A Wayland window knows its size, not its place on the screen.
      const bool placed = QGuiApplication::platformName() != "wayland";
      if (placed ? !screen.contains(box->frameGeometry())
                 : box->frameGeometry().width() > screen.width() ||
                       box->frameGeometry().height() > screen.height())
        faults << QString("box %1 outside the screen %2")
                      .arg(QDebug::toString(box->frameGeometry()), QDebug::toString(screen));
      const QRect shown(label->mapTo(box, QPoint(0, 0)), label->size());
      if (!box->rect().contains(shown))
        faults << QString("text %1 beyond the box %2")
                      .arg(QDebug::toString(shown), QDebug::toString(box->rect()));
      // What the text needs at the width it has.
      const QFontMetrics fm(label->font());
      int longest = 0;
      for (const QString& line : box->text().split('\n'))
        longest = std::max(longest, fm.horizontalAdvance(line));
      const int needed = label->wordWrap() ? label->heightForWidth(label->width())
                                           : fm.lineSpacing() * int(box->text().count('\n') + 1);
      if (label->height() < needed)
        faults << QString("text %1 px high, needs %2").arg(label->height()).arg(needed);
      if (!label->wordWrap() && label->width() < longest)
        faults << QString("text %1 px wide, its longest line %2").arg(label->width()).arg(longest);
      auto* ok = box->button(QMessageBox::Ok);
      if (ok->mapTo(box, QPoint(0, 0)).y() < shown.bottom()) faults << "OK over the text";
    });
    open(*w_);
    QCOMPARE(closer.closed(), 1);
    QVERIFY2(faults.isEmpty(), qPrintable(text.section('\n', 0, 0) + ": " + faults.join("; ")));
  }

  // The About box's OK, which has the keyboard and which Enter presses,
  // shows its focus ring as it opens, whether the box was opened by mouse
  // or by keys; closed and opened again, the same.
  void okShowsItsFocus() {
    QList<bool> focused, ringed;
    ModalCloser closer([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box);
      QAbstractButton* ok = box->button(QMessageBox::Ok);
      QTRY_VERIFY(ok->hasFocus());
      focused << ok->hasFocus();
      const QImage with = ok->grab().toImage();
      ok->clearFocus();
      const QImage without = ok->grab().toImage();
      ok->setFocus(Qt::ActiveWindowFocusReason);
      ringed << (with != without);
    });
    action("About")->trigger();
    QVERIFY(QTest::qWaitForWindowActive(w_.get()));
    QTest::keyClick(edit("txtGL1"), Qt::Key_H, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_A);
    QTRY_COMPARE(closer.closed(), 2);
    QCOMPARE(focused, QList<bool>({true, true}));
    QCOMPARE(ringed, QList<bool>({true, true}));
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

  // No caption touches a frame's border: the frame's own drawing (without
  // its children) is plain background under and around every caption label,
  // and around its title. Run once per scale factor.
  void framesClearOfCaptions() {
    for (QGroupBox* frame : w_->findChildren<QGroupBox*>()) {
      const qreal dpr = frame->devicePixelRatioF();
      auto render = [&] {
        QImage image(frame->size() * dpr, QImage::Format_ARGB32);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        frame->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        return image;
      };
      const QImage titled = render();
      const QString title = frame->title();
      frame->setTitle(QString());
      const QImage untitled = render();
      frame->setTitle(title);
      const QColor background = titled.pixelColor(titled.width() / 2, titled.height() / 2);
      auto is_background = [&](const QImage& image, int x, int y) {
        return image.pixelColor(x, y) == background;
      };
      auto device = [&](QRect r) {
        return QRect(QPointF(QPointF(r.topLeft()) * dpr).toPoint(), r.size() * dpr) & titled.rect();
      };
      for (QLabel* l : frame->findChildren<QLabel*>()) {
        if (l->text().isEmpty()) continue;
        const QFontMetrics fm(l->font());
        const QRect text(l->pos(), QSize(fm.horizontalAdvance(l->text()), fm.height()));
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
      QVERIFY2(!glyphs.isEmpty(), qPrintable(frame->objectName()));
      const QRect around = glyphs.adjusted(-dpr, -dpr, dpr, dpr) & titled.rect();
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
  // The window's font, 7.8 points bold (weight 700), upright, neither
  // underlined nor struck out, is every control's: none has one of its own.
  void windowFont() {
    const QFont font = w_->font();
    QCOMPARE(font.pointSizeF(), 7.8);
    QCOMPARE(int(font.weight()), 700);
    QCOMPARE(font.italic(), false);
    QCOMPARE(font.underline(), false);
    QCOMPARE(font.strikeOut(), false);
    // 7.8 points at 96 dpi, on the screen as it is drawn.
    QCOMPARE(QFontInfo(font).pixelSize(), 10);
    QCOMPARE(QFontInfo(font).bold(), true);
    const QList<QWidget*> controls = w_->centralWidget()->findChildren<QWidget*>();
    QVERIFY(controls.size() >= 37);
    for (const QWidget* control : controls) {
      QVERIFY2(!control->testAttribute(Qt::WA_SetFont), qPrintable(control->objectName()));
      QVERIFY2(control->font() == font, qPrintable(control->objectName()));
    }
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

QTEST_MAIN(WindowLookTest)
#include "window_look_test.moc"
