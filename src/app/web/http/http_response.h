// SPDX-License-Identifier: Apache-2.0
// An HTTP/1.1 answer and its bytes on the wire.
#pragma once

#include <string>
#include <utility>
#include <vector>

using THttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct THttpResponse {
  int Status = 200;
  std::string ContentType;
  std::string Body;
  THttpHeaders Headers;  // besides its type, length and connection
};

// The status line, `response`'s fields, then `common` (those of every answer), its
// length, whether the connection stays open, and its body unless `withBody` is false: the
// answer to a HEAD is the GET's without its body, its length still the body's.
std::string HttpResponseBytes(const THttpResponse& response, const THttpHeaders& common,
                              bool keepAlive, bool withBody = true);

// A refusal's answer: its reason as one line of text.
THttpResponse PlainResponse(int status, const std::string& reason);
