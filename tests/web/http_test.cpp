// SPDX-License-Identifier: Apache-2.0
// The HTTP layer's reading of a head and its check of a Host, on what a socket test of the
// running server cannot reach: IPv6 addresses, line ends, where a head ends when it comes
// in pieces.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "host_check.h"
#include "http_request.h"

namespace {

TEST(HostNamesServer, TakesTheAddressReachedLocalhostAndTheNamesGiven) {
  const std::vector<std::string> names = {"bench-lab.example"};
  const struct {
    const char* Host;
    const char* Local;
    uint16_t Port;
    bool Named;
  } cases[] = {
      {"127.0.0.1:8765", "127.0.0.1", 8765, true},
      {"localhost:8765", "127.0.0.1", 8765, true},
      {"localhost:8765", "127.0.0.2", 8765, true},
      {"localhost:8765", "192.168.1.5", 8765, false},  // not a loopback address
      {"192.168.1.5:8765", "192.168.1.5", 8765, true},
      {"Bench-Lab.Example:8765", "192.168.1.5", 8765, true},
      {"[::1]:8765", "::1", 8765, true},
      {"[::1]", "::1", 80, true},
      {"[::1]:8765", "127.0.0.1", 8765, false},
      {"::1:8765", "::1", 8765, false},  // an IPv6 address comes in brackets
      {"[::1]x", "::1", 80, false},
      {"[::1", "::1", 80, false},
      {"127.0.0.1", "127.0.0.1", 80, true},
      {"127.0.0.1", "127.0.0.1", 8765, false},
      {"127.0.0.1:", "127.0.0.1", 80, false},
      {"127.0.0.1:+80", "127.0.0.1", 80, false},
      {"127.0.0.1:65616", "127.0.0.1", 80, false},  // 80 past 65536
      {"attacker.example:8765", "127.0.0.1", 8765, false},
      {"", "127.0.0.1", 80, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HostNamesServer(c.Host, c.Local, c.Port, names), c.Named)
        << c.Host << " at " << c.Local << ":" << c.Port;
  }
}

TEST(IsHostName, TakesDnsLabelsOnly) {
  for (const char* good : {"bench", "bench-lab.example", "a.b.c", "10.0.0.7", "x1"}) {
    EXPECT_TRUE(IsHostName(good)) << good;
  }
  // Ports, brackets, spaces, underscores and bytes outside ASCII are refused, as are empty labels
  // and labels with a hyphen at either end.
  for (const char* bad : {"", "bench:8765", "-bench", "bench-", "a..b", ".a", "a.", "a b", "[::1]",
                          "bench_lab", "\xc3\xa9t\xc3\xa9"}) {
    EXPECT_FALSE(IsHostName(bad)) << bad;
  }
  // A DNS label holds at most 63 characters, so these two lines test both sides of the limit.
  EXPECT_TRUE(IsHostName(std::string(63, 'a')));
  EXPECT_FALSE(IsHostName(std::string(64, 'a')));
}

TEST(HttpHeadEnd, FindsTheBlankLineHoweverTheBytesCome) {
  const std::string head = "GET / HTTP/1.1\r\nHost: h\r\n\r\nGET /next";
  // Tries each piece size from a single byte to the whole text, so that the blank line gets split
  // at different places.
  for (size_t piece = 1; piece <= head.size(); ++piece) {
    size_t end = std::string::npos;
    // searched is the length the previous call has already seen. The blank line takes bytes 23 to
    // 26; with pieces of 26 the first call lacks its last byte, and the second, told that 26 are
    // searched, must still look back far enough to find it.
    for (size_t received = piece, searched = 0; end == std::string::npos;
         searched = received, received += piece) {
      // The last piece can reach past the text, so the length is capped at its size.
      end =
          HttpHeadEnd(std::string_view(head).substr(0, std::min(received, head.size())), searched);
    }
    // The end is the offset just after the blank line, here 27, where the next request begins.
    EXPECT_EQ(end, head.find("GET /next")) << piece;
  }
  // 15 bytes of request line, 8 of Host and 1 for the blank line make 24.
  EXPECT_EQ(HttpHeadEnd("GET / HTTP/1.1\nHost: h\n\n", 0), 24u);  // bare line feeds
  EXPECT_EQ(HttpHeadEnd("GET / HTTP/1.1\r\nHost: h\r\n", 0), std::string::npos);
}

TEST(ParseHttpHead, KeepsTheConnectionAsTheVersionAndClientSay) {
  // HTTP/1.1 keeps the connection unless told otherwise, and HTTP/1.0 here does not. Close counts
  // in any letter case and anywhere in a list. The last row also takes bare line feeds, a
  // lower-case field name and no space after the colon.
  const struct {
    const char* Head;
    bool KeepAlive;
  } cases[] = {
      {"GET / HTTP/1.1\r\nHost: h\r\n\r\n", true},
      {"GET / HTTP/1.1\r\nHost: h\r\nConnection: Upgrade, Close\r\n\r\n", false},
      {"GET / HTTP/1.0\r\nHost: h\r\n\r\n", false},
      {"GET / HTTP/1.1\nhost:h\nContent-Length: 0\n\n", true},
  };
  for (const auto& c : cases) {
    const auto parsed = ParseHttpHead(c.Head);
    // Stops at a refusal, since std::get would throw on the wrong alternative.
    ASSERT_TRUE(std::holds_alternative<THttpRequest>(parsed)) << c.Head;
    EXPECT_EQ(std::get<THttpRequest>(parsed).KeepAlive, c.KeepAlive) << c.Head;
    EXPECT_EQ(std::get<THttpRequest>(parsed).Host, "h") << c.Head;
  }
}

TEST(ParseHttpHead, RefusesWhatNoRequestOfAPageHolds) {
  // Malformed heads get 400, a length too large for 64 bits gets 413 and a well-formed but
  // unsupported version gets 505, while 1.10 is malformed, not unsupported. The last head is over
  // kMaxHead and its long line has no colon, yet 431 is expected: the size must be judged before
  // the fields.
  const struct {
    std::string Head;
    int Status;
  } cases[] = {
      {"GET / HTTP/1.1\r\nHost: h\r\nContent-Length: 99999999999999999999999\r\n\r\n", 413},
      {"GET / HTTP/1.1\r\nHost: h\r\nContent-Length: -1\r\n\r\n", 400},
      {"GET / HTTP/1.1\r\nHost: h\r\nX: a\rb\r\n\r\n", 400},
      {"GET / HTTP/1.1\r\nHost: h\x7f\r\n\r\n", 400},
      {"GET / HTTP/1.1\r\nHost : h\r\n\r\n", 400},
      {"GET /a\xff HTTP/1.1\r\nHost: h\r\n\r\n", 400},
      {"GET  / HTTP/1.1\r\nHost: h\r\n\r\n", 400},
      {"GET / HTTP/1.1 \r\nHost: h\r\n\r\n", 400},
      {"GET / HTTP/1.10\r\nHost: h\r\n\r\n", 400},
      {"GET / HTTP/3.0\r\nHost: h\r\n\r\n", 505},
      {"\r\nGET / HTTP/1.1\r\nHost: h\r\n\r\n", 400},
      {"GET / HTTP/1.1\r\nHost: h\r\n" + std::string(kMaxHead, 'a') + "\r\n\r\n", 431},
  };
  for (const auto& c : cases) {
    const auto parsed = ParseHttpHead(c.Head);
    ASSERT_TRUE(std::holds_alternative<THttpRefusal>(parsed)) << c.Head;
    EXPECT_EQ(std::get<THttpRefusal>(parsed).Status, c.Status) << c.Head;
  }
}

}  // namespace
