// SPDX-License-Identifier: Apache-2.0
// The tests' server goes with the program that started it, even one killed outright.
#include "postgres_server.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Whether a connection to 127.0.0.1:`port` is refused: nobody listens there.
bool Refused(int port) {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  const bool refused = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
                       errno == ECONNREFUSED;
  close(probe);
  return refused;
}

TEST(PostgresServer, StopsWhenTheProgramThatStartedItIsKilled) {
  if (const std::string missing = TPostgresServer::Missing(); !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  // The server, orphaned, becomes this process's child: its end can be waited for.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  int lines[2];
  ASSERT_EQ(pipe(lines), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, lines[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, lines[0]);
  char* argv[] = {const_cast<char*>(TALUVIC_POSTGRES_SERVER_HOLDER), nullptr};
  pid_t holder = 0;
  ASSERT_EQ(posix_spawn(&holder, argv[0], &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(lines[1]);

  // "PORT PID DIRECTORY" once the server takes connections; nothing if the holder failed.
  std::string said;
  char buffer[512];
  pollfd ready{lines[0], POLLIN, 0};
  while (said.find('\n') == std::string::npos && poll(&ready, 1, 120'000) > 0) {
    const ssize_t read = ::read(lines[0], buffer, sizeof buffer);
    if (read <= 0) {
      break;
    }
    said.append(buffer, read);
  }
  close(lines[0]);
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  int port = 0;
  pid_t server = 0;
  std::string directory;
  std::istringstream(said) >> port >> server >> directory;
  ASSERT_GT(server, 0) << "the holder said '" << said << "'";

  int status = 0;
  pid_t ended = 0;
  for (int wait = 0; wait < 600 && (ended = waitpid(server, &status, WNOHANG)) == 0; ++wait) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(ended, server) << "the server outlived the program that started it";
  if (ended != server) {
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
  }
  EXPECT_TRUE(Refused(port));
  std::error_code error;
  std::filesystem::remove_all(directory, error);
}

}  // namespace
