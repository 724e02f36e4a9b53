// SPDX-License-Identifier: Apache-2.0
// Thin owners over libpq: a connection, a query's result, a transaction. The connection
// never waits past its deadline: the host's name is looked up on a thread of its own, and
// connecting and every query run on libpq's non-blocking calls with poll(), so a name
// server or a database server that is down, slow or frozen costs at most the time left.
// Every failure throws TFleetError with libpq's or the server's own words, on one line.
#pragma once

#include <libpq-fe.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host_resolve.h"

class TFleetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using TDeadline = std::chrono::steady_clock::time_point;

// How long a connection may wait: at most Step for connecting and for each statement,
// and never past End. A server that turns the connection away because it has too many
// or is starting or stopping is tried again, after growing pauses, for up to BusyWait.
struct TPgLimits {
  std::chrono::milliseconds Step;
  TDeadline End = TDeadline::max();
  std::chrono::milliseconds BusyWait{0};
};

// A query's parameter as text, the form the server parses; none is NULL.
using TPgValue = std::optional<std::string>;

TPgValue PgValue(int64_t value);
inline TPgValue PgValue(int32_t value) {
  return PgValue(int64_t{value});
}
TPgValue PgValue(double value);  // the shortest text that reads back as the same double
inline TPgValue PgValue(const std::string& value) {
  return value;
}
template <typename T>
TPgValue PgValue(const std::optional<T>& value) {
  return value ? PgValue(*value) : std::nullopt;
}

class TPgResult {
 public:
  explicit TPgResult(PGresult* result) : FResult(result) {}
  ~TPgResult() { PQclear(FResult); }
  TPgResult(TPgResult&& other) noexcept : FResult(std::exchange(other.FResult, nullptr)) {}
  TPgResult(const TPgResult&) = delete;
  TPgResult& operator=(const TPgResult&) = delete;
  TPgResult& operator=(TPgResult&&) = delete;

  int Rows() const { return PQntuples(FResult); }
  bool IsNull(int row, int column) const { return PQgetisnull(FResult, row, column) != 0; }
  std::string Text(int row, int column) const { return PQgetvalue(FResult, row, column); }
  std::optional<std::string> OptionalText(int row, int column) const;
  // Throws when the value is not an integer.
  int64_t Integer(int row, int column) const;
  std::optional<int64_t> OptionalInteger(int row, int column) const;

 private:
  PGresult* FResult;
};

class TPgConnection {
 public:
  // Connects to `conninfo`, a postgresql:// URL or libpq's key=value words; one that
  // ConninfoProblem refuses is refused before any connection. The password comes from
  // libpq's own places (the password file, a service file, PGPASSWORD). The host names it
  // gives (or PGHOST) are looked up by `resolve`; libpq still checks the password file and
  // the server's certificate against the names. With a service named (a section of libpq's
  // service file), libpq looks the names up, without the deadline.
  TPgConnection(const std::string& conninfo, TPgLimits limits,
                const TResolver& resolve = SystemResolve);
  ~TPgConnection();
  TPgConnection(const TPgConnection&) = delete;
  TPgConnection& operator=(const TPgConnection&) = delete;

  // Runs one statement with its parameters ($1, $2, ...). A connection that failed or ran
  // out of time is closed: the server rolls back what it had begun.
  TPgResult Execute(const char* sql, const std::vector<TPgValue>& parameters = {});
  TPgResult Execute(const std::string& sql, const std::vector<TPgValue>& parameters = {}) {
    return Execute(sql.c_str(), parameters);
  }

 private:
  // Waits until the socket is ready for `events` (POLLIN, POLLOUT) or throws at FDeadline.
  void Wait(short events);
  void StartStep();
  // Connects once; returns why when the server turned the connection away as too busy
  // (see TPgLimits), else an empty string. Throws on any other failure.
  std::string TryConnect(const char* const* keywords, const char* const* values);
  [[noreturn]] void Fail(const std::string& what);
  void Close();

  PGconn* FHandle = nullptr;
  TPgLimits FLimits;
  TDeadline FDeadline;  // of the step under way
};

// BEGIN; rolled back unless committed.
class TPgTransaction {
 public:
  explicit TPgTransaction(TPgConnection& connection);
  ~TPgTransaction();
  TPgTransaction(const TPgTransaction&) = delete;
  TPgTransaction& operator=(const TPgTransaction&) = delete;

  void Commit();

 private:
  TPgConnection& FConnection;
  bool FDone = false;
};
