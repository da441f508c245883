// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the whole input chain on one form and one race, held to
// the values the program must show.
//
// Input: records separated by the byte 0xFF, which never occurs in UTF-8, so
// a field can hold every text the window can give it, line feeds included.
// Record 1 is a program of one-letter operations; records 2 to 8 are the
// seven field texts (GL1, GL2, GE, GA, TN1, TN2, Date); any further records
// are texts that the operations a..g type into fields 1..7.
//   1 2 3 4  leave the games-left, games-each-other or games-ahead field
//   c        Check Input
//   u        Update Output
//   t        Help > Test
//   z        Reset
//   l        the window opens (Load)
//   p        build the report
//   a..g     replace field 1..7 with the next spare record
// An empty program means "cup". Every operation is the program's own; after
// each one the fuzzer checks what it must have done:
// - the race stays within its widths, every label holds one of its forms;
// - a normalised field shows the value stored, and that value follows from
//   the text that was there;
// - the marks and their colours follow the games-each-other and parity
//   rules from the fields, and MNW = MNT + 1, MNT1 + MNT2 = GL1 + GL2;
// - Update changes the race only as Check Input does, and P, Q and
//   CalcFailed; P = 1 - Q; Q agrees with an exact count of the outcomes for
//   every race of up to 62 games; the engine fails where its limits say it
//   must, and its message shows exactly when it fails, with its exact text,
//   while the labels still hold their old texts; the labels show P, Q, the
//   odds and the magic numbers of the race;
// - the report is the 22 lines with their indent and literals.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "input/checks.h"
#include "input/form_commands.h"
#include "input/number_text.h"
#include "input/results.h"
#include "report/report_text.h"
#include "tests/support/exact_race.h"
#include "tests/support/test_race.h"

using namespace karvolt;

namespace {

constexpr char kSeparator = '\xFF';
const std::string kToday = "12/31/1999";
const std::string kOverflowMessage = "\"Overflow\"\n\nInput numbers are too large!";
// The fields that records 2 to 8 fill and that a..g replace, in that order.
// The seeds and the regressions are written in it: it stays, whatever the
// order of enum Field.
constexpr Field kRecordFields[kFieldCount] = {Field::GL1, Field::GL2, Field::GE,  Field::GA,
                                              Field::TN1, Field::TN2, Field::Date};
const ProgramInfo kInfo{"Karvolt", "Version", "Notice", "Contact", "Model 1", "Model 2"};

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "property violated: %s [%s]\n", what, detail.c_str());
  std::abort();
}

void Expect(bool ok, const char* what, const std::string& detail = {}) {
  if (!ok) Fail(what, detail);
}

std::string Text(const std::string& s) { return '"' + s + '"'; }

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

// A label's text as a number; the forms were checked before.
double Value(const std::string& label) { return std::strtod(label.c_str(), nullptr); }

std::string& FieldOf(PlainForm& f, Field which) { return f.field(which); }
const std::string& FieldOf(const PlainForm& f, Field which) { return f.fields[which]; }
const std::string& ResultOf(const PlainForm& f, Result r) { return f.results[r]; }

void CheckWidths(const RaceState& s) {
  Expect(s.GL1 >= 0 && s.GL2 >= 0 && s.GE >= 0, "games within 0..32767");
  Expect(s.GA2 >= 0, "GA2 within 0..2147483647", std::to_string(s.GA2));
  Expect(s.GA == s.GA2 / 2.0, "GA = GA2 / 2", std::to_string(s.GA));
}

void CheckLabelForms(const PlainForm& form) {
  for (int i = 0; i < kResultCount; ++i) {
    const std::string& t = form.results[i];
    const bool fixed = t.empty() || t == "One" || t == "Zero" || t == "Very Small" ||
                       t == "Almost 1.0000" || t == "> 10^10";
    const bool ok = i < 4 ? (fixed || IsFourDecimal(t)) : (t.empty() || IsInteger(t));
    Expect(ok, "result label form", t);
  }
}

// A whole-game field: |v| rounded half to even, held at 32767.
std::int16_t WholeGames(const std::string& text) {
  const double v = std::nearbyint(std::fabs(ReadLeadingNumber(text)));
  return static_cast<std::int16_t>(v > 32767.0 ? 32767.0 : v);
}

// The games-ahead field in half-games: 2|v| rounded half to even, held at
// the 32-bit maximum.
std::int32_t HalfGames(const std::string& text) {
  const double v = std::nearbyint(2.0 * std::fabs(ReadLeadingNumber(text)));
  return static_cast<std::int32_t>(v > 2147483647.0 ? 2147483647.0 : v);
}

void CheckWholeGames(const std::string& before, const std::string& shown, std::int16_t member) {
  Expect(member == WholeGames(before), "whole games from the text", Text(before));
  Expect(shown == std::to_string(member), "field shows the whole games", Text(shown));
}

void CheckGamesAhead(const std::string& before, const std::string& shown, const RaceState& s) {
  Expect(s.GA2 == HalfGames(before), "half games from the text", Text(before));
  Expect(2.0 * ReadLeadingNumber(shown) == s.GA2, "field shows the games ahead", Text(shown));
}

void CheckMark(const PlainForm& form, Mark mark, Tinted box, Tinted caption, bool error) {
  Expect(form.marks[mark] == (error ? "ERROR -->" : ""), "mark caption",
         std::to_string(static_cast<int>(mark)));
  const Rgb color = error ? Rgb{128, 0, 0} : Rgb{0, 0, 0};
  Expect(form.color(box) == color && form.color(caption) == color, "mark colours",
         std::to_string(static_cast<int>(mark)));
}

// What Check Input must have done from (form0, race0) to (form, s).
void CheckChecked(const PlainForm& form0, const RaceState& race0, const PlainForm& form,
                  const RaceState& s) {
  CheckWholeGames(FieldOf(form0, Field::GL1), FieldOf(form, Field::GL1), s.GL1);
  CheckWholeGames(FieldOf(form0, Field::GL2), FieldOf(form, Field::GL2), s.GL2);
  CheckWholeGames(FieldOf(form0, Field::GE), FieldOf(form, Field::GE), s.GE);
  CheckGamesAhead(FieldOf(form0, Field::GA), FieldOf(form, Field::GA), s);
  for (Field f : {Field::TN1, Field::TN2, Field::Date})
    Expect(FieldOf(form, f) == FieldOf(form0, f), "text fields kept");
  Expect(s.TN1 == FieldOf(form, Field::TN1) && s.TN2 == FieldOf(form, Field::TN2), "names copied");
  Expect(form.results == form0.results, "Check Input writes no label");
  Expect(s.P == race0.P && s.Q == race0.Q && s.CalcFailed == race0.CalcFailed,
         "Check Input computes no probability");

  const bool ge_error = s.GE > s.GL1 || s.GE > s.GL2;
  Expect(s.GEError == (ge_error ? kTrue : kFalse), "GEError: GE above GL1 or GL2");
  CheckMark(form, Mark::GEEr, Tinted::TxtGE, Tinted::LabelGE, ge_error);

  const std::int64_t sum = std::int64_t{s.GL1} + s.GL2;
  const bool odd = (sum + s.GA2) % 2 != 0;
  Expect(s.GAError == (odd ? kTrue : kFalse), "GAError: GL1 + GL2 + GA2 odd");
  CheckMark(form, Mark::GAEr, Tinted::TxtGA, Tinted::LabelGA, odd);

  // The games the 1st place team must win (or the 2nd lose) for a tie.
  const std::int64_t diff = sum - s.GA2;
  const std::int64_t mnt1 = diff >= 0 ? diff / 2 : -((-diff + 1) / 2);
  Expect(s.MNT1 == mnt1, "MNT1 = floor((GL1 + GL2 - GA2) / 2)", std::to_string(s.MNT1));
  Expect(std::int64_t{s.MNW1} == s.MNT1 + 1, "MNW1 = MNT1 + 1");
  Expect(std::int64_t{s.MNW2} == s.MNT2 + 1, "MNW2 = MNT2 + 1");
  Expect(std::int64_t{s.MNT1} + s.MNT2 == sum, "MNT1 + MNT2 = GL1 + GL2");
}

// The engine's part of Update: from the checked race `c` to `s`, with the
// messages it showed and the labels standing at each.
struct Shown {
  std::string text;
  std::array<std::string, kResultCount> labels;
};

void CheckEngine(const RaceState& c, const RaceState& s, const std::vector<Shown>& shown,
                 const PlainForm& form0) {
  // Nothing but P, Q and CalcFailed.
  RaceState same = s;
  same.P = c.P;
  same.Q = c.Q;
  same.CalcFailed = c.CalcFailed;
  Expect(same.TN1 == c.TN1 && same.TN2 == c.TN2 && same.GL1 == c.GL1 && same.GL2 == c.GL2 &&
             same.GE == c.GE && same.GA == c.GA && same.GA2 == c.GA2 && same.MNT1 == c.MNT1 &&
             same.MNW1 == c.MNW1 && same.MNT2 == c.MNT2 && same.MNW2 == c.MNW2 &&
             same.GAError == c.GAError && same.GEError == c.GEError,
         "Update changes only P, Q and CalcFailed after the check");

  if (c.GEError != kFalse) {
    Expect(shown.empty(), "no message on a games-each-other error");
    Expect(s.CalcFailed == kTrue && s.Q == 0.0 && s.P == c.P, "GEError: no probabilities");
    return;
  }

  const bool failed = s.CalcFailed == kTrue;
  Expect(failed || s.CalcFailed == kFalse, "CalcFailed is True or False");
  Expect(shown.size() == (failed ? 1u : 0u), "the message shows exactly when the engine fails",
         std::to_string(shown.size()));
  if (failed) {
    Expect(shown[0].text == kOverflowMessage, "the overflow message", shown[0].text);
    Expect(shown[0].labels == form0.results, "the box comes before the labels change");
    Expect(s.P == 0.0 && s.Q == 0.0, "a failure leaves P = Q = 0");
  } else {
    Expect(s.P == 1.0 - s.Q, "P = 1 - Q");
  }

  // The engine's limits: 1024 or more distinct games overflow the divisor,
  // a MNT1 below -32768 its 16 bits; up to 1022 games nothing can overflow.
  const int distinct = c.GL1 + c.GL2 - c.GE;
  const bool must_fail = distinct >= 1024 || c.MNT1 < -32768;
  const bool may_fail = must_fail || distinct == 1023;
  Expect(!must_fail || failed, "the engine fails beyond its limits", std::to_string(distinct));
  Expect(!failed || may_fail, "the engine computes within its limits", std::to_string(distinct));
  if (failed) return;

  const int outside = c.GL1 + c.GL2 - 2 * c.GE;
  if (distinct <= exact::kMaxGames) {
    // A race with a parity error is taken with the lead rounded up to one
    // that fits, which is the rounded-down MNT1.
    const std::int64_t lead2 = std::int64_t{c.GA2} + (c.GAError != kFalse ? 1 : 0);
    const double q = exact::LeadChanges(outside, c.GE).Q(lead2);
    const std::string detail = std::to_string(c.GL1) + ' ' + std::to_string(c.GL2) + ' ' +
                               std::to_string(c.GE) + ' ' + std::to_string(c.GA2) + ": " +
                               std::to_string(s.Q) + " vs " + std::to_string(q);
    if (q == 0.0) {
      Expect(s.Q == 0.0, "Q against the exact count", detail);
    } else {
      Expect(std::fabs(s.Q - q) <= exact::QRelativeBound(outside, c.GE) * q,
             "Q against the exact count", detail);
    }
  } else {
    // The lead is never below zero, so Q is at most a half.
    Expect(s.Q >= 0.0 && s.Q <= 0.5 * (1.0 + exact::QRelativeBound(outside, c.GE)),
           "Q of a race the 1st place team leads", std::to_string(s.Q));
  }
}

// The texts a value may show with four decimals, worked out apart from the
// program's own rounding: printf's exact rounding of the value and of each
// of the five doubles above it. The program rounds the exact value once, an
// exact half away from zero (printf takes it to even) and a value at most a
// few units in the last place below a half up with it; each of those lands
// on one of these texts.
std::vector<std::string> FourDecimalChoices(double x) {
  std::vector<std::string> texts;
  double y = x;
  for (int i = 0; i <= 5; ++i, y = std::nextafter(y, HUGE_VAL)) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", y);
    if (texts.empty() || texts.back() != text) texts.emplace_back(text);
  }
  return texts;
}

bool OneOf(const std::vector<std::string>& texts, const std::string& text) {
  for (const std::string& t : texts)
    if (t == text) return true;
  return false;
}

// The eight labels after Update, from the race they show.
void CheckLabels(const PlainForm& form, const RaceState& s) {
  const auto label = [&](Result r) -> const std::string& { return ResultOf(form, r); };
  const bool failed = s.CalcFailed != kFalse;
  if (failed || s.Q == 0.0) {
    Expect(label(Result::P) == (failed ? "" : "One") && label(Result::Q) == (failed ? "" : "Zero"),
           "P and Q labels without a probability", label(Result::P));
    for (Result r :
         {Result::OneOverQ, Result::POverQ, Result::MNT1, Result::MNW1, Result::MNT2, Result::MNW2})
      Expect(label(r).empty(), "labels empty without a probability", label(r));
    return;
  }

  const std::vector<std::string> q_texts = FourDecimalChoices(s.Q);
  if (label(Result::Q) == "Very Small") {
    Expect(OneOf(q_texts, "0.0000") && label(Result::P) == "Almost 1.0000", "a Q below 0.00005",
           q_texts.front());
  } else {
    Expect(OneOf(q_texts, label(Result::Q)) && label(Result::Q) != "0.0000", "Q label shows Q",
           label(Result::Q));
    Expect(OneOf(FourDecimalChoices(s.P), label(Result::P)), "P label shows P", label(Result::P));
    Expect(std::fabs(Value(label(Result::P)) + Value(label(Result::Q)) - 1.0) <= 0.000101,
           "P and Q labels add up to 1", label(Result::P) + " + " + label(Result::Q));
  }

  const double inverse = 1.0 / s.Q;
  if (inverse >= kOddsThreshold) {
    Expect(label(Result::OneOverQ) == "> 10^10" && label(Result::POverQ) == "> 10^10",
           "odds beyond 10^10", label(Result::OneOverQ));
  } else {
    Expect(OneOf(FourDecimalChoices(inverse), label(Result::OneOverQ)), "1 / Q label",
           label(Result::OneOverQ));
    Expect(OneOf(FourDecimalChoices(s.P / s.Q), label(Result::POverQ)), "P / Q label",
           label(Result::POverQ));
    Expect(std::fabs(Value(label(Result::POverQ)) - (Value(label(Result::OneOverQ)) - 1.0)) <=
               0.000201 + 1e-12 * inverse,
           "P / Q = 1 / Q - 1", label(Result::OneOverQ) + ", " + label(Result::POverQ));
  }

  Expect(label(Result::MNT1) == std::to_string(s.MNT1) &&
             label(Result::MNW1) == std::to_string(s.MNW1) &&
             label(Result::MNT2) == std::to_string(s.MNT2) &&
             label(Result::MNW2) == std::to_string(s.MNW2),
         "magic number labels show the race's", label(Result::MNT1));
  Expect(Value(label(Result::MNW1)) == Value(label(Result::MNT1)) + 1 &&
             Value(label(Result::MNW2)) == Value(label(Result::MNT2)) + 1,
         "MNW = MNT + 1 on the labels");
  Expect(
      Value(label(Result::MNT1)) + Value(label(Result::MNT2)) == static_cast<double>(s.GL1) + s.GL2,
      "MNT1 + MNT2 = GL1 + GL2 on the labels");
}

// Update, or Test: `command` on the form, whose check must match Check Input
// on `typed` (the form as it stands, or with the Test race typed in), then
// the engine, then the labels.
template <typename Command>
void CheckUpdate(PlainForm& form, RaceState& race, const PlainForm& typed, Command command) {
  const PlainForm form0 = form;
  const RaceState race0 = race;
  std::vector<Shown> shown;
  const MessageFn show = [&](const std::string& text) { shown.push_back({text, form.results}); };
  command(form, race, show);

  // The check part, redone on copies.
  PlainForm checked_form = typed;
  RaceState checked = race0;
  CheckInputs(checked_form, checked);
  CheckChecked(typed, race0, checked_form, checked);
  Expect(form.fields == checked_form.fields && form.marks == checked_form.marks &&
             form.colors == checked_form.colors,
         "Update checks the input as Check Input does");
  CheckEngine(checked, race, shown, form0);
  CheckLabelForms(form);
  CheckLabels(form, race);
}

std::string ExpectedReport(const PlainForm& f, const RaceState& r, const ProgramInfo& i) {
  const std::string in = "        ";
  const auto field = [&](Field x) { return FieldOf(f, x); };
  const auto result = [&](Result x) { return ResultOf(f, x); };
  const std::string lines[] = {
      in + i.TitleLine,
      in + i.VersionLine,
      in + i.NoticeLine,
      in + i.ContactLine,
      "",
      in + i.ModelLine1,
      in + i.ModelLine2,
      "",
      in + field(Field::Date) + " = Date of morning after last game",
      in + field(Field::GL1) + " = Games Left to play, 1st place team (" + r.TN1 + ")",
      in + field(Field::GL2) + " = Games Left to play, 2nd place team (" + r.TN2 + ")",
      in + field(Field::GE) + " = Games to play each other",
      in + field(Field::GA) + " = Games 1st place team is ahead.  0, 0.5, ...",
      "",
      in + result(Result::MNT1) + " = Magic Number to tie for 1st place team",
      in + result(Result::MNW1) + " = Magic Number to win for 1st place team",
      in + result(Result::MNT2) + " = Magic Number to tie for 2nd place team",
      in + result(Result::MNW2) + " = Magic Number to win for 2nd place team",
      "",
      in + result(Result::P) + " = P = Probability that 1st place team beats 2nd place team",
      in + result(Result::Q) + " = Q = Probability that 2nd place team beats 1st place team",
      in + result(Result::OneOverQ) + " = 1 / Q, (Odds = " + result(Result::POverQ) + " : 1)",
  };
  static_assert(std::size(lines) == 22);
  std::string text = lines[0];
  for (std::size_t i = 1; i < std::size(lines); ++i) text += '\n' + lines[i];
  return text;
}

bool SameRace(const RaceState& a, const RaceState& b) {
  return a.TN1 == b.TN1 && a.TN2 == b.TN2 && a.GL1 == b.GL1 && a.GL2 == b.GL2 && a.GE == b.GE &&
         a.GA == b.GA && a.GA2 == b.GA2 && a.MNT1 == b.MNT1 && a.MNW1 == b.MNW1 &&
         a.MNT2 == b.MNT2 && a.MNW2 == b.MNW2 && a.P == b.P && a.Q == b.Q &&
         a.GAError == b.GAError && a.GEError == b.GEError && a.CalcFailed == b.CalcFailed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> records(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (static_cast<char>(data[i]) == kSeparator) records.emplace_back();
    else records.back() += static_cast<char>(data[i]);
  }
  const std::string program = records[0].empty() ? "cup" : records[0].substr(0, 64);

  PlainForm form;
  for (int f = 0; f < kFieldCount && f + 1 < static_cast<int>(records.size()); ++f)
    FieldOf(form, kRecordFields[f]) = records[f + 1];
  std::size_t spare = 1 + kFieldCount;
  RaceState race;

  for (char op : program) {
    const PlainForm form0 = form;
    const RaceState race0 = race;
    switch (op) {
      case '1':
      case '2':
      case '3': {
        const Field field = op == '1' ? Field::GL1 : op == '2' ? Field::GL2 : Field::GE;
        const auto member = op == '1'   ? &RaceState::GL1
                            : op == '2' ? &RaceState::GL2
                                        : &RaceState::GE;
        (op == '1' ? NormalizeGL1 : op == '2' ? NormalizeGL2 : NormalizeGE)(form, race);
        CheckWholeGames(FieldOf(form0, field), FieldOf(form, field), race.*member);
        RaceState others = race;
        others.*member = race0.*member;
        Expect(SameRace(others, race0), "a normaliser writes only its own member");
        PlainForm expected = form0;
        FieldOf(expected, field) = FieldOf(form, field);
        Expect(form.fields == expected.fields, "a normaliser writes only its own field");
        break;
      }
      case '4': {
        NormalizeGA(form, race);
        CheckGamesAhead(FieldOf(form0, Field::GA), FieldOf(form, Field::GA), race);
        RaceState others = race;
        others.GA = race0.GA;
        others.GA2 = race0.GA2;
        Expect(SameRace(others, race0), "NormalizeGA writes only GA and GA2");
        PlainForm expected = form0;
        FieldOf(expected, Field::GA) = FieldOf(form, Field::GA);
        Expect(form.fields == expected.fields, "NormalizeGA writes only its own field");
        break;
      }
      case 'c':
        CheckInputs(form, race);
        CheckChecked(form0, race0, form, race);
        break;
      case 'u': CheckUpdate(form, race, form0, UpdateOutput); break;
      case 't': {
        PlainForm typed = form0;
        typed.fields = test_support::kTestRaceFields;
        CheckUpdate(form, race, typed, TestRace);
        Expect(form.results == test_support::kTestRaceResults, "the Test race's labels",
               form.results[0]);
        break;
      }
      case 'z': {
        ResetForm(form, kToday);
        for (Field f : {Field::GL1, Field::GL2, Field::GE, Field::GA, Field::TN1, Field::TN2})
          Expect(FieldOf(form, f).empty(), "Reset empties the race's fields");
        Expect(FieldOf(form, Field::Date) == kToday, "Reset shows today's date");
        for (const std::string& r : form.results) Expect(r.empty(), "Reset empties the labels");
        Expect(form.marks == form0.marks && form.colors == form0.colors,
               "Reset keeps the marks and colours");
        Expect(SameRace(race, race0), "Reset keeps the race in memory");
        break;
      }
      case 'l': {
        LoadForm(form, kToday);
        Expect(FieldOf(form, Field::Date) == kToday, "Load shows today's date");
        FieldOf(form, Field::Date) = FieldOf(form0, Field::Date);
        Expect(form.fields == form0.fields && form.results == form0.results &&
                   form.marks == form0.marks && form.colors == form0.colors,
               "Load writes only the date");
        FieldOf(form, Field::Date) = kToday;
        break;
      }
      case 'p': {
        const std::string report = ReportText(form, race, kInfo);
        Expect(report == ExpectedReport(form, race, kInfo), "the report's lines", report);
        break;
      }
      default:
        if (op >= 'a' && op <= 'g' && spare < records.size())
          FieldOf(form, kRecordFields[op - 'a']) = records[spare++];
        continue;
    }
    CheckWidths(race);
    CheckLabelForms(form);
  }
  return 0;
}
