// SPDX-License-Identifier: Apache-2.0
#include "result_json.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <string_view>

#include "fixtures.h"
#include "limit_shares.h"
#include "output_check.h"

namespace {

QJsonObject Json(const std::string& text) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

// What measured, on the machine the fixtures come from.
void SetFacts(TSweepResult& sweep) {
  sweep.Program = "taluvic-cli";
  sweep.Version = "0.1.0";
  sweep.Adapter = {0,
                   "llvmpipe (LLVM 15.0.6, 256 bits)",
                   TAdapterKind::Cpu,
                   0x10005,
                   0,
                   "llvmpipe",
                   "Mesa 22.3.6 (LLVM 15.0.6)",
                   "1.3.230",
                   "6d657361-3232-2e33-2e36-000000000000"};
  sweep.Host = THostFacts{"Intel(R) Xeon(R) CPU @ 2.00GHz", 2, 25769803776,
                          "Debian GNU/Linux 12 (bookworm)", "6.1.0-28-amd64"};
  sweep.SampleSeconds = 1.0;
  sweep.Verified = true;
  sweep.StartTime = std::chrono::system_clock::time_point(std::chrono::seconds(1797322200));
  sweep.DurationSeconds = 123.5;
}

// A sweep of Tests 2 and 3 that stopped at the second run of Test3, whose output was
// wrong: measured runs, a wrong-output run and runs not run; as schema 2 held it.
TSweepResult StoppedSweep() {
  TSweepResult sweep(TSweepPlan({1, 2}), 720, 480);
  sweep.SchemaVersion = 2;
  SetFacts(sweep);
  sweep.Status = TSweepStatus::Failed;
  for (int32_t index = 0; index < 13; ++index) {
    TRunResult& run = sweep.Runs[index];
    run.Status = TRunStatus::Measured;
    for (int32_t i = 0; i < kSamplesPerRun; ++i) {
      run.Samples[i] = {100 + index + i, 1.0 + 0.125 * i};
    }
    run.SamplesDone = kSamplesPerRun;
    run.Rate = run.Samples[0].Rate();
    run.Verification = TVerification{0.5, 2048};
  }
  sweep.Runs[13] = WrongOutputRun("PS3T0", 2, 0, {37.25, 2048, 3, 0, 2});
  return sweep;
}

// A complete sweep of Test3 as schema 3 holds it: its id, and per run a calibration and
// samples whose evidence is all a machine can show (the first run), the least it can be
// (the second: no /proc/stat, pressure, clocks or sensors) or missing (the rest).
TSweepResult EvidenceSweep() {
  TSweepResult sweep(TSweepPlan({2}), 720, 480);
  sweep.SchemaVersion = 3;
  sweep.Id = "3f2b8c1e-7d4a-4e91-b0c5-2a6f9e8d1c34";
  SetFacts(sweep);
  sweep.Status = TSweepStatus::Complete;
  for (int32_t index = 0; index < kRunsPerTest; ++index) {
    TRunResult& run = sweep.Runs[index];
    run.Status = TRunStatus::Measured;
    for (int32_t i = 0; i < kSamplesPerRun; ++i) {
      run.Samples[i] = {200 - 10 * index + 3 * i, 1.0 + 0.0625 * i};
    }
    run.SamplesDone = kSamplesPerRun;
    run.Rate = run.Samples[0].Rate();  // the best
    run.Verification = TVerification{0.5, 2048};
    run.Calibration = TCalibration{1.5e9 - 1e7 * index, 2, 0.03125};
  }
  for (int32_t i = 0; i < kSamplesPerRun; ++i) {
    sweep.Runs[0].Evidence.push_back({1.0625 + 0.0625 * i,
                                      2.0 + 0.125 * i,
                                      0.25 * i,
                                      2.125 + 0.125 * i,
                                      0.03125 * i,
                                      {2000.5, std::nullopt},
                                      {{"coretemp", "temp1", TSensorKind::TemperatureCelsius, 45.5},
                                       {"amdgpu", "freq1", TSensorKind::ClockMhz, 1800.0}}});
    sweep.Runs[1].Evidence.push_back({1.0625 + 0.0625 * i, 1.0, {}, {}, {}, {}, {}});
  }
  return sweep;
}

// A document's shape: each value replaced by its type's name, each array by the distinct
// shapes of its elements in order of appearance.
QJsonValue Shape(const QJsonValue& value) {
  if (value.isObject()) {
    QJsonObject shape;
    const QJsonObject object = value.toObject();
    for (auto field = object.begin(); field != object.end(); ++field) {
      shape[field.key()] = Shape(field.value());
    }
    return shape;
  }
  if (value.isArray()) {
    QJsonArray shapes;
    for (const QJsonValue& element : value.toArray()) {
      if (!shapes.contains(Shape(element))) {
        shapes.append(Shape(element));
      }
    }
    return shapes;
  }
  return value.isString()   ? "string"
         : value.isDouble() ? "number"
         : value.isBool()   ? "boolean"
                            : "null";
}

// A sweep with measured runs, a wrong-output run and runs not run has every field a
// document can hold: its file is the golden one, written by the writer this codec
// replaced, byte for byte; its shape is the schema's.
TEST(ResultJson, SchemaTwoIsTheGoldenFile) {
  const std::string written = ResultToJson(StoppedSweep());
  EXPECT_EQ(written, FixtureText("golden_v2.json"));
  const QJsonObject json = Json(written);
  EXPECT_EQ(QJsonDocument(Shape(json).toObject()).toJson().toStdString(),
            QJsonDocument(Json(FixtureText("result_v2_shape.json"))).toJson().toStdString());

  EXPECT_EQ(json["schemaVersion"].toInt(), 2);
  EXPECT_EQ(json["startTime"].toString(), "2026-12-15T08:10:00Z");
  EXPECT_EQ(json["host"]["memoryBytes"].toInteger(), 25769803776);
  const QJsonObject first = json["tests"][0]["runs"][0].toObject();
  EXPECT_EQ(first["candidatesPerSecond"].toDouble(), 100.0 * 3 * 720 * 480 * 9);
  EXPECT_EQ(first["samples"][3]["frames"].toInt(), 103);
  EXPECT_EQ(first["samples"][3]["fps"].toDouble(), 103 / 1.375);
  const QJsonObject wrong = json["tests"][1]["runs"][1].toObject();
  EXPECT_EQ(wrong["status"].toString(), "wrong output");
  EXPECT_EQ(wrong["verification"]["worstDifference"].toDouble(), 37.25);
  EXPECT_EQ(json["error"].toString(), wrong["message"].toString());
}

// Schema 3's golden file: the id, the intervals of rates and totals by their method, the
// evidence of each sample as it was, and each run's calibration. Read back, it is the same
// record, and written again the same bytes.
TEST(ResultJson, SchemaThreeKeepsTheIdEvidenceCalibrationAndIntervals) {
  const TSweepResult sweep = EvidenceSweep();
  const std::string written = ResultToJson(sweep);
  EXPECT_EQ(written, FixtureText("golden_v3.json"));
  const QJsonObject json = Json(written);
  EXPECT_EQ(json["schemaVersion"].toInt(), 3);
  EXPECT_EQ(json["id"].toString(), "3f2b8c1e-7d4a-4e91-b0c5-2a6f9e8d1c34");
  const QJsonObject run = json["tests"][0]["runs"][0].toObject();
  const QJsonObject interval = run["interval"].toObject();
  const QString method =
      "prediction of the next sweep from the samples and the calibration's "
      "drift, 95%";
  EXPECT_EQ(interval["method"].toString(), method);
  EXPECT_LT(interval["low"].toDouble(), run["fps"].toDouble());
  EXPECT_GT(interval["high"].toDouble(), run["fps"].toDouble());
  // The total's interval holds the total it is printed beside.
  const QJsonObject total = json["tests"][0]["totalScore"]["interval"].toObject();
  EXPECT_EQ(total["method"].toString(), method);
  EXPECT_LT(total["low"].toDouble(), json["tests"][0]["totalScore"]["score"].toDouble());
  EXPECT_GT(total["high"].toDouble(), json["tests"][0]["totalScore"]["score"].toDouble());
  const QJsonObject evidence = run["samples"][1]["evidence"].toObject();
  EXPECT_EQ(evidence["otherCpuSeconds"].toDouble(), 0.25);
  EXPECT_TRUE(evidence["processorClocksMhz"][1].isNull());
  EXPECT_EQ(evidence["sensors"][0]["kind"].toString(), "temperatureCelsius");
  EXPECT_FALSE(
      json["tests"][0]["runs"][1]["samples"][0]["evidence"].toObject().contains("otherCpuSeconds"));
  EXPECT_FALSE(json["tests"][0]["runs"][2]["samples"][0].toObject().contains("evidence"));
  EXPECT_EQ(run["calibration"]["threads"].toInt(), 2);

  const TResultRead read = ResultFromJson(written);
  ASSERT_TRUE(read.Result) << read.Error;
  EXPECT_EQ(*read.Result, sweep);
  EXPECT_EQ(ResultToJson(*read.Result), written);
}

// A calibration's filter speed, the program's build and the test slowdown are written and
// read back where they were taken; a record without them (above) is written as before.
TEST(ResultJson, KeepsTheCalibrationsFilterSpeedTheBuildAndTheSlowdown) {
  TSweepResult sweep = EvidenceSweep();
  sweep.Build = "e3f1277bc2c6d09c5d6c181f1285011462f243b6";
  sweep.SlowdownPercent = 20.0;
  for (TRunResult& run : sweep.Runs) {
    if (run.Calibration) {
      run.Calibration->FilterCandidatesPerSecond = 2.5e9 + run.Calibration->StepsPerSecond;
    }
  }
  const std::string written = ResultToJson(sweep);
  EXPECT_EQ(Json(written)["tests"][0]["runs"][1]["calibration"]["filterCandidatesPerSecond"],
            2.5e9 + 1.49e9);
  EXPECT_EQ(Json(written)["build"].toString(), "e3f1277bc2c6d09c5d6c181f1285011462f243b6");
  EXPECT_EQ(Json(written)["slowdownPercent"].toDouble(), 20.0);
  const TResultRead read = ResultFromJson(written);
  ASSERT_TRUE(read.Result) << read.Error;
  EXPECT_EQ(*read.Result, sweep);
}

// Schema 4 keeps the bands of each timed run's draw; a file of schema 3, which had none,
// reads as draws in one piece, and a band count below 1 is refused.
TEST(ResultJson, SchemaFourKeepsTheBandsOfEachRun) {
  TSweepResult sweep = EvidenceSweep();
  sweep.SchemaVersion = 4;
  sweep.Runs[0].Bands = 26;
  const std::string written = ResultToJson(sweep);
  const QJsonObject runs = Json(written)["tests"][0].toObject();
  EXPECT_EQ(runs["runs"][0]["bands"].toInt(), 26);
  EXPECT_EQ(runs["runs"][1]["bands"].toInt(), 1);
  const TResultRead read = ResultFromJson(written);
  ASSERT_TRUE(read.Result) << read.Error;
  EXPECT_EQ(*read.Result, sweep);

  const TResultRead older = ResultFromJson(FixtureText("golden_v3.json"));
  ASSERT_TRUE(older.Result) << older.Error;
  EXPECT_EQ(older.Result->Runs[0].Bands, 1);

  std::string none = written;
  none.replace(none.find("\"bands\": 26"), 12, "\"bands\": 0");
  EXPECT_FALSE(ResultFromJson(none).Result);
}

// Schema 5 keeps where each sample's time went, in the sample; a sample without phases has
// none, and a file of schema 4 has none at all.
TEST(ResultJson, SchemaFiveKeepsEachSamplesPhases) {
  TSweepResult sweep = EvidenceSweep();
  sweep.SchemaVersion = 5;
  sweep.Runs[0].Phases = {{3, 0.0625, 0.004, 0.05, 0.003}, {2, 0.05, 0.003, 0.04, 0.002}};
  const std::string written = ResultToJson(sweep);
  const QJsonObject run = Json(written)["tests"][0]["runs"][0].toObject();
  const QJsonObject phases = run["samples"][1]["phases"].toObject();
  EXPECT_EQ(phases["frames"].toInt(), 2);
  EXPECT_EQ(phases["wallSeconds"].toDouble(), 0.05);
  EXPECT_EQ(phases["uploadSeconds"].toDouble(), 0.003);
  EXPECT_EQ(phases["filterSeconds"].toDouble(), 0.04);
  EXPECT_EQ(phases["readBackSeconds"].toDouble(), 0.002);
  EXPECT_FALSE(run["samples"][2].toObject().contains("phases"));
  const TResultRead read = ResultFromJson(written);
  ASSERT_TRUE(read.Result) << read.Error;
  EXPECT_EQ(*read.Result, sweep);

  sweep.SchemaVersion = 4;
  const std::string older = ResultToJson(sweep);
  EXPECT_EQ(older.find("phases"), std::string::npos);
  const TResultRead olderRead = ResultFromJson(older);
  ASSERT_TRUE(olderRead.Result) << olderRead.Error;
  EXPECT_TRUE(olderRead.Result->Runs[0].Phases.empty());
}

// Schema 6 keeps the adapter's limits, a transfer by test, with a figure that is none left
// out, and gives each run with phases its shares of them (derived, so not read back), and the
// host clock the adapter's time can be read against; a file of schema 5 has neither, and
// transfers of more tests than the plan's are refused.
TEST(ResultJson, SchemaSixKeepsTheAdaptersLimits) {
  TSweepResult sweep = EvidenceSweep();
  sweep.SchemaVersion = 6;
  sweep.Runs[0].Phases = {{3, 0.0625, 0.004, 0.05, 0.003}, {2, 0.05, 0.003, 0.04, 0.002}};
  sweep.Limits = TAdapterLimits{1.5e9, {}, 0.25};
  for (int32_t p = 0; p < sweep.Plan.TestCount(); ++p) {
    sweep.Limits->Transfers.push_back({p, 691200 + p, 345600, 4.5e9 + p, 2.25e9});
  }
  sweep.Limits->Transfers[0].ReadBackBytesPerSecond.reset();
  sweep.Adapter.HostClock = "CLOCK_MONOTONIC";
  const std::string written = ResultToJson(sweep);
  EXPECT_EQ(Json(written)["adapter"].toObject()["hostClock"].toString(), "CLOCK_MONOTONIC");
  const QJsonObject limits = Json(written)["limits"].toObject();
  EXPECT_EQ(limits["candidatesPerSecond"].toDouble(), 1.5e9);
  EXPECT_EQ(limits["measuringSeconds"].toDouble(), 0.25);
  const QJsonObject first = limits["transfers"][0].toObject();
  EXPECT_EQ(first["uploadBytes"].toInteger(), 691200);
  EXPECT_EQ(first["uploadBytesPerSecond"].toDouble(), 4.5e9);
  EXPECT_FALSE(first.contains("readBackBytesPerSecond"));
  const QJsonObject run = Json(written)["tests"][0]["runs"][0].toObject();
  const QJsonObject shares = run["limitShares"].toObject();
  const std::optional<TLimitShares> expected = RunLimitShares(sweep, 0);
  ASSERT_TRUE(expected && expected->Filter && expected->Upload);
  EXPECT_EQ(shares["filter"].toDouble(), *expected->Filter);
  EXPECT_EQ(shares["upload"].toDouble(), *expected->Upload);
  EXPECT_FALSE(shares.contains("readBack"));
  EXPECT_FALSE(Json(written)["tests"][0]["runs"][1].toObject().contains("limitShares"));
  const TResultRead read = ResultFromJson(written);
  ASSERT_TRUE(read.Result) << read.Error;
  EXPECT_EQ(*read.Result, sweep);

  QJsonObject json = Json(written);
  QJsonObject moreLimits = json["limits"].toObject();
  QJsonArray transfers = moreLimits["transfers"].toArray();
  transfers.append(transfers[0]);
  moreLimits["transfers"] = transfers;
  json["limits"] = moreLimits;
  const TResultRead refused = ResultFromJson(QJsonDocument(json).toJson().toStdString());
  EXPECT_FALSE(refused.Result);
  EXPECT_NE(refused.Error.find("'limits.transfers' has more entries"), std::string::npos)
      << refused.Error;

  sweep.SchemaVersion = 5;
  const std::string older = ResultToJson(sweep);
  EXPECT_EQ(older.find("limits"), std::string::npos);
  EXPECT_EQ(older.find("limitShares"), std::string::npos);
  EXPECT_EQ(older.find("hostClock"), std::string::npos);
  const TResultRead olderRead = ResultFromJson(older);
  ASSERT_TRUE(olderRead.Result) << olderRead.Error;
  EXPECT_FALSE(olderRead.Result->Limits);
}

// Samples hundreds of orders of magnitude apart bound nothing: the run and its test's total
// are written without an interval (a JSON number cannot be infinite), and no reader takes
// them for a sweep: no device draws at such rates.
TEST(ResultJson, SamplesThatBoundNothingGiveNoInterval) {
  TSweepResult sweep = EvidenceSweep();
  sweep.Runs[0].Samples[1].Seconds = 1e-290;
  sweep.Runs[0].Samples[2].Seconds = 1e290;
  const std::string written = ResultToJson(sweep);
  const QJsonObject test = Json(written)["tests"][0].toObject();
  EXPECT_FALSE(test["runs"][0].toObject().contains("interval"));
  EXPECT_TRUE(test["runs"][1].toObject().contains("interval"));
  EXPECT_FALSE(test["totalScore"].toObject().contains("interval"));
  EXPECT_NE(ResultFromJson(written).Error.find("has a rate beyond what a device can draw"),
            std::string::npos);
}

// Each field of schema 3 is checked as the older ones are: the id, the evidence against
// the samples, the calibration, the intervals.
TEST(ResultJson, NamesWhatIsWrongInSchemaThree) {
  const QJsonObject golden = Json(FixtureText("golden_v3.json"));
  const auto firstRun = [](QJsonObject& json, const std::function<void(QJsonObject&)>& change) {
    QJsonObject test = json["tests"][0].toObject();
    QJsonArray runs = test["runs"].toArray();
    QJsonObject run = runs[0].toObject();
    change(run);
    runs[0] = run;
    test["runs"] = runs;
    json["tests"] = QJsonArray{test};
  };
  const auto firstEvidence = [&](QJsonObject& json,
                                 const std::function<void(QJsonObject&)>& change) {
    firstRun(json, [&](QJsonObject& run) {
      QJsonArray samples = run["samples"].toArray();
      QJsonObject sample = samples[0].toObject();
      QJsonObject evidence = sample["evidence"].toObject();
      change(evidence);
      sample["evidence"] = evidence;
      samples[0] = sample;
      run["samples"] = samples;
    });
  };
  const std::string run = "its run r=1 t=0 of Test3 Ver.110227B ";
  const struct {
    std::function<void(QJsonObject&)> Change;
    std::string Error;
  } cases[] = {
      {[](QJsonObject& json) { json.remove("id"); }, "'id' is missing or not of its type"},
      {[](QJsonObject& json) { json["id"] = "sweep 7"; }, "its id is not a UUID"},
      {[](QJsonObject& json) {
         QJsonObject adapter = json["adapter"].toObject();
         adapter["type"] = "gpu";
         json["adapter"] = adapter;
       },
       "'adapter.type' is 'gpu', not a kind of adapter this program knows"},
      {[&](QJsonObject& json) {
         firstEvidence(json, [](QJsonObject& e) { e["wallSeconds"] = -1.0; });
       },
       run + "has evidence with a negative or unknown time or clock"},
      {[&](QJsonObject& json) {
         firstEvidence(json, [](QJsonObject& e) { e["processorClocksMhz"] = QJsonArray{"fast"}; });
       },
       "'tests[0].runs[0].samples[0].evidence.processorClocksMhz' holds something other than "
       "numbers and nulls"},
      {[&](QJsonObject& json) {
         firstEvidence(json, [](QJsonObject& e) {
           e["sensors"] = QJsonArray{
               QJsonObject{{"device", "x"}, {"input", "fan1"}, {"kind", "rpm"}, {"value", 1.0}}};
         });
       },
       "'tests[0].runs[0].samples[0].evidence.sensors[0].kind' is 'rpm', not a kind of sensor "
       "this program knows"},
      {[&](QJsonObject& json) {
         firstRun(json, [](QJsonObject& run) {
           QJsonArray samples = run["samples"].toArray();
           QJsonObject sample = samples[3].toObject();
           sample.remove("evidence");
           samples[3] = sample;
           run["samples"] = samples;
         });
       },
       run + "has evidence of 3 samples, but 4 samples"},
      {[&](QJsonObject& json) {
         firstRun(json, [](QJsonObject& run) {
           run["calibration"] =
               QJsonObject{{"stepsPerSecond", 0.0}, {"threads", 2}, {"seconds", 1.0}};
         });
       },
       run + "has a calibration without steps, threads or time"},
      {[&](QJsonObject& json) {
         firstRun(json, [](QJsonObject& run) {
           QJsonObject calibration = run["calibration"].toObject();
           calibration["filterCandidatesPerSecond"] = -1.0;
           run["calibration"] = calibration;
         });
       },
       run + "has a calibration whose filter speed is not a positive number"},
      {[&](QJsonObject& json) {
         firstRun(json, [](QJsonObject& run) { run["interval"] = QJsonObject{{"low", 1.0}}; });
       },
       "'tests[0].runs[0].interval.high' is missing or not of its type"},
      {[&](QJsonObject& json) { firstRun(json, [](QJsonObject& run) { run["fps"] = 1e17; }); },
       run + "has a rate beyond what a device can draw"},
  };
  for (const auto& [change, error] : cases) {
    QJsonObject json = golden;
    change(json);
    EXPECT_EQ(ResultFromJson(QJsonDocument(json).toJson().toStdString()).Error,
              "not a taluvic result: " + error);
  }
}

TEST(ResultJson, AnUncheckedSweepSaysSo) {
  TSweepResult sweep = StoppedSweep();
  sweep.Verified = false;
  for (TRunResult& run : sweep.Runs) {
    run.Verification.reset();
  }
  const QJsonObject json = Json(ResultToJson(sweep));
  EXPECT_FALSE(json["verified"].toBool(true));
  const QJsonObject run = json["tests"][0]["runs"][0].toObject();
  EXPECT_EQ(run["status"].toString(), "measured");
  EXPECT_FALSE(run.contains("verification"));
}

// The golden file read and written again is the same bytes.
TEST(ResultJson, ReadsTheGoldenFileAndWritesItByteForByte) {
  const std::string golden = FixtureText("golden_v2.json");
  const TResultRead read = ResultFromJson(golden);
  ASSERT_TRUE(read.Result) << read.Error;
  EXPECT_EQ(ResultToJson(*read.Result), golden);
  const TSweepResult& result = *read.Result;
  EXPECT_EQ(result.Id, "");
  EXPECT_EQ(result.Status, TSweepStatus::Failed);
  EXPECT_EQ(result.Adapter.VendorId, 0x10005);
  EXPECT_EQ(result.Host->MemoryBytes, 25769803776);
  EXPECT_EQ(result.Runs[0].SamplesDone, kSamplesPerRun);
  EXPECT_EQ(result.Runs[0].Samples[3], (TSample{103, 1.375}));
  const TRunResult& wrong = result.Run({1, 0, 2});
  EXPECT_EQ(wrong.Status, TRunStatus::WrongOutput);
  EXPECT_EQ(wrong.Error, "WRONG_OUTPUT");
  EXPECT_EQ(wrong.Verification->WorstDifference, 37.25);
  EXPECT_EQ(result.Failure(), &wrong);
}

TEST(ResultJson, WritesBackTheDocumentItRead) {
  for (const char* name : {"complete.json", "failed.json"}) {
    const std::string original = FixtureText(name);
    const TResultRead read = ResultFromJson(original);
    ASSERT_TRUE(read.Result) << read.Error;
    EXPECT_EQ(Json(ResultToJson(*read.Result)), Json(original)) << name;
  }
  const TSweepResult complete = Fixture("complete.json");
  EXPECT_EQ(complete.Runs[0].SamplesDone, kSamplesPerRun);
  EXPECT_EQ(complete.Runs[1].SamplesDone, 0);
  EXPECT_EQ(complete.Host->MemoryBytes, 34359738368);
  const TSweepResult failed = Fixture("failed.json");
  EXPECT_FALSE(failed.Host);
  EXPECT_FALSE(failed.StartTime);
  EXPECT_EQ(failed.Runs[1].Status, TRunStatus::Failed);
  EXPECT_EQ(failed.Runs[1].Error, "D3DERR_DEVICELOST");
}

TEST(ResultJson, ReadsAndWritesTheFirstSchema) {
  // As taluvic-cli 0.1 wrote it: the adapter's name as "description", no schedule, no
  // samples, no candidate rate.
  std::string runs;
  for (int t = 0; t <= kMaxTemporal; ++t) {
    for (int r = kMinRadius; r <= kMaxRadius; ++r) {
      runs += std::string(runs.empty() ? "" : ",") + R"({"r": )" + std::to_string(r) +
              R"(, "t": )" + std::to_string(t) +
              (r == 1 && t == 0 ? R"(, "status": "measured", "fps": 10.5})"
                                : R"(, "status": "not run"})");
    }
  }
  const std::string json = R"({
      "schemaVersion": 1, "program": "taluvic-cli", "version": "0.1.0", "status": "stopped",
      "adapter": {"index": 0, "description": "llvmpipe", "uuid": "6d657361-0000"},
      "frameSize": {"width": 12, "height": 6}, "sampleSeconds": 0.01,
      "tests": [{"name": "Test3 Ver.110227B", "catalogueRow": 2, "blockScores": [],
                 "runs": [)" +
                           runs + "]}]}";
  const TResultRead read = ResultFromJson(json);
  ASSERT_TRUE(read.Result) << read.Error;
  EXPECT_EQ(read.Result->SchemaVersion, 1);
  EXPECT_EQ(read.Result->Adapter.Name, "llvmpipe");
  EXPECT_EQ(read.Result->Plan.Schedule(), std::vector<int32_t>{2});
  EXPECT_EQ(read.Result->Runs[0].Rate, 10.5);
  EXPECT_FALSE(read.Result->Verified);
  EXPECT_EQ(Json(ResultToJson(*read.Result)), Json(json));
}

TEST(ResultJson, NamesWhatIsWrong) {
  QJsonObject noSize = Json(FixtureText("complete.json"));
  noSize.remove("frameSize");
  EXPECT_EQ(ResultFromJson(QJsonDocument(noSize).toJson().toStdString()).Error,
            "not a taluvic result: 'frameSize' is missing or not of its type");
  EXPECT_NE(ResultFromJson(R"({"hello": 1})").Error.find("'schemaVersion'"), std::string::npos);
  // Past the year 2261 the clock cannot hold the time.
  for (const char* start : {"2261-12-31T23:59:59Z", "4052-12-15T20:31:02Z"}) {
    QJsonObject started = Json(FixtureText("complete.json"));
    started["startTime"] = start;
    EXPECT_EQ(ResultFromJson(QJsonDocument(started).toJson().toStdString()).Error.empty(),
              std::string_view(start).starts_with("2261"))
        << start;
  }

  QTemporaryDir dir;
  const std::string notJson = dir.filePath("notes.txt").toStdString();
  std::ofstream(notJson) << "the rates were fine";
  EXPECT_NE(ReadResultFile(notJson).Error.find("is not JSON"), std::string::npos);
  EXPECT_NE(ReadResultFile(dir.filePath("missing.json").toStdString()).Error.find("cannot read"),
            std::string::npos);
}

}  // namespace
