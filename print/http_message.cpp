// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/http_message.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace karvolt {

namespace {

// A head or a line longer than this is not one that libcups or a print
// server sends: the message's end is then not told.
constexpr size_t kLongestHead = 65536;

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// Digits of `base` (10 or 16) making up all of `s`; false where there are
// none, another character comes or the number would not fit.
bool ParseNumber(std::string_view s, int base, uint64_t& value) {
  if (s.empty() || s.size() > 15) return false;
  value = 0;
  for (const char c : s) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return false;
    value = value * uint64_t(base) + uint64_t(digit);
  }
  return true;
}

}  // namespace

void HttpMessage::Restart() {
  state_ = State::kHead;
  line_.clear();
  remaining_ = 0;
}

void HttpMessage::Feed(const char* data, size_t size) {
  while (size > 0) {
    switch (state_) {
      case State::kBody:
      case State::kChunkData: {
        const size_t n = size_t(std::min<uint64_t>(remaining_, size));
        data += n;
        size -= n;
        remaining_ -= n;
        if (remaining_ == 0) state_ = state_ == State::kBody ? State::kDone : State::kChunkEnd;
        break;
      }
      case State::kUntilClose:
      case State::kDone: return;
      default: {
        // The head, or a line of the chunked body: read up to its end.
        const char c = *data++;
        --size;
        line_ += c;
        if (line_.size() > kLongestHead) {
          state_ = State::kUntilClose;
          return;
        }
        if (c != '\n') break;
        if (state_ == State::kHead) {
          const std::string_view head = line_;
          if (head.ends_with("\r\n\r\n") || head.ends_with("\n\n") || head == "\r\n" ||
              head == "\n")
            EndOfHead();
        } else {
          EndOfLine();
        }
      }
    }
  }
}

void HttpMessage::EndOfHead() {
  std::string_view head = line_;
  // An empty line before the first one is read past.
  if (Trim(head).empty()) {
    line_.clear();
    return;
  }
  std::string_view first = head.substr(0, head.find('\n'));
  uint64_t code = 0;
  if (kind_ == Kind::kRequest) {
    // A method, a resource and the version.
    if (first.starts_with("HTTP/") || first.find(' ') == std::string_view::npos) {
      state_ = State::kUntilClose;
      return;
    }
  } else if (!first.starts_with("HTTP/") || first.find(' ') == std::string_view::npos ||
             !ParseNumber(Trim(first.substr(first.find(' ') + 1, 3)), 10, code)) {
    state_ = State::kUntilClose;
    return;
  } else if (code >= 100 && code < 200 && code != 101) {
    line_.clear();  // interim: the final answer follows
    return;
  }
  bool chunked = false;
  bool has_length = false;
  uint64_t length = 0;
  for (size_t at = head.find('\n'); at != std::string_view::npos && at + 1 < head.size();) {
    const size_t end = head.find('\n', at + 1);
    const std::string_view header = head.substr(at + 1, end - at - 1);
    at = end;
    const size_t colon = header.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string name = Lower(Trim(header.substr(0, colon)));
    const std::string_view value = Trim(header.substr(colon + 1));
    if (name == "transfer-encoding") chunked = Lower(value).find("chunked") != std::string::npos;
    if (name == "content-length") has_length = ParseNumber(value, 10, length);
  }
  line_.clear();
  if (code == 101) state_ = State::kUntilClose;
  else if (code == 204 || code == 304) state_ = State::kDone;
  else if (chunked) state_ = State::kChunkSize;
  else if (has_length) {
    remaining_ = length;
    state_ = length == 0 ? State::kDone : State::kBody;
  } else {
    state_ = kind_ == Kind::kRequest ? State::kDone : State::kUntilClose;
  }
}

void HttpMessage::EndOfLine() {
  const std::string_view line = Trim(line_);
  if (state_ == State::kChunkEnd) {
    // The line break after a chunk's data.
    state_ = line.empty() ? State::kChunkSize : State::kUntilClose;
  } else if (state_ == State::kChunkSize) {
    uint64_t chunk = 0;
    const std::string_view digits = Trim(line.substr(0, line.find(';')));
    if (!ParseNumber(digits, 16, chunk)) {
      state_ = State::kUntilClose;
    } else if (chunk == 0) {
      state_ = State::kTrailer;
    } else {
      remaining_ = chunk;
      state_ = State::kChunkData;
    }
  } else if (state_ == State::kTrailer && line.empty()) {
    state_ = State::kDone;
  }
  line_.clear();
}

}  // namespace karvolt
