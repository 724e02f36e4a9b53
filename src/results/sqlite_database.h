// SPDX-License-Identifier: Apache-2.0
// Thin owners over the SQLite C library: a connection, a prepared statement, a write
// transaction. Every failure throws TStoreError with SQLite's own words for it.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

class TStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TOpenMode {
  ReadOnly,  // needs no write access to the file or its directory, unless in WAL mode
  // Read-only, and the file taken as one that nothing changes: no lock, no WAL or its
  // index, so no file is made beside it even in WAL mode. Only for a look that a writer
  // meanwhile could at worst make fail, and for a file where nothing writes (a read-only
  // mount).
  Immutable,
  ReadWriteCreate,
};

class TSqliteDatabase {
 public:
  explicit TSqliteDatabase(const std::string& path, TOpenMode mode = TOpenMode::ReadWriteCreate);
  ~TSqliteDatabase();
  TSqliteDatabase(const TSqliteDatabase&) = delete;
  TSqliteDatabase& operator=(const TSqliteDatabase&) = delete;

  sqlite3* Handle() const { return FHandle; }
  void Execute(const std::string& sql);
  // Throws the connection's last error.
  [[noreturn]] void Fail() const;

 private:
  sqlite3* FHandle = nullptr;
};

// Values are bound in the order of the statement's parameters; an empty optional binds NULL.
class TStatement {
 public:
  TStatement(TSqliteDatabase& database, const char* sql);
  ~TStatement();
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;

  TStatement& Bind(int32_t value) { return Bind(int64_t{value}); }
  TStatement& Bind(int64_t value);
  TStatement& Bind(double value);
  TStatement& Bind(const std::string& value);
  template <typename T>
  TStatement& Bind(const std::optional<T>& value) {
    return value ? Bind(*value) : BindNull();
  }
  TStatement& BindNull();

  bool Step();     // true while there is a row to read
  void Execute();  // steps once, expecting no row
  void Reset();    // for the next binding

  int64_t Integer(int column) const;
  double Double(int column) const;
  std::string Text(int column) const;
  std::optional<int64_t> OptionalInteger(int column) const;
  std::optional<double> OptionalDouble(int column) const;
  std::optional<std::string> OptionalText(int column) const;

 private:
  bool IsNull(int column) const;
  TStatement& Check(int code);

  TSqliteDatabase& FDatabase;
  sqlite3_stmt* FStatement = nullptr;
  int FNextParameter = 1;
};

// BEGIN IMMEDIATE: the write lock is taken at once (waiting out the busy timeout), so a
// transaction never fails half way because another writer came first. Rolled back
// unless committed.
class TWriteTransaction {
 public:
  explicit TWriteTransaction(TSqliteDatabase& database);
  ~TWriteTransaction();
  TWriteTransaction(const TWriteTransaction&) = delete;
  TWriteTransaction& operator=(const TWriteTransaction&) = delete;

  void Commit();

 private:
  TSqliteDatabase& FDatabase;
  bool FCommitted = false;
};
