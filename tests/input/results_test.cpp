// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "input/results.h"

namespace karvolt {
namespace {

using Texts = ByResult<std::string>;  // P, Q, 1/Q, P/Q, MNT1, MNW1, MNT2, MNW2

// One row of the table. The test runs each row on a fresh form and a fresh race, so rows can't
// influence each other and their order is free.
struct UpdateCase {
  const char* name;
  // The test copies these by index into the first four entries of form.fields, so the order here
  // must match the order there.
  std::array<const char*, 4> inputs;  // GL1, GL2, GE, GA as typed
  Texts shown;
  // True when exactly one message is expected. It is also false for a head-to-head count above a
  // team's games left, which empties the labels without a box.
  bool message;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const UpdateCase& c, std::ostream* os) { *os << c.name; }

// Holds no state of its own. The rows run under the suite name Table/Update, apart from the plain
// Update tests below.
class Update : public testing::TestWithParam<UpdateCase> {};

const Texts kEmpty{};
// Eight different, non-empty texts, so a label that an update leaves unwritten fails the
// comparison even in rows that expect empty labels.
const Texts kOld{"o1", "o2", "o3", "o4", "o5", "o6", "o7", "o8"};

TEST_P(Update, FillsTheEightResultLabels) {
  const UpdateCase& c = GetParam();
  PlainForm form;
  RaceState s;
  for (int i = 0; i < 4; ++i) form.fields[i] = c.inputs[i];
  form.results = kOld;
  std::vector<std::string> messages;
  std::vector<Texts> shown_during;
  // The lambda runs while UpdateOutput is still at work, so it copies the labels at that moment;
  // after the return only their final texts are left.
  UpdateOutput(form, s, [&](const std::string& text) {
    messages.push_back(text);
    shown_during.push_back(form.results);
  });
  EXPECT_EQ(form.results, c.shown);
  if (c.message) {
    // ASSERT, not EXPECT, because the next lines index the first element of both vectors.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "\"Overflow\"\n\nInput numbers are too large!");
    EXPECT_EQ(shown_during[0], kOld);  // the box comes before the labels change
    EXPECT_EQ(s.CalcFailed, kTrue);
  } else {
    EXPECT_TRUE(messages.empty());
  }
  // Whatever was typed, the race stays within its widths.
  EXPECT_GE(s.GL1, 0);
  EXPECT_GE(s.GL2, 0);
  EXPECT_GE(s.GE, 0);
  EXPECT_GE(s.GA2, 0);
  // Exact equality is right here, since half of a 32-bit integer is always exact in a double.
  EXPECT_EQ(s.GA, s.GA2 / 2.0);
}

// Row names become test names, so they must be unique and hold only letters, digits and
// underscores. In VerySmall only 1 of 2^20 outcomes ties and counts half, so 1/Q is 2^21 =
// 2097152. The same reckoning gives 2^33, about 8.6 * 10^9, for 16 games each and 2^35, above
// 10^10, for 17. In HalfAtFifthDecimal Q is 9/32 = 0.28125 and P is 0.71875; both halves go up, so
// the two labels add up to 1.0001.
INSTANTIATE_TEST_SUITE_P(
    Table, Update,
    testing::Values(
        UpdateCase{"TestRace",
                   {"6", "7", "0", "1.5"},
                   {"0.7880", "0.2120", "4.7175", "3.7175", "5", "6", "8", "9"},
                   false},
        UpdateCase{"Decided", {"2", "2", "0", "5"}, {"One", "Zero", "", "", "", "", "", ""}, false},
        UpdateCase{
            "VerySmall",
            {"10", "10", "0", "10"},
            {"Almost 1.0000", "Very Small", "2097152.0000", "2097151.0000", "0", "1", "20", "21"},
            false},
        UpdateCase{"OddsBelowThreshold",
                   {"16", "16", "0", "16"},
                   {"Almost 1.0000", "Very Small", "8589934592.0000", "8589934591.0000", "0", "1",
                    "32", "33"},
                   false},
        UpdateCase{"OddsAboveThreshold",
                   {"17", "17", "0", "17"},
                   {"Almost 1.0000", "Very Small", "> 10^10", "> 10^10", "0", "1", "34", "35"},
                   false},
        UpdateCase{"GamesEachOtherError", {"3", "5", "4", "0"}, kEmpty, false},
        UpdateCase{"LevelRaceFromEmptyFields",
                   {"", "", "", ""},
                   {"0.5000", "0.5000", "2.0000", "1.0000", "0", "1", "0", "1"},
                   false},
        UpdateCase{"ParityMarkStillComputes",
                   {"6", "7", "0", "1"},
                   {"0.7880", "0.2120", "4.7175", "3.7175", "5", "6", "8", "9"},
                   false},
        UpdateCase{"HalfAtFifthDecimal",
                   {"3", "3", "2", "1"},
                   {"0.7188", "0.2813", "3.5556", "2.5556", "2", "3", "4", "5"},
                   false},
        // Large odds rounded once from the computed value (110392733.7124498,
        // 3714566310.0540462; the second race has the parity mark).
        UpdateCase{"LargeOddsRoundedOnce",
                   {"1", "39", "1", "17"},
                   {"Almost 1.0000", "Very Small", "110392733.7124", "110392732.7124", "3", "4",
                    "37", "38"},
                   false},
        UpdateCase{"LargerOddsRoundedOnce",
                   {"1", "36", "1", "17"},
                   {"Almost 1.0000", "Very Small", "3714566310.0540", "3714566309.0540", "1", "2",
                    "36", "37"},
                   false},
        UpdateCase{"EngineFailure", {"512", "512", "0", "0"}, kEmpty, true},
        // Beyond the widths: held at the limit, then told by the engine.
        UpdateCase{"WholeGamesBeyond16Bits", {"9e9", "7", "0", "1.5"}, kEmpty, true},
        UpdateCase{"GamesAheadBeyond32Bits", {"6", "7", "0", "1e999"}, kEmpty, true},
        UpdateCase{
            "HexBeyond32Bits", {"&HFFFFFFFFFF", "&HFFFFFFFFFF", "&HFFFFFFFFFF", "0"}, kEmpty, true},
        UpdateCase{"SumBeyond16Bits", {"2e4", "2e4", "0", "0"}, kEmpty, true},
        UpdateCase{"HeadToHeadBeyond16Bits", {"5", "5", "9e9", "0"}, kEmpty, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Update, GamesEachOtherErrorSkipsTheEngine) {
  PlainForm form;
  RaceState s;
  form.fields[0] = "3";
  form.fields[1] = "5";
  form.fields[2] = "4";
  // Stale values that differ from zero, so the checks below can tell a cleared result from one
  // left alone.
  s.P = 0.3;
  s.Q = 0.7;
  // FAIL leaves only the lambda, so the checks below still run after an unexpected message.
  UpdateOutput(form, s, [](const std::string&) { FAIL() << "no message expected"; });
  EXPECT_EQ(s.CalcFailed, kTrue);
  EXPECT_EQ(s.Q, 0.0);
  EXPECT_EQ(s.P, 0.3);  // untouched: no label shows it
  EXPECT_EQ(form.mark(Mark::GEEr), "ERROR -->");
}

TEST(Update, BeyondTheWidthsTheFieldShowsTheValueUsed) {
  PlainForm form;
  RaceState s;
  form.fields = {"9e9", "7", "0", "1e999", "", "", ""};
  // The message is ignored: the table above already expects it for such input, and this test looks
  // only at the fields.
  UpdateOutput(form, s, [](const std::string&) {});
  EXPECT_EQ(form.field(Field::GL1), "32767");
  // Half of 2^31 - 1, the largest count of half-games that 32 bits hold.
  EXPECT_EQ(form.field(Field::GA), "1073741823.5");
}

}  // namespace
}  // namespace karvolt
