// SPDX-License-Identifier: GPL-3.0-or-later
// Where an HTTP/1.1 answer ends, read from the bytes a server sends on a
// kept-alive connection: the relay of cups_waits.h must know whether the
// client still waits on the server or has its whole answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace karvolt {

class HttpAnswer {
 public:
  // The client has sent a new request: its answer has not begun.
  void Restart();
  // Bytes of the answer, in the order the server sent them. Interim
  // answers (100 Continue) are read past.
  void Feed(const char* data, size_t size);
  // A final answer's status line and headers have come.
  bool Begun() const { return state_ != State::kHead; }
  // The final answer has come to its end, as its length or its last chunk
  // says. An answer that ends only where the server closes never does.
  bool Complete() const { return state_ == State::kDone; }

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

  State state_ = State::kHead;
  std::string line_;        // the head, a chunk's size line or a trailer line so far
  uint64_t remaining_ = 0;  // bytes of the body or of the chunk still to come
};

}  // namespace karvolt
