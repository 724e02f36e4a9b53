// SPDX-License-Identifier: Apache-2.0
#include "postgres_server.h"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "postgres_connection.h"

namespace {

// Debian's place for the server's programs.
const std::string kBinaries = "/usr/lib/postgresql/15/bin";
constexpr const char* kUser = "fleet";

// Null covers two cases: the program is not root and runs the server as itself, or it is root and
// has no postgres account. Missing tells them apart with geteuid, so once it has returned empty,
// null here means that no change of user is needed.
const passwd* ServerUser() {
  return geteuid() == 0 ? getpwnam("postgres") : nullptr;
}

// A port nobody listens on now.
int FreePort() {
  // The port in the zeroed address is 0, which makes bind choose a free one; getsockname then
  // writes the chosen port back into the same address.
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (probe < 0 || bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("no free port on 127.0.0.1");
  }
  // The probe never listened, so closing it gives the port back for postgres to bind.
  close(probe);
  return ntohs(address.sin_port);
}

std::string RandomPassword() {
  std::random_device random;
  std::string password;
  for (int k = 0; k < 24; ++k) {
    // The string has 26 letters and 10 digits, so the index runs from 0 to 35. None of them is a
    // colon or a backslash, which would need escaping in the password file.
    password += "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
  }
  return password;
}

// A file that cannot be opened gives empty text, so error messages can include a log that does not
// exist yet, such as server.log while initdb runs.
std::string FileText(const std::string& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

std::string TPostgresServer::Missing() {
  if (access((kBinaries + "/initdb").c_str(), X_OK) != 0) {
    return "PostgreSQL 15's server is not installed (" + kBinaries +
           "/initdb); scripts/setup.sh installs it";
  }
  if (geteuid() == 0 && !ServerUser()) {
    return "running as root without a postgres user to run the server as";
  }
  return {};
}

TPostgresServer::TPostgresServer(bool durable, int maxConnections)
    : FDurable(durable), FMaxConnections(maxConnections) {
  if (const std::string missing = Missing(); !missing.empty()) {
    throw std::runtime_error(missing);
  }
  // mkdtemp replaces the X's in place, so this must be a writable array. The directory it makes is
  // open to its owner only.
  char directory[] = "/tmp/taluvic-pg-XXXXXX";
  if (!mkdtemp(directory)) {
    throw std::runtime_error("cannot make a temporary directory");
  }
  FDirectory = directory;
  const std::string password = RandomPassword();
  const std::string initdbPassword = FDirectory + "/initdb-password";
  std::ofstream(initdbPassword) << password << "\n";
  // As root, initdb runs as postgres, which must own the directory to create data in it and must
  // be able to read the password.
  if (const passwd* user = ServerUser()) {
    if (chown(directory, user->pw_uid, user->pw_gid) != 0 ||
        chown(initdbPassword.c_str(), user->pw_uid, user->pw_gid) != 0) {
      throw std::runtime_error("cannot give " + FDirectory + " to the postgres user");
    }
  }
  FPort = FreePort();
  // Trust on the socket lets AdminConninfo connect without a password, while scram on TCP makes
  // users of Url need the password file.
  Run("initdb", {"--pgdata=" + FDirectory + "/data", "--username=" + std::string(kUser),
                 "--pwfile=" + initdbPassword, "--auth-local=trust", "--auth-host=scram-sha-256",
                 "--no-sync", "--no-instructions", "--locale=C", "--encoding=UTF8"});
  std::filesystem::remove(initdbPassword);
  // libpq refuses a password file that others may read.
  FPasswordFile = FDirectory + "/pgpass";
  // The fields are host, port, database, user and password. The host has to be spelled as in Url
  // to match, and the star lets one line serve each database NewDatabase makes.
  std::ofstream(FPasswordFile) << "127.0.0.1:" << FPort << ":*:" << kUser << ":" << password
                               << "\n";
  chmod(FPasswordFile.c_str(), 0600);
  Start();
}

TPostgresServer::~TPostgresServer() {
  try {
    // The server is stopped first so that it does not write into the tree being deleted. The
    // removal below reports through an error code because a destructor must not throw.
    Stop();
  } catch (const std::exception&) {
    // The directory goes anyway; a server left running loses its files.
  }
  std::error_code error;
  std::filesystem::remove_all(FDirectory, error);
}

void TPostgresServer::Run(const std::string& program, const std::vector<std::string>& args) {
  const std::string log = FDirectory + "/" + program + ".log";
  std::vector<std::string> line;
  if (ServerUser()) {
    line = {"runuser", "-u", "postgres", "--"};
  }
  line.push_back(kBinaries + "/" + program);
  line.insert(line.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of line, so line must not change after this loop. The
  // list is built before the fork, leaving the child little to do but system calls.
  for (std::string& word : line) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int output = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(output, STDOUT_FILENO);
    dup2(output, STDERR_FILENO);
    // The server's programs write in the working directory's terms; a root-only one
    // would refuse them.
    if (chdir(FDirectory.c_str()) != 0) {
      _exit(126);
    }
    // runuser has no slash and is looked up in PATH; a full path to a server program is used as it
    // stands.
    execvp(argv[0], argv.data());
    // Reached only when exec fails. _exit leaves the parent's exit handlers and buffered output
    // alone, and the nonzero status makes the parent throw.
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    throw std::runtime_error(program + " failed: " + FileText(log) +
                             FileText(FDirectory + "/server.log"));
  }
}

void TPostgresServer::Start() {
  std::vector<std::string> line = {kBinaries + "/postgres",
                                   "-D",
                                   FDirectory + "/data",
                                   "-p",
                                   std::to_string(FPort),
                                   "-k",
                                   FDirectory,
                                   "-c",
                                   "listen_addresses=127.0.0.1",
                                   "-c",
                                   "max_connections=" + std::to_string(FMaxConnections),
                                   "-c",
                                   "superuser_reserved_connections=0"};
  // Without these settings a commit does not wait for the disk. Durable servers keep PostgreSQL's
  // defaults.
  if (!FDurable) {
    line.insert(line.end(),
                {"-c", "fsync=off", "-c", "synchronous_commit=off", "-c", "full_page_writes=off"});
  }
  std::vector<char*> argv;
  for (std::string& word : line) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  const std::string log = FDirectory + "/server.log";
  const passwd* user = ServerUser();
  // Taken before the fork, so the child can tell by getppid whether its parent has already ended.
  const pid_t parent = getpid();
  // Not daemonised (as pg_ctl would): the server is this program's child and gets SIGQUIT,
  // its immediate stop, when the thread that started it ends, the program killed or not.
  FServer = fork();
  if (FServer == 0) {
    // Appending keeps the output of earlier runs when Start follows Stop. The file is opened
    // before the change of user, while the child still has the parent's rights.
    const int output = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(output, STDOUT_FILENO);
    dup2(output, STDERR_FILENO);
    // The order matters: once setuid has given up root, the groups could no longer be changed.
    if (user &&
        (setgroups(0, nullptr) != 0 || setgid(user->pw_gid) != 0 || setuid(user->pw_uid) != 0)) {
      _exit(126);
    }
    // Set after the change of user, which clears it; postgres is then exec'd directly,
    // which keeps it. A parent already gone would never send it.
    if (prctl(PR_SET_PDEATHSIG, SIGQUIT) != 0 || getppid() != parent ||
        chdir(FDirectory.c_str()) != 0) {
      _exit(126);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (FServer < 0) {
    FServer = 0;
    throw std::runtime_error("cannot start postgres");
  }
  // The postgres database exists as soon as initdb is done. The connect timeout bounds a single
  // ping, so that the loop gets back to its own deadline.
  const std::string conninfo = AdminConninfo("postgres") + " connect_timeout=5";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (PQping(conninfo.c_str()) != PQPING_OK) {
    int status = 0;
    // WNOHANG returns 0 while the server runs. A server that dies early therefore ends the wait at
    // once instead of after 60 seconds, and as this call has reaped it, Stop must not signal that
    // pid.
    const bool exited = waitpid(FServer, &status, WNOHANG) == FServer;
    if (exited || std::chrono::steady_clock::now() > deadline) {
      if (!exited) {
        Stop();
      }
      FServer = 0;
      throw std::runtime_error("postgres did not start: " + FileText(log));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void TPostgresServer::Stop() {
  if (FServer > 0) {
    kill(FServer, SIGQUIT);
    // Waiting reaps the child, so Start can follow on the same port and files. The zero then makes
    // a second Stop, such as the destructor's, do nothing.
    waitpid(FServer, nullptr, 0);
    FServer = 0;
  }
}

std::string TPostgresServer::Url(const std::string& database) const {
  return "postgresql://" + std::string(kUser) + "@127.0.0.1:" + std::to_string(FPort) + "/" +
         database;
}

std::string TPostgresServer::AdminConninfo(const std::string& database) const {
  // A host that begins with a slash is a socket directory to libpq; it is the one Start passes
  // with -k.
  return "host=" + FDirectory + " port=" + std::to_string(FPort) + " user=" + kUser +
         " dbname=" + database;
}

std::string TPostgresServer::NewDatabase(const std::string& name) {
  // CREATE DATABASE needs a connection to a database that already exists, hence postgres.
  TPgConnection server(AdminConninfo("postgres"), {std::chrono::seconds(30)});
  server.Execute(("CREATE DATABASE \"" + name + "\"").c_str());
  return Url(name);
}
