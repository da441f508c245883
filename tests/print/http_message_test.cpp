// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/http_message.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace karvolt {
namespace {

using Kind = HttpMessage::Kind;

// Checks where an HttpMessage finds the end of a request or an answer whose bytes come in pieces.
// Each row names the kind to parse as, the pieces, and what Complete and Begun must say; the test
// feeds the pieces in order, compares after each one, then restarts the message and expects it to
// be blank.
struct Message {
  const char* name;
  // Decides what a head without length or chunks means: a request ends there, as in
  // request_without_body, while an answer runs until the connection closes and so is never
  // complete, as in until_close.
  Kind kind;
  // Where a piece ends is part of the case: length_in_pieces splits a line end between its two
  // characters. The pieces come from C string literals, so a zero byte written into one would cut
  // it short.
  std::vector<std::string> pieces;  // as the bytes arrive
  // For request_with_length it is 2: the head is piece 0, and the six body bytes come as two in
  // piece 1 and four in piece 2.
  int complete_from;                // the first piece after which it is complete; -1: never
  // True even for a head that is cut short, but false when all that came is an interim 100
  // Continue.
  bool begun;                       // after the last piece
};

// Must stay in the namespace of Message for GoogleTest to find it; without it a failure would
// print the row as raw bytes.
void PrintTo(const Message& a, std::ostream* os) { *os << a.name; }

class HttpMessageTest : public ::testing::TestWithParam<Message> {};

TEST_P(HttpMessageTest, EndsWhereItsFramingSays) {
  const Message& a = GetParam();
  // The kind is fixed before the first byte, so request_that_is_an_answer can feed a status line
  // to a message expecting a request: it begins but never completes.
  HttpMessage answer(a.kind);
  for (size_t i = 0; i < a.pieces.size(); ++i) {
    answer.Feed(a.pieces[i].data(), a.pieces[i].size());
    // The index is compared with >=, so a message once complete must stay so for any later piece.
    EXPECT_EQ(answer.Complete(), a.complete_from >= 0 && int(i) >= a.complete_from)
        << "after piece " << i;
  }
  // Asked only after the last piece, so a row does not say at which piece the message began.
  EXPECT_EQ(answer.Begun(), a.begun);
  // One object can serve several messages on a connection, so nothing of the old one may remain,
  // whether it ended, broke off or was malformed.
  answer.Restart();
  EXPECT_FALSE(answer.Begun());
  EXPECT_FALSE(answer.Complete());
}

// Left open, without the blank line: a row that adds only a line end gets a head with no framing
// header at all.
const std::string kHead =
    "HTTP/1.1 200 OK\r\nConnection: Keep-Alive\r\nContent-Type: application/ipp\r\n";

// Rows with -1 cover bodies cut short, bodies that only the connection's end could finish, and
// framing that cannot be read, such as a length of twenty nines, which is more than 64 bits hold.
// In not_modified the status outweighs the header: a 304 has no body, so it is complete at the
// blank line despite its length of 900.
INSTANTIATE_TEST_SUITE_P(
    Messages, HttpMessageTest,
    ::testing::Values(
        Message{"length_whole", Kind::kAnswer, {kHead + "Content-Length: 5\r\n\r\nabcde"}, 0, true},
        Message{"length_in_pieces",
                Kind::kAnswer,
                {"HTTP/1.1 200 OK\r", "\nContent-Length: 4\r\n\r", "\nab", "c", "d"},
                4,
                true},
        Message{"length_zero", Kind::kAnswer, {kHead + "Content-Length: 0\r\n\r\n"}, 0, true},
        Message{"header_names_any_case",
                Kind::kAnswer,
                {"HTTP/1.1 200 OK\r\ncontent-LENGTH:2\r\n\r\nab"},
                0,
                true},
        // cupsd answers an IPP request's Expect: 100-continue in the same write.
        Message{"continue_then_final",
                Kind::kAnswer,
                {"HTTP/1.1 100 Continue\r\n\r\n" + kHead + "Content-Length: 3\r\n\r\n", "xyz"},
                1,
                true},
        Message{"continue_alone", Kind::kAnswer, {"HTTP/1.1 100 Continue\r\n\r\n"}, -1, false},
        Message{"head_cut_short", Kind::kAnswer, {kHead + "Content-Len"}, -1, true},
        Message{
            "body_cut_short", Kind::kAnswer, {kHead + "Content-Length: 10\r\n\r\n12345"}, -1, true},
        Message{"chunked",
                Kind::kAnswer,
                {kHead + "Transfer-Encoding: chunked\r\n\r\n", "4\r\nab", "cd\r\n1a;x=y\r\n",
                 std::string(26, 'z') + "\r\n0\r\n", "\r\n"},
                4,
                true},
        Message{"chunked_with_trailer",
                Kind::kAnswer,
                {kHead + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\nX-Late: 1\r\n\r\n"},
                0,
                true},
        Message{"chunked_without_last_chunk",
                Kind::kAnswer,
                {kHead + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n"},
                -1,
                true},
        Message{"not_modified",
                Kind::kAnswer,
                {"HTTP/1.1 304 Not Modified\r\nContent-Length: 900\r\n\r\n"},
                0,
                true},
        Message{"until_close",
                Kind::kAnswer,
                {kHead + "\r\n", "as long as the server likes"},
                -1,
                true},
        Message{"not_http", Kind::kAnswer, {"SSH-2.0-OpenSSH_9.2\r\n\r\n"}, -1, true},
        Message{"bad_chunk_size",
                Kind::kAnswer,
                {kHead + "Transfer-Encoding: chunked\r\n\r\nzz\r\n0\r\n\r\n"},
                -1,
                true},
        Message{"length_too_long_to_be_a_number",
                Kind::kAnswer,
                {kHead + "Content-Length: 99999999999999999999\r\n\r\n"},
                -1,
                true},
        // libcups's requests: an IPP request with its length, sent in two
        // writes; a GET of a printer's description; one it would send in
        // chunks. Requests are read past an answer that came early (a 401).
        Message{"request_with_length",
                Kind::kRequest,
                {"POST / HTTP/1.1\r\nContent-Length: 6\r\nExpect: 100-continue\r\n\r\n", "\x02\x01",
                 "\x40\x02\x01\x01"},
                2,
                true},
        Message{"request_without_body",
                Kind::kRequest,
                {"GET /printers/A.ppd HTTP/1.1\r\nHost: localhost\r\n\r\n"},
                0,
                true},
        Message{"request_chunked",
                Kind::kRequest,
                {"PUT /admin/conf/cupsd.conf HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n",
                 "2\r\nab\r\n", "0\r\n\r\n"},
                2,
                true},
        Message{"request_that_is_an_answer", Kind::kRequest, {kHead + "\r\n"}, -1, true},
        Message{"head_without_end",
                Kind::kAnswer,
                {"HTTP/1.1 200 OK\r\n" + std::string(70000, 'h')},
                -1,
                true}),
    [](const ::testing::TestParamInfo<Message>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace karvolt
