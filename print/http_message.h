// SPDX-License-Identifier: GPL-3.0-or-later
// Where an HTTP/1.1 request or answer ends, read from the bytes as they
// come on a kept-alive connection: the relay of cups_waits.h must know
// whether the client has sent its whole request, and whether it still
// waits on the server or has its whole answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace karvolt {

class HttpMessage {
 public:
  enum class Kind { kRequest, kAnswer };
  explicit HttpMessage(Kind kind) : kind_(kind) {}

  // A new message begins with the next bytes.
  void Restart();
  // Bytes of the message, in the order they were sent. Before an answer,
  // interim answers (100 Continue) are read past.
  void Feed(const char* data, size_t size);
  // Bytes of it have come (of an answer, of the final one).
  bool Begun() const { return state_ != State::kHead || !line_.empty(); }
  // The message has come to its end, as its length or its last chunk
  // says; a request without either has no body.
  bool Complete() const { return state_ == State::kDone; }
  // Whether its end can be told at all: an answer that ends only where
  // the server closes, or bytes that are no HTTP, cannot.
  bool Framed() const { return state_ != State::kUntilClose; }

 private:
  enum class State {
    kHead,
    kBody,
    kChunkSize,
    kChunkData,
    kChunkEnd,
    kTrailer,
    kUntilClose,
    kDone
  };
  void EndOfHead();
  void EndOfLine();

  Kind kind_;
  State state_ = State::kHead;
  std::string line_;        // the head, a chunk's size line or a trailer line so far
  uint64_t remaining_ = 0;  // bytes of the body or of the chunk still to come
};

}  // namespace karvolt
