// SPDX-License-Identifier: Apache-2.0
#include "postgres_connection.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// libpq's messages run over several lines ("connection to server ... failed: FATAL: ...").
std::string OneLine(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
    text.pop_back();
  }
  for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos;) {
    text.replace(at, 1, "; ");
  }
  return text;
}

std::string ResultError(PGresult* result) {
  if (!result) {
    return "out of memory";
  }
  return OneLine(PQresultErrorMessage(result));
}

}  // namespace

TPgValue PgValue(int64_t value) {
  return std::to_string(value);
}

TPgValue PgValue(double value) {
  if (std::isnan(value)) {
    return "NaN";
  }
  if (std::isinf(value)) {
    return value > 0 ? "Infinity" : "-Infinity";
  }
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end);
}

std::optional<std::string> TPgResult::OptionalText(int row, int column) const {
  return IsNull(row, column) ? std::nullopt : std::optional(Text(row, column));
}

int64_t TPgResult::Integer(int row, int column) const {
  const char* text = PQgetvalue(FResult, row, column);
  const char* end = text + PQgetlength(FResult, row, column);
  int64_t value = 0;
  const auto [ptr, ec] = std::from_chars(text, end, value);
  if (ec != std::errc() || ptr != end) {
    throw TFleetError("the fleet server gave '" + std::string(text) + "' for an integer");
  }
  return value;
}

std::optional<int64_t> TPgResult::OptionalInteger(int row, int column) const {
  return IsNull(row, column) ? std::nullopt : std::optional(Integer(row, column));
}

std::string ConninfoProblem(const std::string& conninfo) {
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
  PQfreemem(error);
  if (!options) {
    return "the fleet URL is neither a postgresql://[user@]host[:port]/database URL nor "
           "libpq's key=value words";
  }
  bool password = false;
  for (const PQconninfoOption* option = options; option->keyword; ++option) {
    password = password || (option->val && std::strcmp(option->keyword, "password") == 0);
  }
  PQconninfoFree(options);
  return password ? "the fleet URL carries a password; keep it in ~/.pgpass, a service file "
                    "or PGPASSWORD, where libpq finds it"
                  : "";
}

TPgConnection::TPgConnection(const std::string& conninfo, TPgLimits limits) : FLimits(limits) {
  if (const std::string problem = ConninfoProblem(conninfo); !problem.empty()) {
    throw TFleetError(problem);
  }
  StartStep();
  // The first dbname is expanded as a URL or key=value words; the fallback name stands
  // only when they name no application.
  const char* const keywords[] = {"dbname", "fallback_application_name", nullptr};
  const char* const values[] = {conninfo.c_str(), "taluvic", nullptr};
  FHandle = PQconnectStartParams(keywords, values, 1);
  if (!FHandle) {
    throw std::bad_alloc();
  }
  PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
  while (PQstatus(FHandle) != CONNECTION_BAD && polling != PGRES_POLLING_OK &&
         polling != PGRES_POLLING_FAILED) {
    Wait(polling == PGRES_POLLING_READING ? POLLIN : POLLOUT);
    polling = PQconnectPoll(FHandle);
  }
  if (PQstatus(FHandle) != CONNECTION_OK) {
    Fail(PQerrorMessage(FHandle));
  }
  if (PQsetnonblocking(FHandle, 1) != 0) {
    Fail(PQerrorMessage(FHandle));
  }
  // The server's notices ("... will be truncated") are for a console, not for our users.
  PQsetNoticeProcessor(
      FHandle, [](void*, const char*) {}, nullptr);
}

TPgConnection::~TPgConnection() {
  Close();
}

void TPgConnection::StartStep() {
  FDeadline = std::min(FLimits.End, std::chrono::steady_clock::now() + FLimits.Step);
}

void TPgConnection::Close() {
  if (FHandle) {
    PQfinish(FHandle);
    FHandle = nullptr;
  }
}

void TPgConnection::Fail(const std::string& what) {
  Close();
  throw TFleetError(OneLine(what));
}

void TPgConnection::Wait(short events) {
  for (;;) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(FDeadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      Fail("the fleet server did not answer in time");
    }
    pollfd socket{PQsocket(FHandle), events, 0};
    const int ready = poll(&socket, 1, static_cast<int>(left.count()));
    if (ready > 0) {
      return;
    }
    if (ready < 0 && errno != EINTR) {
      Fail(std::string("cannot wait for the fleet server: ") + std::strerror(errno));
    }
  }
}

TPgResult TPgConnection::Execute(const char* sql, const std::vector<TPgValue>& parameters) {
  if (!FHandle) {
    throw TFleetError("the connection to the fleet server is closed");
  }
  StartStep();
  std::vector<const char*> values;
  values.reserve(parameters.size());
  for (const TPgValue& value : parameters) {
    values.push_back(value ? value->c_str() : nullptr);
  }
  // Without parameters the text may hold several statements (a migration).
  const int sent = values.empty() ? PQsendQuery(FHandle, sql)
                                  : PQsendQueryParams(FHandle, sql, static_cast<int>(values.size()),
                                                      nullptr, values.data(), nullptr, nullptr, 0);
  if (!sent) {
    Fail(PQerrorMessage(FHandle));
  }
  int flushed = 0;
  while ((flushed = PQflush(FHandle)) == 1) {
    Wait(POLLIN | POLLOUT);
    // The server may answer before taking all it is sent.
    if (!PQconsumeInput(FHandle)) {
      Fail(PQerrorMessage(FHandle));
    }
  }
  if (flushed < 0) {
    Fail(PQerrorMessage(FHandle));
  }
  // The result of the last statement, or the error of the first that failed.
  std::optional<TPgResult> kept;
  std::string error;
  for (;;) {
    while (PQisBusy(FHandle)) {
      Wait(POLLIN);
      if (!PQconsumeInput(FHandle)) {
        Fail(PQerrorMessage(FHandle));
      }
    }
    PGresult* result = PQgetResult(FHandle);
    if (!result) {
      break;
    }
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && error.empty()) {
      error = ResultError(result);
    }
    kept.emplace(result);
  }
  if (!error.empty()) {
    throw TFleetError(error);
  }
  if (!kept) {
    Fail(PQerrorMessage(FHandle));
  }
  return std::move(*kept);
}

TPgTransaction::TPgTransaction(TPgConnection& connection) : FConnection(connection) {
  FConnection.Execute("BEGIN");
}

TPgTransaction::~TPgTransaction() {
  if (FDone) {
    return;
  }
  try {
    FConnection.Execute("ROLLBACK");
  } catch (const TFleetError&) {
    // Closed or out of time: the server rolls back when the connection goes.
  }
}

void TPgTransaction::Commit() {
  FConnection.Execute("COMMIT");
  FDone = true;
}
