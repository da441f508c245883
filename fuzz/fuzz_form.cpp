// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the whole input chain on one form and one race.
//
// Input: lines. Line 1 is a program of one-letter operations; lines 2 to 8
// are the seven field texts (GL1, GL2, GE, GA, TN1, TN2, Date); any further
// lines are texts that the operations a..g type into fields 1..7.
//   1 2 3 4  leave the games-left, games-each-other or games-ahead field
//   c        Check Input
//   u        Update Output
//   p        build the report
//   z        Reset (fields and result labels emptied, the race kept)
//   a..g     replace field 1..7 with the next spare line
// An empty program means "cup". After every operation the race must lie
// within its widths, every result label must hold one of its forms, and the
// report must have 22 lines.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "checks.h"
#include "report_text.h"
#include "results.h"

using namespace karvolt;

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "property violated: %s [%s]\n", what, detail.c_str());
  std::abort();
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool IsInteger(std::string_view s) {
  if (!s.empty() && s[0] == '-') s.remove_prefix(1);
  return AllDigits(s) && (s.size() == 1 || s[0] != '0');
}

bool IsFourDecimal(std::string_view s) {
  if (!s.empty() && s[0] == '-') s.remove_prefix(1);
  const auto point = s.find('.');
  return point != std::string_view::npos && AllDigits(s.substr(0, point)) &&
         s.size() - point == 5 && AllDigits(s.substr(point + 1));
}

void CheckRace(const RaceState& s) {
  if (s.GL1 < 0 || s.GL2 < 0 || s.GE < 0) Fail("games within 0..32767", std::to_string(s.GL1));
  if (s.GA2 < 0) Fail("GA2 within 0..2147483647", std::to_string(s.GA2));
  if (s.GA != s.GA2 / 2.0) Fail("GA = GA2 / 2", std::to_string(s.GA));
}

void CheckResults(const PlainForm& form) {
  for (int i = 0; i < kResultCount; ++i) {
    const std::string& t = form.results[i];
    const bool fixed = t.empty() || t == "One" || t == "Zero" || t == "Very Small" ||
                       t == "Almost 1.0000" || t == "> 10^10";
    const bool ok = i < 4 ? (fixed || IsFourDecimal(t)) : (t.empty() || IsInteger(t));
    if (!ok) Fail("result label form", t);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') lines.emplace_back();
    else lines.back() += static_cast<char>(data[i]);
  }
  const std::string program = lines[0].empty() ? "cup" : lines[0].substr(0, 64);

  PlainForm form;
  for (int f = 0; f < kFieldCount && f + 1 < static_cast<int>(lines.size()); ++f)
    form.fields[f] = lines[f + 1];
  std::size_t spare = 1 + kFieldCount;
  RaceState race;
  const ProgramInfo info{"t", "v", "n", "c", "m1", "m2"};
  const MessageFn ignore = [](const std::string&) {};

  for (char op : program) {
    switch (op) {
      case '1': NormalizeGL1(form, race); break;
      case '2': NormalizeGL2(form, race); break;
      case '3': NormalizeGE(form, race); break;
      case '4': NormalizeGA(form, race); break;
      case 'c': CheckInputs(form, race); break;
      case 'u': UpdateOutput(form, race, ignore); break;
      case 'p': {
        const std::string report = ReportText(form, race, info);
        std::size_t breaks = 0;
        for (char ch : report) breaks += ch == '\n';
        // No text here holds a line feed: the input was split on them.
        if (breaks != 21) Fail("22 report lines", report);
        break;
      }
      case 'z':
        for (int f = 0; f < kFieldCount; ++f) form.fields[f].clear();
        for (auto& r : form.results) r.clear();
        break;
      default:
        if (op >= 'a' && op <= 'g' && spare < lines.size()) form.fields[op - 'a'] = lines[spare++];
        continue;
    }
    CheckRace(race);
    CheckResults(form);
  }
  return 0;
}
