// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "input/checks.h"

namespace karvolt {
namespace {

// Puts texts into a PlainForm, runs the input checks on it and compares what they write back: the
// numbers in RaceState, the rewritten field texts, and the error marks with their colours. The
// first two tables call one normaliser at a time, and the third runs CheckInputs over the whole
// form. Two single tests then cover a second call on the same form and state, and the wider
// effects of one call. Form and state are built afresh for each row, so no row depends on another.
struct WholeCase {
  const char* text;
  int value;
  const char* shown;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WholeCase. The quotes keep empty and blank texts visible in a failure message.
void PrintTo(const WholeCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class WholeGames : public testing::TestWithParam<WholeCase> {};

// The three whole-game normalisers differ only in their field and member.
TEST_P(WholeGames, NormalisesEachWholeGameField) {
  const WholeCase& c = GetParam();
  using Member = std::int16_t RaceState::*;
  // Ties a field to its normaliser and to the member it fills, so that one test body can run each
  // row against all three through the member pointer.
  struct Target {
    Field field;
    void (*normalize)(RaceForm&, RaceState&);
    Member member;
  };
  for (const Target& t : {Target{Field::GL1, NormalizeGL1, &RaceState::GL1},
                          Target{Field::GL2, NormalizeGL2, &RaceState::GL2},
                          Target{Field::GE, NormalizeGE, &RaceState::GE}}) {
    PlainForm form;
    RaceState s;
    // A marker value that no row expects: a member left unwritten shows up as 99, and the two
    // members that must stay untouched add up to 198 below.
    s.GL1 = s.GL2 = s.GE = 99;
    form.field(t.field) = c.text;
    t.normalize(form, s);
    EXPECT_EQ(s.*t.member, c.value) << '"' << c.text << '"';
    EXPECT_EQ(form.field(t.field), c.shown);
    // Only its own member and field change.
    int others = 0;
    for (auto m : {&RaceState::GL1, &RaceState::GL2, &RaceState::GE})
      if (m != t.member) others += s.*m;
    EXPECT_EQ(others, 198);
  }
}

// A half goes to the even neighbour: "2.5" gives 2 but "3.5" gives 4. The sign is dropped, so "-4"
// gives 4 and "-9e9" is held at 32767 just as "9e9" is. Rows have no names here and are known by
// position, so inserting one renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Table, WholeGames,
    testing::Values(WholeCase{"", 0, "0"}, WholeCase{"7", 7, "7"}, WholeCase{"007", 7, "7"},
                    WholeCase{"-4", 4, "4"}, WholeCase{"7th", 7, "7"}, WholeCase{"1e2", 100, "100"},
                    WholeCase{"0.5", 0, "0"}, WholeCase{"2.5", 2, "2"}, WholeCase{"3.5", 4, "4"},
                    WholeCase{" 1 2", 12, "12"}, WholeCase{"5e3", 5000, "5000"},
                    WholeCase{"abc", 0, "0"},
                    // Beyond 16 bits: held at the largest value the member takes.
                    WholeCase{"32767.4", 32767, "32767"}, WholeCase{"32767.5", 32767, "32767"},
                    WholeCase{"9e9", 32767, "32767"}, WholeCase{"-9e9", 32767, "32767"},
                    WholeCase{"1e999", 32767, "32767"}, WholeCase{"&HFFFFFFFFF", 32767, "32767"}));

struct AheadCase {
  const char* text;
  int ga2;
  const char* shown;
};

void PrintTo(const AheadCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class GamesAhead : public testing::TestWithParam<AheadCase> {};

TEST_P(GamesAhead, RoundsToTheNearestHalfGame) {
  const AheadCase& c = GetParam();
  PlainForm form;
  RaceState s;
  form.field(Field::GA) = c.text;
  NormalizeGA(form, s);
  EXPECT_EQ(s.GA2, c.ga2) << '"' << c.text << '"';
  // Halving a 32-bit integer is exact in a double, so plain equality is enough here.
  EXPECT_EQ(s.GA, s.GA2 / 2.0);
  EXPECT_EQ(form.field(Field::GA), c.shown);
}

// The doubled value is what gets rounded, with halves going to even: "1.25" doubles to 2.5, giving
// GA2 = 2 and the text "1", while "1.75" doubles to 3.5, giving 4 and "2". In "1,5" the comma ends
// the number, so only the 1 counts.
INSTANTIATE_TEST_SUITE_P(Table, GamesAhead,
                         testing::Values(AheadCase{"1.5", 3, "1.5"}, AheadCase{"1.3", 3, "1.5"},
                                         AheadCase{"1.25", 2, "1"}, AheadCase{"1.75", 4, "2"},
                                         AheadCase{"2.25", 4, "2"}, AheadCase{"2.75", 6, "3"},
                                         AheadCase{"0.3", 1, "0.5"}, AheadCase{"0.2", 0, "0"},
                                         AheadCase{"-1.5", 3, "1.5"}, AheadCase{"1,5", 2, "1"},
                                         AheadCase{"", 0, "0"}, AheadCase{"99999", 199998, "99999"},
                                         AheadCase{"1e9", 2000000000, "1000000000"},
                                         // Beyond 32 bits: held at the largest GA2.
                                         AheadCase{"5e9", 2147483647, "1073741823.5"},
                                         AheadCase{"1e999", 2147483647, "1073741823.5"},
                                         AheadCase{"&HFFFFFFFFFF", 2147483647, "1073741823.5"}));

struct MarkCase {
  const char* name;
  const char *gl1, *gl2, *ge, *ga;
  bool ge_error, ga_error;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

class Marks : public testing::TestWithParam<MarkCase> {};

// A mark is three things that must agree: its text, and the colours of the box and of its caption.
// Checking them together catches one that is set or cleared without the others.
void ExpectMark(const PlainForm& form, Mark mark, Tinted box, Tinted caption, bool error) {
  EXPECT_EQ(form.marks[mark], error ? "ERROR -->" : "");
  EXPECT_EQ(form.color(box), error ? kErrorRed : kNormalBlack);
  EXPECT_EQ(form.color(caption), error ? kErrorRed : kNormalBlack);
}

TEST_P(Marks, CheckInputsSetsAndClearsBothMarks) {
  const MarkCase& c = GetParam();
  PlainForm form;
  RaceState s;
  // Start from the opposite marks, so that every one is really written.
  form.mark(Mark::GEEr) = c.ge_error ? "" : kErrorMark;
  form.mark(Mark::GAEr) = c.ga_error ? "" : kErrorMark;
  form.colors.fill(Rgb{1, 2, 3});  // neither colour, as the window's system colour
  form.field(Field::GL1) = c.gl1;
  form.field(Field::GL2) = c.gl2;
  form.field(Field::GE) = c.ge;
  form.field(Field::GA) = c.ga;
  CheckInputs(form, s);
  EXPECT_EQ(s.GEError, c.ge_error ? kTrue : kFalse);
  EXPECT_EQ(s.GAError, c.ga_error ? kTrue : kFalse);
  ExpectMark(form, Mark::GEEr, Tinted::TxtGE, Tinted::LabelGE, c.ge_error);
  ExpectMark(form, Mark::GAEr, Tinted::TxtGA, Tinted::LabelGA, c.ga_error);
}

// GE is in error when it exceeds either GL1 or GL2; being equal to both is allowed. In these rows
// GA is in error when GA2 and GL1 + GL2 differ in parity: 6 + 7 = 13 is odd, so "1.5" (GA2 = 3)
// passes and "1" (GA2 = 2) fails.
INSTANTIATE_TEST_SUITE_P(
    Table, Marks,
    testing::Values(MarkCase{"Consistent", "6", "7", "0", "1.5", false, false},
                    MarkCase{"GeEqualsBoth", "6", "6", "6", "0", false, false},
                    MarkCase{"GeAboveFirst", "6", "7", "7", "1.5", true, false},
                    MarkCase{"GeAboveSecond", "7", "6", "7", "1.5", true, false},
                    MarkCase{"ParityError", "6", "7", "0", "1", false, true},
                    MarkCase{"BothMarks", "6", "7", "7", "1", true, true},
                    MarkCase{"EmptyFields", "", "", "", "", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Form and state are kept between the two calls, so the second has to undo what the first wrote.
// GE drops from 8, above both 6 and 7, to 6, which is just within the smaller one.
TEST(CheckInputs, LoweringGamesEachOtherClearsTheMark) {
  PlainForm form;
  RaceState s;
  form.field(Field::GL1) = "6";
  form.field(Field::GL2) = "7";
  form.field(Field::GE) = "8";
  form.field(Field::GA) = "1.5";
  CheckInputs(form, s);
  EXPECT_EQ(form.mark(Mark::GEEr), "ERROR -->");
  form.field(Field::GE) = "6";
  CheckInputs(form, s);
  EXPECT_EQ(s.GEError, kFalse);
  ExpectMark(form, Mark::GEEr, Tinted::TxtGE, Tinted::LabelGE, false);
}

TEST(CheckInputs, NormalisesCopiesNamesAndDerivesMagicNumbersButWritesNoResult) {
  PlainForm form;
  RaceState s;
  // An old name for each team: the 1st is named anew, the 2nd emptied.
  s.TN1 = "old";
  s.TN2 = "old";
  // Filled by position, in the same order as the expected array below. The first four texts are
  // normalised, for instance "1.3" to "1.5"; the last three must come through unchanged.
  form.fields = {"06", "7.2", "0", "1.3", "Braves", "", "someday"};
  for (auto& r : form.results) r = "kept";
  CheckInputs(form, s);
  EXPECT_EQ(form.fields,
            (std::array<std::string, kFieldCount>{"6", "7", "0", "1.5", "Braves", "", "someday"}));
  EXPECT_EQ(s.TN1, "Braves");
  EXPECT_EQ(s.TN2, "");
  // Both numbers belong to the normalised inputs GL1 = 6, GL2 = 7, GE = 0 and GA2 = 3.
  EXPECT_EQ(s.MNT1, 5);
  EXPECT_EQ(s.MNW2, 9);
  for (const auto& r : form.results) EXPECT_EQ(r, "kept");
}

}  // namespace
}  // namespace karvolt
