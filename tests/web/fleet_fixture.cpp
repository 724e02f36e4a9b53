// SPDX-License-Identifier: Apache-2.0
// fleet_fixture STORE HOST: starts a PostgreSQL server of the tests' own, pushes every
// sweep of the results STORE to it as measured on HOST, and prints the server's URL, its
// password file, a line "ID UUID" per sweep (its id in STORE and on the server) and
// "ready". The server stops when standard input closes. Exits 77, saying why, where no
// server can be made. The web tests serve a fleet with it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "fleet_push.h"
#include "postgres_server.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: fleet_fixture STORE HOST\n", stderr);
    return 2;
  }
  if (const std::string missing = TPostgresServer::Missing(); !missing.empty()) {
    std::fprintf(stderr, "fleet_fixture: %s\n", missing.c_str());
    return 77;
  }
  try {
    TPostgresServer server;
    const std::string url = server.NewDatabase("fleet");
    setenv("PGPASSFILE", server.PasswordFile().c_str(), 1);
    TResultsStore local(argv[1], TStoreAccess::Read);
    TFleetStore fleet(url, {std::chrono::seconds(10)});
    TPushCount count;
    PushSweeps(local, fleet, argv[2], count);
    std::printf("%s\n%s\n", url.c_str(), server.PasswordFile().c_str());
    for (const TSweepLine& line : local.History()) {
      std::printf("%s %s\n", line.Id.c_str(), local.Load(std::stoll(line.Id))->Id.c_str());
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (std::string ignored; std::getline(std::cin, ignored);) {
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "fleet_fixture: %s\n", error.what());
    return 1;
  }
  return 0;
}
