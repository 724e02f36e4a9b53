// SPDX-License-Identifier: Apache-2.0
// The command line of taluvic-web.
#pragma once

#include <QHostAddress>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Only this machine's browsers, unless the user opens it to a lab with --listen.
inline constexpr const char* kDefaultListen = "127.0.0.1:8765";

struct TListenAddress {
  QHostAddress Address;
  uint16_t Port = 0;  // 0: any free port
};

// "ADDR:PORT": a numeric IPv4 address, or an IPv6 one in brackets ("[::1]:8765"), and a
// port of 0..65535. Host names are refused: what is bound must be what the user wrote.
std::optional<TListenAddress> ParseListen(std::string_view text);

struct TWebOptions {
  TListenAddress Listen;
  std::string ResultsDb;  // empty: the user's default store
  bool Fleet = false;     // the fleet's server instead of a local store
  std::string FleetUrl;   // empty: the url of fleet.conf
  // Names a request's Host may give besides the address listened on (host_check.h).
  std::vector<std::string> HostNames;
};

// What the command line asks for: options to run with, or an exit with `ExitStatus` after
// `Output` (to standard output for --help and --version, else to standard error).
struct TWebCommandLine {
  std::optional<TWebOptions> Options;
  int ExitStatus = 0;
  std::string Output;
};

TWebCommandLine ParseWebCommandLine(const QStringList& arguments);
