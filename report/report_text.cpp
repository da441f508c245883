// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_text.h"

#include <initializer_list>
#include <string_view>

namespace karvolt {

// Builds the report top to bottom in one string, with each call of the local helper adding one
// line. Nothing is computed or formatted here: numbers arrive as text from the form, so the order
// of the calls is the layout of the page.
std::string ReportText(const RaceForm& form, const RaceState& race, const ProgramInfo& info) {
  std::string text;
  bool first = true;
  // One report line: the indent and its parts, or nothing at all when empty.
  auto line = [&](std::initializer_list<std::string_view> parts) {
    // The feed goes before each line but the first, so none trails. The flag, unlike a test for
    // empty text, would also count an empty first line.
    if (!first) text += '\n';
    first = false;
    // Counts parts, not characters: a single empty string still gets the indent.
    if (parts.size() == 0) return;
    text += kReportIndent;
    // Views suffice, since temporaries among the arguments live until the calling statement ends.
    for (std::string_view p : parts) text += p;
  };
  const auto field = [&](Field f) { return form.FieldText(f); };
  const auto result = [&](Result r) { return form.ResultText(r); };

  line({info.TitleLine});
  line({info.VersionLine});
  line({info.NoticeLine});
  line({info.ContactLine});
  line({});
  line({info.ModelLine1});
  line({info.ModelLine2});
  line({});
  line({field(Field::Date), " = Date of morning after last game"});
  // The number comes from the form and the name from the race, so both must describe the same
  // race.
  line({field(Field::GL1), " = Games Left to play, 1st place team (", race.TN1, ")"});
  line({field(Field::GL2), " = Games Left to play, 2nd place team (", race.TN2, ")"});
  line({field(Field::GE), " = Games to play each other"});
  line({field(Field::GA), " = Games 1st place team is ahead.  0, 0.5, ..."});
  line({});
  line({result(Result::MNT1), " = Magic Number to tie for 1st place team"});
  line({result(Result::MNW1), " = Magic Number to win for 1st place team"});
  line({result(Result::MNT2), " = Magic Number to tie for 2nd place team"});
  line({result(Result::MNW2), " = Magic Number to win for 2nd place team"});
  line({});
  line({result(Result::P), " = P = Probability that 1st place team beats 2nd place team"});
  line({result(Result::Q), " = Q = Probability that 2nd place team beats 1st place team"});
  // With P + Q = 1, 1 / Q is P / Q + 1: odds of 3 go with 4.
  line({result(Result::OneOverQ), " = 1 / Q, (Odds = ", result(Result::POverQ), " : 1)"});
  return text;
}

}  // namespace karvolt
