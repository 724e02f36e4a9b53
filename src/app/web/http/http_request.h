// SPDX-License-Identifier: Apache-2.0
// The head of an HTTP/1.1 request (its request line and header fields) as a client sends
// it, within bounds that keep what one client makes the server hold to what a page's
// request needs. Only the head: this server takes no request body, so a request that
// announces one is refused at once rather than waited for.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

inline constexpr size_t kMaxRequestLine = size_t{8} * 1024;  // its end of line not counted
inline constexpr size_t kMaxHead = size_t{32} * 1024;        // the request line and every field
inline constexpr size_t kMaxHeaderFields = 100;

struct THttpRequest {
  std::string Method;
  std::string Target;     // "/path?query" as sent: visible ASCII only
  std::string Host;       // as sent, its port included
  bool KeepAlive = true;  // the client may send its next request on the same connection
};

// Why a request is refused: its status and a line for the client.
struct THttpRefusal {
  int Status = 400;
  std::string Reason;
};

// Where the head at the start of `received` ends (just after its blank line), or npos
// while it has not all come. The first `searched` bytes are known to hold no end already,
// so that a head sent a byte at a time is searched once, not once per byte.
size_t HttpHeadEnd(std::string_view received, size_t searched);

// A head that has not all come and has already passed a bound: 414 while its request
// line is still going, 431 for its fields.
std::optional<THttpRefusal> UnfinishedHeadRefusal(std::string_view received);

// A whole head, as HttpHeadEnd delimits it.
std::variant<THttpRequest, THttpRefusal> ParseHttpHead(std::string_view head);
