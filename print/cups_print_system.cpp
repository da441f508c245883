// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/cups_print_system.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "print/libcups.h"

namespace karvolt {

namespace {

// The print server that libcups talks to, as libcups names it: a socket's
// path or host:port. Empty where no libcups is loaded.
std::string PrintServerName(const Libcups& cups) {
  const char* server = cups.cupsServer();
  std::string name = server ? server : "";
  // Only a bare host gets libcups's port: "localhost" with port 631 becomes "localhost:631", while
  // a socket path or a name that already holds a colon stays as it is.
  if (!name.empty() && name.front() != '/' && name.find(':') == std::string::npos)
    name += ":" + std::to_string(cups.ippPort());
  return name;
}

// Connects once and closes again without sending anything. Both branches leave their outcome in
// `error` as an errno value, 0 for a connection made, and the lines at the end turn it into the
// text.
std::string UnreachableServer(const Libcups& cups) {
  const std::string server = PrintServerName(cups);
  if (server.empty()) return {};
  int error = 0;
  if (server.front() == '/') {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un at{};
    at.sun_family = AF_UNIX;
    // The path needs room for its closing zero byte, hence >=. Where the probe itself cannot be
    // made, the result is empty, the same as for a server that answers.
    if (fd < 0 || server.size() >= sizeof at.sun_path) {
      if (fd >= 0) ::close(fd);
      return {};
    }
    std::memcpy(at.sun_path, server.c_str(), server.size() + 1);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) error = errno;
    ::close(fd);
  } else {
    const size_t colon = server.rfind(':');
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(server.substr(0, colon).c_str(), server.substr(colon + 1).c_str(), &hints,
                      &found) != 0)
      return "the print server " + server + " is not known";
    // A nonzero start lets the loop enter, and stands as the result where no address yields a
    // socket.
    error = ECONNREFUSED;
    // Stops at the first address that takes the connection; if none does, the error of the last
    // one tried is reported.
    for (addrinfo* a = found; a && error; a = a->ai_next) {
      const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
      if (fd < 0) continue;
      error = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
      ::close(fd);
    }
    ::freeaddrinfo(found);
  }
  if (error == 0) return {};
  if (error == ENOENT) return "there is no print server at " + server;
  if (error == ECONNREFUSED) return "the print server at " + server + " refused the connection";
  return "cannot reach the print server at " + server + ": " + std::strerror(error);
}

// Whether the last request of this thread succeeded.
bool LastRequestOk(const Libcups& cups) {
  // The successful IPP statuses run from 0 up to this one, so a request granted with some
  // attributes ignored or substituted also counts as done.
  return cups.cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

// Keeps no record of jobs: callers pass the queue and job number each time. Outcomes are read from
// libcups's last error, which belongs to the calling thread, so LastRefusal has to follow the
// failed call on the same thread, before any other request.
class CupsSystem : public HoldingPrintSystem {
 public:
  // Adds no hold of its own: the job is held only if `options` say so. The result is libcups's job
  // number, 0 where the job was not created.
  int CreateHeldJob(const std::string& queue, const std::string& title,
                    const JobOptions& options) override {
    cups_option_t* list = nullptr;
    int count = 0;
    // cupsAddOption may move the array and returns the new count, so both are carried from one
    // pass to the next and freed together after the job is made.
    for (const auto& [name, value] : options)
      count = cups_.cupsAddOption(name.c_str(), value.c_str(), count, &list);
    const int job =
        cups_.cupsCreateJob(CUPS_HTTP_DEFAULT, queue.c_str(), title.c_str(), count, list);
    cups_.cupsFreeOptions(count, list);
    return job;
  }

  bool SendDocument(const std::string& queue, int job, std::string_view pdf) override {
    // The final 1 marks this as the job's last document, so the server expects no more for it.
    if (cups_.cupsStartDocument(CUPS_HTTP_DEFAULT, queue.c_str(), job, nullptr, CUPS_FORMAT_PDF,
                                1) != HTTP_STATUS_CONTINUE)
      return false;
    constexpr size_t kChunk = 65536;
    bool written = true;
    // A PDF of 150000 bytes goes out as 65536, 65536 and 18928. A failed write ends the loop, and
    // an empty PDF skips it.
    for (size_t at = 0; written && at < pdf.size(); at += kChunk) {
      const size_t size = std::min(kChunk, pdf.size() - at);
      written = cups_.cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.data() + at, size) ==
                HTTP_STATUS_CONTINUE;
    }
    // The server's answer, also where a write failed: it says why.
    const ipp_status_t finished = cups_.cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str());
    return written && finished <= IPP_STATUS_OK_EVENTS_COMPLETE;
  }

  // With an empty `hold` the job is released; otherwise it gets that keyword as its new
  // job-hold-until.
  bool Release(int job, const std::string& hold) override {
    ipp_t* request = JobRequest(hold.empty() ? IPP_OP_RELEASE_JOB : IPP_OP_SET_JOB_ATTRIBUTES, job);
    if (!hold.empty())
      cups_.ippAddString(request, IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-hold-until", nullptr,
                         hold.c_str());
    // cupsDoRequest frees the request itself, so only the answer is deleted here; success is then
    // read from the thread's last error.
    cups_.ippDelete(cups_.cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/jobs/"));
    return LastRequestOk(cups_);
  }

  bool Cancel(const std::string& queue, int job) override {
    // The 0 cancels without purging, so the server is not asked to drop its record of the job,
    // which Fate reads.
    return cups_.cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 0) == IPP_STATUS_OK;
  }

  JobFate Fate(int job) override {
    ipp_t* request = JobRequest(IPP_OP_GET_JOB_ATTRIBUTES, job);
    static const char* const kAsked[] = {"job-state", "time-at-processing",
                                         "job-impressions-completed"};
    cups_.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                        int(std::size(kAsked)), nullptr, kAsked);
    ipp_t* answer = cups_.cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/jobs/");
    JobFate fate = JobFate::kUnknown;
    if (answer && LastRequestOk(cups_)) {
      ipp_attribute_t* state = cups_.ippFindAttribute(answer, "job-state", IPP_TAG_ENUM);
      // Looked up with any type, since a job that never began processing may carry a no-value
      // here; the tag is checked before the integer is read.
      ipp_attribute_t* started = cups_.ippFindAttribute(answer, "time-at-processing", IPP_TAG_ZERO);
      ipp_attribute_t* pages =
          cups_.ippFindAttribute(answer, "job-impressions-completed", IPP_TAG_INTEGER);
      // Either sign is enough: a start time above 0 or at least one completed impression. A
      // cancelled job with no start time and 0 impressions is kCancelledUnprinted; with 3
      // impressions it is kCancelledWhilePrinting.
      const bool processed = (started && cups_.ippGetValueTag(started) == IPP_TAG_INTEGER &&
                              cups_.ippGetInteger(started, 0) > 0) ||
                             (pages && cups_.ippGetInteger(pages, 0) > 0);
      // A missing state reads as 0 and, like a job still waiting or printing, leaves the fate
      // unknown.
      switch (state ? cups_.ippGetInteger(state, 0) : 0) {
        case IPP_JSTATE_CANCELED:
        case IPP_JSTATE_ABORTED:
          fate = processed ? JobFate::kCancelledWhilePrinting : JobFate::kCancelledUnprinted;
          break;
        case IPP_JSTATE_COMPLETED: fate = JobFate::kPrinted; break;
        default: break;
      }
    }
    cups_.ippDelete(answer);
    return fate;
  }

  Refusal LastRefusal() override {
    const char* text = cups_.cupsLastErrorString();
    return {int(cups_.cupsLastError()), text && *text ? text : ""};
  }

  std::string Unreachable() override { return UnreachableServer(cups_); }

  explicit operator bool() const { return bool(cups_); }

 private:
  // A request about `job` of this user.
  ipp_t* JobRequest(ipp_op_t operation, int job) {
    ipp_t* request = cups_.ippNewRequest(operation);
    // The URI only names the job; the request travels over the thread's default connection,
    // whatever host that leads to.
    const std::string uri = "ipp://localhost/jobs/" + std::to_string(job);
    cups_.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
    cups_.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                       cups_.cupsUser());
    return request;
  }

  Libcups cups_;
};

}  // namespace

std::unique_ptr<HoldingPrintSystem> CupsPrintSystem() {
  auto system = std::make_unique<CupsSystem>();
  // Tests whether libcups was loaded, through the class's bool operator, before the object is
  // handed out.
  if (!*system) return nullptr;
  return system;
}

std::string UnreachableServer() {
  // Loads libcups for this call alone, so the question can be asked without a print system at
  // hand.
  const Libcups cups;
  return cups ? UnreachableServer(cups) : std::string();
}

}  // namespace karvolt
