// SPDX-License-Identifier: GPL-3.0-or-later
// How a report reaches a print queue so that a job the window gave up never
// prints, however slow the server and however fast the queue: the job is
// created held, its document sent whole, and only then, if the window still
// waits for it, released to print; otherwise it is cancelled while it is
// still held. The program knows the number of its own job from the server's
// answer, so it never acts on another job, even one of the same user with
// the same name on the same queue.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace karvolt {

// The reason of a job given up before anything of it reached the print
// system.
inline constexpr const char* kGivenUp = "the print was given up";

// Whether the window still waits for a job, shared by the window and the
// job's thread; one decision, taken once by whichever comes first.
class JobHandover {
 public:
  // Neither given up nor let go to print yet.
  bool Wanted() const { return state_.load() == kWanted; }
  // The job's thread, just before it lets the job print: from then on the
  // window cannot give it up. False where the window gave it up already;
  // true again where the job committed before (a file put at its name on a
  // second try).
  bool Commit() {
    int seen = kWanted;
    return state_.compare_exchange_strong(seen, kCommitted) || seen == kCommitted;
  }
  // The window, at the end of its wait: false where the job was let go to
  // print already (the window then has no failure to show for it).
  bool GiveUp() {
    int wanted = kWanted;
    return state_.compare_exchange_strong(wanted, kGivenUp) || state_.load() == kGivenUp;
  }

 private:
  enum : int { kWanted, kCommitted, kGivenUp };
  std::atomic<int> state_{kWanted};
};

// The job options, as name/value pairs in the order given.
using JobOptions = std::vector<std::pair<std::string, std::string>>;

// What the print server says became of a job it was asked about.
enum class JobFate {
  kCancelledUnprinted,      // cancelled (or aborted) before it started printing
  kCancelledWhilePrinting,  // cancelled once it had started: part of it may be on paper
  kPrinted,                 // completed
  kUnknown,                 // still held, pending or printing, or the server did not say
};

// The requests a held handover makes: CUPS through libcups
// (cups_print_system.h), or a stand-in in the tests.
class HoldingPrintSystem {
 public:
  virtual ~HoldingPrintSystem() = default;
  // The server's answer to the last failed request: an ipp_status_t and
  // its text.
  struct Refusal {
    int status = 0;
    std::string text;
  };
  // A new job on `queue` (a queue's name, without an instance), held until
  // released; its number, or 0 where the server refused (LastRefusal).
  virtual int CreateHeldJob(const std::string& queue, const std::string& title,
                            const JobOptions& options) = 0;
  // Sends `pdf` as the job's one and last document; whether the server took
  // it whole.
  virtual bool SendDocument(const std::string& queue, int job, std::string_view pdf) = 0;
  // Lets the held job print; where `hold` is not empty (the user's own
  // job-hold-until among the options), holds it until then instead.
  virtual bool Release(int job, const std::string& hold) = 0;
  virtual bool Cancel(const std::string& queue, int job) = 0;
  virtual JobFate Fate(int job) = 0;
  virtual Refusal LastRefusal() = 0;
  // Why the server cannot be reached, or an empty text where it takes
  // connections.
  virtual std::string Unreachable() = 0;
};

// The report `pdf` (checked whole by the caller) as job `title` on `queue`
// through `system`, with `options`. `handover` (not null) says whether the
// window still waits: it is asked before the job is created, and committed
// before the job is released. Returns an empty text where the job was let go
// to print, or why not:
//   given up before the job was created: kGivenUp, nothing sent;
//   refused: "the queue A rejects jobs (...)", "the queue A is gone", or why
//   the server cannot be reached;
//   given up after it was created: the job is cancelled, and the text says
//   what the server then reports became of it, e.g. "the print server took
//   the job after it was given up; it was cancelled there and printed
//   nothing (job 12)".
std::string HandOverHeld(HoldingPrintSystem& system, const std::string& queue,
                         const std::string& title, JobOptions options, std::string_view pdf,
                         JobHandover& handover);

}  // namespace karvolt
