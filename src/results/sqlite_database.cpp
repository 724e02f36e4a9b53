// SPDX-License-Identifier: Apache-2.0
#include "sqlite_database.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// "file:" and the path with every byte but the unreserved ones and '/' as %XX.
std::string FileUri(const std::string& path) {
  std::string uri = "file:";
  for (const char c : path) {
    // A bare '?' or '#' would end the path in a URI: "a b?.db" becomes "file:a%20b%3F.db".
    if (std::isalnum(static_cast<unsigned char>(c)) != 0 || std::strchr("/-._~", c) != nullptr) {
      uri += c;
    } else {
      // Room for '%', two hex digits and the terminator; the unsigned cast keeps bytes above 0x7F
      // to two digits.
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      uri += escaped;
    }
  }
  return uri;
}

}  // namespace

TSqliteDatabase::TSqliteDatabase(const std::string& path, TOpenMode mode) {
  int code = SQLITE_OK;
  switch (mode) {
    case TOpenMode::ReadOnly:
      code = sqlite3_open_v2(path.c_str(), &FHandle, SQLITE_OPEN_READONLY, nullptr);
      break;
    case TOpenMode::Immutable:
      code = sqlite3_open_v2((FileUri(path) + "?immutable=1").c_str(), &FHandle,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
      break;
    case TOpenMode::ReadWriteCreate:
      code = sqlite3_open_v2(path.c_str(), &FHandle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
      break;
  }
  // The destructor does not run when the constructor throws, so the handle is closed here, after
  // its message is copied. It is null when SQLite could not allocate one; closing null does
  // nothing.
  if (code != SQLITE_OK) {
    const std::string error = FHandle != nullptr ? sqlite3_errmsg(FHandle) : sqlite3_errstr(code);
    sqlite3_close(FHandle);
    throw TStoreError("cannot open: " + error);
  }
}

// SQLite refuses to close a connection with unfinalized statements, so every TStatement must be
// gone first.
TSqliteDatabase::~TSqliteDatabase() {
  sqlite3_close(FHandle);
}

// Runs all the statements in `sql`, stopping at the first that fails; those before it stay in
// effect unless a transaction rolls them back.
void TSqliteDatabase::Execute(const std::string& sql) {
  if (sqlite3_exec(FHandle, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    Fail();
  }
}

void TSqliteDatabase::Fail() const {
  throw TStoreError(sqlite3_errmsg(FHandle));
}

TStatement::TStatement(TSqliteDatabase& database, const char* sql) : FDatabase(database) {
  if (sqlite3_prepare_v2(database.Handle(), sql, -1, &FStatement, nullptr) != SQLITE_OK) {
    database.Fail();
  }
}

TStatement::~TStatement() {
  sqlite3_finalize(FStatement);
}

// The bind has already used FNextParameter when this moves it on, so Bind(a).Bind(b) fills
// parameters 1 and 2.
TStatement& TStatement::Check(int code) {
  if (code != SQLITE_OK) {
    FDatabase.Fail();
  }
  ++FNextParameter;
  return *this;
}

TStatement& TStatement::Bind(int64_t value) {
  return Check(sqlite3_bind_int64(FStatement, FNextParameter, value));
}

TStatement& TStatement::Bind(double value) {
  return Check(sqlite3_bind_double(FStatement, FNextParameter, value));
}

TStatement& TStatement::Bind(const std::string& value) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so `value` may be a temporary that is gone
  // before Step.
  return Check(sqlite3_bind_text(FStatement, FNextParameter, value.data(),
                                 static_cast<int>(value.size()), SQLITE_TRANSIENT));
}

TStatement& TStatement::BindNull() {
  return Check(sqlite3_bind_null(FStatement, FNextParameter));
}

bool TStatement::Step() {
  const int code = sqlite3_step(FStatement);
  if (code == SQLITE_ROW) {
    return true;
  }
  if (code != SQLITE_DONE) {
    FDatabase.Fail();
  }
  return false;
}

void TStatement::Execute() {
  Step();
  Reset();
}

// sqlite3_reset keeps the bound values, hence the separate clearing: a parameter not bound next
// time is NULL, not the last row's value. The reset's code only repeats an error Step has thrown.
void TStatement::Reset() {
  sqlite3_reset(FStatement);
  sqlite3_clear_bindings(FStatement);
  FNextParameter = 1;
}

bool TStatement::IsNull(int column) const {
  return sqlite3_column_type(FStatement, column) == SQLITE_NULL;
}

int64_t TStatement::Integer(int column) const {
  return sqlite3_column_int64(FStatement, column);
}

double TStatement::Double(int column) const {
  return sqlite3_column_double(FStatement, column);
}

std::string TStatement::Text(int column) const {
  // The text is fetched before its length, since the fetch may convert the value and change its
  // size.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FStatement, column));
  return text != nullptr ? std::string(text, sqlite3_column_bytes(FStatement, column)) : "";
}

// Integer alone reads NULL as 0, so the type is asked first, before any conversion.
std::optional<int64_t> TStatement::OptionalInteger(int column) const {
  return IsNull(column) ? std::nullopt : std::optional(Integer(column));
}

std::optional<double> TStatement::OptionalDouble(int column) const {
  return IsNull(column) ? std::nullopt : std::optional(Double(column));
}

std::optional<std::string> TStatement::OptionalText(int column) const {
  return IsNull(column) ? std::nullopt : std::optional(Text(column));
}

TWriteTransaction::TWriteTransaction(TSqliteDatabase& database) : FDatabase(database) {
  FDatabase.Execute("BEGIN IMMEDIATE");
}

TWriteTransaction::~TWriteTransaction() {
  if (!FCommitted) {
    // Not Execute, which could throw from a destructor; the result is ignored, as SQLite may
    // already have rolled back itself.
    sqlite3_exec(FDatabase.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

void TWriteTransaction::Commit() {
  FDatabase.Execute("COMMIT");
  // Reached only when COMMIT succeeds; after a failed one the destructor still rolls back.
  FCommitted = true;
}
