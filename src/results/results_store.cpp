#include "results_store.h"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "store_schema.h"

namespace {

constexpr int kBusyTimeoutMs = 10'000;

std::string Prepared(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  std::error_code error;
  if (!parent.empty()) {
    std::filesystem::create_directories(parent, error);
  }
  if (error) {
    throw TStoreError("cannot create '" + parent.string() + "': " + error.message());
  }
  return path;
}

std::vector<int32_t> ParseSchedule(const std::string& text) {
  std::vector<int32_t> schedule;
  for (const char* next = text.data(); next < text.data() + text.size(); ++next) {
    int32_t row = 0;
    next = std::from_chars(next, text.data() + text.size(), row).ptr;
    schedule.push_back(row);
  }
  return schedule;
}

// The id of the row equal to the given values in every column, inserted when missing.
template <typename... T>
int64_t RowId(TSqliteDatabase& database, const char* select, const char* insert,
              const T&... values) {
  TStatement find(database, select);
  (find.Bind(values), ...);
  if (find.Step()) {
    return find.Integer(0);
  }
  TStatement add(database, insert);
  (add.Bind(values), ...);
  add.Execute();
  return sqlite3_last_insert_rowid(database.Handle());
}

int64_t HostId(TSqliteDatabase& database, const TResultHost& h) {
  return RowId(database,
               "SELECT id FROM host WHERE processor IS ? AND logical_cores IS ? AND "
               "memory_bytes IS ? AND os IS ? AND kernel IS ?",
               "INSERT INTO host (processor, logical_cores, memory_bytes, os, kernel) "
               "VALUES (?, ?, ?, ?, ?)",
               h.Processor, h.LogicalCores, h.MemoryBytes, h.Os, h.Kernel);
}

int64_t AdapterId(TSqliteDatabase& database, const TResultAdapter& a) {
  return RowId(database,
               "SELECT id FROM adapter WHERE name IS ? AND uuid IS ? AND type IS ? AND "
               "vendor_id IS ? AND device_id IS ? AND driver_name IS ? AND "
               "driver_version IS ? AND api_version IS ?",
               "INSERT INTO adapter (name, uuid, type, vendor_id, device_id, driver_name, "
               "driver_version, api_version) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
               a.Name, a.Uuid, a.Type, a.VendorId, a.DeviceId, a.DriverName, a.DriverVersion,
               a.ApiVersion);
}

void AddTest(TSqliteDatabase& database, int64_t sweepId, int32_t position,
             const TResultTest& test) {
  TStatement addTest(database,
                     "INSERT INTO test (sweep_id, position, name, catalogue_row, total_score, "
                     "total_rounded) VALUES (?, ?, ?, ?, ?, ?)");
  addTest.Bind(sweepId).Bind(position).Bind(test.Name).Bind(test.CatalogueRow);
  if (test.TotalScore) {
    addTest.Bind(test.TotalScore->Score).Bind(test.TotalScore->Rounded);
  } else {
    addTest.BindNull().BindNull();
  }
  addTest.Execute();
  const int64_t testId = sqlite3_last_insert_rowid(database.Handle());

  TStatement addBlock(database,
                      "INSERT INTO block_score (test_id, t, score, rounded) VALUES (?, ?, ?, ?)");
  for (const TResultBlockScore& block : test.BlockScores) {
    addBlock.Bind(testId).Bind(block.T).Bind(block.Score.Score).Bind(block.Score.Rounded);
    addBlock.Execute();
  }
  TStatement addRun(database,
                    "INSERT INTO run (test_id, position, r, t, status, fps, "
                    "candidates_per_second, worst_difference, samples_compared, error, message) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  TStatement addSample(
      database,
      "INSERT INTO sample (run_id, position, frames, seconds, fps) VALUES (?, ?, ?, ?, ?)");
  for (size_t k = 0; k < test.Runs.size(); ++k) {
    const TResultRun& run = test.Runs[k];
    addRun.Bind(testId).Bind(static_cast<int64_t>(k)).Bind(run.R).Bind(run.T).Bind(run.Status);
    addRun.Bind(run.Fps).Bind(run.CandidatesPerSecond);
    if (run.Verification) {
      addRun.Bind(run.Verification->WorstDifference).Bind(run.Verification->SamplesCompared);
    } else {
      addRun.BindNull().BindNull();
    }
    addRun.Bind(run.Error).Bind(run.Message);
    addRun.Execute();
    const int64_t runId = sqlite3_last_insert_rowid(database.Handle());
    for (size_t s = 0; s < run.Samples.size(); ++s) {
      const TResultSample& sample = run.Samples[s];
      addSample.Bind(runId).Bind(static_cast<int64_t>(s)).Bind(sample.Frames);
      addSample.Bind(sample.Seconds).Bind(sample.Fps);
      addSample.Execute();
    }
  }
}

std::vector<TResultRun> LoadRuns(TSqliteDatabase& database, int64_t testId) {
  TStatement runs(database,
                  "SELECT id, r, t, status, fps, candidates_per_second, worst_difference, "
                  "samples_compared, error, message FROM run WHERE test_id = ? ORDER BY position");
  TStatement samples(database,
                     "SELECT frames, seconds, fps FROM sample WHERE run_id = ? ORDER BY position");
  std::vector<TResultRun> loaded;
  runs.Bind(testId);
  while (runs.Step()) {
    TResultRun run;
    run.R = static_cast<int32_t>(runs.Integer(1));
    run.T = static_cast<int32_t>(runs.Integer(2));
    run.Status = runs.Text(3);
    run.Fps = runs.OptionalDouble(4);
    run.CandidatesPerSecond = runs.OptionalDouble(5);
    if (const std::optional<int64_t> compared = runs.OptionalInteger(7)) {
      run.Verification = TResultVerification{runs.Double(6), *compared};
    }
    run.Error = runs.OptionalText(8);
    run.Message = runs.OptionalText(9);
    samples.Bind(runs.Integer(0));
    while (samples.Step()) {
      run.Samples.push_back({samples.Integer(0), samples.Double(1), samples.Double(2)});
    }
    samples.Reset();
    loaded.push_back(std::move(run));
  }
  return loaded;
}

std::vector<TResultTest> LoadTests(TSqliteDatabase& database, int64_t sweepId) {
  TStatement tests(database,
                   "SELECT id, name, catalogue_row, total_score, total_rounded FROM test "
                   "WHERE sweep_id = ? ORDER BY position");
  TStatement blocks(database,
                    "SELECT t, score, rounded FROM block_score WHERE test_id = ? ORDER BY t");
  std::vector<TResultTest> loaded;
  tests.Bind(sweepId);
  while (tests.Step()) {
    TResultTest test;
    const int64_t testId = tests.Integer(0);
    test.Name = tests.Text(1);
    test.CatalogueRow = static_cast<int32_t>(tests.Integer(2));
    if (const std::optional<double> score = tests.OptionalDouble(3)) {
      test.TotalScore = TResultScore{*score, tests.Integer(4)};
    }
    blocks.Bind(testId);
    while (blocks.Step()) {
      test.BlockScores.push_back(
          {static_cast<int32_t>(blocks.Integer(0)), {blocks.Double(1), blocks.Integer(2)}});
    }
    blocks.Reset();
    test.Runs = LoadRuns(database, testId);
    loaded.push_back(std::move(test));
  }
  return loaded;
}

// WAL: readers do not block the writer, and a writer waits for another instead of failing.
// The mode is kept in the file. Switching a new store to it needs the file to itself and
// does not wait out the busy timeout: a second program opening the new store at the same
// moment is told at once that it is locked. So the switch is tried again for as long as
// the busy timeout would have waited.
void UseWriteAheadLog(TSqliteDatabase& database) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
  int code = SQLITE_OK;
  while ((code = sqlite3_exec(database.Handle(), "PRAGMA journal_mode = WAL", nullptr, nullptr,
                              nullptr)) == SQLITE_BUSY &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (code != SQLITE_OK) {
    database.Fail();
  }
}

}  // namespace

TSweepMatch MatchOf(const TResultDocument& document) {
  return {document.Adapter.Name, document.Adapter.Uuid, document.FrameWidth, document.FrameHeight,
          document.Schedule};
}

TResultsStore::TResultsStore(const std::string& path) : FDatabase(Prepared(path)) {
  sqlite3_busy_timeout(FDatabase.Handle(), kBusyTimeoutMs);
  UseWriteAheadLog(FDatabase);
  FDatabase.Execute("PRAGMA foreign_keys = ON");
  MigrateStore(FDatabase);
}

int64_t TResultsStore::Add(const TResultDocument& d) {
  TWriteTransaction transaction(FDatabase);
  const int64_t adapterId = AdapterId(FDatabase, d.Adapter);
  TStatement addSweep(FDatabase,
                      "INSERT INTO sweep (host_id, adapter_id, adapter_index, schema_version, "
                      "program, version, status, error, start_time, duration_seconds, "
                      "frame_width, frame_height, sample_seconds, verified, schedule) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  if (d.Host) {
    addSweep.Bind(HostId(FDatabase, *d.Host));
  } else {
    addSweep.BindNull();
  }
  addSweep.Bind(adapterId).Bind(d.Adapter.Index).Bind(d.SchemaVersion);
  addSweep.Bind(d.Program).Bind(d.Version).Bind(d.Status).Bind(d.Error).Bind(d.StartTime);
  addSweep.Bind(d.DurationSeconds).Bind(d.FrameWidth).Bind(d.FrameHeight).Bind(d.SampleSeconds);
  addSweep.Bind(d.Verified).Bind(ScheduleText(d.Schedule));
  addSweep.Execute();
  const int64_t sweepId = sqlite3_last_insert_rowid(FDatabase.Handle());
  for (size_t p = 0; p < d.Tests.size(); ++p) {
    AddTest(FDatabase, sweepId, static_cast<int32_t>(p), d.Tests[p]);
  }
  transaction.Commit();
  return sweepId;
}

std::optional<TResultDocument> TResultsStore::Load(int64_t id) {
  TStatement sweep(FDatabase,
                   "SELECT s.schema_version, s.program, s.version, s.status, s.error, "
                   "s.start_time, s.duration_seconds, s.frame_width, s.frame_height, "
                   "s.sample_seconds, s.verified, s.schedule, s.adapter_index, a.name, a.uuid, "
                   "a.type, a.vendor_id, a.device_id, a.driver_name, a.driver_version, "
                   "a.api_version, s.host_id, h.processor, h.logical_cores, h.memory_bytes, "
                   "h.os, h.kernel FROM sweep s JOIN adapter a ON a.id = s.adapter_id "
                   "LEFT JOIN host h ON h.id = s.host_id WHERE s.id = ?");
  sweep.Bind(id);
  if (!sweep.Step()) {
    return std::nullopt;
  }
  TResultDocument d;
  d.SchemaVersion = static_cast<int32_t>(sweep.Integer(0));
  d.Program = sweep.Text(1);
  d.Version = sweep.Text(2);
  d.Status = sweep.Text(3);
  d.Error = sweep.OptionalText(4);
  d.StartTime = sweep.OptionalText(5);
  d.DurationSeconds = sweep.OptionalDouble(6);
  d.FrameWidth = static_cast<int32_t>(sweep.Integer(7));
  d.FrameHeight = static_cast<int32_t>(sweep.Integer(8));
  d.SampleSeconds = sweep.OptionalDouble(9);
  if (const std::optional<int64_t> verified = sweep.OptionalInteger(10)) {
    d.Verified = *verified != 0;
  }
  d.Schedule = ParseSchedule(sweep.Text(11));
  d.Adapter = {sweep.OptionalInteger(12),
               sweep.Text(13),
               sweep.OptionalText(15),
               sweep.OptionalInteger(16),
               sweep.OptionalInteger(17),
               sweep.OptionalText(18),
               sweep.OptionalText(19),
               sweep.OptionalText(20),
               sweep.Text(14)};
  if (sweep.OptionalInteger(21)) {
    d.Host = TResultHost{sweep.OptionalText(22), sweep.OptionalInteger(23),
                         sweep.OptionalInteger(24), sweep.OptionalText(25), sweep.OptionalText(26)};
  }
  d.Tests = LoadTests(FDatabase, id);
  return d;
}

std::vector<THistoryEntry> TResultsStore::History() {
  TStatement sweeps(FDatabase,
                    "SELECT s.id, coalesce(s.start_time, s.stored_at), a.name, s.frame_width, "
                    "s.frame_height, s.schedule, s.status FROM sweep s "
                    "JOIN adapter a ON a.id = s.adapter_id ORDER BY s.id DESC");
  TStatement totals(FDatabase,
                    "SELECT total_rounded FROM test WHERE sweep_id = ? ORDER BY position");
  std::vector<THistoryEntry> history;
  while (sweeps.Step()) {
    THistoryEntry entry{sweeps.Integer(0),
                        sweeps.Text(1),
                        sweeps.Text(2),
                        static_cast<int32_t>(sweeps.Integer(3)),
                        static_cast<int32_t>(sweeps.Integer(4)),
                        ParseSchedule(sweeps.Text(5)),
                        sweeps.Text(6),
                        {}};
    totals.Bind(entry.Id);
    while (totals.Step()) {
      entry.Totals.push_back(totals.OptionalInteger(0));
    }
    totals.Reset();
    history.push_back(std::move(entry));
  }
  return history;
}

std::optional<int64_t> TResultsStore::Latest(const TSweepMatch& match,
                                             std::optional<int64_t> before) {
  TStatement latest(FDatabase,
                    "SELECT s.id FROM sweep s JOIN adapter a ON a.id = s.adapter_id "
                    "WHERE a.name = ? AND a.uuid = ? AND s.frame_width = ? AND "
                    "s.frame_height = ? AND s.schedule = ? AND (?6 IS NULL OR s.id < ?6) "
                    "ORDER BY s.id DESC LIMIT 1");
  latest.Bind(match.AdapterName).Bind(match.AdapterUuid).Bind(match.FrameWidth);
  latest.Bind(match.FrameHeight).Bind(ScheduleText(match.Schedule)).Bind(before);
  return latest.Step() ? std::optional(latest.Integer(0)) : std::nullopt;
}

std::optional<int64_t> TResultsStore::Newest() {
  TStatement newest(FDatabase, "SELECT max(id) FROM sweep");
  newest.Step();
  return newest.OptionalInteger(0);
}
