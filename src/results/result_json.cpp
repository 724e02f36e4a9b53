#include "result_json.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Reads the fields of one JSON object; the first missing or mistyped required field
// is remembered, with its path, for the error.
class TFields {
 public:
  TFields(QJsonObject object, std::string path, std::string& error)
      : FObject(std::move(object)), FPath(std::move(path)), FError(error) {}

  QJsonValue Required(const char* key, bool (QJsonValue::*is)() const) {
    QJsonValue value = FObject.value(key);
    if (!(value.*is)() && FError.empty()) {
      FError = "'" + FPath + key + "' is missing or not of its type";
    }
    return value;
  }
  std::string String(const char* key) {
    return Required(key, &QJsonValue::isString).toString().toStdString();
  }
  int64_t Integer(const char* key) { return Required(key, &QJsonValue::isDouble).toInteger(); }
  QJsonObject Object(const char* key) { return Required(key, &QJsonValue::isObject).toObject(); }
  QJsonArray Array(const char* key) { return Required(key, &QJsonValue::isArray).toArray(); }

  std::optional<std::string> OptionalString(const char* key) const {
    const QJsonValue value = FObject.value(key);
    return value.isString() ? std::optional(value.toString().toStdString()) : std::nullopt;
  }
  std::optional<double> OptionalDouble(const char* key) const {
    const QJsonValue value = FObject.value(key);
    return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
  }
  std::optional<int64_t> OptionalInteger(const char* key) const {
    const QJsonValue value = FObject.value(key);
    return value.isDouble() ? std::optional(value.toInteger()) : std::nullopt;
  }
  std::optional<bool> OptionalBool(const char* key) const {
    const QJsonValue value = FObject.value(key);
    return value.isBool() ? std::optional(value.toBool()) : std::nullopt;
  }
  bool Has(const char* key) const { return FObject.contains(key); }

 private:
  QJsonObject FObject;
  std::string FPath;
  std::string& FError;
};

TResultScore ReadScore(const QJsonObject& json, const std::string& path, std::string& error) {
  TFields fields(json, path, error);
  return {fields.Required("score", &QJsonValue::isDouble).toDouble(), fields.Integer("rounded")};
}

TResultRun ReadRun(const QJsonObject& json, const std::string& path, std::string& error) {
  TFields fields(json, path, error);
  TResultRun run;
  run.R = static_cast<int32_t>(fields.Integer("r"));
  run.T = static_cast<int32_t>(fields.Integer("t"));
  run.Status = fields.String("status");
  run.Fps = fields.OptionalDouble("fps");
  run.CandidatesPerSecond = fields.OptionalDouble("candidatesPerSecond");
  for (const QJsonValue sample : json.value("samples").toArray()) {
    TFields s(sample.toObject(), path + "samples.", error);
    run.Samples.push_back({s.Integer("frames"),
                           s.Required("seconds", &QJsonValue::isDouble).toDouble(),
                           s.Required("fps", &QJsonValue::isDouble).toDouble()});
  }
  if (fields.Has("verification")) {
    TFields v(fields.Object("verification"), path + "verification.", error);
    run.Verification =
        TResultVerification{v.Required("worstDifference", &QJsonValue::isDouble).toDouble(),
                            v.Integer("samplesCompared")};
  }
  run.Error = fields.OptionalString("error");
  run.Message = fields.OptionalString("message");
  return run;
}

TResultTest ReadTest(const QJsonObject& json, const std::string& path, std::string& error) {
  TFields fields(json, path, error);
  TResultTest test;
  test.Name = fields.String("name");
  test.CatalogueRow = static_cast<int32_t>(fields.Integer("catalogueRow"));
  for (const QJsonValue run : fields.Array("runs")) {
    test.Runs.push_back(ReadRun(run.toObject(), path + "runs.", error));
  }
  for (const QJsonValue block : json.value("blockScores").toArray()) {
    TFields b(block.toObject(), path + "blockScores.", error);
    test.BlockScores.push_back({static_cast<int32_t>(b.Integer("t")),
                                ReadScore(block.toObject(), path + "blockScores.", error)});
  }
  if (fields.Has("totalScore")) {
    test.TotalScore = ReadScore(fields.Object("totalScore"), path + "totalScore.", error);
  }
  return test;
}

TResultAdapter ReadAdapter(const QJsonObject& json, std::string& error) {
  TFields fields(json, "adapter.", error);
  TResultAdapter adapter;
  adapter.Index = fields.OptionalInteger("index");
  // Schema 1 named the adapter's name "description".
  adapter.Name = fields.String(json.contains("description") ? "description" : "name");
  adapter.Type = fields.OptionalString("type");
  adapter.VendorId = fields.OptionalInteger("vendorId");
  adapter.DeviceId = fields.OptionalInteger("deviceId");
  adapter.DriverName = fields.OptionalString("driverName");
  adapter.DriverVersion = fields.OptionalString("driverVersion");
  adapter.ApiVersion = fields.OptionalString("apiVersion");
  adapter.Uuid = fields.String("uuid");
  return adapter;
}

TResultHost ReadHost(const QJsonObject& json) {
  std::string unused;
  const TFields fields(json, "host.", unused);
  return {fields.OptionalString("processor"), fields.OptionalInteger("logicalCores"),
          fields.OptionalInteger("memoryBytes"), fields.OptionalString("os"),
          fields.OptionalString("kernel")};
}

template <typename T>
void Put(QJsonObject& json, const char* key, const std::optional<T>& value) {
  if (!value) {
    return;
  }
  if constexpr (std::is_same_v<T, std::string>) {
    json[key] = QString::fromStdString(*value);
  } else if constexpr (std::is_same_v<T, int64_t>) {
    json[key] = static_cast<qint64>(*value);
  } else {
    json[key] = *value;
  }
}

QJsonObject ScoreJson(const TResultScore& score) {
  return {{"score", score.Score}, {"rounded", static_cast<qint64>(score.Rounded)}};
}

QJsonObject RunJson(const TResultRun& run) {
  QJsonObject json{{"r", run.R}, {"t", run.T}, {"status", QString::fromStdString(run.Status)}};
  Put(json, "fps", run.Fps);
  Put(json, "candidatesPerSecond", run.CandidatesPerSecond);
  if (!run.Samples.empty()) {
    QJsonArray samples;
    for (const TResultSample& sample : run.Samples) {
      samples.append(QJsonObject{{"frames", static_cast<qint64>(sample.Frames)},
                                 {"seconds", sample.Seconds},
                                 {"fps", sample.Fps}});
    }
    json["samples"] = samples;
  }
  if (run.Verification) {
    json["verification"] =
        QJsonObject{{"worstDifference", run.Verification->WorstDifference},
                    {"samplesCompared", static_cast<qint64>(run.Verification->SamplesCompared)}};
  }
  Put(json, "error", run.Error);
  Put(json, "message", run.Message);
  return json;
}

QJsonObject TestJson(const TResultTest& test) {
  QJsonArray runs;
  for (const TResultRun& run : test.Runs) {
    runs.append(RunJson(run));
  }
  QJsonArray blocks;
  for (const TResultBlockScore& block : test.BlockScores) {
    QJsonObject json = ScoreJson(block.Score);
    json["t"] = block.T;
    blocks.append(json);
  }
  QJsonObject json{{"name", QString::fromStdString(test.Name)},
                   {"catalogueRow", test.CatalogueRow},
                   {"runs", runs},
                   {"blockScores", blocks}};
  if (test.TotalScore) {
    json["totalScore"] = ScoreJson(*test.TotalScore);
  }
  return json;
}

}  // namespace

TResultRead ResultFromJson(const QJsonObject& json) {
  std::string error;
  TFields fields(json, "", error);
  TResultDocument document;
  document.SchemaVersion = static_cast<int32_t>(fields.Integer("schemaVersion"));
  document.Program = fields.String("program");
  document.Version = fields.String("version");
  document.Status = fields.String("status");
  document.Error = fields.OptionalString("error");
  document.StartTime = fields.OptionalString("startTime");
  document.DurationSeconds = fields.OptionalDouble("durationSeconds");
  TFields size(fields.Object("frameSize"), "frameSize.", error);
  document.FrameWidth = static_cast<int32_t>(size.Integer("width"));
  document.FrameHeight = static_cast<int32_t>(size.Integer("height"));
  document.SampleSeconds = fields.OptionalDouble("sampleSeconds");
  document.Verified = fields.OptionalBool("verified");
  document.Adapter = ReadAdapter(fields.Object("adapter"), error);
  if (fields.Has("host")) {
    document.Host = ReadHost(fields.Object("host"));
  }
  for (const QJsonValue test : fields.Array("tests")) {
    document.Tests.push_back(ReadTest(test.toObject(), "tests.", error));
  }
  if (fields.Has("schedule")) {
    for (const QJsonValue row : fields.Array("schedule")) {
      document.Schedule.push_back(static_cast<int32_t>(row.toInteger()));
    }
  } else {
    // Schema 1 had no schedule; every scheduled test is in the file, in order.
    for (const TResultTest& test : document.Tests) {
      document.Schedule.push_back(test.CatalogueRow);
    }
  }
  if (!error.empty()) {
    return {std::nullopt, "not a taluvic result: " + error};
  }
  return {document, ""};
}

QJsonObject ResultToJson(const TResultDocument& document) {
  QJsonArray schedule;
  for (const int32_t row : document.Schedule) {
    schedule.append(row);
  }
  const TResultAdapter& a = document.Adapter;
  QJsonObject adapter{{"name", QString::fromStdString(a.Name)},
                      {"uuid", QString::fromStdString(a.Uuid)}};
  Put(adapter, "index", a.Index);
  Put(adapter, "type", a.Type);
  Put(adapter, "vendorId", a.VendorId);
  Put(adapter, "deviceId", a.DeviceId);
  Put(adapter, "driverName", a.DriverName);
  Put(adapter, "driverVersion", a.DriverVersion);
  Put(adapter, "apiVersion", a.ApiVersion);
  QJsonArray tests;
  for (const TResultTest& test : document.Tests) {
    tests.append(TestJson(test));
  }
  QJsonObject json{
      {"schemaVersion", document.SchemaVersion},
      {"program", QString::fromStdString(document.Program)},
      {"version", QString::fromStdString(document.Version)},
      {"status", QString::fromStdString(document.Status)},
      {"frameSize", QJsonObject{{"width", document.FrameWidth}, {"height", document.FrameHeight}}},
      {"schedule", schedule},
      {"adapter", adapter},
      {"tests", tests}};
  Put(json, "error", document.Error);
  Put(json, "startTime", document.StartTime);
  Put(json, "durationSeconds", document.DurationSeconds);
  Put(json, "sampleSeconds", document.SampleSeconds);
  Put(json, "verified", document.Verified);
  if (const std::optional<TResultHost>& h = document.Host) {
    QJsonObject host;
    Put(host, "processor", h->Processor);
    Put(host, "logicalCores", h->LogicalCores);
    Put(host, "memoryBytes", h->MemoryBytes);
    Put(host, "os", h->Os);
    Put(host, "kernel", h->Kernel);
    json["host"] = host;
  }
  return json;
}

TResultRead ReadResultFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    return {std::nullopt,
            "cannot read '" + fileName.toStdString() + "': " + file.errorString().toStdString()};
  }
  QJsonParseError parseError{};
  const QJsonDocument json = QJsonDocument::fromJson(file.readAll(), &parseError);
  if (!json.isObject()) {
    return {std::nullopt, "'" + fileName.toStdString() +
                              "' is not JSON: " + parseError.errorString().toStdString()};
  }
  TResultRead read = ResultFromJson(json.object());
  if (!read.Document) {
    read.Error = "'" + fileName.toStdString() + "' is " + read.Error;
  }
  return read;
}
