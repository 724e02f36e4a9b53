// SPDX-License-Identifier: Apache-2.0
#include "http_response.h"

namespace {

// Turns an answer into one string ready to send. HttpResponseBytes builds it front to back, taking
// the phrase for the status from a fixed table and adding the fields one by one; it works out the
// length and connection fields itself, so neither list of headers should hold them. A status
// outside the table gets an empty phrase, the space before it kept.
const char* ReasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 413:
      return "Content Too Large";
    case 414:
      return "URI Too Long";
    case 421:
      return "Misdirected Request";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    case 505:
      return "HTTP Version Not Supported";
    default:
      return "";
  }
}

// Name and value go out as given, so neither may hold CR or LF, which would end the field early.
void AddField(std::string& bytes, const std::string& name, const std::string& value) {
  bytes += name + ": " + value + "\r\n";
}

}  // namespace

std::string HttpResponseBytes(const THttpResponse& response, const THttpHeaders& common,
                              bool keepAlive, bool withBody) {
  std::string bytes =
      "HTTP/1.1 " + std::to_string(response.Status) + " " + ReasonPhrase(response.Status) + "\r\n";
  if (!response.ContentType.empty()) {
    AddField(bytes, "Content-Type", response.ContentType);
  }
  for (const auto& [name, value] : response.Headers) {
    AddField(bytes, name, value);
  }
  for (const auto& [name, value] : common) {
    AddField(bytes, name, value);
  }
  AddField(bytes, "Content-Length", std::to_string(response.Body.size()));
  AddField(bytes, "Connection", keepAlive ? "keep-alive" : "close");
  return bytes + "\r\n" + (withBody ? response.Body : "");
}

THttpResponse PlainResponse(int status, const std::string& reason) {
  return {status, "text/plain; charset=utf-8", reason + "\n", {}};
}
