// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/http_answer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace karvolt {
namespace {

// Feeds HTTP answers to an HttpAnswer piece by piece and checks at which piece it calls the answer
// complete, and whether it counts one as begun. A row holds the bytes and both expectations, and
// the one parameterized test below runs once for each row.
struct Answer {
  // Also the suffix of the test's name, so it must be unique among the rows and keep to letters,
  // digits and underscores.
  const char* name;
  std::vector<std::string> pieces;  // as the server's bytes arrive
  // Counted from 0: in length_in_pieces the four body bytes end with "d", so it is 4.
  int complete_from;                // the first piece after which it is complete; -1: never
  // An interim 100 alone, or a head cut short, does not count; bytes that are not HTTP do.
  bool begun;                       // after the last piece
};

// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of Answer; a
// failure then shows the row's name.
void PrintTo(const Answer& a, std::ostream* os) { *os << a.name; }

class HttpAnswerTest : public ::testing::TestWithParam<Answer> {};

TEST_P(HttpAnswerTest, EndsWhereItsFramingSays) {
  const Answer& a = GetParam();
  HttpAnswer answer;
  for (size_t i = 0; i < a.pieces.size(); ++i) {
    answer.Feed(a.pieces[i].data(), a.pieces[i].size());
    // Checked after each piece, so completing too early fails as well as too late. With -1 the
    // right side stays false throughout.
    EXPECT_EQ(answer.Complete(), a.complete_from >= 0 && int(i) >= a.complete_from)
        << "after piece " << i;
  }
  EXPECT_EQ(answer.Begun(), a.begun);
  // Restart must clear both states from wherever the row left off, half a body or a malformed head
  // included.
  answer.Restart();
  EXPECT_FALSE(answer.Begun());
  EXPECT_FALSE(answer.Complete());
}

// Stops before the blank line, so that each row can add its own framing header and end the head
// itself.
const std::string kHead =
    "HTTP/1.1 200 OK\r\nConnection: Keep-Alive\r\nContent-Type: application/ipp\r\n";

// In the chunked row, 1a is hexadecimal for the 26 bytes of z, and the extension after the
// semicolon is not part of the size. The zero chunk in piece 3 does not end the answer yet; the
// blank line in piece 4 does.
INSTANTIATE_TEST_SUITE_P(
    Answers, HttpAnswerTest,
    ::testing::Values(
        Answer{"length_whole", {kHead + "Content-Length: 5\r\n\r\nabcde"}, 0, true},
        Answer{"length_in_pieces",
               {"HTTP/1.1 200 OK\r", "\nContent-Length: 4\r\n\r", "\nab", "c", "d"},
               4,
               true},
        Answer{"length_zero", {kHead + "Content-Length: 0\r\n\r\n"}, 0, true},
        Answer{"header_names_any_case", {"HTTP/1.1 200 OK\r\ncontent-LENGTH:2\r\n\r\nab"}, 0, true},
        // cupsd answers an IPP request's Expect: 100-continue in the same write.
        Answer{"continue_then_final",
               {"HTTP/1.1 100 Continue\r\n\r\n" + kHead + "Content-Length: 3\r\n\r\n", "xyz"},
               1,
               true},
        Answer{"continue_alone", {"HTTP/1.1 100 Continue\r\n\r\n"}, -1, false},
        Answer{"head_cut_short", {kHead + "Content-Len"}, -1, false},
        Answer{"body_cut_short", {kHead + "Content-Length: 10\r\n\r\n12345"}, -1, true},
        Answer{"chunked",
               {kHead + "Transfer-Encoding: chunked\r\n\r\n", "4\r\nab", "cd\r\n1a;x=y\r\n",
                std::string(26, 'z') + "\r\n0\r\n", "\r\n"},
               4,
               true},
        Answer{"chunked_with_trailer",
               {kHead + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\nX-Late: 1\r\n\r\n"},
               0,
               true},
        Answer{"chunked_without_last_chunk",
               {kHead + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n"},
               -1,
               true},
        Answer{
            "not_modified", {"HTTP/1.1 304 Not Modified\r\nContent-Length: 900\r\n\r\n"}, 0, true},
        Answer{"until_close", {kHead + "\r\n", "as long as the server likes"}, -1, true},
        Answer{"not_http", {"SSH-2.0-OpenSSH_9.2\r\n\r\n"}, -1, true},
        Answer{"bad_chunk_size",
               {kHead + "Transfer-Encoding: chunked\r\n\r\nzz\r\n0\r\n\r\n"},
               -1,
               true},
        Answer{"length_too_long_to_be_a_number",
               {kHead + "Content-Length: 99999999999999999999\r\n\r\n"},
               -1,
               true},
        Answer{"head_without_end", {"HTTP/1.1 200 OK\r\n" + std::string(70000, 'h')}, -1, true}),
    [](const ::testing::TestParamInfo<Answer>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace karvolt
