// SPDX-License-Identifier: GPL-3.0-or-later
// The window on light, dark and high-contrast colour schemes: every text
// reads against its background (4.5:1; 7:1 on a high-contrast scheme, WCAG
// AAA, which is what its user asked for) and every text box's edge shows
// (3:1), measured on a grab of the window; the check colours follow a
// scheme that changes while the window is open.
//
// readableInThisScheme runs once per scheme, each in a process of its own
// started with that scheme's platform theme (see CMakeLists.txt); the
// scheme's name is in KARVOLT_SCHEME.
#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>
#include <map>

#include "input/check_colours.h"
#include "tests/ui/window_fixture.h"
#include "ui/rgb_colour.h"

using namespace karvolt::test_support;
using karvolt::ContrastRatio;
using karvolt::ToRgb;

namespace {

double Contrast(QColor a, QColor b) { return ContrastRatio(ToRgb(a), ToRgb(b)); }

// A grab of the whole window, read in the window's own coordinates.
class Shot {
 public:
  explicit Shot(QWidget* top) : top_(top), image_(top->grab().toImage()) {}

  QColor At(const QWidget* w, QPoint p) const {
    const QPointF at = QPointF(w->mapTo(top_, p)) * image_.devicePixelRatio();
    return image_.pixelColor(at.toPoint());
  }

  // The background of `area` of `w` (its most common colour) and the pixel
  // farthest from it in contrast: the ink of the text drawn there.
  struct Ink {
    QColor background, ink;
    double contrast = 1;
  };
  Ink InkIn(const QWidget* w, QRect area) const {
    const qreal dpr = image_.devicePixelRatio();
    const QRect r(QPointF(QPointF(w->mapTo(top_, area.topLeft())) * dpr).toPoint(),
                  area.size() * dpr);
    std::map<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) ++counts[image_.pixel(x, y)];
    Ink out;
    int most = 0;
    for (const auto& [rgb, n] : counts)
      if (n > most) most = n, out.background = QColor(rgb);
    out.ink = out.background;
    for (const auto& [rgb, n] : counts) {
      const double c = Contrast(QColor(rgb), out.background);
      if (c > out.contrast) out.contrast = c, out.ink = QColor(rgb);
    }
    return out;
  }

 private:
  QWidget* top_;
  QImage image_;
};

// Where a widget draws its text: a label its whole rectangle, a text box or
// button inside its frame, a frame its title.
QRect TextArea(const QWidget* w) {
  if (auto* frame = qobject_cast<const QGroupBox*>(w)) {
    const QFontMetrics fm(frame->font());
    return QRect(6, 0, fm.horizontalAdvance(frame->title()) + 4, fm.height());
  }
  if (qobject_cast<const QLabel*>(w)) return w->rect();
  return w->rect().adjusted(3, 3, -3, -3);
}

// What a row does to the window before its texts are looked at.
enum class Step {
  kTest,            // Help > Test
  kGamesEachOther,  // txtGE above the games left, then Check Input
  kGamesAhead,      // a games-ahead value of the wrong parity, then Check Input
  kFix,             // consistent values, then Check Input
};

bool ShowsText(const QWidget* w) {
  if (auto* label = qobject_cast<const QLabel*>(w)) return !label->text().isEmpty();
  if (auto* edit = qobject_cast<const QLineEdit*>(w)) return !edit->text().isEmpty();
  if (auto* frame = qobject_cast<const QGroupBox*>(w)) return !frame->title().isEmpty();
  return qobject_cast<const QPushButton*>(w) != nullptr;
}

}  // namespace

Q_DECLARE_METATYPE(QList<Step>)

class ColourSchemeTest : public WindowTest {
  Q_OBJECT

  void run(const QList<Step>& steps) {
    const char* const fields[] = {"txtGL1", "txtGL2", "txtGE", "txtGA"};
    for (const Step step : steps) {
      QStringList values;
      switch (step) {
        case Step::kTest: action("Test")->trigger(); continue;
        case Step::kGamesEachOther: values = {"3", "5", "4", "0"}; break;
        case Step::kGamesAhead: values = {"6", "7", "0", "1"}; break;
        case Step::kFix: values = {"6", "7", "0", "1.5"}; break;
      }
      for (int i = 0; i < 4; ++i) type(fields[i], values[i]);
      QTest::mouseClick(button("CheckInput"), Qt::LeftButton);
    }
  }

  // Every text shown and every text box of the window, on a grab: each text
  // reaches `text_ratio` against its background.
  void checkReadable(const QString& where, double text_ratio) {
    Shot shot(w_.get());
    int texts = 0;
    for (QWidget* w : w_->centralWidget()->findChildren<QWidget*>()) {
      if (!ShowsText(w)) continue;
      ++texts;
      const Shot::Ink ink = shot.InkIn(w, TextArea(w));
      QVERIFY2(ink.contrast >= text_ratio,
               qPrintable(QString("%1: %2 %3 on %4 is %5:1")
                              .arg(where, w->objectName(), ink.ink.name(), ink.background.name())
                              .arg(ink.contrast, 0, 'f', 2)));
    }
    QVERIFY(texts >= 21);  // the captions, titles, buttons and date at least
    // The edge of the focused box and those of the others: the focus shows.
    QColor focused_edge;
    QList<QColor> other_edges;
    for (QLineEdit* box : w_->centralWidget()->findChildren<QLineEdit*>()) {
      // Each side's middle pixel against the window's pixel just outside.
      const QRect r = box->rect();
      const QPoint c = r.center();
      if (box->hasFocus()) focused_edge = shot.At(box, {c.x(), r.top()});
      else other_edges << shot.At(box, {c.x(), r.top()});
      const std::pair<QPoint, QPoint> sides[] = {{{c.x(), r.top()}, {c.x(), r.top() - 1}},
                                                 {{c.x(), r.bottom()}, {c.x(), r.bottom() + 1}},
                                                 {{r.left(), c.y()}, {r.left() - 1, c.y()}},
                                                 {{r.right(), c.y()}, {r.right() + 1, c.y()}}};
      for (const auto& [inside, outside] : sides) {
        const QColor edge = shot.At(box, inside), around = shot.At(box, outside);
        const double contrast = Contrast(edge, around);
        QVERIFY2(contrast >= karvolt::kEdgeContrast,
                 qPrintable(QString("%1: the edge of %2%3 is %4 on %5, %6:1")
                                .arg(where, box->objectName(), box->hasFocus() ? " (focused)" : "",
                                     edge.name(), around.name())
                                .arg(contrast, 0, 'f', 2)));
      }
    }
    if (focused_edge.isValid())
      for (const QColor& other : other_edges)
        QVERIFY2(focused_edge != other, qPrintable(QString("%1: the focused box's edge is %2, as "
                                                           "an unfocused one's")
                                                       .arg(where, other.name())));
  }

 private slots:
  void init() { Start(); }
  void cleanup() { Stop(); }

  void readableInThisScheme_data() {
    QTest::addColumn<QList<Step>>("steps");
    QTest::newRow("at start") << QList<Step>{};
    QTest::newRow("after Test") << QList{Step::kTest};
    QTest::newRow("games each other in error") << QList{Step::kGamesEachOther};
    QTest::newRow("games ahead in error") << QList{Step::kGamesAhead};
    QTest::newRow("in error, then Test") << QList{Step::kGamesEachOther, Step::kTest};
  }
  void readableInThisScheme() {
    QFETCH(QList<Step>, steps);
    const QString scheme = qEnvironmentVariable("KARVOLT_SCHEME", "the platform's own");
    // A theme that failed to load would leave the light default in place.
    const double base = karvolt::RelativeLuminance(ToRgb(w_->palette().color(QPalette::Base)));
    if (scheme.contains("dark") || scheme.endsWith("on-black"))
      QVERIFY2(base < 0.1, qPrintable(scheme + " is not dark"));
    if (scheme.endsWith("on-white")) QVERIFY2(base > 0.9, qPrintable(scheme + " is not light"));
    // Known by its name here, not by the program's own rule.
    const bool high_contrast = scheme.startsWith("hc-") || scheme == "highcontrast";
    const double text_ratio = high_contrast ? 7.0 : 4.5;
    run(steps);
    checkReadable(scheme + ", " + QTest::currentDataTag(), text_ratio);
    const char* marked = steps.contains(Step::kGamesAhead) ? "txtGA" : "txtGE";
    if (steps.size() == 1 && steps.front() != Step::kTest) {
      // The figures of the marked field, for the record.
      const QByteArray caption = marked == QByteArray("txtGA") ? "LabelGA" : "LabelGE";
      const QByteArray mark = caption + "Er";
      Shot shot(w_.get());
      QStringList figures;
      for (const QByteArray& name : {caption, mark, QByteArray(marked)}) {
        QWidget* w = w_->findChild<QWidget*>(name);
        const Shot::Ink ink = shot.InkIn(w, TextArea(w));
        figures << QString("%1 %2 on %3 %4:1")
                       .arg(name, ink.ink.name(), ink.background.name())
                       .arg(ink.contrast, 0, 'f', 2);
      }
      QLineEdit* box = edit(marked);
      const QRect r = box->rect();
      const QColor edge = shot.At(box, {r.center().x(), r.top()});
      const QColor around = shot.At(box, {r.center().x(), r.top() - 1});
      figures << QString("edge %1 on %2 %3:1")
                     .arg(edge.name(), around.name())
                     .arg(Contrast(edge, around), 0, 'f', 2);
      qInfo("%s: %s", qPrintable(scheme), qPrintable(figures.join("; ")));
    }
    // Also with the focus in the box that the check has marked.
    edit(marked)->setFocus(Qt::TabFocusReason);
    checkReadable(scheme + ", " + QTest::currentDataTag() + ", focus moved", text_ratio);
  }

  // The scheme changes while the window is open, in the states the checks
  // leave: the two check colours are chosen again for the new background,
  // and nothing else changes. Then the user goes on.
  void schemeChangesWhileOpen() {
    const QPalette light = QApplication::palette();
    auto restore = qScopeGuard([&] { UsePalette(light); });
    QPalette dark = light;
    dark.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
    dark.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::Window, QColor(0x32, 0x32, 0x32));
    dark.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
    const QColor dark_text(0xf0, 0xf0, 0xf0), dark_red(255, 66, 66);
    const QColor black(0, 0, 0), red(128, 0, 0);
    auto colours = [&] {
      return QList<QColor>{TextColour(edit("txtGE")), TextColour(label("LabelGE")),
                           TextColour(edit("txtGA")), TextColour(label("LabelGA"))};
    };
    auto texts = [&] {
      QStringList all;
      for (const char* f : kFields) all << edit(f)->text();
      all << label("LabelGEEr")->text() << label("LabelGAEr")->text() << results();
      return all;
    };

    // Before any check the four follow the scheme like every other text.
    UsePalette(dark);
    QCOMPARE(colours(), QList<QColor>(4, dark_text));
    UsePalette(light);
    QCOMPARE(colours(), QList<QColor>(4, light.color(QPalette::Text)));

    // Games ahead in error, games each other not, with results shown.
    run({Step::kGamesAhead});
    QTest::mouseClick(button("ComUpdateOutput"), Qt::LeftButton);
    QCOMPARE(colours(), (QList<QColor>{black, black, red, red}));
    const QStringList shown = texts();
    QCOMPARE(shown.mid(7, 2), (QStringList{"", "ERROR -->"}));
    QCOMPARE(label("LabelP")->text(), "0.7880");

    UsePalette(dark);
    QCOMPARE(colours(), (QList<QColor>{dark_text, dark_text, dark_red, dark_red}));
    QCOMPARE(texts(), shown);
    QCOMPARE(TextColour(label("LabelGAEr")), dark_text);  // the marks keep the scheme's
    Shot shot(w_.get());
    QCOMPARE(shot.InkIn(label("LabelGA"), label("LabelGA")->rect()).ink, dark_red);

    // Mended on the dark scheme, then back to the light one.
    run({Step::kFix});
    QCOMPARE(colours(), QList<QColor>(4, dark_text));
    QCOMPARE(label("LabelGAEr")->text(), "");
    UsePalette(light);
    QCOMPARE(colours(), QList<QColor>(4, black));
    run({Step::kGamesEachOther});
    QCOMPARE(colours(), (QList<QColor>{red, red, black, black}));
    // Reset keeps the colours, on a scheme change too.
    QTest::mouseClick(button("CmReset"), Qt::LeftButton);
    UsePalette(dark);
    QCOMPARE(colours(), (QList<QColor>{dark_red, dark_red, dark_text, dark_text}));
    QCOMPARE(label("LabelGEEr")->text(), "ERROR -->");

    // The scheme now gives the boxes alone a lighter base and a text of
    // their own, as Qt 6.8's GTK theme does: each box's colours are chosen
    // against its own, the captions' stay as they are on the frame.
    QPalette boxes = dark;
    boxes.setColor(QPalette::Base, QColor(0x35, 0x35, 0x35));
    boxes.setColor(QPalette::Text, QColor(0xff, 0xff, 0xff));
    QApplication::setPalette(boxes, "QLineEdit");
    QCoreApplication::processEvents();
    const QColor box_red(255, 110, 110), box_text(0xff, 0xff, 0xff);
    QCOMPARE(colours(), (QList<QColor>{box_red, dark_red, box_text, dark_text}));
    // Mended, then in error again: the same choice, as drawn.
    run({Step::kFix});
    QCOMPARE(colours(), (QList<QColor>{box_text, dark_text, box_text, dark_text}));
    run({Step::kGamesEachOther});
    QCOMPARE(colours(), (QList<QColor>{box_red, dark_red, box_text, dark_text}));
    shot = Shot(w_.get());
    const Shot::Ink in_box = shot.InkIn(edit("txtGE"), TextArea(edit("txtGE")));
    QCOMPARE(in_box.background, QColor(0x35, 0x35, 0x35));
    QCOMPARE(in_box.ink, box_red);
    // A new application palette takes the boxes' own away again.
    UsePalette(light);
    QCOMPARE(colours(), (QList<QColor>{red, red, black, black}));

    // A high-contrast scheme, white on black: the red reaches 7:1 there,
    // not only the 4.5:1 of RGB(235, 0, 0).
    QPalette high_contrast = light;
    for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
      high_contrast.setColor(role, QColor(0, 0, 0));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
      high_contrast.setColor(role, QColor(255, 255, 255));
    UsePalette(high_contrast);
    const QColor white(255, 255, 255), high_contrast_red(255, 94, 94);
    QCOMPARE(colours(), (QList<QColor>{high_contrast_red, high_contrast_red, white, white}));
    UsePalette(light);
    QCOMPARE(colours(), (QList<QColor>{red, red, black, black}));
  }
};

QTEST_MAIN(ColourSchemeTest)
#include "colour_scheme_test.moc"
