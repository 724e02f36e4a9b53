// SPDX-License-Identifier: Apache-2.0
// taluvic-web's reading of a request's head on any bytes, as a client sends them in any
// pieces: the end of a head is found the same however the bytes come, what has not ended
// is refused once past its bound, and a head read whole is refused with a status and
// words, or gives a request whose target and host are safe to route and to check.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "host_check.h"
#include "http_request.h"

namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

bool Visible(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

bool HasNoLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) {
    return 0;
  }
  // The first byte sets the size of the pieces the rest comes in.
  const size_t piece = data[0] % 16 + 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t end = HttpHeadEnd(bytes, 0);

  size_t searched = 0;
  size_t endInPieces = std::string_view::npos;
  for (size_t received = std::min(piece, bytes.size());;
       received = std::min(received + piece, bytes.size())) {
    endInPieces = HttpHeadEnd(bytes.substr(0, received), searched);
    if (endInPieces != std::string_view::npos || received == bytes.size()) {
      break;
    }
    searched = received;
  }
  if (endInPieces != end) {
    Fail("the end of the head depends on how its bytes came");
  }

  if (end == std::string_view::npos) {
    if (bytes.size() > kMaxHead && !UnfinishedHeadRefusal(bytes)) {
      Fail("an unfinished head past its bound is not refused");
    }
    return 0;
  }
  const auto parsed = ParseHttpHead(bytes.substr(0, end));
  if (const auto* refusal = std::get_if<THttpRefusal>(&parsed)) {
    const int status = refusal->Status;
    if ((status != 400 && status != 413 && status != 414 && status != 431 && status != 505) ||
        refusal->Reason.empty()) {
      Fail("refused without a client error's status and a reason");
    }
    return 0;
  }
  const THttpRequest& request = std::get<THttpRequest>(parsed);
  if (end > kMaxHead || request.Method.empty() || !Visible(request.Method) ||
      request.Target.empty() || request.Target.front() != '/' || !Visible(request.Target) ||
      !HasNoLineBreak(request.Host)) {
    Fail("a request taken that is not within its bounds");
  }
  HostNamesServer(request.Host, "127.0.0.1", 8765, {"bench-lab.example"});
  HostNamesServer(request.Host, "::1", 80, {});
  return 0;
}
