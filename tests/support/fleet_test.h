// SPDX-License-Identifier: Apache-2.0
// Tests against a fleet server: one server per test program, made by the first test that
// needs it and gone at exit; each test gets a database of its own. The tests are skipped,
// saying why, only where PostgreSQL's server is not installed.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "postgres_server.h"

class TFleetTest : public testing::Test {
 protected:
  void SetUp() override {
    if (const std::string missing = TPostgresServer::Missing(); !missing.empty()) {
      GTEST_SKIP() << missing;
    }
    if (!Server()) {
      Server() = std::make_unique<TPostgresServer>();
    }
    // libpq reads the password file at each connection, in this process and its children.
    setenv("PGPASSFILE", Server()->PasswordFile().c_str(), 1);
    static int databases = 0;
    Database = "fleet_" + std::to_string(++databases);
    Url = Server()->NewDatabase(Database);
  }

  // The test's database as its owner, over the server's socket.
  std::string AdminConninfo() const { return Server()->AdminConninfo(Database); }

  static std::unique_ptr<TPostgresServer>& Server() {
    static std::unique_ptr<TPostgresServer> server;
    return server;
  }

  std::string Database;
  std::string Url;  // of the test's database
};
