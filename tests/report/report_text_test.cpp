// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "report/report_text.h"
#include "tests/report/report_fixture.h"

namespace karvolt {
namespace {

using karvolt::test_support::Info;
using karvolt::test_support::TestRaceForm;

// Sets only the two names and leaves the rest of the race at its defaults: the numbers in the
// expected reports come from the form's texts.
RaceState Named(const std::string& tn1, const std::string& tn2) {
  RaceState race;
  race.TN1 = tn1;
  race.TN2 = tn2;
  return race;
}

// Splits at each newline and keeps empty lines, so an index matches a line of the report: "a\n\nb"
// gives "a", "" and "b". Text that ends in a newline gives one more, empty, entry, and empty text
// gives a single empty one. On the last line `end` is npos, and substr cuts the oversized length
// down to what is left.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  for (;;) {
    const auto end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

using Fields = ByField<std::string>;    // GL1, GL2, GE, GA, TN1, TN2, Date
using Results = ByResult<std::string>;  // P, Q, 1/Q, P/Q, MNT1, MNW1, MNT2, MNW2

// The usual fields, for the cases below that vary only the results or the name in the race.
const Fields kTestRace = test_support::kTestRaceFields;

// Compares the whole report, so blank lines, the indent of eight spaces and the missing newline at
// the end all count. The last line takes two results: 1/Q is 4.7175, and the odds are P/Q, which
// is 1/Q - 1 = 3.7175.
TEST(ReportText, TestRace) {
  const PlainForm form = TestRaceForm();
  EXPECT_EQ(ReportText(form, Named("Braves", "Giants"), Info()),
            "        Title\n"
            "        Version\n"
            "        Notice\n"
            "        Contact\n"
            "\n"
            "        Model 1\n"
            "        Model 2\n"
            "\n"
            "        1993-09-27 = Date of morning after last game\n"
            "        6 = Games Left to play, 1st place team (Braves)\n"
            "        7 = Games Left to play, 2nd place team (Giants)\n"
            "        0 = Games to play each other\n"
            "        1.5 = Games 1st place team is ahead.  0, 0.5, ...\n"
            "\n"
            "        5 = Magic Number to tie for 1st place team\n"
            "        6 = Magic Number to win for 1st place team\n"
            "        8 = Magic Number to tie for 2nd place team\n"
            "        9 = Magic Number to win for 2nd place team\n"
            "\n"
            "        0.7880 = P = Probability that 1st place team beats 2nd place team\n"
            "        0.2120 = Q = Probability that 2nd place team beats 1st place team\n"
            "        4.7175 = 1 / Q, (Odds = 3.7175 : 1)");
}

// What the form and the race hold, and one line of the report (1-based).
struct LineCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters and
  // digits.
  const char* name;
  Results results;
  Fields fields;
  // TN1 of the race, which may differ from the TN1 text in `fields`.
  std::string tn1;
  int line;
  std::string expected;
};

// googletest finds this by argument-dependent lookup and shows the case's name in a failure, not
// the bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class ReportLine : public testing::TestWithParam<LineCase> {};

// Fills the form straight from the case's strings and compares one line in full. The other checks
// hold for the layout in every case: an empty or odd source may change a line's text but must not
// add, drop or move a line.
TEST_P(ReportLine, HoldsTheSourcesAsTheyStand) {
  const LineCase& c = GetParam();
  PlainForm form;
  form.fields = c.fields;
  form.results = c.results;
  const std::string text = ReportText(form, Named(c.tn1, "Giants"), Info());
  const std::vector<std::string> lines = Lines(text);
  // An ASSERT, since the indexing below needs all 22 lines to be there.
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(lines[c.line - 1], c.expected);
  // The blank lines between the blocks of the report, 1-based like LineCase::line.
  for (int empty : {5, 8, 14, 19}) EXPECT_EQ(lines[empty - 1], "") << "line " << empty;
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_NE(text.back(), '\n');
}

// All eight results empty; their lines still print, with nothing before the equals sign.
const Results kNoResults{};
const Results kSmall{"Almost 1.0000", "Very Small", "> 10^10", "> 10^10", "0", "1", "34", "35"};
const Results kDecided{"One", "Zero", "", "", "", "", "", ""};
// A name typed into the field but not yet left: the race's name prints.
const Fields kNameTyped{"6", "7", "0", "1.5", "Cubs", "Giants", "1993-09-27"};
// Right after Reset: empty fields, the names still in the race.
const Fields kAfterReset{"", "", "", "", "", "", "12/22/26"};

// An empty source leaves nine spaces before the equals sign: the indent of eight and the
// separator's own. In NameTypedNotLeft the form says Cubs and the race says Braves, and Braves is
// expected.
INSTANTIATE_TEST_SUITE_P(
    Table, ReportLine,
    testing::Values(
        LineCase{"EmptyMagicNumber", kNoResults, kTestRace, "Braves", 15,
                 "         = Magic Number to tie for 1st place team"},
        LineCase{"EmptyOdds", kNoResults, kTestRace, "Braves", 22,
                 "         = 1 / Q, (Odds =  : 1)"},
        LineCase{"AlmostOne", kSmall, kTestRace, "Braves", 20,
                 "        Almost 1.0000 = P = Probability that 1st place team beats 2nd place "
                 "team"},
        LineCase{"VerySmall", kSmall, kTestRace, "Braves", 21,
                 "        Very Small = Q = Probability that 2nd place team beats 1st place team"},
        LineCase{"HugeOddsTwice", kSmall, kTestRace, "Braves", 22,
                 "        > 10^10 = 1 / Q, (Odds = > 10^10 : 1)"},
        LineCase{"One", kDecided, kTestRace, "Braves", 20,
                 "        One = P = Probability that 1st place team beats 2nd place team"},
        LineCase{"ZeroEmptyMagic", kDecided, kTestRace, "Braves", 18,
                 "         = Magic Number to win for 2nd place team"},
        LineCase{"NameTypedNotLeft", kDecided, kNameTyped, "Braves", 10,
                 "        6 = Games Left to play, 1st place team (Braves)"},
        LineCase{"AfterReset", kNoResults, kAfterReset, "Braves", 10,
                 "         = Games Left to play, 1st place team (Braves)"},
        LineCase{"AfterResetDate", kNoResults, kAfterReset, "Braves", 9,
                 "        12/22/26 = Date of morning after last game"},
        LineCase{"TypedNotNormalised", kNoResults, Fields{"7th", "", "", "1,3", "", "", ""}, "", 13,
                 "        1,3 = Games 1st place team is ahead.  0, 0.5, ..."},
        LineCase{"NameOutsideLatin1", kNoResults, kTestRace, "Ποδοσφαιράκι", 10,
                 "        6 = Games Left to play, 1st place team (Ποδοσφαιράκι)"},
        // Right-to-left text is kept as it is, marks included: the printer
        // lays each line out left to right.
        LineCase{"RightToLeftDate", kNoResults,
                 Fields{"6", "7", "0", "1.5", "", "", "\u200f22/12/2026"}, "Braves", 9,
                 "        \u200f22/12/2026 = Date of morning after last game"},
        LineCase{"RightToLeftName", kNoResults, kTestRace, "הפועל", 10,
                 "        6 = Games Left to play, 1st place team (הפועל)"}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace karvolt
