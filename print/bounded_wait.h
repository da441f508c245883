// SPDX-License-Identifier: GPL-3.0-or-later
// The bounded wait on the print system: the window never waits on its
// server longer than kPrintServerWait, and repaints meanwhile.
#pragma once

#include <chrono>
#include <functional>

namespace karvolt {

// How long the window waits for the print system to answer before it gives
// up (the print then fails, Print Setup does not open).
inline constexpr std::chrono::milliseconds kPrintServerWait{10000};

// The clock that a bounded wait is measured on: the steady clock, unless a
// test gives one of its own.
using WaitClock = std::function<std::chrono::steady_clock::time_point()>;

// Runs `work` on a thread of its own and waits for it at most `limit`, on
// `clock` (the steady clock where none is given). The calling thread's
// event loop runs meanwhile for everything but user input: the window
// repaints, while keys and clicks wait for the end, as they do behind a
// window that is busy. Returns whether `work` finished in time; if not, its
// thread runs on by itself until `work` returns, so `work` must own (hold
// copies of) everything it uses.
bool RunWithin(std::function<void()> work, std::chrono::milliseconds limit,
               const WaitClock& clock = {});

// How many threads that RunWithin started have not finished yet.
int PrintThreadsRunning();

}  // namespace karvolt
