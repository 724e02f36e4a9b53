// SPDX-License-Identifier: Apache-2.0
// The fleet's store and the push from a machine's store, against a server of their own.
#include "fleet_store.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>

#include "fixtures.h"
#include "fleet_push.h"
#include "fleet_schema.h"
#include "fleet_test.h"
#include "fleet_view.h"
#include "sweep_id.h"

namespace {

using namespace std::chrono_literals;

constexpr TPgLimits kLimits{10s};

// A local store holding `sweeps`.
struct TLocal {
  explicit TLocal(const std::vector<TSweepResult>& sweeps)
      : Store(Directory.filePath("results.sqlite").toStdString()) {
    for (const TSweepResult& sweep : sweeps) {
      Store.Add(sweep);
    }
  }
  QTemporaryDir Directory;
  TResultsStore Store;
};

TPushCount Push(TResultsStore& local, const std::string& url, const std::string& host) {
  TFleetStore fleet(url, kLimits);
  TPushCount count;
  PushSweeps(local, fleet, host, count);
  return count;
}

int64_t Count(TPgConnection& admin, const char* table) {
  return admin.Execute(("SELECT count(*) FROM " + std::string(table)).c_str()).Integer(0, 0);
}

// Sweeps on the server that lack a test: a push written half way.
int64_t PartSweeps(TPgConnection& admin) {
  return admin
      .Execute(
          "SELECT count(*) FROM sweep s WHERE (SELECT count(*) FROM test t WHERE t.sweep_id = "
          "s.id) <> array_length(string_to_array(s.schedule, ','), 1)")
      .Integer(0, 0);
}

class FleetStore : public TFleetTest {};

TEST_F(FleetStore, GivesBackEachRecordWholeWithItsHostInTheHistory) {
  TFleetStore store(Url, kLimits);
  TFleetView fleet(Url, kLimits.Step);
  const auto load = [&](const std::string& id) -> std::optional<TSweepResult> {
    std::optional<THostedSweep> sweep = fleet.Sweep(id);
    return sweep ? std::optional(std::move(sweep->Result)) : std::nullopt;
  };
  for (const char* name : {"complete.json", "failed.json"}) {
    SCOPED_TRACE(name);
    TSweepResult sweep = Fixture(name);
    sweep.Id = StableSweepId(sweep);
    EXPECT_TRUE(store.Add(sweep, "bench-01"));
    EXPECT_EQ(load(sweep.Id), sweep);
  }
  EXPECT_FALSE(load("00000000-0000-0000-0000-000000000000"));

  const std::vector<TSweepLine> history = fleet.History();
  // The failed sweep has no start time: it is dated when it was pushed, today.
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].Status, "failed");
  EXPECT_EQ(RoundedTotals(history[0]),
            (std::vector<std::optional<int64_t>>{std::nullopt, std::nullopt}));
  EXPECT_EQ(history[1].Date, "2026-12-15T08:10:00Z");
  EXPECT_EQ(history[1].Host, "bench-01");
  EXPECT_EQ(history[1].Adapter, "Radeon RX 7600 (RADV NAVI33)");
  EXPECT_EQ(history[1].Schedule, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(RoundedTotals(history[1]), (std::vector<std::optional<int64_t>>{20246, 10122}));

  EXPECT_EQ(fleet.Find(history[1].Id.substr(0, 8)), history[1].Id);
  EXPECT_EQ(fleet.Find(history[1].Id), history[1].Id);
  EXPECT_FALSE(fleet.Find(history[1].Id.substr(0, 7)));  // too short to be taken for an id
  EXPECT_FALSE(fleet.Find("ffffffff"));
}

TEST_F(FleetStore, EachSweepIsThereOnceHoweverOftenAndFromWhereverItIsPushed) {
  std::vector<TSweepResult> sweeps = FixtureSweeps("complete.json", 3);
  for (TSweepResult& sweep : sweeps) {
    sweep.Id = StableSweepId(sweep);  // as a copy of the store keeps them
  }
  TLocal one(sweeps);
  // The second machine holds the same first two sweeps (a copy of the store) and one of
  // its own.
  TLocal two({sweeps[0], sweeps[1], Fixture("failed.json")});

  TPushCount first = Push(one.Store, Url, "one");
  EXPECT_EQ(first.Pushed, 3);
  EXPECT_EQ(first.AlreadyThere, 0);
  TPushCount again = Push(one.Store, Url, "one");
  EXPECT_EQ(again.Pushed, 0);
  EXPECT_EQ(again.AlreadyThere, 3);
  TPushCount other = Push(two.Store, Url, "two");
  EXPECT_EQ(other.Pushed, 1);
  EXPECT_EQ(other.AlreadyThere, 2);

  TPgConnection admin(AdminConninfo(), kLimits);
  EXPECT_EQ(Count(admin, "sweep"), 4);
  EXPECT_EQ(Count(admin, "test"), 8);
  EXPECT_EQ(Count(admin, "adapter"), 2);
  // One row per machine and its facts, however many sweeps: the second machine's facts
  // came only with its own sweep.
  EXPECT_EQ(Count(admin, "host"), 2);
  // The id of a sweep stored without one is the same wherever it is stored, and differs
  // from sweep to sweep.
  EXPECT_EQ(StableSweepId(*one.Store.Load(1)), StableSweepId(*two.Store.Load(1)));
  EXPECT_NE(StableSweepId(*one.Store.Load(1)), StableSweepId(*one.Store.Load(2)));
}

TEST_F(FleetStore, MigratesAnEmptyServerAndRefusesANewerOne) {
  { TFleetStore created(Url, kLimits); }
  TPgConnection admin(AdminConninfo(), kLimits);
  EXPECT_EQ(FleetSchemaVersion(admin), kFleetSchemaVersion);
  { TFleetStore again(Url, kLimits); }
  admin.Execute("UPDATE schema_version SET version = version + 1");
  try {
    TFleetStore newer(Url, kLimits);
    FAIL() << "a newer server was used";
  } catch (const TFleetError& error) {
    EXPECT_EQ(std::string(error.what()),
              "the fleet server has schema version " + std::to_string(kFleetSchemaVersion + 1) +
                  ", newer than this program's " + std::to_string(kFleetSchemaVersion) +
                  "; use a newer taluvic");
  }
}

// A push cut off half way, here by a server that keeps it waiting past its time, leaves
// no part of a sweep (the server may still finish the one it had begun, whole); the next
// push sends the rest.
TEST_F(FleetStore, APushCutOffLeavesNothingHalfWrittenAndTheNextOneCompletes) {
  TLocal local(FixtureSweeps("complete.json", 2));
  { TFleetStore created(Url, kLimits); }
  TPgConnection admin(AdminConninfo(), kLimits);
  // The push gets its sweep row in, then waits for the tests' table.
  admin.Execute("BEGIN");
  admin.Execute("LOCK TABLE test IN EXCLUSIVE MODE");
  TFleetStore fleet(Url, {300ms});
  TPushCount count;
  EXPECT_THROW(PushSweeps(local.Store, fleet, "one", count), TFleetError);
  EXPECT_EQ(count.Pushed, 0);
  admin.Execute("ROLLBACK");
  EXPECT_EQ(PartSweeps(admin), 0);

  const TPushCount next = Push(local.Store, Url, "one");
  EXPECT_EQ(next.Pushed + next.AlreadyThere, 2);
  EXPECT_EQ(Count(admin, "sweep"), 2);
  EXPECT_EQ(Count(admin, "test"), 4);
}

// A socket that takes connections and never answers: a server that hangs.
class TSilentServer {
 public:
  TSilentServer() : FSocket(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(FSocket, 4);
    getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &length);
    FPort = ntohs(address.sin_port);
  }
  ~TSilentServer() { close(FSocket); }
  int Port() const { return FPort; }

 private:
  int FSocket;
  int FPort = 0;
};

TEST_F(FleetStore, AServerThatCannotBeUsedIsOneLineThatKeepsAnySecret) {
  const TSilentServer silent;
  QTemporaryDir dir;
  const std::string wrongPasswords = dir.filePath("pgpass").toStdString();
  std::ofstream(wrongPasswords) << "*:*:*:*:not-the-password\n";
  QFile::setPermissions(QString::fromStdString(wrongPasswords),
                        QFile::ReadOwner | QFile::WriteOwner);
  const std::string port = std::to_string(Server()->Port());
  struct TCase {
    std::string Url;
    std::string Expected;  // in the message
    std::string PasswordFile = Server()->PasswordFile();
  };
  const std::vector<TCase> cases = {
      {"postgresql://fleet:s3cret@127.0.0.1:" + port + "/postgres", "carries a password"},
      {"host=127.0.0.1 password=s3cret", "carries a password"},
      {"postgresql://[s3cret", "neither a postgresql://"},
      {"postgresql://fleet@127.0.0.1:1/postgres", "Connection refused"},
      {"postgresql://fleet@127.0.0.1:" + port + "/postgres", "password authentication failed",
       wrongPasswords},
      {"postgresql://fleet@127.0.0.1:" + port + "/no_such_database", "does not exist"},
      {"postgresql://fleet@127.0.0.1:" + std::to_string(silent.Port()) + "/postgres",
       "did not answer in time"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Url);
    setenv("PGPASSFILE", c.PasswordFile.c_str(), 1);
    try {
      TFleetStore fleet(c.Url, {500ms});
      ADD_FAILURE() << "connected";
    } catch (const TFleetError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(c.Expected), std::string::npos) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
      EXPECT_EQ(message.find("s3cret"), std::string::npos) << message;
    }
  }
}

// The server's name looked up by the connection's own resolver, within the connection's
// deadline: a name server that never answers costs the deadline, not more (this test would
// hang otherwise: the lookup is only let go at its end). A name that is found is connected
// to by its addresses, each paired with its port, and libpq still reads the password file
// under the name.
TEST_F(FleetStore, LooksUpTheServersNameWithinTheDeadline) {
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  const TResolver resolve = [released](const std::string& name) -> std::vector<std::string> {
    if (name == "never.test") {
      released.wait();
    }
    if (name == "fleet.test") {
      return {"127.0.0.1"};
    }
    throw std::runtime_error("could not translate host name \"" + name + "\" to address");
  };
  const std::string port = std::to_string(Server()->Port());
  for (const auto& [host, expected] : std::vector<std::pair<std::string, std::string>>{
           {"never.test", "the name server did not answer for \"never.test\" in time"},
           {"nowhere.test", "could not translate host name \"nowhere.test\" to address"}}) {
    SCOPED_TRACE(host);
    try {
      TPgConnection connection("postgresql://fleet@" + host + ":" + port + "/" + Database, {300ms},
                               resolve);
      ADD_FAILURE() << "connected";
    } catch (const TFleetError& error) {
      EXPECT_EQ(std::string(error.what()), expected);
    }
  }

  QTemporaryDir dir;
  const std::string passwords = dir.filePath("pgpass").toStdString();
  std::stringstream line;
  line << std::ifstream(Server()->PasswordFile()).rdbuf();
  std::ofstream(passwords) << "fleet.test" << line.str().substr(line.str().find(':'));
  QFile::setPermissions(QString::fromStdString(passwords), QFile::ReadOwner | QFile::WriteOwner);
  setenv("PGPASSFILE", passwords.c_str(), 1);
  for (const std::string& hosts : {"fleet.test:" + port, "fleet.test:1,fleet.test:" + port}) {
    SCOPED_TRACE(hosts);
    TPgConnection connection("postgresql://fleet@" + hosts + "/" + Database, kLimits, resolve);
    EXPECT_EQ(connection.Execute("SELECT 1").Integer(0, 0), 1);
  }
  release.set_value();
}

// A server that has as many connections as it takes turns a push away; the push tries
// again, after growing pauses, for as long as it may wait, and gets in once a connection
// is free. One that runs out of time says why and leaves its sweeps for the next push.
TEST_F(FleetStore, APushTurnedAwayByAFullServerTriesAgainWithinItsBound) {
  constexpr int kConnections = 3;
  TPostgresServer full(false, kConnections);
  setenv("PGPASSFILE", full.PasswordFile().c_str(), 1);
  const std::string url = full.NewDatabase("full");
  TLocal local(FixtureSweeps("complete.json", 2));
  std::vector<std::unique_ptr<TPgConnection>> held;
  for (int k = 0; k < kConnections; ++k) {
    held.push_back(std::make_unique<TPgConnection>(full.AdminConninfo("full"), kLimits));
  }
  std::future<TPushCount> waiting = std::async(std::launch::async, [&] {
    TFleetStore fleet(url, {10s, TDeadline::max(), 60s});
    TPushCount count;
    PushSweeps(local.Store, fleet, "one", count);
    return count;
  });
  try {
    TFleetStore fleet(url, {10s, std::chrono::steady_clock::now() + 1s, 1s});
    ADD_FAILURE() << "connected to a full server";
  } catch (const TFleetError& error) {
    EXPECT_NE(std::string(error.what()).find("sorry, too many clients already"), std::string::npos)
        << error.what();
    EXPECT_EQ(std::string(error.what()).find("53300"), std::string::npos) << error.what();
  }
  held.pop_back();
  EXPECT_EQ(waiting.get().Pushed, 2);
}

}  // namespace
