// SPDX-License-Identifier: GPL-3.0-or-later
// The engine allocates nothing, so running out of memory cannot make it fail:
// this test program replaces the global operator new with one that can be
// told to refuse every allocation, and counts what it refuses.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "model/probability.h"
#include "model/race_state.h"
#include "tests/support/make_race.h"

namespace {

bool refuse = false;  // every allocation fails while set
long refused = 0;     // allocations asked for while refusing

void* Allocate(std::size_t size) {
  if (refuse) {
    ++refused;
    throw std::bad_alloc();
  }
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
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
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace karvolt {
namespace {

struct Seen {
  int messages = 0;
  std::string text;
  double p = 0, q = 0;
  Flag calc_failed = kFalse;
};

// One request with no memory to spare. The message box is the caller's: its
// copy of the text is made with allocations allowed.
Seen Request(RaceState& s) {
  Seen seen;
  const MessageFn show = [&](const std::string& text) {
    refuse = false;
    ++seen.messages;
    seen.text = text;
    seen.p = s.P;
    seen.q = s.Q;
    seen.calc_failed = s.CalcFailed;
    refuse = true;
  };
  refused = 0;
  refuse = true;
  ComputeProbability(s, show);
  refuse = false;
  EXPECT_EQ(refused, 0) << "the engine asked for memory";
  return seen;
}

RaceState MakeRace(int gl1, int gl2, int ge, double ga) {
  RaceState s = test_support::MakeRace(gl1, gl2, ge, ga);
  s.P = 0.25;  // results of an earlier race, still standing while a box shows
  s.Q = 0.75;
  return s;
}

struct Case {
  const char* name;
  int gl1, gl2, ge;
  double ga;
  const char* message;  // nullptr: computes
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class NoMemory : public testing::TestWithParam<Case> {};

// The largest rows, every failure path, and the Test race.
TEST_P(NoMemory, TheRequestComputesOrFailsAsWithMemory) {
  const Case& c = GetParam();
  RaceState s = MakeRace(c.gl1, c.gl2, c.ge, c.ga);
  const Seen seen = Request(s);
  if (!c.message) {
    EXPECT_EQ(seen.messages, 0);
    EXPECT_EQ(s.CalcFailed, kFalse);
    EXPECT_GT(s.Q, 0.0);
    EXPECT_EQ(s.P, 1.0 - s.Q);
    return;
  }
  ASSERT_EQ(seen.messages, 1);
  EXPECT_EQ(seen.text, std::string("\"") + c.message + "\"\n\nInput numbers are too large!");
  EXPECT_EQ(seen.p, 0.25);
  EXPECT_EQ(seen.q, 0.75);
  EXPECT_EQ(seen.calc_failed, kFalse);
  EXPECT_EQ(s.P, 0.0);
  EXPECT_EQ(s.Q, 0.0);
  EXPECT_EQ(s.CalcFailed, kTrue);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NoMemory,
    testing::Values(Case{"TestRace", 6, 7, 0, 1.5, nullptr},
                    Case{"LargestWithoutHeadToHead", 511, 511, 0, 0.0, nullptr},
                    Case{"LargestAllHeadToHead", 1022, 1022, 1022, 0.0, nullptr},
                    Case{"DivisorTooLarge", 512, 512, 0, 0.0, "Overflow"},
                    Case{"LeadBeyondSixteenBits", 0, 0, 0, 32769.0, "Overflow"},
                    Case{"HeadToHeadBeyondTheRows", 1023, 1023, 1023, 0.0, "Overflow"},
                    Case{"NegativeHeadToHead", 3, 3, -1, 0.0, "Subscript out of range"}),
    [](const auto& info) { return std::string(info.param.name); });

// A failure with memory exhausted, then the user's next request, still
// without memory: the failure leaves nothing behind that the next call needs.
TEST(NoMemorySequence, AFailureThenTheTestRace) {
  RaceState s = MakeRace(512, 512, 0, 0.0);
  Seen seen = Request(s);
  ASSERT_EQ(seen.messages, 1);
  EXPECT_EQ(s.CalcFailed, kTrue);

  s.GL1 = 6;
  s.GL2 = 7;
  s.GA = 1.5;
  ComputeMagicNumbers(s);
  seen = Request(s);
  EXPECT_EQ(seen.messages, 0);
  EXPECT_EQ(s.CalcFailed, kFalse);
  EXPECT_NEAR(s.Q, 3473.0 / 16384, 1e-15);
  EXPECT_EQ(s.P, 1.0 - s.Q);
}

}  // namespace
}  // namespace karvolt
