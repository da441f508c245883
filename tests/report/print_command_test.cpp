// SPDX-License-Identifier: GPL-3.0-or-later
// The print command's calls on a printer that records them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "report/print_command.h"
#include "report/report_text.h"
#include "tests/report/report_fixture.h"

namespace karvolt {
namespace {

using karvolt::test_support::Info;
using karvolt::test_support::TestRaceForm;

// Records the printer calls; may be told to fail at one of them, once.
class RecordingPrinter : public ReportPrinter {
 public:
  std::vector<std::string> calls;
  std::string fail_at;
  float scale_height = 15840.0f;  // 11 inches

  void SetFontSize(float points) override { Call("FontSize " + Num(points)); }
  float ScaleHeight() override {
    Call("ScaleHeight");
    return scale_height;
  }
  void SetCurrentY(float twips) override { Call("CurrentY " + Num(twips)); }
  void PrintLines(const std::string& text) override {
    Call("Print " + std::to_string(text.size()));
  }
  void NewPage() override { Call("NewPage"); }
  void EndDoc() override { Call("EndDoc"); }

 private:
  static std::string Num(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
  }
  void Call(const std::string& what) {
    calls.push_back(what);
    if (!fail_at.empty() && what.rfind(fail_at, 0) == 0) {
      fail_at.clear();
      throw PrintFailure(what);
    }
  }
};

struct SequenceCase {
  const char* name;
  float scale_height;
  const char* current_y;
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class PrintSequence : public testing::TestWithParam<SequenceCase> {};

// The report centred around a quarter of the page, in one request, one page.
TEST_P(PrintSequence, CallsThePrinterInOrder) {
  const SequenceCase& c = GetParam();
  RecordingPrinter printer;
  printer.scale_height = c.scale_height;
  const PlainForm form = TestRaceForm();
  RaceState race;
  race.TN1 = "Braves";
  race.TN2 = "Giants";
  std::vector<std::string> messages;
  std::string measured;
  PrintReport(
      printer, form, race, Info(),
      [&](const std::string& text) {
        measured = text;
        return 22 * 240.0;
      },
      [&](const std::string& m) { messages.push_back(m); });
  EXPECT_TRUE(messages.empty());
  const std::string text = ReportText(form, race, Info());
  EXPECT_EQ(measured, text);  // the window measures the whole report
  const std::vector<std::string> expected{"FontSize 12", "ScaleHeight",
                                          c.current_y,   "Print " + std::to_string(text.size()),
                                          "NewPage",     "EndDoc"};
  EXPECT_EQ(printer.calls, expected);
}

// TextHeight 22 * 240 = 5280 twips, so the half height is 2640.
INSTANTIATE_TEST_SUITE_P(
    Table, PrintSequence,
    testing::Values(SequenceCase{"LetterPage", 15840.0f, "CurrentY 1320"},
                    SequenceCase{"ShortPageNegativeStart", 4000.0f, "CurrentY -1640"}),
    [](const testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });

struct FailureCase {
  const char* fail_at;
  size_t calls;  // made up to and including the failing one
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.fail_at; }

class PrintFailureStops : public testing::TestWithParam<FailureCase> {};

// A failure shows the one message and sends nothing more; the next print on
// the same printer runs the whole sequence again.
TEST_P(PrintFailureStops, TheJobAndTheNextPrintRuns) {
  const FailureCase& c = GetParam();
  RecordingPrinter printer;
  printer.fail_at = c.fail_at;
  std::vector<std::string> messages;
  const auto print = [&] {
    PrintReport(
        printer, TestRaceForm(), RaceState(), Info(), [](const std::string&) { return 100.0; },
        [&](const std::string& m) { messages.push_back(m); });
  };
  print();
  EXPECT_EQ(printer.calls.size(), c.calls);
  EXPECT_EQ(messages, std::vector<std::string>{"There was a problem printing to your printer."});
  printer.calls.clear();
  print();
  EXPECT_EQ(printer.calls.size(), 6u);
  EXPECT_EQ(printer.calls.back(), "EndDoc");
  EXPECT_EQ(messages.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, PrintFailureStops,
                         testing::Values(FailureCase{"FontSize", 1}, FailureCase{"ScaleHeight", 2},
                                         FailureCase{"Print", 4}, FailureCase{"NewPage", 5},
                                         FailureCase{"EndDoc", 6}),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                           return std::string(info.param.fail_at);
                         });

}  // namespace
}  // namespace karvolt
