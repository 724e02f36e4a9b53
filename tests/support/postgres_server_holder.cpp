// SPDX-License-Identifier: Apache-2.0
// Starts a test server, prints "PORT PID DIRECTORY" of it and waits to be killed: for the
// test that no server outlives a killed test program.
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "postgres_server.h"

int main() {
  const TPostgresServer server;
  std::printf("%d %d %s\n", server.Port(), static_cast<int>(server.Pid()),
              std::filesystem::path(server.PasswordFile()).parent_path().c_str());
  std::fflush(stdout);
  for (;;) {
    pause();
  }
}
