// SPDX-License-Identifier: Apache-2.0
#include "postgres_connection.h"

#include <arpa/inet.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "conninfo_check.h"
#include "retry_backoff.h"

namespace {

using namespace std::chrono_literals;

// The pauses between connections a busy server turned away (retry_backoff.h).
constexpr std::chrono::milliseconds kFirstPause = 50ms;
constexpr std::chrono::milliseconds kLongestPause = 2s;

// libpq's messages run over several lines ("connection to server ... failed: FATAL: ...").
std::string OneLine(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
    text.pop_back();
  }
  // libpq indents a hint on its own line with a tab.
  for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos;) {
    const size_t next = text.find_first_not_of(" \t", at + 1);
    text.replace(at, (next == std::string::npos ? text.size() : next) - at, "; ");
  }
  return text;
}

std::string ResultError(PGresult* result) {
  if (!result) {
    return "out of memory";
  }
  return OneLine(PQresultErrorMessage(result));
}

// Why a connection failed: libpq gives no SQLSTATE for it but in its verbose words, after
// the severity ("FATAL:  53300: sorry, too many clients already"), with a LOCATION line.
struct TConnectError {
  std::string State;  // empty when the server sent none
  std::string Words;  // as libpq words it by default, on one line
};

TConnectError ConnectError(std::string message) {
  if (const size_t location = message.find("\nLOCATION:"); location != std::string::npos) {
    message.erase(location + 1, message.find('\n', location + 1) - location);
  }
  TConnectError error;
  for (size_t at = message.find(":  "); at != std::string::npos; at = message.find(":  ", at + 1)) {
    const size_t code = at + 3;
    if (message.size() < code + 7 || message.compare(code + 5, 2, ": ") != 0) {
      continue;
    }
    const std::string state = message.substr(code, 5);
    if (std::all_of(state.begin(), state.end(),
                    [](unsigned char c) { return std::isdigit(c) || std::isupper(c); })) {
      error.State = state;
      message.erase(code, 7);
      break;
    }
  }
  error.Words = OneLine(message);
  return error;
}

// Too many connections; the server starting up or shutting down.
bool IsBusy(const std::string& state) {
  return state == "53300" || state == "57P03";
}

std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> items;
  for (size_t start = 0; start <= list.size();) {
    const size_t comma = std::min(list.find(',', start), list.size());
    items.push_back(list.substr(start, comma - start));
    start = comma + 1;
  }
  return items;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string list;
  for (const std::string& item : items) {
    list += (&item == items.data() ? "" : ",") + item;
  }
  return list;
}

bool IsAddress(const std::string& host) {
  unsigned char address[sizeof(in6_addr)];
  return inet_pton(AF_INET, host.c_str(), address) == 1 ||
         inet_pton(AF_INET6, host.c_str(), address) == 1;
}

// The values `conninfo` gives its options, or the environment's for those it does not.
std::array<std::string, 4> HostOptions(const std::string& conninfo) {
  constexpr std::array<const char*, 4> keywords = {"host", "hostaddr", "port", "service"};
  constexpr std::array<const char*, 4> variables = {"PGHOST", "PGHOSTADDR", "PGPORT", "PGSERVICE"};
  std::array<std::string, 4> values;
  PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), nullptr);
  for (const PQconninfoOption* option = options; option && option->keyword; ++option) {
    for (size_t k = 0; k < keywords.size(); ++k) {
      if (option->val && std::strcmp(option->keyword, keywords[k]) == 0) {
        values[k] = option->val;
      }
    }
  }
  PQconninfoFree(options);
  for (size_t k = 0; k < keywords.size(); ++k) {
    const char* variable = std::getenv(variables[k]);
    if (values[k].empty() && variable) {
      values[k] = variable;
    }
  }
  return values;
}

// host, hostaddr and port for libpq in place of those of `conninfo`: each host name
// followed by the addresses `resolve` finds for it by `deadline`, so that libpq looks
// nothing up. None when there is no name to look up (sockets, addresses, a hostaddr
// given) or the lists do not pair up (libpq says so), and when a service is named: its
// file's settings stand before the environment's, and only libpq reads them.
std::optional<std::array<std::string, 3>> Addressed(const std::string& conninfo,
                                                    const TResolver& resolve, TDeadline deadline) {
  const auto [host, hostaddr, port, service] = HostOptions(conninfo);
  if (host.empty() || !hostaddr.empty() || !service.empty()) {
    return std::nullopt;
  }
  const std::vector<std::string> hosts = Split(host);
  std::vector<std::string> ports = Split(port);
  if (ports.size() == 1) {
    ports.resize(hosts.size(), ports.front());
  }
  std::vector<std::string> names;
  for (const std::string& name : hosts) {
    if (!name.empty() && name[0] != '/' && name[0] != '@' && !IsAddress(name) &&
        std::find(names.begin(), names.end(), name) == names.end()) {
      names.push_back(name);
    }
  }
  if (names.empty() || ports.size() != hosts.size()) {
    return std::nullopt;
  }
  std::optional<std::vector<std::vector<std::string>>> addresses;
  try {
    addresses = ResolveBefore(names, resolve, deadline);
  } catch (const std::runtime_error& error) {
    throw TFleetError(error.what());
  }
  if (!addresses) {
    throw TFleetError("the name server did not answer for \"" + Joined(names) + "\" in time");
  }
  std::array<std::vector<std::string>, 3> lists;
  for (size_t k = 0; k < hosts.size(); ++k) {
    const auto name = std::find(names.begin(), names.end(), hosts[k]);
    if (name == names.end()) {
      lists[0].push_back(hosts[k]);
      lists[1].emplace_back();  // libpq reads an empty hostaddr as none
      lists[2].push_back(ports[k]);
      continue;
    }
    const std::vector<std::string>& found = (*addresses)[name - names.begin()];
    if (found.empty()) {
      throw TFleetError("could not translate host name \"" + *name + "\" to address");
    }
    for (const std::string& address : found) {
      lists[0].push_back(hosts[k]);
      lists[1].push_back(address);
      lists[2].push_back(ports[k]);
    }
  }
  return std::array{Joined(lists[0]), Joined(lists[1]), Joined(lists[2])};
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

TPgConnection::TPgConnection(const std::string& conninfo, TPgLimits limits,
                             const TResolver& resolve)
    : FLimits(limits) {
  if (const std::string problem = ConninfoProblem(conninfo); !problem.empty()) {
    throw TFleetError(problem);
  }
  StartStep();
  // The first dbname is expanded as a URL or key=value words; the fallback name stands
  // only when they name no application. What comes after it overrides what it gives.
  std::vector<const char*> keywords = {"dbname", "fallback_application_name"};
  std::vector<const char*> values = {conninfo.c_str(), "taluvic"};
  const std::optional<std::array<std::string, 3>> addressed =
      Addressed(conninfo, resolve, FDeadline);
  if (addressed) {
    keywords.insert(keywords.end(), {"host", "hostaddr", "port"});
    for (const std::string& value : *addressed) {
      values.push_back(value.c_str());
    }
  }
  keywords.push_back(nullptr);
  values.push_back(nullptr);
  const TDeadline patience =
      std::min(FLimits.End, std::chrono::steady_clock::now() + FLimits.BusyWait);
  TBackoff backoff(kFirstPause, kLongestPause);
  for (std::string busy; !(busy = TryConnect(keywords.data(), values.data())).empty();) {
    if (!backoff.Pause(patience)) {
      throw TFleetError(busy);
    }
    StartStep();
  }
  if (PQsetnonblocking(FHandle, 1) != 0) {
    Fail(PQerrorMessage(FHandle));
  }
  // The server's notices ("... will be truncated") are for a console, not for our users.
  PQsetNoticeProcessor(
      FHandle, [](void*, const char*) {}, nullptr);
}

std::string TPgConnection::TryConnect(const char* const* keywords, const char* const* values) {
  FHandle = PQconnectStartParams(keywords, values, 1);
  if (!FHandle) {
    throw std::bad_alloc();
  }
  PQsetErrorVerbosity(FHandle, PQERRORS_VERBOSE);
  PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
  while (PQstatus(FHandle) != CONNECTION_BAD && polling != PGRES_POLLING_OK &&
         polling != PGRES_POLLING_FAILED) {
    Wait(polling == PGRES_POLLING_READING ? POLLIN : POLLOUT);
    polling = PQconnectPoll(FHandle);
  }
  if (PQstatus(FHandle) != CONNECTION_OK) {
    const TConnectError error = ConnectError(PQerrorMessage(FHandle));
    if (!IsBusy(error.State)) {
      Fail(error.Words);
    }
    Close();
    return error.Words;
  }
  PQsetErrorVerbosity(FHandle, PQERRORS_DEFAULT);
  return {};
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
