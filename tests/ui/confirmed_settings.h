// SPDX-License-Identifier: GPL-3.0-or-later
// A setting made in Print Setup and confirmed: it shows again when the
// dialog reopens, OK without a change then changes nothing, and the print
// goes where the setting says. The rows on a file run on any machine; the
// rows on a queue need the private CUPS server (private_cups.h).
#pragma once

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QtTest>
#include <optional>

#include "tests/ui/private_cups.h"
#include "tests/ui/window_print_fixture.h"

namespace karvolt::test_support {

struct Setting {
  enum Kind { kFile, kPaperA5, kLandscape, kCopies3, kGreyscale, kQueue, kDuplex, kJobOptions };
  Kind kind;
  QString queue;  // empty: Print to File (PDF)
};

}  // namespace karvolt::test_support

Q_DECLARE_METATYPE(karvolt::test_support::Setting)

namespace karvolt::test_support {

class ConfirmedSettingsTest : public PrintWindowTest {
 protected:
  // The table's rows, with those on a queue where `queues` says so.
  static void addSettingRows(bool queues) {
    QTest::addColumn<Setting>("setting");
    QTest::newRow("file") << Setting{Setting::kFile, {}};
    QTest::newRow("paper A5") << Setting{Setting::kPaperA5, {}};
    QTest::newRow("landscape") << Setting{Setting::kLandscape, {}};
    QTest::newRow("copies 3") << Setting{Setting::kCopies3, {}};
    QTest::newRow("greyscale") << Setting{Setting::kGreyscale, {}};
    if (!queues) return;
    QTest::newRow("queue B") << Setting{Setting::kQueue, "B"};
    QTest::newRow("duplex on D") << Setting{Setting::kDuplex, "D"};
    QTest::newRow("job options on B") << Setting{Setting::kJobOptions, "B"};
    QTest::newRow("greyscale on B") << Setting{Setting::kGreyscale, "B"};
  }

  // What the dialog's printer list shows, and what the print log said (it
  // takes the log: called only on a failure).
  static QString Listed(const QComboBox* printers) {
    QStringList listed;
    for (int i = 0; i < printers->count(); ++i) listed << printers->itemText(i);
    return "shown: " + printers->currentText() + "; listed: " + listed.join(", ") +
           "; log: " + TakePrintLog().join(" / ");
  }

  void showsWhatWasConfirmed(const Setting& setting) {
    const Setting::Kind kind = setting.kind;
    const QString& queue = setting.queue;
    const bool on_queue = !queue.isEmpty();
    if (queue == "D") {
      // A printer description that offers duplex.
      const QString duplex = qEnvironmentVariable("KARVOLT_CUPS_DUPLEX_PPD");
      if (duplex.isEmpty()) QSKIP("no printer description with duplex here");
      QVERIFY(Admin("lpadmin", {"-p", "D", "-E", "-v", "file://" + CupsOut("D.ps"), "-m", duplex}));
    }
    const QString file = path("report.pdf");
    const QString target = on_queue ? queue : "Print to File (PDF)";
    printSetup([&](QPrintDialog* dialog) {
      auto* printers = dialog->findChild<QComboBox*>("printers");
      printers->setCurrentIndex(printers->findText(target));
      if (printers->currentText() != target) QFAIL(qPrintable(Listed(printers)));
      if (!on_queue) dialog->findChild<QLineEdit*>(kPrintDialogFileName)->setText(file);
      if (kind == Setting::kPaperA5) dialog->printer()->setPageSize(QPageSize(QPageSize::A5));
      if (kind == Setting::kLandscape)
        dialog->printer()->setPageOrientation(QPageLayout::Landscape);
      if (kind == Setting::kCopies3) dialog->findChild<QSpinBox*>("copies")->setValue(3);
      if (kind == Setting::kGreyscale && !on_queue)
        dialog->findChild<QRadioButton*>("grayscale")->setChecked(true);
      if (kind == Setting::kDuplex) {
        auto* duplex = dialog->findChild<QRadioButton*>("duplexLong");
        QVERIFY(duplex->isEnabled());
        duplex->setChecked(true);
      }
      confirm(dialog);
    });
    // Qt's dialog sets a queue's colour and the job priority only in its
    // Properties dialog (a modal of its own): confirmed as if set there.
    if (on_queue && (kind == Setting::kGreyscale || kind == Setting::kJobOptions)) {
      PrintChoice choice = *w_->printerSettings().choice();
      if (kind == Setting::kGreyscale) choice.colour = QPrinter::GrayScale;
      if (kind == Setting::kJobOptions) {
        const qsizetype at = choice.cups_options.indexOf("job-priority");
        QVERIFY(at >= 0 && at % 2 == 0);
        choice.cups_options[at + 1] = "90";
      }
      w_->printerSettings().Confirm(choice);
    }
    const std::optional<PrintChoice> first = w_->printerSettings().choice();
    QVERIFY(first);
    if (kind == Setting::kPaperA5) QCOMPARE(first->layout.pageSize().id(), QPageSize::A5);
    if (kind == Setting::kLandscape) QCOMPARE(first->layout.orientation(), QPageLayout::Landscape);
    if (kind == Setting::kCopies3) QCOMPARE(first->copies, 3);
    if (kind == Setting::kGreyscale) QCOMPARE(first->colour, QPrinter::GrayScale);
    if (kind == Setting::kDuplex) QCOMPARE(first->duplex, QPrinter::DuplexLongSide);
    if (kind == Setting::kJobOptions)
      QVERIFY2(first->cups_options.join(',').contains("job-priority,90"),
               qPrintable(first->cups_options.join(',')));

    printSetup([&](QPrintDialog* dialog) {
      auto* printers = dialog->findChild<QComboBox*>("printers");
      if (printers->currentText() != target) QFAIL(qPrintable(Listed(printers)));
      auto* name = dialog->findChild<QLineEdit*>(kPrintDialogFileName);
      QCOMPARE(name->isEnabled(), !on_queue);
      if (!on_queue) QCOMPARE(name->text(), file);
      QCOMPARE(dialog->findChild<QSpinBox*>("copies")->value(), kind == Setting::kCopies3 ? 3 : 1);
      // A queue's colour is not on the dialog's face.
      if (!on_queue)
        QCOMPARE(dialog->findChild<QRadioButton*>("grayscale")->isChecked(),
                 kind == Setting::kGreyscale);
      QCOMPARE(dialog->findChild<QRadioButton*>("duplexLong")->isChecked(),
               kind == Setting::kDuplex);
      confirm(dialog);
    });
    {
      // Which setting came back other than confirmed, and what the print
      // log said meanwhile (a relayed request cut, a late answer).
      const std::optional<PrintChoice> again = w_->printerSettings().choice();
      QStringList differ;
#define KARVOLT_CHANGED_SETTING(type, name, first_value, get, set) \
  if (again && again->name != first->name) differ << #name;
      KARVOLT_PRINT_CHOICE_SETTINGS(KARVOLT_CHANGED_SETTING)
#undef KARVOLT_CHANGED_SETTING
      if (again && again->printer != first->printer) differ << "printer";
      if (again && again->file != first->file) differ << "file";
      if (again && again->cups_options != first->cups_options)
        differ << "cups_options " + again->cups_options.join(',') + " after " +
                      first->cups_options.join(',');
      if (again != first)
        QFAIL(qPrintable("changed: " + differ.join(", ") + "; log: " + TakePrintLog().join(" / ")));
    }

    const int jobs = on_queue ? Completed(queue) : 0;
    QCOMPARE(print(), QString());
    if (on_queue) {
      WaitForCompleted(queue, jobs + 1);
      if (queue == "D") QVERIFY(Admin("lpadmin", {"-x", "D"}));
      return;
    }
    // On A5 the longest lines run off the page's edge, as on any narrow
    // paper: the text is compared on the others.
    if (kind == Setting::kPaperA5) QCOMPARE(Pages(file), 1);
    else verifyReport(file);
    const QRegularExpressionMatch page =
        QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts").match(Run("pdfinfo", {file}));
    QVERIFY(page.hasMatch());
    const QSizeF paper = first->layout.fullRectPoints().size();
    QCOMPARE(qRound(page.captured(1).toDouble()), qRound(paper.width()));
    QCOMPARE(qRound(page.captured(2).toDouble()), qRound(paper.height()));
    if (kind == Setting::kLandscape) QVERIFY(paper.width() > paper.height());
  }
};

}  // namespace karvolt::test_support
