/*
 * Checks the JSON document that TJsonReport makes of a sweep, with no device and no measuring.
 * StoppedSweep, Adapter and kHost supply fixed input, so each expected value can be worked out by
 * hand. One test reduces the document with Shape and compares it with a golden file, then
 * spot-checks values that a shape cannot show. The other strips the verification from the same
 * sweep and checks how the document reports that.
 */
#include "json_report.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include "output_check.h"

namespace {

// A sweep of Tests 2 and 3 that stopped at the second run of Test3, whose output was
// wrong: measured runs, a wrong-output run and runs not run.
TSweepResult StoppedSweep() {
  TSweepResult sweep(TSweepPlan({1, 2}), 720, 480, "720x480", "llvmpipe (LLVM 15.0.6, 256 bits)");
  sweep.Status = TSweepStatus::Failed;
  sweep.StartTime = std::chrono::system_clock::time_point(std::chrono::seconds(1797322200));
  sweep.DurationSeconds = 123.5;
  // Test2 takes the first 12 runs, so index 12 is the first run of Test3 and the wrong run at 13
  // appears in the document as tests[1].runs[1]. Runs after 13 stay as the constructor left them.
  for (int32_t index = 0; index < 13; ++index) {
    TRunResult& run = sweep.Runs[index];
    run.Status = TRunStatus::Measured;
    for (int32_t i = 0; i < kSamplesPerRun; ++i) {
      // Steps of 0.125 s are exact in binary, so the tests can compare doubles for equality. Run
      // 0, sample 3 is 103 frames in 1.375 s.
      run.Samples[i] = {100 + index + i, 1.0 + 0.125 * i};
    }
    run.SamplesDone = kSamplesPerRun;
    run.Rate = run.Samples[0].Rate();
    run.Verification = TVerification{0.5, 2048};
  }
  sweep.Runs[13] = WrongOutputRun("PS3T0", 2, 0, {37.25, 2048, 3, 0, 2});
  return sweep;
}

D3DADAPTER_IDENTIFIER9 Adapter() {
  D3DADAPTER_IDENTIFIER9 adapter{};
  adapter.Description = "llvmpipe (LLVM 15.0.6, 256 bits)";
  adapter.VendorId = 0x10005;
  adapter.DeviceId = 0;
  adapter.DeviceIdentifier = {0x6d, 0x65, 0x73, 0x61, 0x32, 0x32, 0x2e, 0x33,
                              0x2e, 0x36, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  adapter.Kind = D3DADAPTERKIND::Cpu;
  adapter.Driver = "llvmpipe";
  adapter.DriverVersion = "Mesa 22.3.6 (LLVM 15.0.6)";
  adapter.ApiVersion = "1.3.230";
  return adapter;
}

const THostFacts kHost{"Intel(R) Xeon(R) CPU @ 2.00GHz", 2, 25769803776,
                       "Debian GNU/Linux 12 (bookworm)", "6.1.0-28-amd64"};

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
      // Runs with different fields each leave their own shape, while repeats collapse: [1, 2, "a"]
      // gives ["number", "string"], and an empty array stays empty.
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

// The schema's shape is the golden file's: a sweep with measured runs, a wrong-output run
// and runs not run has every field a document can hold.
TEST(JsonReport, SchemaTwoHasTheShapeOfTheGoldenFile) {
  const QJsonObject json =
      TJsonReport("taluvic-cli", 0, Adapter(), kHost, 1.0, "0.1.0").ToJson(StoppedSweep());
  QFile golden(TALUVIC_APP_FIXTURES "/result_v2_shape.json");
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
  // Both sides go through toJson, so the golden file's whitespace does not matter, but the order
  // of shapes within an array does.
  EXPECT_EQ(QJsonDocument(Shape(json).toObject()).toJson().toStdString(),
            QJsonDocument::fromJson(golden.readAll()).toJson().toStdString());

  EXPECT_EQ(json["schemaVersion"].toInt(), 2);
  EXPECT_EQ(json["startTime"].toString(), "2026-12-15T08:10:00Z");
  // 24 GiB does not fit in an int, hence toInteger.
  EXPECT_EQ(json["host"]["memoryBytes"].toInteger(), 25769803776);
  const QJsonObject first = json["tests"][0]["runs"][0].toObject();
  // Run 0 has a rate of 100 / 1.0 s, which gives 933120000.
  EXPECT_EQ(first["candidatesPerSecond"].toDouble(), 100.0 * 3 * 720 * 480 * 9);
  EXPECT_EQ(first["samples"][3]["frames"].toInt(), 103);
  EXPECT_EQ(first["samples"][3]["fps"].toDouble(), 103 / 1.375);
  const QJsonObject wrong = json["tests"][1]["runs"][1].toObject();
  EXPECT_EQ(wrong["status"].toString(), "wrong output");
  EXPECT_EQ(wrong["verification"]["worstDifference"].toDouble(), 37.25);
  EXPECT_EQ(json["error"].toString(), wrong["message"].toString());
}

TEST(JsonReport, AnUncheckedSweepSaysSo) {
  TSweepResult sweep = StoppedSweep();
  sweep.Verified = false;
  for (TRunResult& run : sweep.Runs) {
    run.Verification.reset();
  }
  const QJsonObject json =
      TJsonReport("taluvic-cli", 0, Adapter(), kHost, 1.0, "0.1.0").ToJson(sweep);
  // The default of true makes a missing field fail here too.
  EXPECT_FALSE(json["verified"].toBool(true));
  const QJsonObject run = json["tests"][0]["runs"][0].toObject();
  EXPECT_EQ(run["status"].toString(), "measured");
  EXPECT_FALSE(run.contains("verification"));
}

}  // namespace
