// SPDX-License-Identifier: Apache-2.0
#include "host_check.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace {

// Decides whether a request's Host names this server, and whether a text has the form of a host
// name. HostNamesServer splits Host into a name and an optional port, requires the port to match,
// then tries the local address, localhost and the given names. Names are compared through
// SameLetters, which folds ASCII letters only, whatever the locale.
bool SameLetters(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
  });
}

bool IsLoopback(std::string_view address) {
  return address == "::1" || address.substr(0, 4) == "127.";
}

}  // namespace

bool HostNamesServer(std::string_view host, std::string_view localAddress, uint16_t port,
                     const std::vector<std::string>& names) {
  std::string_view name = host;
  std::optional<std::string_view> portText;
  if (!host.empty() && host.front() == '[') {
    const size_t close = host.find(']');
    if (close == std::string_view::npos) {
      return false;
    }
    // The brackets are dropped to match localAddress: "[::1]:8080" gives the name "::1" and the
    // port text "8080".
    name = host.substr(1, close - 1);
    const std::string_view rest = host.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') {
        return false;
      }
      portText = rest.substr(1);
    }
  } else if (const size_t colon = host.find(':'); colon != std::string_view::npos) {
    name = host.substr(0, colon);  // an IPv6 address comes in brackets
    portText = host.substr(colon + 1);
  }
  // HTTP's default port, kept when Host gives none.
  uint16_t given = 80;
  if (portText) {
    const auto [end, error] =
        std::from_chars(portText->data(), portText->data() + portText->size(), given);
    // The whole text must be a number that fits 16 bits: "", "80x" and "70000" are all refused.
    if (portText->empty() || error != std::errc() || end != portText->data() + portText->size()) {
      return false;
    }
  }
  if (given != port) {
    return false;
  }
  if (SameLetters(name, localAddress) ||
      (IsLoopback(localAddress) && SameLetters(name, "localhost"))) {
    return true;
  }
  return std::any_of(names.begin(), names.end(),
                     [name](const std::string& known) { return SameLetters(name, known); });
}

bool IsHostName(std::string_view name) {
  if (name.empty() || name.size() > 253) {
    return false;
  }
  size_t begin = 0;
  while (true) {
    // With no further dot, min turns npos into the end of the name. A doubled or trailing dot
    // leaves an empty label, refused below.
    const size_t dot = std::min(name.find('.', begin), name.size());
    const std::string_view label = name.substr(begin, dot - begin);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-' ||
        !std::all_of(label.begin(), label.end(), [](char c) {
          return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                 c == '-';
        })) {
      return false;
    }
    if (dot == name.size()) {
      return true;
    }
    begin = dot + 1;
  }
}
