// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/held_handover.h"

#include <cups/ipp.h>

#include <algorithm>

namespace karvolt {

namespace {

// Why the server refused the last request about a job on `queue`.
std::string RefusalReason(HoldingPrintSystem& system, const std::string& queue) {
  const HoldingPrintSystem::Refusal refused = system.LastRefusal();
  if (refused.status == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS)
    return "the queue " + queue + " rejects jobs (" + refused.text + ")";
  if (refused.status == IPP_STATUS_ERROR_NOT_FOUND) return "the queue " + queue + " is gone";
  const std::string unreachable = system.Unreachable();
  if (!unreachable.empty()) return unreachable;
  return refused.text.empty() ? "refused by CUPS" : refused.text;
}

// Cancels `job`, which the window no longer wants, and says what the server
// reports became of it afterwards.
std::string CancelGivenUp(HoldingPrintSystem& system, const std::string& queue, int job) {
  const std::string number = "(job " + std::to_string(job) + ")";
  std::string said = "the print server took the job after it was given up; ";
  const bool cancelled = system.Cancel(queue, job);
  const std::string why = cancelled ? std::string() : RefusalReason(system, queue);
  switch (system.Fate(job)) {
    case JobFate::kCancelledUnprinted:
      return said + "it was cancelled there and printed nothing " + number;
    case JobFate::kCancelledWhilePrinting:
      return said + "it was cancelled there while printing, and part of it may have printed " +
             number;
    case JobFate::kPrinted: return said + "it printed " + number;
    case JobFate::kUnknown: break;
  }
  if (!cancelled) return said + "it could not be cancelled (" + why + "), and may print " + number;
  return said + "it was cancelled, and whether it printed is not known " + number;
}

}  // namespace

std::string HandOverHeld(HoldingPrintSystem& system, const std::string& queue,
                         const std::string& title, JobOptions options, std::string_view pdf,
                         JobHandover& handover) {
  if (!handover.Wanted()) return kGivenUp;
  // The user's own hold (Qt's dialog offers one among the job options) is
  // put back when the job is let go, in place of the hold until then.
  std::string hold;
  const auto own = std::find_if(options.begin(), options.end(),
                                [](const auto& o) { return o.first == "job-hold-until"; });
  if (own != options.end()) {
    if (own->second != "no-hold") hold = own->second;
    options.erase(own);
  }
  options.emplace_back("job-hold-until", "indefinite");

  const int job = system.CreateHeldJob(queue, title, options);
  if (job <= 0) return RefusalReason(system, queue);
  if (!handover.Wanted()) return CancelGivenUp(system, queue, job);
  if (!system.SendDocument(queue, job, pdf)) {
    const std::string reason = RefusalReason(system, queue);
    if (!handover.Wanted()) return CancelGivenUp(system, queue, job);
    system.Cancel(queue, job);
    return reason;
  }
  if (!handover.Commit()) return CancelGivenUp(system, queue, job);
  if (system.Release(job, hold)) return {};
  // Still held: it prints nothing unless it is released, which nobody will.
  const std::string reason = RefusalReason(system, queue);
  system.Cancel(queue, job);
  return "the print server did not let job " + std::to_string(job) + " go to print (" + reason +
         "); it was cancelled";
}

}  // namespace karvolt
