// SPDX-License-Identifier: GPL-3.0-or-later
// The four-decimal labels of every race of a family of some 190,000 against
// the exact values, counted in integers by tests/support/exact_race.h: each
// label must show its exact value rounded once, a half going up, wherever the
// exact value lies farther from a rounding point than the computed value lies
// from it, plus the few units in the last place that count as a half. (The
// engine's proven error bound, exact::QRelativeBound, is wider than the error
// of a label cut to 15 significant digits: only the computed value's actual
// error tells the two apart.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "input/number_text.h"
#include "input/results.h"
#include "tests/support/exact_race.h"

namespace karvolt {
namespace {

__extension__ typedef unsigned __int128 Wide;

// A non-negative rational a / b, b > 0, in integers.
struct Exact {
  std::uint64_t a, b;
  long double value() const { return static_cast<long double>(a) / b; }
};

// a / b rounded to four decimals, a half going up, and how far a / b lies
// from the nearest rounding point.
struct Rounded {
  std::string text;
  long double distance;
};

Rounded RoundExactly(Exact x) {
  const Wide scaled = static_cast<Wide>(x.a) * 10000u;
  Wide whole = scaled / x.b;
  const Wide rest = scaled % x.b;
  const Wide twice = 2 * rest;
  const long double off =
      twice >= x.b ? static_cast<long double>(twice - x.b) : static_cast<long double>(x.b - twice);
  if (twice >= x.b) ++whole;
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(whole % 10u)));
    whole /= 10u;
  } while (whole != 0);
  if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
  digits.insert(digits.size() - 4, 1, '.');
  return {digits, off / (2.0L * x.b) / 10000.0L};
}

bool IsFourDecimal(const std::string& s) {
  const auto point = s.find('.');
  return !s.empty() && point != std::string::npos && point + 5 == s.size() && point > 0 &&
         s.find_first_not_of("0123456789.") == std::string::npos;
}

// Every race with GL1 and GL2 up to 40 and at most exact::kMaxGames games,
// with no, one or all of the games left against each other, and every lead
// from level to beyond the games left, of both parities.
struct Race {
  int gl1, gl2, ge, ga2;
};

std::vector<Race> Races() {
  std::vector<Race> races;
  for (int gl1 = 0; gl1 <= 40; ++gl1)
    for (int gl2 = 0; gl2 <= 40; ++gl2)
      for (int ge = 0; ge <= std::min(gl1, gl2);
           ge = ge == 0 ? 1 : std::max(ge + 1, std::min(gl1, gl2))) {
        if (gl1 + gl2 - ge > exact::kMaxGames) continue;
        for (int ga2 = 0; ga2 <= gl1 + gl2 + 2; ++ga2) races.push_back({gl1, gl2, ge, ga2});
      }
  return races;
}

TEST(ResultDigits, EveryLabelShowsTheExactValueRoundedOnce) {
  const std::vector<Race> races = Races();
  int compared = 0, large_odds = 0;
  for (const Race& r : races) {
    PlainForm form;
    form.field(Field::GL1) = std::to_string(r.gl1);
    form.field(Field::GL2) = std::to_string(r.gl2);
    form.field(Field::GE) = std::to_string(r.ge);
    form.field(Field::GA) = std::to_string(r.ga2 / 2) + (r.ga2 % 2 ? ".5" : "");
    RaceState s;
    UpdateOutput(form, s, [](const std::string& text) { FAIL() << text; });

    // The engine counts from the rounded-down magic number to tie, so an odd
    // lead counts as the next even one.
    const int sum = r.gl1 + r.gl2;
    const int lead2 = sum - 2 * static_cast<int>(std::floor((sum - r.ga2) / 2.0));
    const int outside = sum - 2 * r.ge;
    const exact::LeadChanges changes(outside, r.ge);
    std::uint64_t weighted = 0, total = 0;  // Q = weighted / total
    for (int k = 0; k < static_cast<int>(changes.counts.size()); ++k) {
      const int final_lead = lead2 + k - changes.offset;
      total += 2 * changes.counts[k];
      if (final_lead < 0) weighted += 2 * changes.counts[k];
      if (final_lead == 0) weighted += changes.counts[k];
    }
    if (weighted == 0) continue;  // "One" and "Zero"

    struct Label {
      Result result;
      Exact exact;
      double computed;  // the value the label was made from
    };
    const Label labels[] = {
        {Result::P, {total - weighted, total}, s.P},
        {Result::Q, {weighted, total}, s.Q},
        {Result::OneOverQ, {total, weighted}, 1.0 / s.Q},
        {Result::POverQ, {total - weighted, weighted}, s.P / s.Q},
    };
    for (const Label& l : labels) {
      const std::string& shown = form.result(l.result);
      if (!IsFourDecimal(shown)) continue;  // a fixed text
      const Rounded expected = RoundExactly(l.exact);
      // Where the engine's error, or the few units that count as a half,
      // could carry the computed value across the rounding point, either
      // text is right.
      const long double error = std::fabs(l.computed - l.exact.value());
      const long double ulp = l.exact.value() * 0x1p-52L;
      if (expected.distance != 0 && expected.distance <= error + (kHalfUlps + 1) * ulp) continue;
      ++compared;
      if (l.exact.value() >= 1e8L) ++large_odds;
      EXPECT_EQ(shown, expected.text)
          << "race " << r.gl1 << ", " << r.gl2 << ", " << r.ge << ", " << r.ga2 / 2.0 << ", label "
          << static_cast<int>(l.result) << ", exact " << static_cast<double>(l.exact.value());
    }
  }
  // The sweep reaches every label, and odds where 15 significant digits
  // leave too few decimals.
  EXPECT_GT(compared, 2 * static_cast<int>(races.size()));
  EXPECT_GT(large_odds, 100);
  RecordProperty("labels_compared", compared);
  RecordProperty("large_odds_compared", large_odds);
}

}  // namespace
}  // namespace karvolt
