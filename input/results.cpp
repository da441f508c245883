// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/results.h"

#include "input/checks.h"
#include "input/number_text.h"

namespace karvolt {

// Checks the fields, computes the probabilities and writes the result labels. Q steers the
// display: zero empties the odds and magic numbers, whatever the cause. CalcFailed separates a
// failure from a genuine zero for the P and Q labels.
void UpdateOutput(RaceForm& form, RaceState& s, const MessageFn& show) {
  CheckInputs(form, s);
  if (s.GEError != kFalse) {
    s.CalcFailed = kTrue;
    // The engine is skipped here, so without this a Q from the previous race would bring up its
    // odds below.
    s.Q = 0.0;
  } else {
    ComputeProbability(s, show);
  }

  if (s.CalcFailed != kFalse) {
    form.SetResultText(Result::P, "");
    form.SetResultText(Result::Q, "");
  } else {
    const std::string q_text = FourDecimalText(s.Q);
    // Exact zero is tested before the rounded text, since both print 0.0000: 10, 10, 0, 10 gives Q
    // = 2^-21, small but still with odds of 2097152.
    if (s.Q == 0.0) {
      form.SetResultText(Result::P, "One");
      form.SetResultText(Result::Q, "Zero");
    } else if (q_text == "0.0000") {
      form.SetResultText(Result::Q, "Very Small");
      form.SetResultText(Result::P, "Almost 1.0000");
    } else {
      form.SetResultText(Result::P, FourDecimalText(s.P));
      form.SetResultText(Result::Q, q_text);
    }
  }

  // Returning here also keeps zero out of the divisions below.
  if (s.Q == 0.0) {
    for (Result r :
         {Result::OneOverQ, Result::POverQ, Result::MNT1, Result::MNW1, Result::MNT2, Result::MNW2})
      form.SetResultText(r, "");
    return;
  }

  const double inverse = 1.0 / s.Q;
  if (inverse >= kOddsThreshold) {
    form.SetResultText(Result::OneOverQ, "> 10^10");
    form.SetResultText(Result::POverQ, "> 10^10");
  } else {
    form.SetResultText(Result::OneOverQ, FourDecimalText(inverse));
    form.SetResultText(Result::POverQ, FourDecimalText(s.P / s.Q));
  }

  form.SetResultText(Result::MNT1, IntegerText(s.MNT1));
  form.SetResultText(Result::MNW1, IntegerText(s.MNW1));
  form.SetResultText(Result::MNT2, IntegerText(s.MNT2));
  form.SetResultText(Result::MNW2, IntegerText(s.MNW2));
}

}  // namespace karvolt
