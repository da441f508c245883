// SPDX-License-Identifier: GPL-3.0-or-later
// Load, Test and Reset on the fields as a whole, and what the user does next.
#include <gtest/gtest.h>

#include <string>

#include "input/form_commands.h"
#include "input/results.h"
#include "tests/support/test_race.h"

namespace karvolt {
namespace {

// Runs the form's commands in the order a user might, checking what each leaves behind. ResetForm
// is given only the form, so the race keeps its old values, and the marks stay too, until
// UpdateOutput reads the fields again. This callback turns an unexpected message into a test
// failure.
const MessageFn kNoMessage = [](const std::string& text) { ADD_FAILURE() << text; };

TEST(FormCommands, LoadShowsTodayOnly) {
  PlainForm form;
  LoadForm(form, "12/22/26");
  EXPECT_EQ(form.field(Field::Date), "12/22/26");
  // Date is the last field, so stopping one short covers the others.
  for (int i = 0; i < kFieldCount - 1; ++i) EXPECT_EQ(form.fields[i], "") << i;
}

TEST(FormCommands, TestThenResetThenEnterShowsTheLevelRace) {
  PlainForm form;
  RaceState race;
  TestRace(form, race, kNoMessage);
  EXPECT_EQ(form.fields, test_support::kTestRaceFields);
  EXPECT_EQ(form.results, test_support::kTestRaceResults);

  ResetForm(form, "12/22/26");
  for (Field f : {Field::GL1, Field::GL2, Field::GE, Field::GA, Field::TN1, Field::TN2})
    EXPECT_EQ(form.field(f), "") << static_cast<int>(f);
  EXPECT_EQ(form.field(Field::Date), "12/22/26");
  for (const std::string& r : form.results) EXPECT_EQ(r, "");
  // The race in memory stays until the next check.
  EXPECT_EQ(race.TN1, "Braves");
  EXPECT_EQ(race.GL2, 7);

  // The emptied fields now read as 0, which makes the teams level and replaces the old race.
  UpdateOutput(form, race, kNoMessage);
  EXPECT_EQ(form.result(Result::P), "0.5000");
  EXPECT_EQ(form.result(Result::MNW1), "1");
  EXPECT_EQ(race.TN1, "");
  EXPECT_EQ(form.field(Field::Date), "12/22/26");
}

TEST(FormCommands, ResetKeepsTheMarksUntilTheNextCheck) {
  PlainForm form;
  RaceState race;
  form.field(Field::GL1) = "6";
  form.field(Field::GL2) = "7";
  // 1 gives an even GA2 of 2 against 6 + 7 = 13, so the GA mark is set.
  form.field(Field::GA) = "1";
  UpdateOutput(form, race, kNoMessage);
  ASSERT_EQ(form.mark(Mark::GAEr), kErrorMark);
  ResetForm(form, "today");
  EXPECT_EQ(form.mark(Mark::GAEr), kErrorMark);
  UpdateOutput(form, race, kNoMessage);
  EXPECT_EQ(form.mark(Mark::GAEr), "");
  EXPECT_EQ(form.color(Tinted::TxtGA), kNormalBlack);
}

}  // namespace
}  // namespace karvolt
