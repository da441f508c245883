// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/checks.h"

#include <cmath>
#include <cstdint>

#include "input/number_text.h"

namespace karvolt {

namespace {

// Turns the field texts into a RaceState and shows the outcome of two checks as marks and colours.
// Each normaliser stores a cleaned number and writes it back, so field and race agree. CheckInputs
// runs them first because the comparisons and magic numbers read the stored members.
void NormalizeWholeGames(RaceForm& form, Field field, std::int16_t& member) {
  double games = std::nearbyint(std::fabs(ReadLeadingNumber(form.FieldText(field))));
  // The negated test also catches infinity and NaN, for which the cast below would be undefined.
  if (!(games <= 32767.0)) games = 32767.0;
  member = static_cast<std::int16_t>(games);
  form.SetFieldText(field, IntegerText(member));
}

void SetMarked(RaceForm& form, Mark mark, Tinted box, Tinted caption, bool error) {
  form.SetMark(mark, error ? kErrorMark : "");
  const Rgb color = error ? kErrorRed : kNormalBlack;
  form.SetColor(box, color);
  form.SetColor(caption, color);
}

}  // namespace

void NormalizeGL1(RaceForm& form, RaceState& s) { NormalizeWholeGames(form, Field::GL1, s.GL1); }
void NormalizeGL2(RaceForm& form, RaceState& s) { NormalizeWholeGames(form, Field::GL2, s.GL2); }
void NormalizeGE(RaceForm& form, RaceState& s) { NormalizeWholeGames(form, Field::GE, s.GE); }

void NormalizeGA(RaceForm& form, RaceState& s) {
  s.GA2 = TwiceRoundedHalfEven(std::fabs(ReadLeadingNumber(form.FieldText(Field::GA))));
  // Halving is exact in a double, so ComputeMagicNumbers gets the same GA2 when it doubles GA
  // again.
  s.GA = s.GA2 / 2.0;
  form.SetFieldText(Field::GA, HalfGameText(s.GA2));
}

void CheckInputs(RaceForm& form, RaceState& s) {
  NormalizeGL1(form, s);
  NormalizeGL2(form, s);
  NormalizeGA(form, s);
  NormalizeGE(form, s);
  s.TN1 = form.FieldText(Field::TN1);
  s.TN2 = form.FieldText(Field::TN2);

  const bool ge_error = s.GE > s.GL1 || s.GE > s.GL2;
  s.GEError = ge_error ? kTrue : kFalse;
  SetMarked(form, Mark::GEEr, Tinted::TxtGE, Tinted::LabelGE, ge_error);

  ComputeMagicNumbers(s);

  // ComputeMagicNumbers sets GAError, so this mark has to follow it.
  SetMarked(form, Mark::GAEr, Tinted::TxtGA, Tinted::LabelGA, s.GAError == kTrue);
}

}  // namespace karvolt
