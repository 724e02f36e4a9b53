// SPDX-License-Identifier: Apache-2.0
#include "results_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "result_checks.h"
#include "results_path.h"
#include "score_rules.h"
#include "store_identity.h"
#include "store_schema.h"
#include "sweep_query.h"
#include "text_table.h"
#include "utc_time.h"

namespace {

// How long SQLite keeps trying a locked database before it reports it busy. The setting belongs to
// a connection, so it is made again after each open.
constexpr int kBusyTimeoutMs = 10'000;

// Makes the missing directories above the path and hands the path back unchanged, so that the call
// can stand where the path is used. A bare file name has no parent and needs none; directories
// that exist already are no error.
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

// The id of the row equal to the given values in every column, inserted when missing.
template <typename... T>
int64_t RowId(TSqliteDatabase& database, const char* select, const char* insert,
              const T&... values) {
  // The values are bound twice, in the same order, so both statements must name their columns in
  // that order. The selects compare with IS, under which null equals null; with = a row with an
  // unknown fact would never be found again and every sweep would add another.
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

// A host is the same only when all five facts are. More memory or a new kernel gives a new row,
// and the sweeps stored before keep the old one.
int64_t HostId(TSqliteDatabase& database, const THostFacts& h) {
  return RowId(database,
               "SELECT id FROM host WHERE processor IS ? AND logical_cores IS ? AND "
               "memory_bytes IS ? AND os IS ? AND kernel IS ?",
               "INSERT INTO host (processor, logical_cores, memory_bytes, os, kernel) "
               "VALUES (?, ?, ?, ?, ?)",
               h.Processor, h.LogicalCores, h.MemoryBytes, h.Os, h.Kernel);
}

// The adapter's index is left out of the comparison and kept with the sweep, so one adapter seen
// at another index shares its row. A new driver version makes a new row.
int64_t AdapterId(TSqliteDatabase& database, const TAdapterFacts& a) {
  return RowId(database,
               "SELECT id FROM adapter WHERE name IS ? AND uuid IS ? AND type IS ? AND "
               "vendor_id IS ? AND device_id IS ? AND driver_name IS ? AND "
               "driver_version IS ? AND api_version IS ? AND host_clock IS ?",
               "INSERT INTO adapter (name, uuid, type, vendor_id, device_id, driver_name, "
               "driver_version, api_version, host_clock) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
               a.Name, a.Uuid, AdapterKindText(a.Kind), a.VendorId, a.DeviceId, a.DriverName,
               a.DriverVersion, a.ApiVersion, a.HostClock);
}

// Empty text is stored as null. Loading turns null back into empty text for a run's error and
// message and for the sweep's id, so these survive the round trip.
std::optional<std::string> Optional(const std::string& text) {
  return text.empty() ? std::nullopt : std::optional(text);
}

// The evidence of a run's samples, a row per sample with its clocks and sensors beside.
class TEvidenceRows {
 public:
  // All six statements are prepared once here and used again for each sample, which is why AddTest
  // and LoadTests make one object outside their loops over runs.
  explicit TEvidenceRows(TSqliteDatabase& database)
      : FAddSample(database,
                   "INSERT INTO sample_evidence (run_id, position, wall_seconds, "
                   "process_cpu_seconds, other_cpu_seconds, machine_cpu_seconds, "
                   "pressure_stall_seconds) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        FAddClock(database,
                  "INSERT INTO processor_clock (run_id, sample_position, processor, mhz) "
                  "VALUES (?, ?, ?, ?)"),
        FAddSensor(database,
                   "INSERT INTO sensor_reading (run_id, sample_position, position, device, "
                   "input, kind, value) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        FSamples(database,
                 "SELECT position, wall_seconds, process_cpu_seconds, other_cpu_seconds, "
                 "machine_cpu_seconds, pressure_stall_seconds FROM sample_evidence "
                 "WHERE run_id = ? ORDER BY position"),
        FClocks(database,
                "SELECT mhz FROM processor_clock WHERE run_id = ? AND sample_position = ? "
                "ORDER BY processor"),
        FSensors(database,
                 "SELECT device, input, kind, value FROM sensor_reading "
                 "WHERE run_id = ? AND sample_position = ? ORDER BY position") {}

  // Each Bind fills the next parameter, so a chain broken over two lines goes on where it stopped:
  // four values, then three, for the seven columns. Execute leaves the statement ready for the
  // next row.
  void Add(int64_t runId, int32_t position, const TSampleEvidence& e) {
    FAddSample.Bind(runId).Bind(position).Bind(e.WallSeconds).Bind(e.ProcessCpuSeconds);
    FAddSample.Bind(e.OtherCpuSeconds).Bind(e.MachineCpuSeconds).Bind(e.PressureStallSeconds);
    FAddSample.Execute();
    // A processor whose clock is unknown gets a row too, with null. Load takes the clocks by order
    // alone, so a row left out would move every later processor down by one.
    for (size_t cpu = 0; cpu < e.ProcessorClocksMhz.size(); ++cpu) {
      FAddClock.Bind(runId).Bind(position).Bind(static_cast<int64_t>(cpu));
      FAddClock.Bind(e.ProcessorClocksMhz[cpu]).Execute();
    }
    // The index is stored because rows have no order of their own; Load sorts by it to give the
    // sensors back as they were.
    for (size_t k = 0; k < e.Sensors.size(); ++k) {
      const TSensorReading& sensor = e.Sensors[k];
      FAddSensor.Bind(runId).Bind(position).Bind(static_cast<int64_t>(k)).Bind(sensor.Device);
      FAddSensor.Bind(sensor.Input).Bind(std::string(SensorKindName(sensor.Kind)));
      FAddSensor.Bind(sensor.Value).Execute();
    }
  }

  // The run's evidence by sample; the first problem goes to `problem`.
  std::vector<TSampleEvidence> Load(int64_t runId, std::string& problem) {
    std::vector<TSampleEvidence> evidence;
    // The samples statement stays on its row while the clocks and sensors of that row are read
    // through statements of their own. Each of those is reset before the next sample binds it.
    FSamples.Bind(runId);
    while (FSamples.Step()) {
      TSampleEvidence& e = evidence.emplace_back();
      e.WallSeconds = FSamples.Double(1);
      e.ProcessCpuSeconds = FSamples.Double(2);
      e.OtherCpuSeconds = FSamples.OptionalDouble(3);
      e.MachineCpuSeconds = FSamples.OptionalDouble(4);
      e.PressureStallSeconds = FSamples.OptionalDouble(5);
      FClocks.Bind(runId).Bind(FSamples.Integer(0));
      while (FClocks.Step()) {
        e.ProcessorClocksMhz.push_back(FClocks.OptionalDouble(0));
      }
      FClocks.Reset();
      FSensors.Bind(runId).Bind(FSamples.Integer(0));
      while (FSensors.Step()) {
        const std::string kind = FSensors.Text(2);
        if (!SensorKindOf(kind) && problem.empty()) {
          problem = "a sensor's kind is '" + kind + "', not a kind this program knows";
        }
        e.Sensors.push_back({FSensors.Text(0), FSensors.Text(1),
                             SensorKindOf(kind).value_or(TSensorKind::ClockMhz),
                             FSensors.Double(3)});
      }
      FSensors.Reset();
    }
    FSamples.Reset();
    return evidence;
  }

 private:
  TStatement FAddSample;
  TStatement FAddClock;
  TStatement FAddSensor;
  TStatement FSamples;
  TStatement FClocks;
  TStatement FSensors;
};

// The runs as the result file has them: a run under way is not run yet, and only a
// measured run has its rate, samples, their evidence and its calibration.
void AddTest(TSqliteDatabase& database, int64_t sweepId, const TSweepResult& result,
             int32_t testPos) {
  TStatement addTest(database,
                     "INSERT INTO test (sweep_id, position, name, catalogue_row, total_score, "
                     "total_rounded) VALUES (?, ?, ?, ?, ?, ?)");
  addTest.Bind(sweepId).Bind(testPos).Bind(result.Plan.Test(testPos).Name);
  // The position is the test's place in the schedule, the row its place in the catalogue. With a
  // schedule of rows 4 and 7, the second test is stored with position 1 and row 7, and LoadTests
  // checks the row and the name against the plan.
  addTest.Bind(result.Plan.Schedule()[testPos]);
  // An incomplete test has null for both totals, not a score of the runs it happens to have.
  if (result.TestComplete(testPos)) {
    const double total = result.TotalScore(testPos);
    addTest.Bind(total).Bind(RoundScore(total));
  } else {
    addTest.BindNull().BindNull();
  }
  addTest.Execute();
  // Read at once: the inserts below change the connection's last row id.
  const int64_t testId = sqlite3_last_insert_rowid(database.Handle());
  // A test without transfer limits gets no row, and the join in LoadLimits then passes over it.
  if (const TTransferLimits* limits = result.Limits ? result.Limits->Transfer(testPos) : nullptr) {
    TStatement addLimits(database,
                         "INSERT INTO test_limits (test_id, upload_bytes, read_back_bytes, "
                         "upload_bytes_per_second, read_back_bytes_per_second) "
                         "VALUES (?, ?, ?, ?, ?)");
    addLimits.Bind(testId).Bind(limits->UploadBytes).Bind(limits->ReadBackBytes);
    addLimits.Bind(limits->UploadBytesPerSecond).Bind(limits->ReadBackBytesPerSecond).Execute();
  }

  TStatement addBlock(database,
                      "INSERT INTO block_score (test_id, t, score, rounded) VALUES (?, ?, ?, ?)");
  // The upper bound is included, so there are kMaxTemporal + 1 possible blocks. A block that is
  // not complete has no row at all, unlike the test's totals, which are null.
  for (int32_t t = 0; t <= kMaxTemporal; ++t) {
    if (result.BlockComplete(testPos, t)) {
      const double score = result.BlockScore(testPos, t);
      addBlock.Bind(testId).Bind(t).Bind(score).Bind(RoundScore(score));
      addBlock.Execute();
    }
  }
  TStatement addRun(database,
                    "INSERT INTO run (test_id, position, r, t, status, fps, "
                    "candidates_per_second, worst_difference, samples_compared, error, message, "
                    "calibration_steps_per_second, calibration_threads, calibration_seconds, "
                    "calibration_filter_candidates_per_second, bands) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  TStatement addSample(
      database,
      "INSERT INTO sample (run_id, position, frames, seconds, fps) VALUES (?, ?, ?, ?, ?)");
  TStatement addPhases(database,
                       "INSERT INTO sample_phases (run_id, position, frames, wall_seconds, "
                       "upload_seconds, filter_seconds, read_back_seconds) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)");
  TEvidenceRows evidence(database);
  for (int32_t k = 0; k < kRunsPerTest; ++k) {
    // The plan numbers the runs of all tests in one sequence, kRunsPerTest to a test. If that were
    // 10, run 3 of the test at position 2 would be number 23.
    const TRunKey key = result.Plan.Run(testPos * kRunsPerTest + k);
    const TRunResult& run = result.Run(key);
    const TRunStatus status = run.Status == TRunStatus::Running ? TRunStatus::NotRun : run.Status;
    const bool measured = status == TRunStatus::Measured;
    // The first five of sixteen parameters. Both branches of each choice below must bind equally
    // many (2, 2 and 4), or every later value would land in the wrong column.
    addRun.Bind(testId).Bind(k).Bind(key.Radius).Bind(key.Temporal).Bind(RunStatusName(status));
    if (measured) {
      addRun.Bind(run.Rate).Bind(result.CandidatesPerSecond(key));
    } else {
      addRun.BindNull().BindNull();
    }
    // The check is stored whatever the run's status, so that a run that is not measured keeps the
    // figures it was judged by.
    if (run.Verification) {
      addRun.Bind(run.Verification->WorstDifference).Bind(run.Verification->SamplesCompared);
    } else {
      addRun.BindNull().BindNull();
    }
    addRun.Bind(Optional(run.Error)).Bind(Optional(run.Message));
    // The four columns are null together when there is no calibration; LoadRun takes a null in the
    // first of them as its absence.
    if (measured && run.Calibration) {
      addRun.Bind(run.Calibration->StepsPerSecond).Bind(run.Calibration->Threads);
      addRun.Bind(run.Calibration->Seconds).Bind(run.Calibration->FilterCandidatesPerSecond);
    } else {
      addRun.BindNull().BindNull().BindNull().BindNull();
    }
    addRun.Bind(run.Bands);
    addRun.Execute();
    // Taken before the samples are inserted, since their inserts replace the last row id.
    const int64_t runId = sqlite3_last_insert_rowid(database.Handle());
    // The condition on measured is part of the loop: a run that failed after some samples stores
    // none of them.
    for (int32_t s = 0; measured && s < run.SamplesDone; ++s) {
      const TSample& sample = run.Samples[s];
      addSample.Bind(runId).Bind(s).Bind(sample.Frames).Bind(sample.Seconds).Bind(sample.Rate());
      addSample.Execute();
      // Evidence may be shorter than the samples, or empty. A sample beyond its end is stored
      // without it.
      if (static_cast<size_t>(s) < run.Evidence.size()) {
        evidence.Add(runId, s, run.Evidence[s]);
      }
      // The same holds for phases; the left join in LoadTests then gives nulls for such a sample.
      if (static_cast<size_t>(s) < run.Phases.size()) {
        const TPhaseTimes& phases = run.Phases[s];
        addPhases.Bind(runId).Bind(s).Bind(phases.Frames).Bind(phases.WallSeconds);
        addPhases.Bind(phases.UploadSeconds).Bind(phases.FilterSeconds);
        addPhases.Bind(phases.ReadBackSeconds).Execute();
      }
    }
  }
}

// The sweep's complete tests on the leaderboard the store keeps (store_schema.cpp), when
// it is a complete sweep of the same work.
void AddLeaders(TSqliteDatabase& database, const TSweepResult& result) {
  if (result.Status != TSweepStatus::Complete || result.SchemaVersion < kSameWorkSchemaVersion) {
    return;
  }
  // A new combination starts with one sweep; a known one keeps the better score and counts one
  // more. A best of 120 from 2 sweeps, met by a total of 110, stays 120 with 3 sweeps. RETURNING
  // gives the row's id in both cases, whereas the last row id is not set by an update.
  TStatement leader(database,
                    "INSERT INTO leader (adapter, frame_width, frame_height, test, best, sweeps) "
                    "VALUES (?, ?, ?, ?, ?, 1) ON CONFLICT (frame_width, frame_height, test, "
                    "adapter) DO UPDATE SET best = max(best, excluded.best), sweeps = sweeps + 1 "
                    "RETURNING id");
  TStatement addTotal(database, "INSERT INTO leader_total (leader_id, total) VALUES (?, ?)");
  TStatement addHost(database, "INSERT OR IGNORE INTO leader_host (leader_id, host) VALUES (?, ?)");
  // A sweep without a host, or whose processor is unknown, is listed under an empty name.
  const std::string host = result.Host ? result.Host->Processor.value_or("") : "";
  for (int32_t p = 0; p < result.Plan.TestCount(); ++p) {
    if (!result.TestComplete(p)) {
      continue;
    }
    const double total = result.TotalScore(p);
    leader.Bind(result.Adapter.Name).Bind(result.FrameWidth).Bind(result.FrameHeight);
    // Step and not Execute, because the statement returns a row. SQLite has made the change by the
    // time that row is there.
    leader.Bind(result.Plan.Test(p).Name).Bind(total).Step();
    const int64_t leaderId = leader.Integer(0);
    // The id is read before this, as the reset gives up the row. Without the reset the statement
    // could not be bound for the next test.
    leader.Reset();
    // The leader's row has only the best score, so each sweep's total is kept beside it.
    addTotal.Bind(leaderId).Bind(total).Execute();
    addHost.Bind(leaderId).Bind(host).Execute();
  }
}

// Why a stored sweep is not sound, as the result file's reader would find it.
std::string LoadProblem(const std::string& problem, int64_t sweepId) {
  return "sweep " + std::to_string(sweepId) + " in the store is not a taluvic result: " + problem;
}

TRunResult LoadRun(TStatement& runs, TStatement& samples, TEvidenceRows& evidence,
                   std::string& problem) {
  TRunResult run;
  const std::string status = runs.Text(3);
  run.Status = RunStatusOf(status).value_or(TRunStatus::NotRun);
  if (!RunStatusOf(status) && problem.empty()) {
    problem = "a run's status is '" + status + "', not a run status this program knows";
  }
  run.Rate = runs.OptionalDouble(4).value_or(0.0);
  // The count of compared samples decides whether there was a check; AddTest writes both columns
  // or neither.
  if (const std::optional<int64_t> compared = runs.OptionalInteger(7)) {
    run.Verification = TVerification{runs.Double(6), static_cast<int32_t>(*compared)};
  }
  run.Error = runs.OptionalText(8).value_or("");
  run.Message = runs.OptionalText(9).value_or("");
  if (const std::optional<double> steps = runs.OptionalDouble(10)) {
    // The column is 64 bits wide and the field 32. A bare cast would turn 5000000000 threads into
    // 705032704, a believable number; the clamp gives 2147483647 instead.
    run.Calibration = TCalibration{*steps,
                                   static_cast<int32_t>(std::clamp<int64_t>(
                                       runs.OptionalInteger(11).value_or(0), 0, INT32_MAX)),
                                   runs.OptionalDouble(12).value_or(0.0), runs.OptionalDouble(13)};
  }
  // A run has at least one band, so a stored 0 or less reads as 1.
  run.Bands = static_cast<int32_t>(std::clamp<int64_t>(runs.Integer(14), 1, INT32_MAX));
  samples.Bind(runs.Integer(0));
  while (samples.Step()) {
    // Asked before the write below, which would otherwise go past the kSamplesPerRun samples a run
    // has room for. The break still passes the reset after the loop.
    if (run.SamplesDone == kSamplesPerRun) {
      problem = "a run has more than " + std::to_string(kSamplesPerRun) + " samples";
      break;
    }
    const int64_t frames = samples.Integer(0);
    // Phases are kept by sample, so only while every sample before has them.
    if (samples.OptionalInteger(2) && run.Phases.size() == static_cast<size_t>(run.SamplesDone)) {
      // If samples 0 and 2 have phases and sample 1 has none, only the first is kept: at sample 2
      // there is one entry but two samples done. Kept, it would be taken for sample 1.
      run.Phases.push_back(
          {static_cast<int32_t>(std::clamp<int64_t>(samples.Integer(2), 0, INT32_MAX)),
           samples.Double(3), samples.Double(4), samples.Double(5), samples.Double(6)});
    }
    run.Samples[run.SamplesDone++] = {
        static_cast<int32_t>(std::clamp<int64_t>(frames, 0, INT32_MAX)), samples.Double(1)};
  }
  samples.Reset();
  run.Evidence = evidence.Load(runs.Integer(0), problem);
  return run;
}

// The sweep's limits with each test's transfers, by the test's position in the plan.
void LoadLimits(TSqliteDatabase& database, int64_t sweepId, TSweepResult& result) {
  TStatement sweep(database,
                   "SELECT candidates_per_second, measuring_seconds FROM sweep_limits "
                   "WHERE sweep_id = ?");
  sweep.Bind(sweepId);
  // A sweep without this row leaves the result's limits empty, which differs from limits whose
  // rate is unknown.
  if (!sweep.Step()) {
    return;
  }
  TAdapterLimits limits;
  limits.CandidatesPerSecond = sweep.OptionalDouble(0);
  limits.MeasuringSeconds = sweep.Double(1);
  TStatement tests(
      database,
      "SELECT t.position, l.upload_bytes, l.read_back_bytes, "
      "l.upload_bytes_per_second, l.read_back_bytes_per_second FROM test t "
      "JOIN test_limits l ON l.test_id = t.id WHERE t.sweep_id = ? ORDER BY t.position");
  tests.Bind(sweepId);
  while (tests.Step()) {
    // Each transfer carries its test's position, because tests without limits are missing from the
    // list and its index would not tell them apart.
    limits.Transfers.push_back(
        {static_cast<int32_t>(std::clamp<int64_t>(tests.Integer(0), 0, INT32_MAX)),
         tests.Integer(1), tests.Integer(2), tests.OptionalDouble(3), tests.OptionalDouble(4)});
  }
  result.Limits = std::move(limits);
}

// The tests of sweep `sweepId` into `result`, whose plan they must match; the first problem.
std::string LoadTests(TSqliteDatabase& database, int64_t sweepId, TSweepResult& result) {
  TStatement tests(database,
                   "SELECT id, name, catalogue_row FROM test WHERE sweep_id = ? ORDER BY position");
  TStatement runs(database,
                  "SELECT id, r, t, status, fps, candidates_per_second, worst_difference, "
                  "samples_compared, error, message, calibration_steps_per_second, "
                  "calibration_threads, calibration_seconds, "
                  "calibration_filter_candidates_per_second, bands FROM run WHERE test_id = ? "
                  "ORDER BY position");
  TStatement samples(database,
                     "SELECT s.frames, s.seconds, p.frames, p.wall_seconds, p.upload_seconds, "
                     "p.filter_seconds, p.read_back_seconds FROM sample s "
                     "LEFT JOIN sample_phases p USING (run_id, position) "
                     "WHERE s.run_id = ? ORDER BY s.position");
  TEvidenceRows evidence(database);
  // The statements above and this placer serve every test; the placer puts each run into the
  // result and can then tell which runs a test lacks.
  TRunPlacer placer(result);
  int32_t p = 0;
  std::string problem;
  tests.Bind(sweepId);
  // After a problem, p has gone one further and another row may have been stepped to, so p counts
  // the tests only when there is no problem. The tests are matched by their order, not by the
  // position stored.
  for (; tests.Step() && problem.empty(); ++p) {
    if (p == result.Plan.TestCount()) {
      return "it has more tests than its schedule";
    }
    // The plan is asked about p only after the check above, which keeps p within it.
    problem = TestProblem(result.Plan, p, tests.Integer(2), tests.Text(1));
    runs.Bind(tests.Integer(0));
    // The problem is tested first, so that no run is read after a bad one.
    while (problem.empty() && runs.Step()) {
      TRunResult run = LoadRun(runs, samples, evidence, problem);
      if (problem.empty()) {
        problem = placer.Place(p, runs.Integer(1), runs.Integer(2), std::move(run));
      }
    }
    // The loop may have stopped halfway through the rows; the statement must be reset before it is
    // bound to the next test.
    runs.Reset();
    if (problem.empty()) {
      // Asked only when all stored runs were placed. Otherwise a damaged run would be reported as
      // a missing one.
      problem = placer.Missing(p);
    }
  }
  if (problem.empty() && p != result.Plan.TestCount()) {
    return "it lacks tests of its schedule";
  }
  // The checks of the record as a whole come last, when each part has been found sound.
  return problem.empty() ? ResultProblem(result) : problem;
}

// WAL, so that readers go on while a sweep is stored, where the file system can keep its
// shared-memory index (not on some network file systems); the rollback journal where it
// cannot, or while another program has the file open (the switch waits for a later write).
void UseWalWherePossible(TSqliteDatabase& database) {
  // The outcome is not looked at on purpose: when the switch fails, the database keeps the journal
  // it had and can still be written. Once made, the switch is recorded in the file and holds for
  // later connections.
  sqlite3_exec(database.Handle(), "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
}

// Whether the file's header says WAL mode (its read and write versions 2).
bool InWalMode(const std::string& path) {
  std::array<char, 20> header{};
  std::ifstream file(path, std::ios::binary);
  file.read(header.data(), header.size());
  // The text has 15 characters; the sixteenth byte compared is the zero that ends it, in the
  // header as in the literal. A file shorter than 20 bytes fails the read and counts as not WAL,
  // so a new, empty file does too.
  return file && std::memcmp(header.data(), "SQLite format 3", 16) == 0 && header[18] == 2 &&
         header[19] == 2;
}

// What looking at the path found: 0 when a file is there; ENOENT when nothing is yet;
// ENOTDIR when a file stands where a directory should be. Any other failure to look is
// left to SQLite to tell in its own words, as if something were there. Throws for what
// is there but no file (StorePathProblem).
int PathError(const std::string& path) {
  // This comes before anything opens the path, since InWalMode would block on opening a FIFO.
  if (const std::string problem = StorePathProblem(path); !problem.empty()) {
    throw TStoreError(problem);
  }
  struct stat status {};
  // Permission denied, for example, gives 0: the constructor then tries to open the file, and the
  // user gets SQLite's message.
  if (stat(path.c_str(), &status) == 0 || (errno != ENOENT && errno != ENOTDIR)) {
    return 0;
  }
  return errno;
}

bool Exists(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0;
}

// Whether this process may make files beside `path`: the WAL index of a reader is one.
bool DirectoryWritable(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // A bare file name has an empty parent, which stands for the current directory. A directory that
  // does not exist counts as not writable.
  return access(parent.empty() ? "." : parent.c_str(), W_OK) == 0;
}

}  // namespace

// Reading ends in one of two states: a database of the current version is open, or FDatabase is
// empty, which Load and History take for a store with nothing in it. Every other case goes on to
// OpenForWriting, so a store of an older version is migrated even when it is only to be read.
TResultsStore::TResultsStore(const std::string& path, TStoreAccess access) {
  const int pathError = PathError(path);
  if (pathError == 0) {
    // Whose the file is, asked read-only: nothing is written to a file that is not ours.
    // A read-only look at a WAL database would leave its index files beside it, unless a
    // program has it open (its WAL is there); one that none has open nothing changes.
    const bool wal = InWalMode(path);
    const bool walOpen = wal && (Exists(path + "-wal") || Exists(path + "-shm"));
    // Immutable makes SQLite skip locks and the WAL, so it would miss sweeps still waiting in one.
    // It is used only while neither companion file exists.
    FReadMode = wal && !walOpen ? TOpenMode::Immutable : TOpenMode::ReadOnly;
    FDatabase.emplace(path, FReadMode);
    sqlite3_busy_timeout(FDatabase->Handle(), kBusyTimeoutMs);
    const int version = OurStoreVersion(*FDatabase);
    if (access == TStoreAccess::Read && version == kStoreSchemaVersion) {
      // Ours: read with the WAL's readers, unless no index can be made beside it (a
      // read-only mount or directory, where nothing writes meanwhile).
      if (wal && !walOpen && DirectoryWritable(path)) {
        // The immutable connection was right for a short look, but would not notice a program that
        // starts writing now. The version is already known, so only the connection is replaced.
        FReadMode = TOpenMode::ReadOnly;
        FDatabase.emplace(path, FReadMode);
        sqlite3_busy_timeout(FDatabase->Handle(), kBusyTimeoutMs);
      }
      return;
    }
    // The look is over, so its connection is closed before another is opened for writing. For a
    // reader who finds no schema of ours, the empty FDatabase is also the answer.
    FDatabase.reset();
    if (access == TStoreAccess::Read && version == 0) {
      return;
    }
  } else if (access == TStoreAccess::Read) {
    // Nothing stored yet reads as an empty store; a path no store can be at is told.
    if (pathError == ENOTDIR) {
      // A missing file may be made later, but with a file in place of a directory no store can be
      // made, so a reader is told at once.
      throw TStoreError(std::string("cannot open: ") + std::strerror(ENOTDIR));
    }
    return;
  }
  OpenForWriting(path);
}

// Prepared makes the directories first, as a missing one would fail the test for writing. The
// steps after the open keep their order too: neither the journal mode nor the foreign keys can be
// changed inside a transaction, so both are set before MigrateStore.
void TResultsStore::OpenForWriting(const std::string& path) {
  // Either journal is a file beside the store: SQLite's own words for that would be
  // "unable to open database file".
  if (!DirectoryWritable(Prepared(path))) {
    throw TStoreError("attempt to write a readonly database: its directory cannot be written");
  }
  FDatabase.emplace(path, TOpenMode::ReadWriteCreate);
  sqlite3_busy_timeout(FDatabase->Handle(), kBusyTimeoutMs);
  UseWalWherePossible(*FDatabase);
  // SQLite leaves foreign keys unchecked unless each connection asks for it. The connections for
  // reading do not need it.
  FDatabase->Execute("PRAGMA foreign_keys = ON");
  MigrateStore(*FDatabase);
}

int64_t TResultsStore::Add(const TSweepResult& result) {
  // value() throws when FDatabase is empty, as it is after a read of a path with no store.
  TSqliteDatabase& database = FDatabase.value();  // a store opened for writing
  // The sweep, its tests and its part of the leaderboard appear together at the commit, so a
  // reader never meets a sweep that lacks runs.
  TWriteTransaction transaction(database);
  const int64_t adapterId = AdapterId(database, result.Adapter);
  // A sweep read from a file of a version before ids gets one here.
  const std::string insert =
      std::string(
          "INSERT INTO sweep (host_id, adapter_id, adapter_index, schema_version, "
          "program, version, status, error, start_time, duration_seconds, "
          "frame_width, frame_height, sample_seconds, verified, schedule, build, slowdown_percent, "
          "versus_uuid, uuid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
          "coalesce(?, ") +
      kRandomUuidSql + "))";
  // Nineteen columns are bound, in the order of the list: eighteen plain parameters and the one
  // inside coalesce. A column added in the middle needs its Bind at the same place below.
  TStatement addSweep(database, insert.c_str());
  if (result.Host) {
    // The host's row is found or made before addSweep runs, so the last row id read afterwards is
    // the sweep's.
    addSweep.Bind(HostId(database, *result.Host));
  } else {
    addSweep.BindNull();
  }
  addSweep.Bind(adapterId).Bind(result.Adapter.Index).Bind(result.SchemaVersion);
  addSweep.Bind(result.Program).Bind(result.Version).Bind(SweepStatusName(result.Status));
  const TRunResult* failure = result.Failure();
  // The sweep's error is the message of its failed run, stored here for queries. Load does not
  // read it, since the run has it as well.
  addSweep.Bind(failure ? std::optional(failure->Message) : std::nullopt);
  addSweep.Bind(result.StartTime ? std::optional(UtcText(*result.StartTime)) : std::nullopt);
  addSweep.Bind(result.DurationSeconds).Bind(result.FrameWidth).Bind(result.FrameHeight);
  addSweep.Bind(result.SampleSeconds);
  // Three states are kept: null for not known, 0 for not checked, 1 for checked.
  addSweep.Bind(result.Verified ? std::optional<int64_t>(*result.Verified) : std::nullopt);
  addSweep.Bind(ScheduleText(result.Plan.Schedule())).Bind(result.Build);
  addSweep.Bind(result.SlowdownPercent).Bind(result.VersusId);
  // An empty id must be bound as null, or coalesce would keep the empty text and make no id. The
  // new id is only in the store; the caller's result is not changed.
  addSweep.Bind(Optional(result.Id));
  addSweep.Execute();
  // Every test and the limits refer to this id, so it is taken before their inserts.
  const int64_t sweepId = sqlite3_last_insert_rowid(database.Handle());
  if (result.Limits) {
    TStatement addLimits(database,
                         "INSERT INTO sweep_limits (sweep_id, candidates_per_second, "
                         "measuring_seconds) VALUES (?, ?, ?)");
    addLimits.Bind(sweepId).Bind(result.Limits->CandidatesPerSecond);
    addLimits.Bind(result.Limits->MeasuringSeconds).Execute();
  }
  for (int32_t p = 0; p < result.Plan.TestCount(); ++p) {
    AddTest(database, sweepId, result, p);
  }
  // Inside the same transaction, so the leaderboard never counts a sweep that was not stored.
  AddLeaders(database, result);
  transaction.Commit();
  return sweepId;
}

std::optional<TSweepResult> TResultsStore::Load(int64_t id) {
  if (!FDatabase) {
    return std::nullopt;
  }
  TStatement sweep(*FDatabase,
                   "SELECT s.schema_version, s.program, s.version, s.status, s.start_time, "
                   "s.duration_seconds, s.frame_width, s.frame_height, s.sample_seconds, "
                   "s.verified, s.schedule, s.adapter_index, a.name, a.uuid, a.type, "
                   "a.vendor_id, a.device_id, a.driver_name, a.driver_version, a.api_version, "
                   "s.host_id, h.processor, h.logical_cores, h.memory_bytes, h.os, h.kernel, "
                   "s.uuid, s.build, s.slowdown_percent, s.versus_uuid, a.host_clock FROM sweep s "
                   "JOIN adapter a ON a.id = s.adapter_id "
                   "LEFT JOIN host h ON h.id = s.host_id WHERE s.id = ?");
  sweep.Bind(id);
  if (!sweep.Step()) {
    return std::nullopt;
  }
  // The schedule is checked first because the plan is built from it below. From here on each check
  // runs only while no problem is found, so the first one is reported.
  const std::optional<std::vector<int64_t>> rows = ParseScheduleText(sweep.Text(10));
  std::string problem = rows ? ScheduleProblem(*rows) : "its schedule is not a list of rows";
  const int64_t width = sweep.Integer(6);
  const int64_t height = sweep.Integer(7);
  if (problem.empty() && (width < 1 || width > INT32_MAX || height < 1 || height > INT32_MAX)) {
    problem = "its frame size is out of range";
  }
  const std::string status = sweep.Text(3);
  if (problem.empty() && !SweepStatusOf(status)) {
    problem = "its status is '" + status + "', not a sweep status this program knows";
  }
  const std::optional<std::string> kind = sweep.OptionalText(14);
  // A null type is accepted and stays unknown; only text that names no known kind is a problem.
  if (problem.empty() && kind && !AdapterKindOf(*kind)) {
    problem = "its adapter's type is '" + *kind + "', not a kind of adapter this program knows";
  }
  const std::optional<std::string> start = sweep.OptionalText(4);
  if (problem.empty() && start && !ParseUtcText(*start)) {
    problem = "its start time is not a UTC time like 2026-12-15T08:10:00Z";
  }
  const int64_t version = sweep.Integer(0);
  if (problem.empty() && (version < 1 || version > kResultSchemaVersion)) {
    problem = SchemaProblem(static_cast<int32_t>(std::clamp<int64_t>(version, 0, INT32_MAX)));
  }
  if (!problem.empty()) {
    // Past this point the rows, the status, the type and the version are known to be sound, and
    // the code below dereferences and casts them without asking again.
    throw TStoreError(LoadProblem(problem, id));
  }
  TSweepResult result(TSweepPlan({rows->begin(), rows->end()}), static_cast<int32_t>(width),
                      static_cast<int32_t>(height));
  result.SchemaVersion = static_cast<int32_t>(version);
  result.Id = sweep.OptionalText(26).value_or("");
  result.Program = sweep.Text(1);
  result.Version = sweep.Text(2);
  result.Build = sweep.OptionalText(27);
  result.SlowdownPercent = sweep.OptionalDouble(28);
  result.VersusId = sweep.OptionalText(29);
  result.Status = *SweepStatusOf(status);
  if (start) {
    result.StartTime = ParseUtcText(*start);
  }
  result.DurationSeconds = sweep.OptionalDouble(5);
  result.SampleSeconds = sweep.OptionalDouble(8);
  if (const std::optional<int64_t> verified = sweep.OptionalInteger(9)) {
    result.Verified = *verified != 0;
  }
  // The values go by the order of the struct's fields, not of the columns: the uuid is column 13
  // but comes ninth. Several neighbours have the same type, so a swap would compile.
  result.Adapter = {sweep.OptionalInteger(11),
                    sweep.Text(12),
                    kind ? AdapterKindOf(*kind) : std::nullopt,
                    sweep.OptionalInteger(15),
                    sweep.OptionalInteger(16),
                    sweep.OptionalText(17),
                    sweep.OptionalText(18),
                    sweep.OptionalText(19),
                    sweep.Text(13),
                    sweep.OptionalText(30)};
  // The host's id is tested and not its facts, so a host with every fact unknown still differs
  // from no host.
  if (sweep.OptionalInteger(20)) {
    result.Host =
        THostFacts{sweep.OptionalText(21), sweep.OptionalInteger(22), sweep.OptionalInteger(23),
                   sweep.OptionalText(24), sweep.OptionalText(25)};
  }
  // The limits are loaded before the tests because LoadTests ends with the check of the whole
  // result, which should see them.
  LoadLimits(*FDatabase, id, result);
  if (const std::string loaded = LoadTests(*FDatabase, id, result); !loaded.empty()) {
    throw TStoreError(LoadProblem(loaded, id));
  }
  return result;
}

std::vector<TSweepLine> TResultsStore::History() {
  if (!FDatabase) {
    return {};
  }
  // Newest first by the order of storing, not by start time: an old result file added today heads
  // the list.
  TStatement sweeps(*FDatabase, (std::string(kSweepLineSelect) + " ORDER BY s.id DESC").c_str());
  return SweepLines(*FDatabase, sweeps);
}
