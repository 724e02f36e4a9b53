/*
 * Turns a sweep's result in memory into one JSON object. ToJson walks the plan by test, then
 * temporal level, then radius, and RunJson writes each run; block scores and a test's total are
 * added when the sweep reports them complete. The program, version, adapter, host and sample
 * length are fixed in the constructor, while everything else is read from the sweep passed in.
 * ToJson changes neither, so one report object can write the same sweep again as it progresses.
 */
#include "json_report.h"

#include <QDateTime>
#include <QJsonArray>

#include "d3d9/adapter_choice.h"
#include "d3d9/result_text.h"
#include "report_format.h"
#include "run_geometry.h"

namespace {

constexpr int kSchemaVersion = 2;

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// Carries the full-precision score beside the rounded one, so that a reader can calculate with the
// first and show the second.
QJsonObject Score(double score) {
  return {{"score", score}, {"rounded", static_cast<qint64>(RoundScore(score))}};
}

QJsonObject RunJson(const TSweepResult& sweep, const TRunKey& key) {
  const TRunResult& run = sweep.Run(key);
  // A run that was under way when the file was written has not ended: not run, yet.
  const TRunStatus status = run.Status == TRunStatus::Running ? TRunStatus::NotRun : run.Status;
  QJsonObject json{{"r", key.Radius}, {"t", key.Temporal}, {"status", RunStatusName(status)}};
  // A run that was not measured has no rate or sample keys at all, so a reader must look at the
  // status and not expect a zero.
  if (status == TRunStatus::Measured) {
    json["fps"] = run.Rate;
    json["candidatesPerSecond"] =
        run.Rate *
        CandidateSamplesPerFrame(sweep.FrameWidth, sweep.FrameHeight, key.Radius, key.Temporal);
    QJsonArray samples;
    // Bounded by SamplesDone and not by the size of Samples: entries past it are left out.
    for (int32_t i = 0; i < run.SamplesDone; ++i) {
      const TSample& sample = run.Samples[i];
      samples.append(QJsonObject{
          {"frames", sample.Frames}, {"seconds", sample.Seconds}, {"fps", sample.Rate()}});
    }
    json["samples"] = samples;
  }
  // Does not depend on the status: a check that was made is written for a failed run too.
  if (run.Verification) {
    json["verification"] = QJsonObject{{"worstDifference", run.Verification->WorstDifference},
                                       {"samplesCompared", run.Verification->SamplesCompared}};
  }
  // Both kinds of failure use the same two keys, but a wrong output gets a fixed code in place of
  // the name of run.Error.
  if (status == TRunStatus::Failed) {
    json["error"] = Text(D3DResultName(run.Error));
    json["message"] = Text(run.Message);
  } else if (status == TRunStatus::WrongOutput) {
    json["error"] = "WRONG_OUTPUT";
    json["message"] = Text(run.Message);
  }
  return json;
}

QJsonObject AdapterJson(UINT index, const D3DADAPTER_IDENTIFIER9& adapter) {
  // The ids are unsigned 32-bit values, widened so that one with its top bit set stays positive:
  // 0x80000000 is written as 2147483648.
  return {{"index", static_cast<int>(index)},
          {"name", Text(adapter.Description)},
          {"type", Text(std::string(AdapterKindName(adapter.Kind)))},
          {"vendorId", static_cast<qint64>(adapter.VendorId)},
          {"deviceId", static_cast<qint64>(adapter.DeviceId)},
          {"driverName", Text(adapter.Driver)},
          {"driverVersion", Text(adapter.DriverVersion)},
          {"apiVersion", Text(adapter.ApiVersion)},
          {"uuid", Text(FormatUuid(adapter.DeviceIdentifier))}};
}

QJsonObject HostJson(const THostFacts& host) {
  return {{"processor", Text(host.Processor)},
          {"logicalCores", host.LogicalCores},
          {"memoryBytes", static_cast<qint64>(host.MemoryBytes)},
          {"os", Text(host.Os)},
          {"kernel", Text(host.Kernel)}};
}

// "2026-12-15T08:10:00Z": UTC, whole seconds.
QString StartTimeText(std::chrono::system_clock::time_point start) {
  // The cast drops the fraction: a start 12.9 s after the epoch is written as 12 s.
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(start.time_since_epoch()).count();
  // Qt::UTC is what puts the Z at the end; a local time would be written without any zone.
  return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODate);
}

}  // namespace

TJsonReport::TJsonReport(QString program, UINT adapterIndex, D3DADAPTER_IDENTIFIER9 adapter,
                         THostFacts host, double sampleSeconds, QString version)
    : FProgram(std::move(program)),
      FAdapterIndex(adapterIndex),
      FAdapter(std::move(adapter)),
      FHost(std::move(host)),
      FSampleSeconds(sampleSeconds),
      FVersion(std::move(version)) {}

QJsonObject TJsonReport::ToJson(const TSweepResult& sweep) const {
  const TSweepPlan& plan = sweep.Plan;
  QJsonArray tests;
  for (int32_t p = 0; p < plan.TestCount(); ++p) {
    QJsonArray runs;
    QJsonArray blockScores;
    for (int32_t t = 0; t <= kMaxTemporal; ++t) {
      for (int32_t r = kMinRadius; r <= kMaxRadius; ++r) {
        // Each pair of t and r gets an entry whatever its status, with r changing fastest, so the
        // runs of every test have the same length and order.
        runs.append(RunJson(sweep, {p, t, r}));
      }
      // Incomplete blocks are skipped, so the position in blockScores does not tell the temporal
      // level; each entry names its own t.
      if (sweep.BlockComplete(p, t)) {
        QJsonObject block = Score(sweep.BlockScore(p, t));
        block["t"] = t;
        blockScores.append(block);
      }
    }
    QJsonObject test{{"name", Text(plan.Test(p).Name)},
                     {"catalogueRow", plan.Schedule()[p]},
                     {"runs", runs},
                     {"blockScores", blockScores}};
    if (sweep.TestComplete(p)) {
      test["totalScore"] = Score(sweep.TotalScore(p));
    }
    tests.append(test);
  }
  QJsonArray schedule;
  for (const int32_t row : plan.Schedule()) {
    schedule.append(row);
  }
  QJsonObject json{
      {"schemaVersion", kSchemaVersion},
      {"program", FProgram},
      {"version", FVersion},
      {"status", SweepStatusName(sweep.Status)},
      {"startTime", StartTimeText(sweep.StartTime)},
      {"durationSeconds", sweep.DurationSeconds},
      {"frameSize", QJsonObject{{"width", sweep.FrameWidth}, {"height", sweep.FrameHeight}}},
      {"sampleSeconds", FSampleSeconds},
      {"verified", sweep.Verified},
      {"schedule", schedule},
      {"adapter", AdapterJson(FAdapterIndex, FAdapter)},
      {"host", HostJson(FHost)},
      {"tests", tests}};
  // Repeats the message of the run that Failure() points to; with no such run the key is absent.
  if (const TRunResult* failure = sweep.Failure()) {
    json["error"] = Text(failure->Message);
  }
  return json;
}
