// SPDX-License-Identifier: Apache-2.0
#include "results_store.h"
#include "sweep_query.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <regex>
#include <set>

#include "fixtures.h"
#include "local_view.h"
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

std::string JournalMode(TSqliteDatabase& database) {
  TStatement journal(database, "PRAGMA journal_mode");
  return journal.Step() ? journal.Text(0) : "";
}

TEST(ResultsStore, OpensAtTheCurrentSchemaVersionWithItsTables) {
  QTemporaryDir dir;
  // The directory of the store is made when missing.
  const std::string path = dir.filePath("data/taluvic/results.sqlite").toStdString();
  { TResultsStore created(path); }
  { TResultsStore reopened(path); }

  TSqliteDatabase database(path);
  EXPECT_EQ(StoreSchemaVersion(database), kStoreSchemaVersion);
  EXPECT_EQ(Tables(database),
            (std::set<std::string>{"adapter", "block_score", "host", "leader", "leader_host",
                                   "leader_total", "processor_clock", "run", "sample",
                                   "sample_evidence", "sample_phases", "sensor_reading", "sweep",
                                   "sweep_limits", "test", "test_limits"}));
  EXPECT_EQ(JournalMode(database), "wal");
}

// A store on the rollback journal (made by an earlier version, or where WAL could not be had)
// is put in WAL mode when it is next written, and keeps its sweeps; then a reader goes on
// while another program holds the write lock, without waiting for it.
TEST(ResultsStore, AStoreIsPutInWalModeAndReadWhileAnotherProgramWritesIt) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("results.sqlite").toStdString();
  TResultsStore(path).Add(Fixture("complete.json"));
  TSqliteDatabase(path).Execute("PRAGMA journal_mode = DELETE");
  TResultsStore(path).Add(Fixture("complete.json"));
  TSqliteDatabase writer(path);
  EXPECT_EQ(JournalMode(writer), "wal");
  writer.Execute("BEGIN EXCLUSIVE");
  writer.Execute("DELETE FROM sweep");
  TResultsStore reader(path, TStoreAccess::Read);
  EXPECT_EQ(reader.History().size(), 2u);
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

TEST(ResultsStore, MigratesAnEmptyFile) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("results.sqlite").toStdString();
  TSqliteDatabase empty(path);
  MigrateStore(empty);
  EXPECT_EQ(StoreSchemaVersion(empty), kStoreSchemaVersion);
}

QByteArray Bytes(const std::string& path) {
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// The names in the directory, to see that nothing was made beside the file.
QStringList Entries(const QTemporaryDir& dir) {
  return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// What is not a store of ours, or is newer than this program, is refused for reading and
// for writing with why, and not a byte of it changes, nor is anything made beside it.
TEST(ResultsStore, ADatabaseThatIsNotOursIsRefusedAndLeftAsItWas) {
  const std::string foreign = "another program's SQLite database, not a taluvic results store";
  const struct {
    const char* What;
    std::string Sql;  // run on a new database; after a store of ours is made when empty
    bool OnAStore;
    std::string Told;
  } cases[] = {
      {"tables of its own", "CREATE TABLE note (id INTEGER, text TEXT)", false, foreign},
      {"a version but tables of its own", "CREATE TABLE note (id INTEGER); PRAGMA user_version = 1",
       false, foreign},
      {"our tables' names without our version",
       "CREATE TABLE sweep (x); CREATE TABLE host (x); CREATE TABLE adapter (x); "
       "CREATE TABLE test (x); CREATE TABLE run (x); CREATE TABLE sample (x); "
       "CREATE TABLE block_score (x)",
       false, foreign},
      {"a store of a newer version",
       "PRAGMA user_version = " + std::to_string(kStoreSchemaVersion + 1), true,
       "the store has schema version " + std::to_string(kStoreSchemaVersion + 1) +
           ", newer than this program's"},
      {"another program's WAL database",
       "PRAGMA journal_mode = WAL; CREATE TABLE note (id INTEGER)", false, foreign},
  };
  for (const auto& c : cases) {
    for (const TStoreAccess access : {TStoreAccess::Read, TStoreAccess::Write}) {
      SCOPED_TRACE(std::string(c.What) + (access == TStoreAccess::Read ? ", read" : ", write"));
      QTemporaryDir dir;
      const std::string path = dir.filePath("other.sqlite").toStdString();
      if (c.OnAStore) {
        TResultsStore(path).Add(Fixture("complete.json"));
      }
      TSqliteDatabase(path).Execute(c.Sql);
      const QByteArray before = Bytes(path);
      const QStringList entries = Entries(dir);
      try {
        TResultsStore store(path, access);
        FAIL() << "opened";
      } catch (const TStoreError& error) {
        EXPECT_NE(std::string(error.what()).find(c.Told), std::string::npos) << error.what();
      }
      EXPECT_EQ(Bytes(path), before);
      EXPECT_EQ(Entries(dir), entries);
    }
  }
}

// `check` in a child process that cannot write the store's directory: a read-only bind
// mount of it in a mount namespace of its own as root, who writes read-only files, or the
// directory's and the file's write bits taken away otherwise. Skips when neither can be.
void WithoutWriteAccess(const QTemporaryDir& dir, const std::function<bool()>& check) {
  const std::string path = dir.path().toStdString();
  const bool root = geteuid() == 0;
  if (!root) {
    for (const QString& entry : Entries(dir)) {
      ::chmod(dir.filePath(entry).toLocal8Bit().constData(), 0444);
    }
    ::chmod(path.c_str(), 0555);
  }
  const pid_t child = fork();
  if (child == 0) {
    if (root &&
        (unshare(CLONE_NEWNS) != 0 ||
         mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
         mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
         mount(nullptr, path.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)) {
      _exit(77);
    }
    _exit(check() ? 0 : 1);
  }
  int status = -1;
  waitpid(child, &status, 0);
  ::chmod(path.c_str(), 0700);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
    GTEST_SKIP() << "as root without a mount namespace of its own: nothing is read-only";
  }
  EXPECT_EQ(status, 0);
}

// Reading needs no write access: a store on a read-only mount or in a read-only directory
// is read, and a store not made yet there reads as one without a sweep.
TEST(ResultsStore, ReadingNeedsNoWriteAccess) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("results.sqlite").toStdString();
  const int64_t id = TResultsStore(path).Add(Fixture("complete.json"));
  WithoutWriteAccess(dir, [&] {
    bool read = false;
    try {
      TResultsStore store(path, TStoreAccess::Read);
      TResultsStore none(path + ".missing", TStoreAccess::Read);
      std::optional<TSweepResult> loaded = store.Load(id);
      if (loaded) {
        loaded->Id.clear();  // given by the store: the file had none
      }
      const auto newest = [](const std::string& at) {
        return TLocalView(at, TStoreAccess::Read).Latest(std::nullopt, 1);
      };
      read = store.History().size() == 1 && loaded == Fixture("complete.json") &&
             newest(path) == std::vector{std::to_string(id)} && none.History().empty() &&
             newest(path + ".missing").empty();
      TResultsStore(path, TStoreAccess::Write).Add(Fixture("complete.json"));
      return false;  // written
    } catch (const TStoreError& error) {
      const bool refused =
          std::string(error.what()).starts_with("attempt to write a readonly database");
      if (!read || !refused) {
        std::fprintf(stderr, "read: %d, then: %s\n", read, error.what());
      }
      return read && refused;
    }
  });
}

// `loaded` is `stored` with an id of its own, which the store gave it.
void ExpectStoredWithNewId(const std::optional<TSweepResult>& loaded, TSweepResult stored,
                           std::set<std::string>& ids) {
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(std::regex_match(
      loaded->Id,
      std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << loaded->Id;
  EXPECT_TRUE(ids.insert(loaded->Id).second) << loaded->Id;
  stored.Id = loaded->Id;
  EXPECT_EQ(*loaded, stored);
}

// A sweep of schema 3 to 6 comes back whole, its id, evidence, calibrations, bands,
// phases and the adapter's limits with it; one of an older file comes back with an id the store
// gave it, different for each sweep stored.
TEST(ResultsStore, GivesBackEachResultItStored) {
  QTemporaryDir dir;
  TResultsStore store(dir.filePath("results.sqlite").toStdString());
  const TSweepResult complete = Fixture("complete.json");
  const TSweepResult failed = Fixture("failed.json");
  TSweepResult withEvidence = Fixture("golden_v3.json");
  withEvidence.SchemaVersion = 6;
  withEvidence.Runs[3].Bands = 26;
  // The first two samples of a run with their phases, the others without.
  withEvidence.Runs[0].Phases = {{3, 0.0625, 0.004, 0.05, 0.003}, {2, 0.05, 0.003, 0.04, 0.002}};
  withEvidence.Limits = TAdapterLimits{1.5e9, {}, 0.25};
  for (int32_t p = 0; p < withEvidence.Plan.TestCount(); ++p) {
    withEvidence.Limits->Transfers.push_back({p, 691200 + p, 345600, 4.5e9 + p, 2.25e9});
  }
  withEvidence.Limits->Transfers[0].UploadBytesPerSecond.reset();
  withEvidence.Adapter.HostClock = "none";
  const int64_t first = store.Add(complete);
  const int64_t second = store.Add(failed);
  const int64_t third = store.Add(complete);
  const int64_t fourth = store.Add(withEvidence);
  EXPECT_LT(first, second);
  std::set<std::string> ids;
  ExpectStoredWithNewId(store.Load(first), complete, ids);
  ExpectStoredWithNewId(store.Load(second), failed, ids);
  ExpectStoredWithNewId(store.Load(third), complete, ids);
  EXPECT_EQ(store.Load(fourth), withEvidence);
  EXPECT_FALSE(store.Load(fourth + 1));
  // Ids are one sweep's each.
  EXPECT_THROW(store.Add(withEvidence), TStoreError);

  const std::vector<TSweepLine> history = store.History();
  ASSERT_EQ(history.size(), 4u);
  EXPECT_EQ(history[1].Id, std::to_string(third));
  EXPECT_EQ(history[1].Date, "2026-12-15T08:10:00Z");
  EXPECT_EQ(RoundedTotals(history[1]), (std::vector<std::optional<int64_t>>{20246, 10122}));
  EXPECT_EQ(history[2].Id, std::to_string(second));
  EXPECT_EQ(history[2].Adapter, "llvmpipe (LLVM 15.0.6, 256 bits)");
  EXPECT_EQ(history[2].Status, "failed");
  EXPECT_EQ(history[2].Schedule, (std::vector<int32_t>{1, 2}));
  // No start time in the file: the time it was stored.
  EXPECT_EQ(history[2].Date.size(), 20u);
  EXPECT_EQ(RoundedTotals(history[2]),
            (std::vector<std::optional<int64_t>>{std::nullopt, std::nullopt}));
}

// A store of the first version, as that program left it: opened, it gains the new tables
// and columns, and each sweep it held an id of its own.
TEST(ResultsStore, MigratesAStoreOfTheFirstVersion) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("results.sqlite").toStdString();
  const TSweepResult complete = Fixture("complete.json");
  const TSweepResult failed = Fixture("failed.json");
  int64_t first = 0;
  int64_t second = 0;
  {
    TResultsStore store(path);
    first = store.Add(complete);
    second = store.Add(failed);
  }
  TSqliteDatabase(path).Execute(R"sql(
    DROP TABLE test_limits;
    DROP TABLE sweep_limits;
    ALTER TABLE adapter DROP COLUMN host_clock;
    DROP TABLE sample_phases;
    DROP TABLE leader_host;
    DROP TABLE leader_total;
    DROP TABLE leader;
    DROP INDEX sweep_by_start;
    DROP INDEX sweep_by_host;
    DROP INDEX sweep_by_adapter;
    DROP INDEX sweep_by_status;
    DROP TABLE sensor_reading;
    DROP TABLE processor_clock;
    DROP TABLE sample_evidence;
    ALTER TABLE run DROP COLUMN calibration_steps_per_second;
    ALTER TABLE run DROP COLUMN calibration_threads;
    ALTER TABLE run DROP COLUMN calibration_seconds;
    ALTER TABLE run DROP COLUMN calibration_filter_candidates_per_second;
    ALTER TABLE run DROP COLUMN bands;
    ALTER TABLE sweep DROP COLUMN build;
    ALTER TABLE sweep DROP COLUMN slowdown_percent;
    ALTER TABLE sweep DROP COLUMN versus_uuid;
    DROP INDEX sweep_by_uuid;
    ALTER TABLE sweep DROP COLUMN uuid;
    PRAGMA user_version = 1;
  )sql");
  TResultsStore store(path);
  std::set<std::string> ids;
  ExpectStoredWithNewId(store.Load(first), complete, ids);
  ExpectStoredWithNewId(store.Load(second), failed, ids);
  TSqliteDatabase database(path);
  EXPECT_EQ(StoreSchemaVersion(database), kStoreSchemaVersion);
  // The complete sweep stored before is on the leaderboard, each of its two tests.
  const std::vector<TLeaderRow> leaders = TSweepQuery(path).Leaderboard();
  ASSERT_EQ(leaders.size(), 2u);
  EXPECT_DOUBLE_EQ(leaders[0].Median, complete.TotalScore(0));
  EXPECT_EQ(leaders[0].Hosts, 1);
  TSweepResult withFilterSpeeds = Fixture("golden_v3.json");
  withFilterSpeeds.Build = "e3f1277bc2c6d09c5d6c181f1285011462f243b6";
  withFilterSpeeds.SlowdownPercent = 20.0;
  for (TRunResult& run : withFilterSpeeds.Runs) {
    if (run.Calibration) {
      run.Calibration->FilterCandidatesPerSecond = 4.25e9;
    }
  }
  EXPECT_EQ(store.Load(store.Add(withFilterSpeeds)), withFilterSpeeds);
}

// A store of schema 8, as the program before limits left it: opened, its sweeps read as they
// were, phases and all, without limits or a host clock, and a sweep with both is stored
// beside them.
TEST(ResultsStore, MigratesAStoreOfSchemaEight) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("results.sqlite").toStdString();
  TSweepResult withPhases = Fixture("golden_v3.json");
  withPhases.SchemaVersion = 5;
  withPhases.Runs[0].Phases = {{3, 0.0625, 0.004, 0.05, 0.003}};
  int64_t stored = 0;
  {
    TResultsStore store(path);
    stored = store.Add(withPhases);
  }
  TSqliteDatabase(path).Execute(R"sql(
    DROP TABLE test_limits;
    DROP TABLE sweep_limits;
    ALTER TABLE adapter DROP COLUMN host_clock;
    ALTER TABLE sweep DROP COLUMN versus_uuid;
    PRAGMA user_version = 8;
  )sql");
  TResultsStore store(path);
  TSqliteDatabase database(path);
  EXPECT_EQ(StoreSchemaVersion(database), kStoreSchemaVersion);
  EXPECT_EQ(store.Load(stored), withPhases);
  TSweepResult withLimits = Fixture("golden_v3.json");
  withLimits.Id = "0b5e6f3a-2c1d-4e8f-9a7b-6c5d4e3f2a1b";
  withLimits.Limits = TAdapterLimits{std::nullopt, {{0, 4096, 2048, 1e9, std::nullopt}}, 0.5};
  withLimits.Adapter.HostClock = "CLOCK_MONOTONIC";
  EXPECT_EQ(store.Load(store.Add(withLimits)), withLimits);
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
  TLocalView view(dir.filePath("results.sqlite").toStdString(), TStoreAccess::Read);
  // The ids of the `count` newest sweeps that match, before `before` when given.
  const auto latestIds = [&](const TSweepMatch& match, int32_t count,
                             std::optional<int64_t> before = {}) {
    std::vector<int64_t> ids;
    for (const std::string& id : view.Latest(
             match, count, before ? std::optional(std::to_string(*before)) : std::nullopt)) {
      ids.push_back(std::stoll(id));
    }
    return ids;
  };
  const auto latest = [&](const TSweepMatch& match,
                          std::optional<int64_t> before = {}) -> std::optional<int64_t> {
    const std::vector<int64_t> ids = latestIds(match, 1, before);
    return ids.empty() ? std::nullopt : std::optional(ids.front());
  };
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
  EXPECT_EQ(latest(match), first);
  const int64_t upgraded = store.Add(newDriver);
  EXPECT_EQ(latest(match), upgraded);  // the same card after a driver update
  EXPECT_EQ(latest(match, upgraded), first);
  EXPECT_FALSE(latest(match, first));
  TSweepMatch otherSchedule = match;
  otherSchedule.Schedule = {1, 2, 3};
  EXPECT_FALSE(latest(otherSchedule));

  // A configuration's history: its newest sweeps, newest first, as many as asked.
  EXPECT_EQ(latestIds(match, 5), (std::vector<int64_t>{upgraded, first}));
  EXPECT_EQ(latestIds(match, 1), std::vector<int64_t>{upgraded});
  EXPECT_EQ(latestIds(match, 5, upgraded), std::vector<int64_t>{first});
  std::vector<TSweepResult> history = StoredHistory(view, complete);
  ASSERT_EQ(history.size(), 2u);
  history[0].Id.clear();  // given by the store: the file had none
  EXPECT_EQ(history[0], newDriver);
  // Every schema whose frames held samples measures the same work: a new one keeps the
  // history, the first one has none.
  TSweepResult newerSchema = complete;
  ++newerSchema.SchemaVersion;
  EXPECT_EQ(StoredHistory(view, newerSchema).size(), 2u);
  TSweepResult firstSchema = complete;
  firstSchema.SchemaVersion = 1;
  EXPECT_TRUE(StoredHistory(view, firstSchema).empty());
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
