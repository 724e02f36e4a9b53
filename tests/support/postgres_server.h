// SPDX-License-Identifier: Apache-2.0
// A PostgreSQL 15 server of its own for the tests and benches of the fleet: made by
// initdb in a fresh temporary directory, listening on 127.0.0.1 at a free port (and on a
// socket in that directory), with password authentication over TCP and the password in a
// password file, where a fleet keeps it. The server refuses to run as root, so as root
// (CI) its programs run as the postgres user. Stopped and removed with the object, also
// when a test fails; the server is the program's own child, told to quit when the program
// dies, killed or not, so no server outlives the tests.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class TPostgresServer {
 public:
  // Why no server can be made on this machine (its programs are not installed), or empty.
  static std::string Missing();

  // `durable`: writes reach the disk at each commit as on a real server. Tests leave it
  // off, which makes them faster and changes nothing they check. `maxConnections`: how
  // many connections the server takes at once, none kept back for the fleet's user (who
  // owns the server).
  explicit TPostgresServer(bool durable = false, int maxConnections = 100);
  ~TPostgresServer();
  TPostgresServer(const TPostgresServer&) = delete;
  TPostgresServer& operator=(const TPostgresServer&) = delete;

  // An immediate stop, as of a crash; Start runs the server again on the same files.
  void Stop();
  void Start();

  // For PGPASSFILE: the password of the user every URL names.
  const std::string& PasswordFile() const { return FPasswordFile; }
  // A new, empty database; its URL.
  std::string NewDatabase(const std::string& name);
  // postgresql://fleet@127.0.0.1:PORT/DATABASE: over TCP, the password from the file.
  std::string Url(const std::string& database) const;
  // The same user over the server's socket, where it needs no password: for the tests'
  // own looks and changes.
  std::string AdminConninfo(const std::string& database) const;
  int Port() const { return FPort; }
  pid_t Pid() const { return FServer; }  // of the running server, else 0

 private:
  // Runs a program of the server's, as the postgres user when root; throws with its output
  // when it fails.
  void Run(const std::string& program, const std::vector<std::string>& args);

  std::string FDirectory;
  std::string FPasswordFile;
  int FPort = 0;
  bool FDurable;
  int FMaxConnections;
  pid_t FServer = 0;
};
