// SPDX-License-Identifier: Apache-2.0
#include "result_json.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <limits>

#include "limit_shares.h"
#include "result_checks.h"
#include "result_intervals.h"
#include "score_rules.h"
#include "utc_time.h"

namespace {

// Schema 1 named the adapter's name "description" and had no schedule, no samples, no
// candidate rate and no checks.
constexpr int32_t kFirstSchema = 1;
// Schema 3 added the sweep's id, the evidence of each sample, the calibration of each run
// and the intervals of rates and totals.
constexpr int32_t kEvidenceSchema = 3;
// Schema 4 added the bands each timed run's draw was split into.
constexpr int32_t kBandsSchema = 4;
// Schema 5 added where each sample's time went, phase by phase.
constexpr int32_t kPhasesSchema = 5;
// Schema 6 added the adapter's own limits, and each run's shares of them.
constexpr int32_t kLimitsSchema = 6;

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// An absent value leaves its key out instead of writing null. The reader depends on this: its
// optional fields ask only whether the key is there, and a null would then fail the type check.
template <typename T>
void Put(QJsonObject& json, const char* key, const std::optional<T>& value) {
  if (!value) {
    return;
  }
  if constexpr (std::is_same_v<T, std::string>) {
    json[key] = Text(*value);
  } else if constexpr (std::is_same_v<T, int64_t>) {
    // qint64 is long long, while int64_t is plain long on some platforms, where the choice among
    // QJsonValue's number constructors would be ambiguous without the cast.
    json[key] = static_cast<qint64>(*value);
  } else {
    json[key] = *value;
  }
}

QJsonObject Score(double score) {
  return {{"score", score}, {"rounded", static_cast<qint64>(RoundScore(score))}};
}

QJsonObject IntervalJson(const TInterval& interval) {
  return {{"low", interval.Low}, {"high", interval.High}, {"method", Text(IntervalMethod())}};
}

QJsonObject EvidenceJson(const TSampleEvidence& e) {
  QJsonObject json{{"wallSeconds", e.WallSeconds}, {"processCpuSeconds", e.ProcessCpuSeconds}};
  Put(json, "otherCpuSeconds", e.OtherCpuSeconds);
  Put(json, "machineCpuSeconds", e.MachineCpuSeconds);
  Put(json, "pressureStallSeconds", e.PressureStallSeconds);
  QJsonArray clocks;
  for (const std::optional<double>& mhz : e.ProcessorClocksMhz) {
    // An unknown clock is written as null and not skipped, so the clocks after it keep their
    // positions; OptionalNumbers reads the null back as an empty entry.
    clocks.append(mhz ? QJsonValue(*mhz) : QJsonValue());
  }
  json["processorClocksMhz"] = clocks;
  QJsonArray sensors;
  for (const TSensorReading& sensor : e.Sensors) {
    sensors.append(QJsonObject{{"device", Text(sensor.Device)},
                               {"input", Text(sensor.Input)},
                               {"kind", SensorKindName(sensor.Kind)},
                               {"value", sensor.Value}});
  }
  json["sensors"] = sensors;
  return json;
}

// The transfers by test, in the plan's order; a bandwidth that is no figure is left out.
QJsonObject LimitsJson(const TAdapterLimits& limits) {
  QJsonArray transfers;
  // A transfer's test is not written. ReadLimits takes it from the place in this array, so the
  // entries must follow the plan from its first test without a gap.
  for (const TTransferLimits& transfer : limits.Transfers) {
    QJsonObject json{{"uploadBytes", static_cast<qint64>(transfer.UploadBytes)},
                     {"readBackBytes", static_cast<qint64>(transfer.ReadBackBytes)}};
    Put(json, "uploadBytesPerSecond", transfer.UploadBytesPerSecond);
    Put(json, "readBackBytesPerSecond", transfer.ReadBackBytesPerSecond);
    transfers.append(json);
  }
  QJsonObject json{{"measuringSeconds", limits.MeasuringSeconds}, {"transfers", transfers}};
  Put(json, "candidatesPerSecond", limits.CandidatesPerSecond);
  return json;
}

// Derived from the limits and the run's phases, for readers of the file; not read back.
QJsonObject LimitSharesJson(const TLimitShares& shares) {
  QJsonObject json;
  Put(json, "filter", shares.Filter);
  Put(json, "upload", shares.Upload);
  Put(json, "readBack", shares.ReadBack);
  return json;
}

QJsonObject RunJson(const TSweepResult& result, const TRunKey& key) {
  const TRunResult& run = result.Run(key);
  // A run that was under way when the file was written has not ended: not run, yet.
  const TRunStatus status = run.Status == TRunStatus::Running ? TRunStatus::NotRun : run.Status;
  QJsonObject json{{"r", key.Radius}, {"t", key.Temporal}, {"status", RunStatusName(status)}};
  // A result is written in the schema it carries, not in the newest one. One read from an older
  // file therefore gains no keys which that schema lacked.
  const bool evidence = result.SchemaVersion >= kEvidenceSchema;
  if (status == TRunStatus::Measured) {
    json["fps"] = run.Rate;
    // The interval needs the calibrations of the whole sweep, so each measured run walks all the
    // runs again. It is derived here and not taken from the run.
    if (const std::optional<TInterval> interval = RunRateInterval(result, key);
        interval && evidence) {
      json["interval"] = IntervalJson(*interval);
    }
    if (result.SchemaVersion > kFirstSchema) {
      json["candidatesPerSecond"] = result.CandidatesPerSecond(key);
    }
    QJsonArray samples;
    for (int32_t i = 0; i < run.SamplesDone; ++i) {
      const TSample& sample = run.Samples[i];
      QJsonObject sampleJson{
          {"frames", sample.Frames}, {"seconds", sample.Seconds}, {"fps", sample.Rate()}};
      // The evidence may have fewer entries than there are samples. A sample past its end is
      // written without the key, and the bound keeps the index within the vector.
      if (evidence && static_cast<size_t>(i) < run.Evidence.size()) {
        sampleJson["evidence"] = EvidenceJson(run.Evidence[i]);
      }
      if (result.SchemaVersion >= kPhasesSchema && static_cast<size_t>(i) < run.Phases.size()) {
        const TPhaseTimes& phases = run.Phases[i];
        sampleJson["phases"] = QJsonObject{{"frames", phases.Frames},
                                           {"wallSeconds", phases.WallSeconds},
                                           {"uploadSeconds", phases.UploadSeconds},
                                           {"filterSeconds", phases.FilterSeconds},
                                           {"readBackSeconds", phases.ReadBackSeconds}};
      }
      samples.append(sampleJson);
    }
    // The key is left out when there are no samples, so a run known only by its rate is written as
    // it was read.
    if (!samples.isEmpty()) {
      json["samples"] = samples;
    }
    if (run.Calibration && evidence) {
      QJsonObject calibration{{"stepsPerSecond", run.Calibration->StepsPerSecond},
                              {"threads", run.Calibration->Threads},
                              {"seconds", run.Calibration->Seconds}};
      Put(calibration, "filterCandidatesPerSecond", run.Calibration->FilterCandidatesPerSecond);
      json["calibration"] = calibration;
    }
    if (result.SchemaVersion >= kLimitsSchema) {
      // The shares are found by the run's index in the plan, and the key is left out when none can
      // be derived.
      if (const std::optional<TLimitShares> shares =
              RunLimitShares(result, result.Plan.Index(key))) {
        json["limitShares"] = LimitSharesJson(*shares);
      }
    }
  }
  // A stopped run keeps its bands too, although it has no rate to show.
  if ((status == TRunStatus::Measured || status == TRunStatus::Stopped) &&
      result.SchemaVersion >= kBandsSchema) {
    json["bands"] = run.Bands;
  }
  // Written whatever the status, so a run whose output was found wrong can still show how far off
  // it was.
  if (run.Verification) {
    json["verification"] = QJsonObject{{"worstDifference", run.Verification->WorstDifference},
                                       {"samplesCompared", run.Verification->SamplesCompared}};
  }
  if (status == TRunStatus::Failed || status == TRunStatus::WrongOutput) {
    json["error"] = Text(run.Error);
    json["message"] = Text(run.Message);
  }
  return json;
}

// Lists the runs block by block, the radius changing fastest, and adds a score only for what is
// complete. A sweep that ended early thus has all its runs listed, but fewer block scores and
// perhaps no total.
QJsonObject TestJson(const TSweepResult& result, int32_t testPos) {
  QJsonArray runs;
  QJsonArray blockScores;
  for (int32_t t = 0; t <= kMaxTemporal; ++t) {
    for (int32_t r = kMinRadius; r <= kMaxRadius; ++r) {
      runs.append(RunJson(result, {testPos, t, r}));
    }
    if (result.BlockComplete(testPos, t)) {
      QJsonObject block = Score(result.BlockScore(testPos, t));
      block["t"] = t;
      blockScores.append(block);
    }
  }
  QJsonObject test{{"name", Text(result.Plan.Test(testPos).Name)},
                   {"catalogueRow", result.Plan.Schedule()[testPos]},
                   {"runs", runs},
                   {"blockScores", blockScores}};
  if (result.TestComplete(testPos)) {
    QJsonObject total = Score(result.TotalScore(testPos));
    if (const std::optional<TInterval> interval = TestTotalInterval(result, testPos);
        interval && result.SchemaVersion >= kEvidenceSchema) {
      total["interval"] = IntervalJson(*interval);
    }
    test["totalScore"] = total;
  }
  return test;
}

QJsonObject AdapterJson(const TAdapterFacts& a, int32_t schemaVersion) {
  // ReadAdapter makes the same choice of key; the two must change together, or files of one schema
  // no longer read back.
  QJsonObject adapter{{schemaVersion == kFirstSchema ? "description" : "name", Text(a.Name)},
                      {"uuid", Text(a.Uuid)}};
  Put(adapter, "index", a.Index);
  Put(adapter, "type", AdapterKindText(a.Kind));
  Put(adapter, "vendorId", a.VendorId);
  Put(adapter, "deviceId", a.DeviceId);
  Put(adapter, "driverName", a.DriverName);
  Put(adapter, "driverVersion", a.DriverVersion);
  Put(adapter, "apiVersion", a.ApiVersion);
  if (schemaVersion >= kLimitsSchema) {
    Put(adapter, "hostClock", a.HostClock);
  }
  return adapter;
}

QJsonObject HostJson(const THostFacts& h) {
  QJsonObject host;
  Put(host, "processor", h.Processor);
  Put(host, "logicalCores", h.LogicalCores);
  Put(host, "memoryBytes", h.MemoryBytes);
  Put(host, "os", h.Os);
  Put(host, "kernel", h.Kernel);
  return host;
}

// Reads the fields of one JSON object, each checked for its type and range. The first
// problem is kept, with the field's path ("tests[1].runs[4].fps"), for the error; after
// it every value read is a harmless default.
class TFields {
 public:
  // The object is held by value but the error by reference, and nested fields get the same
  // reference. The string must outlive them all, and a problem at any depth is seen by the
  // outermost reader.
  TFields(QJsonObject object, std::string path, std::string& error)
      : FObject(std::move(object)), FPath(std::move(path)), FError(error) {}

  bool Has(const char* key) const { return FObject.contains(key); }
  std::string PathOf(const char* key) const { return FPath + key; }
  void Fail(const std::string& problem) {
    // Later problems are often mere results of the first, such as a default that is out of range,
    // so they must not replace it.
    if (FError.empty()) {
      FError = problem;
    }
  }
  void Fail(const char* key, const std::string& problem) {
    // In an element with the path "tests[1]." the key "name" is reported as 'tests[1].name'.
    Fail("'" + PathOf(key) + "' " + problem);
  }

  // The caller passes the type test as a pointer to a QJsonValue member. A missing key gives an
  // undefined value, which fails each of the tests used here, so missing and mistyped fields end
  // the same way. The null value returned then converts to 0, false, an empty string, or an empty
  // array or object.
  QJsonValue Required(const char* key, bool (QJsonValue::*is)() const) {
    QJsonValue value = FObject.value(key);
    if (!(value.*is)()) {
      Fail(key, "is missing or not of its type");
      return {};
    }
    return value;
  }
  std::string String(const char* key) {
    return Required(key, &QJsonValue::isString).toString().toStdString();
  }
  double Number(const char* key) {
    const double value = Required(key, &QJsonValue::isDouble).toDouble();
    if (!std::isfinite(value)) {
      Fail(key, "is not a finite number");
    }
    return value;
  }
  // A whole number within [low, high].
  int64_t Integer(const char* key, int64_t low, int64_t high) {
    // The range is checked while the value is still a double, since casting one that does not fit
    // is undefined. 2.5 fails because its truncation is 2. A missing field with the range from 1
    // arrives as 0, fails again without changing the error, and comes back as 1.
    const double value = Required(key, &QJsonValue::isDouble).toDouble();
    if (value != std::trunc(value) || value < static_cast<double>(low) ||
        value > static_cast<double>(high)) {
      Fail(key,
           "is not a whole number from " + std::to_string(low) + " to " + std::to_string(high));
      // The low end and not 0, so that callers get a number within their range even after a
      // failure.
      return low;
    }
    return static_cast<int64_t>(value);
  }
  // The fields of the object at `key`.
  TFields Nested(const char* key) {
    // The path grows by the key and a dot: "limits" at the top level gives "limits.", and its
    // fields are then reported as 'limits.measuringSeconds' and the like.
    return {Required(key, &QJsonValue::isObject).toObject(), PathOf(key) + ".", FError};
  }
  QJsonArray Array(const char* key) { return Required(key, &QJsonValue::isArray).toArray(); }

  std::optional<std::string> OptionalString(const char* key) {
    // Only a missing key counts as absent. A key that is there with null or another type goes
    // through the full check and fails.
    return Has(key) ? std::optional(String(key)) : std::nullopt;
  }
  std::optional<double> OptionalNumber(const char* key) {
    return Has(key) ? std::optional(Number(key)) : std::nullopt;
  }
  std::optional<int64_t> OptionalInteger(const char* key, int64_t low, int64_t high) {
    return Has(key) ? std::optional(Integer(key, low, high)) : std::nullopt;
  }
  std::optional<bool> OptionalBool(const char* key) {
    return Has(key) ? std::optional(Required(key, &QJsonValue::isBool).toBool()) : std::nullopt;
  }
  // An array of finite numbers and nulls; empty when the key is missing.
  std::vector<std::optional<double>> OptionalNumbers(const char* key) {
    std::vector<std::optional<double>> numbers;
    // A missing key is replaced by an empty array before the loop, as Array would record an error
    // for it.
    for (const QJsonValue element : Has(key) ? Array(key) : QJsonArray()) {
      if (!element.isNull() && !(element.isDouble() && std::isfinite(element.toDouble()))) {
        Fail(key, "holds something other than numbers and nulls");
        return {};
      }
      // A null becomes an empty entry, so 3000, null, 2900 stays three entries long and the last
      // keeps its place.
      numbers.push_back(element.isNull() ? std::nullopt : std::optional(element.toDouble()));
    }
    return numbers;
  }

  // The array's objects, each with the path "key[k].".
  template <typename Read>
  void Objects(const char* key, Read read) {
    const QJsonArray array = Array(key);
    // The loop ends at the first error from anywhere, not just from this array, so one bad element
    // saves reading the rest. The key itself is required, though its array may be empty.
    for (qsizetype k = 0; k < array.size() && FError.empty(); ++k) {
      const std::string path = FPath + key + "[" + std::to_string(k) + "]";
      if (!array[k].isObject()) {
        Fail("'" + path + "' is not an object");
        return;
      }
      TFields element(array[k].toObject(), path + ".", FError);
      // The element lives only for this call; a reader must copy out what it wants to keep.
      read(element, static_cast<int32_t>(k));
    }
  }

 private:
  QJsonObject FObject;
  std::string FPath;
  std::string& FError;
};

constexpr int64_t kMaxInt32 = std::numeric_limits<int32_t>::max();

// An interval is derived from the samples: it is checked, and found again when needed.
void ReadInterval(TFields& fields) {
  if (fields.Has("interval")) {
    TFields interval = fields.Nested("interval");
    interval.Number("low");
    interval.Number("high");
    interval.String("method");
  }
}

// Checks the form of a score and drops its values. Scores are worked out from the runs whenever
// they are needed, so a number in the file cannot disagree with what is later shown.
void ReadScore(TFields& fields) {
  fields.Number("score");
  fields.Integer("rounded", -kLargestExactWhole, kLargestExactWhole);
  ReadInterval(fields);
}

// Takes its fields by value because Nested returns a temporary, which a non-const reference could
// not bind to.
TSampleEvidence ReadEvidence(TFields fields) {
  TSampleEvidence evidence;
  evidence.WallSeconds = fields.Number("wallSeconds");
  evidence.ProcessCpuSeconds = fields.Number("processCpuSeconds");
  evidence.OtherCpuSeconds = fields.OptionalNumber("otherCpuSeconds");
  evidence.MachineCpuSeconds = fields.OptionalNumber("machineCpuSeconds");
  evidence.PressureStallSeconds = fields.OptionalNumber("pressureStallSeconds");
  evidence.ProcessorClocksMhz = fields.OptionalNumbers("processorClocksMhz");
  if (fields.Has("sensors")) {
    fields.Objects("sensors", [&](TFields& sensor, int32_t) {
      const std::string kind = sensor.String("kind");
      if (!SensorKindOf(kind)) {
        sensor.Fail("kind", "is '" + kind + "', not a kind of sensor this program knows");
      }
      // The default kind only lets the entry be built; the failure above already keeps the result
      // from being returned. The braces read device, input and value from left to right, in the
      // order of the sensor's members.
      evidence.Sensors.push_back({sensor.String("device"), sensor.String("input"),
                                  SensorKindOf(kind).value_or(TSensorKind::ClockMhz),
                                  sensor.Number("value")});
    });
  }
  return evidence;
}

TCalibration ReadCalibration(TFields fields) {
  TCalibration calibration;
  calibration.StepsPerSecond = fields.Number("stepsPerSecond");
  calibration.Threads = static_cast<int32_t>(fields.Integer("threads", 1, kMaxInt32));
  calibration.Seconds = fields.Number("seconds");
  calibration.FilterCandidatesPerSecond = fields.OptionalNumber("filterCandidatesPerSecond");
  return calibration;
}

// Evidence, calibration and intervals only from schema 3 on.
// The transfers of the plan's first tests, by position.
TAdapterLimits ReadLimits(TFields fields, int32_t testCount) {
  // Integer compares against the limit as a double. The full maximum would round up to 2^63, which
  // does not fit an int64_t, while half of it rounds to 2^62, which does.
  constexpr int64_t kMaxBytes = std::numeric_limits<int64_t>::max() / 2;
  TAdapterLimits limits;
  limits.CandidatesPerSecond = fields.OptionalNumber("candidatesPerSecond");
  limits.MeasuringSeconds = fields.Number("measuringSeconds");
  fields.Objects("transfers", [&](TFields& transfer, int32_t k) {
    // The entry's place in the array becomes the test's position, as the file names no test here.
    limits.Transfers.push_back({k, transfer.Integer("uploadBytes", 0, kMaxBytes),
                                transfer.Integer("readBackBytes", 0, kMaxBytes),
                                transfer.OptionalNumber("uploadBytesPerSecond"),
                                transfer.OptionalNumber("readBackBytesPerSecond")});
  });
  // Fewer entries than tests are accepted, but one more would refer to a position outside the
  // plan.
  if (static_cast<int32_t>(limits.Transfers.size()) > testCount) {
    fields.Fail("transfers", "has more entries than the plan has tests");
  }
  return limits;
}

TRunResult ReadRun(TFields& fields, int32_t schemaVersion) {
  const bool evidence = schemaVersion >= kEvidenceSchema;
  TRunResult run;
  const std::string status = fields.String("status");
  const std::optional<TRunStatus> known = RunStatusOf(status);
  if (!known) {
    fields.Fail("status", "is '" + status + "', not a run status this program knows");
  }
  // With an unknown status the error is already set, so this default only lets the reading go on.
  run.Status = known.value_or(TRunStatus::NotRun);
  run.Rate = fields.OptionalNumber("fps").value_or(0.0);
  // Checked to be a number and then dropped: the writer derives it again from the result.
  fields.OptionalNumber("candidatesPerSecond");
  if (evidence) {
    ReadInterval(fields);
  }
  if (fields.Has("samples")) {
    fields.Objects("samples", [&](TFields& sample, int32_t k) {
      // Must come before anything is stored, because k indexes the run's samples directly. The
      // failure also ends the loop in Objects.
      if (k >= kSamplesPerRun) {
        sample.Fail("'samples' has more than " + std::to_string(kSamplesPerRun) + " samples");
        return;
      }
      // At least one frame is asked for, so a sample that timed nothing is refused.
      run.Samples[k] = {static_cast<int32_t>(sample.Integer("frames", 1, kMaxInt32)),
                        sample.Number("seconds")};
      // Written for the reader's eyes; it must say what frames and seconds say.
      const double fps = sample.Number("fps");
      // The tolerance is relative to the stated rate: at 200 fps the two may differ by 200 *
      // kRateRounding. The comparison is negated so that a NaN, for which it is false, fails as
      // well.
      if (!(std::abs(fps - run.Samples[k].Rate()) <= kRateRounding * std::abs(fps))) {
        sample.Fail("fps", "is not the sample's frames over its seconds");
      }
      // The samples are read in order, so the count is the position plus one, and those below it
      // are filled.
      run.SamplesDone = k + 1;
      if (evidence && sample.Has("evidence")) {
        run.Evidence.push_back(ReadEvidence(sample.Nested("evidence")));
      }
      // Only while every sample before has its phases: they are kept by sample.
      if (schemaVersion >= kPhasesSchema && sample.Has("phases") &&
          run.Phases.size() == static_cast<size_t>(k)) {
        // When samples 0 and 2 have phases but sample 1 has none, sample 2 is passed over too: one
        // entry is held and its position is 2. Adding it would attach its times to sample 1.
        TFields phases = sample.Nested("phases");
        run.Phases.push_back({static_cast<int32_t>(phases.Integer("frames", 0, kMaxInt32)),
                              phases.Number("wallSeconds"), phases.Number("uploadSeconds"),
                              phases.Number("filterSeconds"), phases.Number("readBackSeconds")});
      }
    });
  }
  if (evidence && fields.Has("calibration")) {
    run.Calibration = ReadCalibration(fields.Nested("calibration"));
  }
  // Without them a run would read as one of schema 1, whose rate stands alone.
  if (evidence && run.Status == TRunStatus::Measured &&
      (run.SamplesDone != kSamplesPerRun || !run.Calibration)) {
    fields.Fail("samples",
                "or 'calibration' is missing: a measured run of schema 3 and later has " +
                    std::to_string(kSamplesPerRun) + " samples and a calibration");
  }
  // Bands in a file of an older schema are ignored without an error, as are its evidence,
  // calibration and phases.
  if (schemaVersion >= kBandsSchema && fields.Has("bands")) {
    run.Bands = static_cast<int32_t>(fields.Integer("bands", 1, kMaxInt32));
  }
  if (fields.Has("verification")) {
    TFields v = fields.Nested("verification");
    run.Verification =
        TVerification{v.Number("worstDifference"),
                      static_cast<int32_t>(v.Integer("samplesCompared", 0, kMaxInt32))};
  }
  // Neither text is asked for here, even for a failed run; both are empty when missing.
  run.Error = fields.OptionalString("error").value_or("");
  run.Message = fields.OptionalString("message").value_or("");
  return run;
}

TAdapterFacts ReadAdapter(TFields fields, int32_t schemaVersion) {
  // The ids are held to the unsigned 32-bit range although they are kept as int64_t.
  constexpr int64_t kMaxId = std::numeric_limits<uint32_t>::max();
  TAdapterFacts adapter;
  adapter.Index = fields.OptionalInteger("index", 0, kMaxId);
  adapter.Name = fields.String(schemaVersion == kFirstSchema ? "description" : "name");
  if (const std::optional<std::string> type = fields.OptionalString("type")) {
    adapter.Kind = AdapterKindOf(*type);
    // The type may be missing, but one that is given must be known; it is not quietly dropped.
    if (!adapter.Kind) {
      fields.Fail("type", "is '" + *type + "', not a kind of adapter this program knows");
    }
  }
  adapter.VendorId = fields.OptionalInteger("vendorId", 0, kMaxId);
  adapter.DeviceId = fields.OptionalInteger("deviceId", 0, kMaxId);
  adapter.DriverName = fields.OptionalString("driverName");
  adapter.DriverVersion = fields.OptionalString("driverVersion");
  adapter.ApiVersion = fields.OptionalString("apiVersion");
  // The uuid and the name are required, while the other facts may be missing.
  adapter.Uuid = fields.String("uuid");
  if (schemaVersion >= kLimitsSchema) {
    adapter.HostClock = fields.OptionalString("hostClock");
  }
  return adapter;
}

THostFacts ReadHost(TFields fields) {
  // The values are matched to the members of THostFacts by position, so a new member there has to
  // be added here at the same place. The memory size arrives as a JSON number read through a
  // double, hence its cap at kLargestExactWhole.
  return {fields.OptionalString("processor"), fields.OptionalInteger("logicalCores", 0, kMaxInt32),
          fields.OptionalInteger("memoryBytes", 0, kLargestExactWhole), fields.OptionalString("os"),
          fields.OptionalString("kernel")};
}

// The catalogue rows of the tests, from the schedule or, in schema 1, from the tests.
std::vector<int64_t> ReadSchedule(TFields& fields, int32_t schemaVersion) {
  std::vector<int64_t> rows;
  // Schema 1 has no schedule, so its tests are walked twice: here for their rows, which the plan
  // is made from, and in ReadTests for their runs.
  if (schemaVersion == kFirstSchema) {
    fields.Objects("tests", [&](TFields& test, int32_t) {
      rows.push_back(test.Integer("catalogueRow", 0, kMaxInt32));
    });
    return rows;
  }
  const QJsonArray schedule = fields.Array("schedule");
  for (qsizetype k = 0; k < schedule.size(); ++k) {
    // Anything but a number turns into -1 and is refused. The bounds keep each row within int32_t,
    // which the plan's rows need.
    const double row = schedule[k].toDouble(-1.0);
    if (!schedule[k].isDouble() || row != std::trunc(row) || row < 0 || row > kMaxInt32) {
      fields.Fail("schedule", "holds something other than catalogue rows");
      return {};
    }
    rows.push_back(static_cast<int64_t>(row));
  }
  return rows;
}

void ReadTests(TFields& fields, TSweepResult& result) {
  const int32_t version = result.SchemaVersion;
  // The counts must agree before the loop, since each test's place in the array is then used as
  // its position in the plan.
  if (fields.Array("tests").size() != result.Plan.TestCount()) {
    fields.Fail("tests", "has " + std::to_string(fields.Array("tests").size()) +
                             " tests, but the schedule " + std::to_string(result.Plan.TestCount()));
    return;
  }
  // One placer serves all the tests. It is given each run as it is read, and is asked for a test's
  // missing runs only after that test's list has ended.
  TRunPlacer placer(result);
  fields.Objects("tests", [&](TFields& test, int32_t p) {
    const int64_t row = test.Integer("catalogueRow", 0, kMaxInt32);
    const std::string name = test.String("name");
    // The schedule and the test both name a catalogue row, so the test is checked against the plan
    // at its position, by row and by name.
    if (const std::string problem = TestProblem(result.Plan, p, row, name); !problem.empty()) {
      test.Fail("name", problem);
    }
    test.Objects("runs", [&](TFields& run, int32_t) {
      const int64_t r = run.Integer("r", 0, kMaxInt32);
      const int64_t t = run.Integer("t", 0, kMaxInt32);
      // The run is read in full before it is placed. If reading it fails, that error is kept and a
      // problem with the placing does not replace it. Here r and t need only fit an int32_t;
      // whether the plan has such a run is for the placer to say.
      if (const std::string problem = placer.Place(p, r, t, ReadRun(run, version));
          !problem.empty()) {
        run.Fail("r", problem);
      }
    });
    if (const std::string missing = placer.Missing(p); !missing.empty()) {
      test.Fail("runs", missing);
    }
    // The key is required, but the array may be empty, as the writer leaves it when no block is
    // complete.
    test.Objects("blockScores", [](TFields& block, int32_t) {
      block.Integer("t", 0, kMaxTemporal);
      ReadScore(block);
    });
    if (test.Has("totalScore")) {
      TFields total = test.Nested("totalScore");
      ReadScore(total);
    }
  });
}

// Returns nothing only when no plan can be made from the rows. After other problems it still
// returns a result, partly filled with defaults, so the caller must look at the error string
// before using it.
std::optional<TSweepResult> ReadResult(TFields fields) {
  const auto version = static_cast<int32_t>(fields.Integer("schemaVersion", 0, kMaxInt32));
  if (version < kFirstSchema || version > kResultSchemaVersion) {
    // Reading goes on after this, but the error is set, so whatever is read under the wrong
    // version is discarded.
    fields.Fail(SchemaProblem(version));
  }
  TFields size = fields.Nested("frameSize");
  const auto width = static_cast<int32_t>(size.Integer("width", 1, kMaxInt32));
  const auto height = static_cast<int32_t>(size.Integer("height", 1, kMaxInt32));
  // The rows come before the tests because the result cannot be built without its plan, and the
  // tests are checked against that plan.
  const std::vector<int64_t> rows = ReadSchedule(fields, version);
  if (const std::string problem = ScheduleProblem(rows); !problem.empty()) {
    fields.Fail(version == kFirstSchema ? "tests" : "schedule", problem);
  }
  // Checked for its type only. The writer takes this text from the failed run's message, so
  // keeping a second copy could let the two differ.
  if (fields.Has("error")) {
    fields.String("error");
  }
  const std::string status = fields.String("status");
  const std::optional<TSweepStatus> known = SweepStatusOf(status);
  if (!known) {
    fields.Fail("status", "is '" + status + "', not a sweep status this program knows");
  }
  const std::optional<std::string> start = fields.OptionalString("startTime");
  const auto startTime = start ? ParseUtcText(*start) : std::nullopt;
  if (start && !startTime) {
    fields.Fail("startTime", "is not a UTC time like 2026-12-15T08:10:00Z");
  }
  // Here the problem has been recorded already; this return keeps such rows from reaching
  // TSweepPlan.
  if (!ScheduleProblem(rows).empty()) {
    return std::nullopt;
  }
  TSweepResult result(TSweepPlan({rows.begin(), rows.end()}), width, height);
  // Must be set before ReadTests, which takes the version from the result to decide which keys of
  // a run to read.
  result.SchemaVersion = version;
  if (version >= kEvidenceSchema) {
    result.Id = fields.String("id");
  }
  result.Program = fields.String("program");
  result.Version = fields.String("version");
  result.Build = fields.OptionalString("build");
  result.SlowdownPercent = fields.OptionalNumber("slowdownPercent");
  result.VersusId = fields.OptionalString("versusSweep");
  result.Adapter = ReadAdapter(fields.Nested("adapter"), version);
  if (fields.Has("host")) {
    result.Host = ReadHost(fields.Nested("host"));
  }
  result.SampleSeconds = fields.OptionalNumber("sampleSeconds");
  result.Verified = fields.OptionalBool("verified");
  result.StartTime = startTime;
  result.DurationSeconds = fields.OptionalNumber("durationSeconds");
  result.Status = known.value_or(TSweepStatus::Stopped);
  // Limits are optional even in the schemas that have them, and need the plan for the number of
  // its tests.
  if (version >= kLimitsSchema && fields.Has("limits")) {
    result.Limits = ReadLimits(fields.Nested("limits"), result.Plan.TestCount());
  }
  // Comes last, as it needs both the plan and the version in place and fills the runs of the
  // result.
  ReadTests(fields, result);
  return result;
}

}  // namespace

QJsonObject ResultJsonObject(const TSweepResult& result) {
  QJsonArray tests;
  for (int32_t p = 0; p < result.Plan.TestCount(); ++p) {
    tests.append(TestJson(result, p));
  }
  // QJsonObject keeps its keys sorted, so the order in which they are added here and below does
  // not show in the file.
  QJsonObject json{
      {"schemaVersion", result.SchemaVersion},
      {"program", Text(result.Program)},
      {"version", Text(result.Version)},
      {"status", SweepStatusName(result.Status)},
      {"frameSize", QJsonObject{{"width", result.FrameWidth}, {"height", result.FrameHeight}}},
      {"adapter", AdapterJson(result.Adapter, result.SchemaVersion)},
      {"tests", tests}};
  if (result.SchemaVersion >= kEvidenceSchema) {
    json["id"] = Text(result.Id);
  }
  // Schema 1 is written without a schedule; its reader finds the rows in the tests, each of which
  // carries its own.
  if (result.SchemaVersion > kFirstSchema) {
    QJsonArray schedule;
    for (const int32_t row : result.Plan.Schedule()) {
      schedule.append(row);
    }
    json["schedule"] = schedule;
  }
  if (result.StartTime) {
    json["startTime"] = Text(UtcText(*result.StartTime));
  }
  Put(json, "build", result.Build);
  Put(json, "slowdownPercent", result.SlowdownPercent);
  Put(json, "versusSweep", result.VersusId);
  Put(json, "durationSeconds", result.DurationSeconds);
  Put(json, "sampleSeconds", result.SampleSeconds);
  Put(json, "verified", result.Verified);
  if (result.Host) {
    json["host"] = HostJson(*result.Host);
  }
  if (result.SchemaVersion >= kLimitsSchema && result.Limits) {
    json["limits"] = LimitsJson(*result.Limits);
  }
  // The sweep's error is the message of the run that failed, and the key is missing when there is
  // none.
  if (const TRunResult* failure = result.Failure()) {
    json["error"] = Text(failure->Message);
  }
  return json;
}

std::string ResultToJson(const TSweepResult& result) {
  return QJsonDocument(ResultJsonObject(result)).toJson().toStdString();
}

TResultRead ResultFromJson(std::string_view json) {
  QJsonParseError parseError{};
  // fromRawData wraps the caller's bytes without copying them, so the view must stay valid until
  // the parse is done. It need not end in a zero, as the size is passed along.
  const QJsonDocument document = QJsonDocument::fromJson(
      QByteArray::fromRawData(json.data(), static_cast<qsizetype>(json.size())), &parseError);
  // This catches both text that does not parse and valid JSON of another form. For [1, 2] the
  // parser reports no error, so the message says "not an object"; otherwise it gives the parser's
  // own words.
  if (!document.isObject()) {
    return {std::nullopt, "not JSON: " + (parseError.error == QJsonParseError::NoError
                                              ? std::string("not an object")
                                              : parseError.errorString().toStdString())};
  }
  // Outlives the reader, which holds a reference to it and reports through it alone.
  std::string error;
  std::optional<TSweepResult> result = ReadResult(TFields(document.object(), "", error));
  // The result is checked as a whole only after a clean read; the defaults left by a failed one
  // would raise problems the file does not have.
  if (error.empty() && result) {
    error = ResultProblem(*result);
  }
  // The error decides, not the presence of a result, since ReadResult can return one along with an
  // error. The caller thus gets either a result or a reason.
  if (!error.empty()) {
    return {std::nullopt, "not a taluvic result: " + error};
  }
  return {std::move(result), ""};
}
