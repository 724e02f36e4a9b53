// SPDX-License-Identifier: Apache-2.0
#include <sys/stat.h>

#include <QCoreApplication>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "conninfo_check.h"
#include "file_kind.h"
#include "fleet_config.h"
#include "fleet_view.h"
#include "local_view.h"
#include "results_path.h"
#include "web_options.h"
#include "web_server.h"

namespace {

using namespace std::chrono_literals;

constexpr int kExitFailed = 1;
constexpr int kExitBadInput = 2;

// How long a page may wait for the fleet's server, to connect or for one statement.
constexpr std::chrono::milliseconds kFleetStep = 10s;

// What is served: the views of a store (one per worker), how the log names it and how a
// view that cannot be made is told; or why there is none (with the exit status).
struct TServed {
  TViewFactory MakeView;
  std::string Name;
  std::string Unreadable;
  std::string Error;
  int ExitStatus = kExitFailed;
};

TServed FleetServed(const TWebOptions& options) {
  std::string url = options.FleetUrl;
  if (url.empty()) {
    const std::string path = FleetConfigPath();
    const TFleetConfigRead read = ReadFleetConfig(path);
    if (!read.Config) {
      return {nullptr, "", "", read.Error, kExitBadInput};
    }
    url = read.Config->Url;
    if (url.empty()) {
      return {nullptr, "", "", "no fleet server: give its URL or set url in '" + path + "'",
              kExitBadInput};
    }
  }
  // A URL is refused before use when it carries a password: it would be in the log.
  if (const std::string problem = ConninfoProblem(url); !problem.empty()) {
    return {nullptr, "", "", "--fleet: " + problem, kExitBadInput};
  }
  return {[url] { return std::make_unique<TFleetView>(url, kFleetStep); },
          "the fleet server " + url, "cannot read the fleet server " + url, ""};
}

// This server only reads: a store is served only where one has been made. Asked before it
// is opened, so that a FIFO or a device is never opened, nor waited on.
std::string NotAStore(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    return errno == ENOENT ? "no results store at '" + path +
                                 "': this server only reads; a sweep stored there makes it"
                           : "cannot read '" + path + "': " + std::strerror(errno);
  }
  if (!S_ISREG(status.st_mode)) {
    return NotRegularFile(path, status.st_mode);
  }
  if (status.st_size == 0) {
    return "'" + path + "' is empty, not a results store";
  }
  return "";
}

TServed LocalServed(const TWebOptions& options) {
  const std::string path = options.ResultsDb.empty() ? DefaultResultsPath() : options.ResultsDb;
  if (path.empty()) {
    return {nullptr, "", "", "no data directory: set XDG_DATA_HOME or HOME, or give --results-db"};
  }
  if (const std::string problem = NotAStore(path); !problem.empty()) {
    return {nullptr, "", "", problem, kExitBadInput};
  }
  // Each view reads once as it is made, so that the store's files (its WAL and index
  // among them) are open before clients can take every descriptor the process may have.
  return {[path] {
            auto view = std::make_unique<TLocalView>(path);
            view->Count({});
            return view;
          },
          "'" + path + "'", "cannot open the results store '" + path + "'", ""};
}

}  // namespace

int main(int argc, char** argv) {
  const QCoreApplication app(argc, argv);
  const TWebCommandLine commandLine = ParseWebCommandLine(QCoreApplication::arguments());
  if (!commandLine.Options) {
    std::fputs(commandLine.Output.c_str(), commandLine.ExitStatus == 0 ? stdout : stderr);
    return commandLine.ExitStatus;
  }
  const TWebOptions& options = *commandLine.Options;
  const TServed served = options.Fleet ? FleetServed(options) : LocalServed(options);
  if (!served.MakeView) {
    std::fprintf(stderr, "taluvic-web: %s\n", served.Error.c_str());
    return served.ExitStatus;
  }
  std::optional<TWebServer> server;
  try {
    server.emplace(served.MakeView, options.HostNames);
  } catch (const TStoreError& error) {
    std::fprintf(stderr, "taluvic-web: %s: %s\n", served.Unreadable.c_str(), error.what());
    return kExitFailed;
  }
  std::string error;
  const uint16_t port = server->Listen(options.Listen, error);
  if (port == 0) {
    std::fprintf(stderr, "taluvic-web: --listen: cannot listen on %s port %u: %s\n",
                 qPrintable(options.Listen.Address.toString()), options.Listen.Port, error.c_str());
    return kExitFailed;
  }
  QString host = options.Listen.Address.toString();
  if (options.Listen.Address.protocol() == QAbstractSocket::IPv6Protocol) {
    host = "[" + host + "]";
  }
  // Tests and scripts that start the server on port 0 read the address from this line.
  std::printf("taluvic-web: serving %s at http://%s:%u/\n", served.Name.c_str(), qPrintable(host),
              port);
  std::fflush(stdout);
  server->Run();
}
