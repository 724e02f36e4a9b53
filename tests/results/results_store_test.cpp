// SPDX-License-Identifier: Apache-2.0
#include "results_store.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <set>

#include "fixtures.h"
#include "store_schema.h"
#include "stored_history.h"

namespace {

std::set<std::string> Tables(TSqliteDatabase& database) {
  TStatement tables(database, "SELECT name FROM sqlite_schema WHERE type = 'table'");
  std::set<std::string> names;
  while (tables.Step()) {
    names.insert(tables.Text(0));
  }
  return names;
}

TEST(ResultsStore, OpensAtTheCurrentSchemaVersionWithItsTables) {
  QTemporaryDir dir;
  // The directory of the store is made when missing.
  const std::string path = dir.filePath("data/taluvic/results.sqlite").toStdString();
  { TResultsStore created(path); }
  { TResultsStore reopened(path); }

  TSqliteDatabase database(path);
  EXPECT_EQ(StoreSchemaVersion(database), kStoreSchemaVersion);
  EXPECT_EQ(Tables(database), (std::set<std::string>{"adapter", "block_score", "host", "run",
                                                     "sample", "sweep", "test"}));
  TStatement journal(database, "PRAGMA journal_mode");
  ASSERT_TRUE(journal.Step());
  EXPECT_EQ(journal.Text(0), "wal");
}

// Stores `result` in a child process once the write end of `start` is closed; returns
// the child, whose exit status is 0 on success; its error goes to `errors`.
pid_t AddInChild(const std::string& path, const TSweepResult& result, const int start[2],
                 const int errors[2]) {
  const pid_t child = fork();
  if (child == 0) {
    close(start[1]);
    close(errors[0]);
    char go = 0;
    [[maybe_unused]] const ssize_t closed = read(start[0], &go, 1);
    try {
      TResultsStore(path).Add(result);
      _exit(0);
    } catch (const TStoreError& error) {
      [[maybe_unused]] const ssize_t written =
          write(errors[1], error.what(), std::strlen(error.what()));
      _exit(1);
    }
  }
  return child;
}

// Two programs that open a new store at the same moment both store their sweep: the
// first one's switch to WAL must not fail the other's open.
TEST(ResultsStore, TwoProgramsOpeningANewStoreAtOnceBothStore) {
  const TSweepResult complete = Fixture("complete.json");
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    QTemporaryDir dir;
    const std::string path = dir.filePath("results.sqlite").toStdString();
    int start[2];
    int errors[2];
    ASSERT_EQ(pipe(start), 0);
    ASSERT_EQ(pipe(errors), 0);
    const pid_t one = AddInChild(path, complete, start, errors);
    const pid_t two = AddInChild(path, complete, start, errors);
    close(start[1]);  // both go
    close(errors[1]);
    int statusOne = -1;
    int statusTwo = -1;
    waitpid(one, &statusOne, 0);
    waitpid(two, &statusTwo, 0);
    std::string told(256, '\0');
    told.resize(std::max<ssize_t>(0, read(errors[0], told.data(), told.size())));
    close(start[0]);
    close(errors[0]);
    EXPECT_EQ(statusOne, 0) << told;
    EXPECT_EQ(statusTwo, 0) << told;
    EXPECT_EQ(TResultsStore(path).History().size(), 2u);
  }
}

TEST(ResultsStore, MigratesAnEmptyFileAndRefusesANewerStore) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("results.sqlite").toStdString();
  {
    TSqliteDatabase empty(path);
    MigrateStore(empty);
    EXPECT_EQ(StoreSchemaVersion(empty), kStoreSchemaVersion);
    empty.Execute("PRAGMA user_version = " + std::to_string(kStoreSchemaVersion + 1));
  }
  try {
    TResultsStore newer(path);
    FAIL() << "a newer store was opened";
  } catch (const TStoreError& error) {
    EXPECT_NE(std::string(error.what()).find("newer than this program"), std::string::npos)
        << error.what();
  }
}

TEST(ResultsStore, GivesBackEachResultItStored) {
  QTemporaryDir dir;
  TResultsStore store(dir.filePath("results.sqlite").toStdString());
  const TSweepResult complete = Fixture("complete.json");
  const TSweepResult failed = Fixture("failed.json");
  const int64_t first = store.Add(complete);
  const int64_t second = store.Add(failed);
  const int64_t third = store.Add(complete);
  EXPECT_LT(first, second);
  EXPECT_EQ(store.Load(first), complete);
  EXPECT_EQ(store.Load(second), failed);
  EXPECT_EQ(store.Load(third), complete);
  EXPECT_FALSE(store.Load(third + 1));

  const std::vector<THistoryEntry> history = store.History();
  ASSERT_EQ(history.size(), 3u);
  EXPECT_EQ(history[0].Id, third);
  EXPECT_EQ(history[0].Date, "2026-12-15T08:10:00Z");
  EXPECT_EQ(history[0].Totals, (std::vector<std::optional<int64_t>>{20246, 10122}));
  EXPECT_EQ(history[1].Id, second);
  EXPECT_EQ(history[1].Adapter, "llvmpipe (LLVM 15.0.6, 256 bits)");
  EXPECT_EQ(history[1].Status, "failed");
  EXPECT_EQ(history[1].Schedule, (std::vector<int32_t>{1, 2}));
  // No start time in the file: the time it was stored.
  EXPECT_EQ(history[1].Date.size(), 20u);
  EXPECT_EQ(history[1].Totals, (std::vector<std::optional<int64_t>>{std::nullopt, std::nullopt}));
}

TEST(ResultsStore, ASweepThatCannotBeWrittenWholeLeavesNothing) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("results.sqlite").toStdString();
  TResultsStore store(path);
  // Its sweep, host, adapter and first test go in before the second test's fails.
  TSqliteDatabase(path).Execute(
      "CREATE TRIGGER no_second_test BEFORE INSERT ON test WHEN NEW.position = 1 "
      "BEGIN SELECT raise(ABORT, 'no second test'); END");
  EXPECT_THROW(store.Add(Fixture("complete.json")), TStoreError);
  EXPECT_TRUE(store.History().empty());
  TSqliteDatabase database(path);
  for (const std::string& table : Tables(database)) {
    TStatement rows(database, ("SELECT count(*) FROM " + table).c_str());
    ASSERT_TRUE(rows.Step());
    EXPECT_EQ(rows.Integer(0), 0) << table;
  }
  TSqliteDatabase(path).Execute("DROP TRIGGER no_second_test");
  EXPECT_EQ(store.Add(Fixture("complete.json")), 1);
}

// What the store holds is checked as a result file is: a run of a status this program does
// not know is not taken for a failed one, and a run lost is not taken for one not run.
TEST(ResultsStore, AStoredSweepThatIsNotSoundIsRefusedWithWhy) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("results.sqlite").toStdString();
  TResultsStore store(path);
  const int64_t skipped = store.Add(Fixture("failed.json"));
  const int64_t lost = store.Add(Fixture("failed.json"));
  TSqliteDatabase database(path);
  database.Execute(
      "UPDATE run SET status = 'skipped' WHERE position = 3 AND test_id IN "
      "(SELECT id FROM test WHERE sweep_id = " +
      std::to_string(skipped) + ")");
  database.Execute(
      "DELETE FROM run WHERE position = 11 AND test_id IN "
      "(SELECT id FROM test WHERE sweep_id = " +
      std::to_string(lost) + ")");
  const auto refusal = [&](int64_t id) {
    try {
      store.Load(id);
    } catch (const TStoreError& error) {
      return std::string(error.what());
    }
    return std::string("loaded");
  };
  EXPECT_EQ(refusal(skipped),
            "sweep 1 in the store is not a taluvic result: a run's status is 'skipped', not a "
            "run status this program knows");
  EXPECT_EQ(refusal(lost),
            "sweep 2 in the store is not a taluvic result: lacks the run r=4 t=2 of Test2 "
            "Ver.110227A");
}

TEST(ResultsStore, LatestMatchesAdapterFrameSizeAndSchedule) {
  QTemporaryDir dir;
  TResultsStore store(dir.filePath("results.sqlite").toStdString());
  const TSweepResult complete = Fixture("complete.json");
  TSweepResult otherSize = complete;
  otherSize.FrameWidth = 1440;
  otherSize.FrameHeight = 1080;
  TSweepResult newDriver = complete;
  newDriver.Adapter.DriverVersion = "Mesa 23.0.0";

  const int64_t first = store.Add(complete);
  store.Add(otherSize);
  store.Add(Fixture("failed.json"));
  const TSweepMatch match = MatchOf(complete);
  EXPECT_EQ(store.Latest(match), first);
  const int64_t upgraded = store.Add(newDriver);
  EXPECT_EQ(store.Latest(match), upgraded);  // the same card after a driver update
  EXPECT_EQ(store.Latest(match, upgraded), first);
  EXPECT_FALSE(store.Latest(match, first));
  TSweepMatch otherSchedule = match;
  otherSchedule.Schedule = {1, 2, 3};
  EXPECT_FALSE(store.Latest(otherSchedule));

  // A configuration's history: its newest sweeps, newest first, as many as asked.
  EXPECT_EQ(store.LatestIds(match, 5), (std::vector<int64_t>{upgraded, first}));
  EXPECT_EQ(store.LatestIds(match, 1), std::vector<int64_t>{upgraded});
  EXPECT_EQ(store.LatestIds(match, 5, upgraded), std::vector<int64_t>{first});
  const std::vector<TSweepResult> history = StoredHistory(store, match, complete.SchemaVersion);
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0], newDriver);
  EXPECT_TRUE(StoredHistory(store, match, complete.SchemaVersion + 1).empty());
}

TEST(ResultsStore, AFileThatIsNotAStoreIsNotTouched) {
  QTemporaryDir dir;
  const QString path = dir.filePath("results.sqlite");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(4096, 'x'));
  file.close();
  try {
    TResultsStore store(path.toStdString());
    FAIL() << "a file of x was opened as a store";
  } catch (const TStoreError& error) {
    EXPECT_STREQ(error.what(), "file is not a database");
  }
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray(4096, 'x'));
}

}  // namespace
