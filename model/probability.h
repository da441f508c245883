// SPDX-License-Identifier: GPL-3.0-or-later
// The pennant probability engine.
//
// Every remaining game is an independent 50-50 chance. With M the number of
// 1st-place wins plus 2nd-place losses over all remaining games, the race ends
// with the 2nd place team ahead when M < MNT1 and level when M = MNT1, so
//   Q = Pr(M < MNT1) + Pr(M = MNT1) / 2,   P = 1 - Q.
// M = X + 2h, X ~ Bin(N, 1/2) over the N games against other opponents and
// h ~ Bin(GE, 1/2) over the head-to-head games.
//
//   GL1 6, GL2 7, GE 0, MNT1 5  -> Q = 3473 / 16384 = 0.21197509765625
//   GL1 3, GL2 3, GE 2, MNT1 2  -> Q = 9 / 32
//   MNT1 < 0 (clinched)         -> Q = 0, P = 1
#pragma once

#include <string>
#include <string_view>

#include "model/message_fn.h"
#include "model/race_state.h"

namespace karvolt {

// The text shown for a failure: the description in double quotes, an empty
// line, then "Input numbers are too large!".
std::string FailureMessage(std::string_view description);

inline constexpr std::string_view kOverflow = "Overflow";
inline constexpr std::string_view kBadRace = "Subscript out of range";

// Reads GL1, GL2, GE and MNT1; writes P, Q and CalcFailed, nothing else.
//
// Requires 0 <= GE <= GL1, GE <= GL2 (no GEError). Integer steps are checked at
// 16 bits; the recurrences form each product and quotient in long
// double and store doubles. A stored double that is not finite is an
// overflow: the check is made once, on the values that every such double
// reaches. The divisor is exp(ln(2) * E) in doubles, E = GL1 + GL2 - GE + 1,
// so 1024 or more distinct games left fail.
//
// Allocates nothing, on success or failure: the rows live on the stack
// (GE <= 1022, 24 KiB; a larger GE is an overflow), and so it cannot run out
// of memory.
//
// On a failure `show` is called with FailureMessage(...) first, while P and Q
// still hold their earlier values; after it returns P = Q = 0 and
// CalcFailed = True. The call always returns normally.
void ComputeProbability(RaceState& s, const MessageFn& show);

}  // namespace karvolt
