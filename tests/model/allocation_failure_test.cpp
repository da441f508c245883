// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's out-of-memory path, reached for real: this test program
// replaces the global operator new with one that can be told to fail the
// n-th allocation from now, once.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "model/probability.h"
#include "model/race_state.h"

namespace {

long fail_countdown = 0;  // 0: never fail; n: the n-th allocation from now fails
long live_blocks = 0;     // blocks allocated and not yet released

void* Allocate(std::size_t size) {
  if (fail_countdown > 0 && --fail_countdown == 0) throw std::bad_alloc();
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  ++live_blocks;
  return p;
}

void Release(void* p) noexcept {
  if (!p) return;
  --live_blocks;
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }

namespace karvolt {
namespace {

RaceState TestRace() {
  RaceState s;
  s.GL1 = 6;
  s.GL2 = 7;
  s.GE = 2;
  s.GA = 1.5;
  ComputeMagicNumbers(s);
  return s;
}

// Every allocation the engine makes, failed in turn: each takes the failure
// path with its own description, the work arrays are released before the
// message shows, and the next request computes as if nothing had happened.
TEST(ProbabilityOutOfMemory, EachFailedAllocationShowsTheMessageThenTheNextRequestComputes) {
  int failures = 0;
  for (long n = 1;; ++n) {
    RaceState s = TestRace();
    s.P = 0.25;  // results of an earlier race, still standing while the box shows
    s.Q = 0.75;
    const RaceState before = s;
    struct Seen {
      std::string text;
      double p, q;
      Flag calc_failed;
      long live_blocks;
    };
    std::vector<Seen> seen;
    seen.reserve(2);
    const MessageFn show = [&](const std::string& text) {
      const long live = live_blocks;  // before the copy of the text below
      seen.push_back({text, s.P, s.Q, s.CalcFailed, live});
    };
    const long live_before = live_blocks;
    fail_countdown = n;
    ComputeProbability(s, show);
    const bool reached = fail_countdown == 0;
    fail_countdown = 0;
    if (!reached) {
      // The n-th allocation lies beyond the engine's: this call computed.
      EXPECT_TRUE(seen.empty());
      EXPECT_EQ(s.CalcFailed, kFalse);
      break;
    }
    ++failures;
    ASSERT_EQ(seen.size(), 1u) << "allocation " << n;
    EXPECT_EQ(seen[0].text, "\"Out of memory\"\n\nInput numbers are too large!");
    EXPECT_EQ(seen[0].p, 0.25);
    EXPECT_EQ(seen[0].q, 0.75);
    EXPECT_EQ(seen[0].calc_failed, kFalse);
    // Only the message itself is alive while it shows.
    EXPECT_LE(seen[0].live_blocks, live_before + 1) << "allocation " << n;
    EXPECT_EQ(s.P, 0.0);
    EXPECT_EQ(s.Q, 0.0);
    EXPECT_EQ(s.CalcFailed, kTrue);
    EXPECT_EQ(s.MNT1, before.MNT1);
    EXPECT_EQ(s.GE, before.GE);

    // The user presses Update again, with memory to spare.
    seen.clear();
    ComputeProbability(s, show);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(s.CalcFailed, kFalse);
    EXPECT_NEAR(s.Q, 1001.0 / 4096, 1e-15);
    EXPECT_EQ(s.P, 1.0 - s.Q);
  }
  // The four work arrays at least.
  EXPECT_GE(failures, 4);
}

}  // namespace
}  // namespace karvolt
