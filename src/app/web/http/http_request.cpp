// SPDX-License-Identifier: Apache-2.0
#include "http_request.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace {

// A line ends with LF, a CR before it being optional.
std::string_view WithoutCr(std::string_view line) {
  return !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
}

bool IsTokenChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsToken(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsTokenChar);
}

// A field value may hold any byte but the controls, tab aside.
bool IsFieldValue(std::string_view value) {
  return std::none_of(value.begin(), value.end(), [](char c) {
    // Without the cast, a byte from 0x80 up would be negative where char is signed and pass for a
    // control: 0xe9 would be -23, below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\t') || byte == 0x7f;
  });
}

bool IsTarget(std::string_view target) {
  // The leading slash rules out `*` and a full URL as targets.
  return !target.empty() && target.front() == '/' &&
         std::all_of(target.begin(), target.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

std::string_view Trimmed(std::string_view text) {
  const size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) {
    return {};
  }
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

bool SameLetters(std::string_view a, std::string_view b) {
  // Given both ends, std::equal compares lengths too, so `clos` is not `close`; only ASCII letters
  // are folded.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
  });
}

bool HasToken(std::string_view list, std::string_view token) {
  while (!list.empty()) {
    const size_t comma = list.find(',');
    if (SameLetters(Trimmed(list.substr(0, comma)), token)) {
      return true;
    }
    // `keep-alive, Close` leaves ` Close` for the second pass, which trims it and matches `close`;
    // the last item leaves an empty list, which ends the loop.
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  }
  return false;
}

THttpRefusal Bad(std::string reason) {
  return {400, std::move(reason)};
}

const THttpRefusal kLongRequestLine{414, "the request line is longer than this server takes"};
const THttpRefusal kLongHead{431, "the request's header fields are more than this server takes"};
const THttpRefusal kBody{413, "this server only reads: a request carries no body"};

}  // namespace

// The search steps back two bytes because a blank line may come in pieces: when the searched part
// ended with LF CR and the last LF comes now, the first LF sits at searched - 2. Starting at
// `searched` would miss that end.
size_t HttpHeadEnd(std::string_view received, size_t searched) {
  // The blank line is LF, CR LF after the LF of the line before it.
  for (size_t at = received.find('\n', searched > 2 ? searched - 2 : 0);
       at != std::string_view::npos; at = received.find('\n', at + 1)) {
    if (at + 1 < received.size() && received[at + 1] == '\n') {
      return at + 2;
    }
    if (at + 2 < received.size() && received[at + 1] == '\r' && received[at + 2] == '\n') {
      return at + 3;
    }
  }
  return std::string_view::npos;
}

std::optional<THttpRefusal> UnfinishedHeadRefusal(std::string_view received) {
  // With no LF yet, npos gives way to the size, and all that has come counts as the request line.
  const size_t lineEnd = std::min(received.find('\n'), received.size());
  if (WithoutCr(received.substr(0, lineEnd)).size() > kMaxRequestLine) {
    return kLongRequestLine;
  }
  if (received.size() > kMaxHead) {
    return kLongHead;
  }
  return std::nullopt;
}

std::variant<THttpRequest, THttpRefusal> ParseHttpHead(std::string_view head) {
  // `head` must hold its blank line: each search for LF then succeeds, where npos + 1 would wrap
  // to 0 and lead the loop below back to the request line.
  size_t lineEnd = head.find('\n');
  const std::string_view requestLine = WithoutCr(head.substr(0, lineEnd));
  // Both bounds are tested here too, since a head that comes whole at once need not have passed
  // through UnfinishedHeadRefusal.
  if (requestLine.size() > kMaxRequestLine) {
    return kLongRequestLine;
  }
  if (head.size() > kMaxHead) {
    return kLongHead;
  }
  const size_t space1 = requestLine.find(' ');
  // Without a first space, space1 + 1 wraps to 0 and this search finds none either, which the test
  // below refuses. In `GET /a HTTP/1.1` the spaces are at 3 and 6, so the target is 2 bytes from
  // 4.
  const size_t space2 = requestLine.find(' ', space1 + 1);
  if (space1 == std::string_view::npos || space2 == std::string_view::npos ||
      requestLine.find(' ', space2 + 1) != std::string_view::npos) {
    return Bad("the request line is not METHOD TARGET HTTP/1.1");
  }
  THttpRequest request;
  request.Method = requestLine.substr(0, space1);
  request.Target = requestLine.substr(space1 + 1, space2 - space1 - 1);
  const std::string_view version = requestLine.substr(space2 + 1);
  if (!IsToken(request.Method)) {
    return Bad("the request's method is not a word");
  }
  if (!IsTarget(request.Target)) {
    return Bad("the request's target is not a path on this server");
  }
  // The size is tested first because it makes the indexes valid. `HTTP/2` fails here with 400,
  // while `HTTP/2.0` is well formed and gets 505 below.
  if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || version[6] != '.' ||
      version[5] < '0' || version[5] > '9' || version[7] < '0' || version[7] > '9') {
    return Bad("the request line does not end with its HTTP version");
  }
  if (version != "HTTP/1.1" && version != "HTTP/1.0") {
    return THttpRefusal{505, "this server speaks HTTP/1.1 and HTTP/1.0 only"};
  }
  request.KeepAlive = version == "HTTP/1.1";

  size_t fields = 0;
  bool hasHost = false;
  for (size_t begin = lineEnd + 1; begin < head.size(); begin = lineEnd + 1) {
    lineEnd = head.find('\n', begin);
    const std::string_view line = WithoutCr(head.substr(begin, lineEnd - begin));
    if (line.empty()) {
      break;  // the blank line that ends the head
    }
    if (++fields > kMaxHeaderFields) {
      return kLongHead;
    }
    const size_t colon = line.find(':');
    // The name is not trimmed, so a space before the colon, or a continuation line that starts
    // with one, is refused.
    if (colon == std::string_view::npos || !IsToken(line.substr(0, colon))) {
      return Bad("a header field is not NAME: VALUE");
    }
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = Trimmed(line.substr(colon + 1));
    if (!IsFieldValue(value)) {
      return Bad("a header field's value holds a control character");
    }
    if (SameLetters(name, "host")) {
      // A flag, not the text of Host, tells a repeat, so an empty first value counts too.
      if (hasHost) {
        return Bad("the request names its host twice");
      }
      hasHost = true;
      request.Host = value;
    } else if (SameLetters(name, "content-length")) {
      uint64_t length = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
      if (value.empty() || error == std::errc::invalid_argument ||
          end != value.data() + value.size()) {
        return Bad("the request's Content-Length is not a number");
      }
      // A number too large for 64 bits is read to its last digit and reported out of range, so it
      // counts as a body (413), not as malformed (400). `0` passes.
      if (error != std::errc() || length != 0) {
        return kBody;
      }
    } else if (SameLetters(name, "transfer-encoding")) {
      return kBody;
    } else if (SameLetters(name, "connection")) {
      if (HasToken(value, "close")) {
        request.KeepAlive = false;
      }
    }
  }
  if (!hasHost) {
    return Bad("the request does not name its host");
  }
  return request;
}
