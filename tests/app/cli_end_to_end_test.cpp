// SPDX-License-Identifier: Apache-2.0
// Runs the shipped taluvic-cli on the test adapter with the validation layer on:
// small frames, short samples.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include "d3d9/com_ptr.h"
#include "d3d9/d3d9.h"
#include "read_result_file.h"
#include "result_json.h"
#include "results_store.h"
#include "store_schema.h"
#include "sweep_report.h"
#include "validation.h"

namespace {

constexpr int kTimeoutMs = 600'000;

// The line on how far a sweep's rates can be trusted: steady, unsteady, or the machine was
// busy (as it may be with tests run side by side).
constexpr const char* kTrustLine =
    R"(taluvic-cli: (steady: every rate within ±\d+%|)"
    R"(unsteady: rates within ±\d+% though no other process was busy|)"
    R"(the machine was busy during \d+ )"
    R"(runs? \(other processes used \d+% of the processor(; its speed fell \d+%)?\): these )"
    R"(rates may be low))";

// The line on how close the runs came to the adapter's own limits, each part where it has a
// share (at small frames a copy may be too short to give the bandwidth a figure).
constexpr const char* kLimitsLine =
    R"(^taluvic-cli: (filter at \d+% of this device's arithmetic peak)?(; )?)"
    R"(((upload|read-back) at \d+%( and read-back at \d+%)? of its bandwidth)?$)";

struct TCliRun {
  int ExitCode;
  std::vector<std::string> Lines;
  std::string Errors;
};

QProcessEnvironment Environment(const QString& locale) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TALUVIC_VALIDATION", "1");
  env.insert("LC_ALL", locale);
  return env;
}

TCliRun Finish(QProcess& process) {
  EXPECT_TRUE(process.waitForFinished(kTimeoutMs));
  TCliRun run{process.exitCode(), {}, process.readAllStandardError().toStdString()};
  for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
    run.Lines.push_back(line.toStdString());
  }
  run.Lines.pop_back();  // after the last newline
  EXPECT_EQ(run.Errors.find("Vulkan validation:"), std::string::npos) << run.Errors;
  return run;
}

void Start(QProcess& process, const QStringList& args, const QString& locale = "C",
           const QString& fault = {}, const QString& program = TALUVIC_CLI) {
  QProcessEnvironment env = Environment(locale);
  if (!fault.isEmpty()) {
    env.insert("TALUVIC_FAULT", fault);
  }
  process.setProcessEnvironment(env);
  process.start(program, args);
}

TCliRun RunCli(const QStringList& args, const QString& locale = "C", const QString& fault = {},
               const QString& program = TALUVIC_CLI) {
  QProcess process;
  Start(process, args, locale, fault, program);
  return Finish(process);
}

QJsonObject ReadJson(const QString& fileName) {
  QFile file(fileName);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  return document.object();
}

size_t CountPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::count_if(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
}

// The adapter the device tests use (the first Vulkan adapter, or TALUVIC_TEST_ADAPTER):
// its index and the arguments that choose it. The CPU device has tests of its own.
UINT TestAdapterIndex() {
  static const UINT index = [] {
    const auto d3d = ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
    return d3d ? ChooseTestAdapter(*d3d) : D3DADAPTER_DEFAULT;
  }();
  return index;
}

// Small frames, short samples, the test adapter.
QStringList Quick() {
  return {"--size", "12x6",      "--sample-seconds",
          "0.01",   "--adapter", QString::number(TestAdapterIndex())};
}

TEST(CliEndToEnd, CompleteReportAndJsonAgree) {
  QTemporaryDir dir;
  const QString jsonFile = dir.filePath("result.json");
  const TCliRun run = RunCli(Quick() + QStringList{"--json", jsonFile});
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;

  // The sweep: per test a start line, 3 blocks of 7 lines, a total and a blank;
  // then the adapter line, 12 rows, the rule and the totals row.
  ASSERT_EQ(run.Lines.size(), 3u * 24 + 15);
  const std::vector<std::string> sweep(run.Lines.begin(), run.Lines.begin() + 72);
  EXPECT_EQ(CountPrefix(sweep, "Radius("), 36u);
  EXPECT_EQ(CountPrefix(sweep, "Score: "), 9u);
  EXPECT_EQ(CountPrefix(sweep, "["), 3u);
  EXPECT_EQ(sweep[0], "Test2 Ver.110227A Start");
  EXPECT_EQ(sweep[24], "Test3 Ver.110227B Start ");
  EXPECT_EQ(sweep[48], "Test4 Ver.110423C Start ");
  const std::string& adapterLine = run.Lines[72];
  EXPECT_TRUE(adapterLine.starts_with("[") && adapterLine.ends_with("  12x6]")) << adapterLine;
  EXPECT_EQ(CountPrefix({run.Lines.begin() + 73, run.Lines.begin() + 85}, "Radius("), 12u);
  EXPECT_EQ(run.Lines[85], std::string(47, '-'));
  EXPECT_EQ(run.Lines[86].rfind("TotalScore ", 0), 0u);

  // The result file, of this program's schema, field by field.
  const QJsonObject json = ReadJson(jsonFile);
  EXPECT_EQ(json["schemaVersion"].toInt(), kResultSchemaVersion);
  EXPECT_TRUE(std::regex_match(json["id"].toString().toStdString(),
                               std::regex(R"([0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12})")));
  EXPECT_EQ(json["program"].toString(), "taluvic-cli");
  EXPECT_FALSE(json["version"].toString().isEmpty());
  EXPECT_EQ(json["status"].toString(), "complete");
  EXPECT_FALSE(json.contains("error"));
  EXPECT_TRUE(std::regex_match(json["startTime"].toString().toStdString(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")))
      << json["startTime"].toString().toStdString();
  const double duration = json["durationSeconds"].toDouble();
  EXPECT_TRUE(duration > 36 * 4 * 0.01 && duration < 600) << duration;
  EXPECT_EQ(json["frameSize"].toObject(), (QJsonObject{{"width", 12}, {"height", 6}}));
  EXPECT_EQ(json["sampleSeconds"].toDouble(), 0.01);
  EXPECT_TRUE(json["verified"].toBool());
  EXPECT_EQ(json["schedule"].toArray(), (QJsonArray{1, 2, 3}));
  const QJsonObject adapter = json["adapter"].toObject();
  EXPECT_EQ(adapter["index"].toInt(-1), static_cast<int>(TestAdapterIndex()));
  EXPECT_EQ("[" + adapter["name"].toString().toStdString() + "  12x6]", adapterLine);
  EXPECT_TRUE(QStringList({"discrete", "integrated", "virtual", "processor", "cpu", "other"})
                  .contains(adapter["type"].toString()));
  EXPECT_TRUE(adapter["vendorId"].isDouble() && adapter["deviceId"].isDouble());
  EXPECT_TRUE(adapter["driverName"].isString());
  EXPECT_FALSE(adapter["driverVersion"].toString().isEmpty());
  EXPECT_TRUE(std::regex_match(adapter["apiVersion"].toString().toStdString(),
                               std::regex(R"(1\.\d+\.\d+)")));
  EXPECT_TRUE(std::regex_match(adapter["uuid"].toString().toStdString(),
                               std::regex(R"([0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12})")));
  EXPECT_TRUE(QStringList({"CLOCK_MONOTONIC", "none"}).contains(adapter["hostClock"].toString()))
      << adapter["hostClock"].toString().toStdString();
  const QJsonObject host = json["host"].toObject();
  EXPECT_FALSE(host["processor"].toString().isEmpty());
  EXPECT_GE(host["logicalCores"].toInt(), 1);
  EXPECT_GT(host["memoryBytes"].toDouble(), 0);
  EXPECT_FALSE(host["os"].toString().isEmpty());
  EXPECT_FALSE(host["kernel"].toString().isEmpty());
  const QJsonArray tests = json["tests"].toArray();
  ASSERT_EQ(tests.size(), 3);

  // Every Radius line of the sweep against the same run in the file.
  const std::regex radiusLine(R"(Radius\((\d),(\d)\) *(\d+\.\d\d)fps)");
  for (int p = 0; p < 3; ++p) {
    const QJsonObject test = tests[p].toObject();
    EXPECT_EQ(test["catalogueRow"].toInt(), p + 1);
    const QJsonArray runs = test["runs"].toArray();
    ASSERT_EQ(runs.size(), 12);
    for (int k = 0; k < 12; ++k) {
      const std::string& text = sweep[p * 24 + 1 + (k / 4) * 7 + k % 4];
      std::smatch match;
      ASSERT_TRUE(std::regex_match(text, match, radiusLine)) << text;
      const QJsonObject measured = runs[k].toObject();
      EXPECT_EQ(measured["status"].toString(), "measured");
      const int r = std::stoi(match[1]);
      const int t = std::stoi(match[2]);
      EXPECT_EQ(measured["r"].toInt(), r);
      EXPECT_EQ(measured["t"].toInt(), t);
      const double fps = measured["fps"].toDouble();
      EXPECT_TRUE(std::isfinite(fps) && fps > 0) << text;
      EXPECT_NEAR(fps, std::stod(match[3]), 0.005 + 1e-9) << text;
      EXPECT_DOUBLE_EQ(measured["candidatesPerSecond"].toDouble(),
                       fps * 3 * 12 * 6 * (2 * t + 1) * (2 * r + 1) * (2 * r + 1));
      // The four samples, the best of which is the run's rate.
      const QJsonArray samples = measured["samples"].toArray();
      ASSERT_EQ(samples.size(), 4) << text;
      double best = 0;
      for (const QJsonValue& value : samples) {
        const QJsonObject sample = value.toObject();
        EXPECT_GE(sample["frames"].toInt(), 1);
        EXPECT_GE(sample["seconds"].toDouble(), 0.01);
        EXPECT_DOUBLE_EQ(sample["fps"].toDouble(),
                         sample["frames"].toInt() / sample["seconds"].toDouble());
        best = std::max(best, sample["fps"].toDouble());
      }
      EXPECT_EQ(best, fps) << text;
      // What this machine did during each sample, its speed before the run, and the rate's
      // interval, where the next sweep's rate would lie: around the best sample.
      for (const QJsonValue& value : samples) {
        const QJsonObject evidence = value["evidence"].toObject();
        EXPECT_GT(evidence["wallSeconds"].toDouble(), 0.0) << text;
        EXPECT_GT(evidence["processCpuSeconds"].toDouble(), 0.0) << text;
      }
      EXPECT_GT(measured["calibration"]["stepsPerSecond"].toDouble(), 0.0) << text;
      EXPECT_LT(measured["interval"]["low"].toDouble(), fps) << text;
      EXPECT_GT(measured["interval"]["high"].toDouble(), fps) << text;
      // 12 x 6 frames: the check covers the whole output, 9 x 6 or 18 x 3 texels.
      const QJsonObject verification = measured["verification"].toObject();
      EXPECT_LE(verification["worstDifference"].toDouble(2.0), 1.0) << text;
      EXPECT_EQ(verification["samplesCompared"].toInt(), 216) << text;
    }
    EXPECT_EQ(test["blockScores"].toArray().size(), 3);
    const std::string total = std::to_string(test["totalScore"].toObject()["rounded"].toInteger());
    EXPECT_EQ(sweep[p * 24 + 22].substr(sweep[p * 24 + 22].size() - total.size()), total);
  }
  // How steady the measurement was and how far to trust it, on standard error.
  EXPECT_TRUE(std::regex_search(
      run.Errors, std::regex(R"(taluvic-cli: largest spread between a run's best and worst )"
                             R"(sample: \d+\.\d% \(Test\d Ver\.\w+ r=\d t=\d, )")))
      << run.Errors;
  EXPECT_TRUE(std::regex_search(run.Errors, std::regex(kTrustLine))) << run.Errors;
  EXPECT_TRUE(std::regex_search(
      run.Errors, std::regex(R"(taluvic-cli: where the time goes: filter \d+%, upload \d+%, )"
                             R"(read-back \d+%, host \d+%\n)")))
      << run.Errors;
  // The adapter's limits, measured once before the first run: the peak, and a transfer for
  // each test; the runs' shares of them after the sweep.
  const QJsonObject limits = json["limits"].toObject();
  EXPECT_GT(limits["candidatesPerSecond"].toDouble(), 0.0);
  EXPECT_EQ(limits["transfers"].toArray().size(), 3);
  EXPECT_TRUE(std::regex_search(
      run.Errors, std::regex(R"(\ntaluvic-cli: filter at \d+% of this device's arithmetic peak)")))
      << run.Errors;
  // Every sample of every run has its phases, the first's of one pass at least, and the
  // device's time for them lies within the host's (a percent over it is left to the two
  // clocks' difference).
  for (const QJsonValue test : json["tests"].toArray()) {
    for (const QJsonValue runJson : test.toObject()["runs"].toArray()) {
      const QJsonArray samples = runJson.toObject()["samples"].toArray();
      EXPECT_GE(samples[0].toObject()["phases"].toObject()["frames"].toInt(), 1);
      for (const QJsonValue sample : samples) {
        const QJsonObject phases = sample.toObject()["phases"].toObject();
        ASSERT_TRUE(phases.contains("frames"));
        const double device = phases["uploadSeconds"].toDouble() +
                              phases["filterSeconds"].toDouble() +
                              phases["readBackSeconds"].toDouble();
        EXPECT_EQ(phases["filterSeconds"].toDouble() > 0.0, phases["frames"].toInt() > 0);
        EXPECT_LE(device, 1.01 * phases["wallSeconds"].toDouble());
      }
    }
  }
}

// A build whose PS2T1 weighs wrongly: its first run fails the check before timing, the
// sweep ends there with one message and no rate for it, and the exit status is 1. Without
// the check the same build is timed to the end, unverified.
TEST(CliEndToEnd, AWrongKernelEndsTheSweepWithWrongOutput) {
  QTemporaryDir dir;
  const QString jsonFile = dir.filePath("result.json");
  // On the test adapter: the faulty kernel exists as SPIR-V only.
  const QStringList args = {
      "--size", "64x32",  "--sample-seconds", "0.01",      "--tests",
      "1",      "--json", jsonFile,           "--adapter", QString::number(TestAdapterIndex())};
  const TCliRun checked = RunCli(args, "C", {}, TALUVIC_CLI_WRONG_KERNEL);
  EXPECT_EQ(checked.ExitCode, 1) << checked.Errors;
  // The t = 0 block, then nothing: no line for PS2T1.
  ASSERT_EQ(checked.Lines.size(), 8u);
  EXPECT_EQ(checked.Lines[4].rfind("Radius(4,0)", 0), 0u);
  EXPECT_EQ(checked.Lines[6].rfind("Score: ", 0), 0u);
  const std::string message = "PS2T1 (r=1, t=1) gives wrong output: ";
  EXPECT_NE(checked.Errors.find("taluvic-cli: Wrong output: " + message), std::string::npos)
      << checked.Errors;
  EXPECT_NE(checked.Errors.find(" steps of the 16-bit scale from the reference model at output "
                                "texel "),
            std::string::npos);
  QJsonObject json = ReadJson(jsonFile);
  EXPECT_EQ(json["status"].toString(), "failed");
  EXPECT_TRUE(json["error"].toString().toStdString().starts_with(message));
  QJsonArray runs = json["tests"][0]["runs"].toArray();
  const QJsonObject wrong = runs[4].toObject();
  EXPECT_EQ(wrong["status"].toString(), "wrong output");
  EXPECT_EQ(wrong["error"].toString(), "WRONG_OUTPUT");
  EXPECT_EQ(wrong["message"].toString(), json["error"].toString());
  EXPECT_FALSE(wrong.contains("fps") || wrong.contains("samples"));
  EXPECT_GT(wrong["verification"]["worstDifference"].toDouble(), 1.0);
  // The corner blocks' 2048 and the scatter's.
  EXPECT_GT(wrong["verification"]["samplesCompared"].toInt(), 2048);
  EXPECT_EQ(runs[5].toObject()["status"].toString(), "not run");

  const TCliRun unchecked =
      RunCli(args + QStringList{"--no-verify"}, "C", {}, TALUVIC_CLI_WRONG_KERNEL);
  EXPECT_EQ(unchecked.ExitCode, 0) << unchecked.Errors;
  json = ReadJson(jsonFile);
  EXPECT_EQ(json["status"].toString(), "complete");
  EXPECT_FALSE(json["verified"].toBool(true));
  runs = json["tests"][0]["runs"].toArray();
  EXPECT_EQ(runs[4].toObject()["status"].toString(), "measured");
  for (const QJsonValue& run : runs) {
    EXPECT_FALSE(run.toObject().contains("verification"));
  }
}

// The mock driver makes a device and runs every call but draws nothing: the check before
// timing refuses the first run, and the sweep ends there without a rate.
TEST(CliEndToEnd, ASweepOnTheMockDriverEndsWithWrongOutput) {
  if (!QFileInfo::exists(TALUVIC_MOCK_ICD)) {
    GTEST_SKIP() << "no manifest of the Khronos mock driver at " << TALUVIC_MOCK_ICD
                 << ": it is written at configure time when chromium's "
                    "/usr/lib/chromium/libVkICD_mock_icd.so is installed";
  }
  QTemporaryDir dir;
  const QString jsonFile = dir.filePath("result.json");
  QProcess process;
  QProcessEnvironment env = Environment("C");
  env.insert("VK_ICD_FILENAMES", TALUVIC_MOCK_ICD);
  process.setProcessEnvironment(env);
  process.start(TALUVIC_CLI, {"--adapter", "0", "--size", "12x6", "--sample-seconds", "0.01",
                              "--tests", "1", "--json", jsonFile, "--no-store"});
  const TCliRun run = Finish(process);
  EXPECT_EQ(run.ExitCode, 1) << run.Errors;
  EXPECT_NE(run.Errors.find("taluvic-cli: Wrong output: PS2T0 (r=1, t=0) gives wrong output: "),
            std::string::npos)
      << run.Errors;
  EXPECT_EQ(CountPrefix(run.Lines, "Radius("), 0u);
  const QJsonObject json = ReadJson(jsonFile);
  EXPECT_EQ(json["adapter"]["name"].toString(), "Vulkan Mock Device");
  EXPECT_EQ(json["status"].toString(), "failed");
  const QJsonArray runs = json["tests"][0]["runs"].toArray();
  ASSERT_FALSE(runs.isEmpty());
  EXPECT_EQ(runs[0].toObject()["status"].toString(), "wrong output");
  for (const QJsonValue& each : runs) {
    EXPECT_FALSE(each.toObject().contains("fps"));
  }
  EXPECT_EQ(runs[1].toObject()["status"].toString(), "not run");
}

// A PS2T0 right within 32 texels of every edge of its output and wrong further in, where
// the corner blocks do not reach, is refused before timing on every kind of device: the
// run ends with wrong output at a texel of the interior, no rate, exit status 1. A Vulkan
// implementation whose manifest is missing is a skip that says so.
struct TInteriorCase {
  const char* Name;
  const char* AdapterName;  // in --list-adapters; the CPU device is picked by its UUID
  const char* Icd;          // the Vulkan implementation's manifest, the only one loaded
};

void PrintTo(const TInteriorCase& c, std::ostream* os) {
  *os << c.Name;
}

class WrongInteriorTest : public ::testing::TestWithParam<TInteriorCase> {};

// The index of the first adapter `list` (--list-adapters) names with `name`, or empty.
QString AdapterIndexNamed(const std::vector<std::string>& list, const std::string& name) {
  for (const std::string& line : list) {
    if (line.find(name) != std::string::npos) {
      return QString::fromStdString(line.substr(0, line.find(' ')));
    }
  }
  return {};
}

TEST_P(WrongInteriorTest, IsRefusedBeforeTiming) {
  const TInteriorCase& c = GetParam();
  QProcessEnvironment env = Environment("C");
  if (*c.Icd) {
    if (!QFileInfo::exists(c.Icd)) {
      GTEST_SKIP() << c.Name << " is not installed: no " << c.Icd;
    }
    env.insert("VK_ICD_FILENAMES", c.Icd);
  }
  QString adapter = "74616c75-7669-632d-6370-752d64657600";
  if (*c.AdapterName) {
    QProcess list;
    list.setProcessEnvironment(env);
    list.start(TALUVIC_CLI_WRONG_INTERIOR, {"--list-adapters"});
    adapter = AdapterIndexNamed(Finish(list).Lines, c.AdapterName);
    ASSERT_FALSE(adapter.isEmpty()) << "no adapter named " << c.AdapterName;
  }
  QTemporaryDir dir;
  const QString jsonFile = dir.filePath("result.json");
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(TALUVIC_CLI_WRONG_INTERIOR,
                {"--size", "160x96", "--sample-seconds", "0.01", "--tests", "1", "--json", jsonFile,
                 "--adapter", adapter, "--no-store"});
  const TCliRun run = Finish(process);
  EXPECT_EQ(run.ExitCode, 1) << run.Errors;
  EXPECT_EQ(CountPrefix(run.Lines, "Radius("), 0u);
  std::smatch texel;
  ASSERT_TRUE(std::regex_search(
      run.Errors, texel,
      std::regex(R"(taluvic-cli: Wrong output: PS2T0 \(r=1, t=0\) gives wrong output: .* at )"
                 R"(output texel (\d+),(\d+) )")))
      << run.Errors;
  // The output is 120 x 96 texels.
  const int x = std::stoi(texel[1]);
  const int y = std::stoi(texel[2]);
  EXPECT_TRUE(x >= 32 && x < 120 - 32 && y >= 32 && y < 96 - 32) << x << "," << y;
  const QJsonObject wrong = ReadJson(jsonFile)["tests"][0]["runs"][0].toObject();
  EXPECT_EQ(wrong["status"].toString(), "wrong output");
  EXPECT_FALSE(wrong.contains("fps") || wrong.contains("samples"));
  EXPECT_GT(wrong["verification"]["worstDifference"].toDouble(), 1000.0);
}

INSTANTIATE_TEST_SUITE_P(
    CliEndToEnd, WrongInteriorTest,
    ::testing::Values(TInteriorCase{"CpuDevice", "", ""},
                      TInteriorCase{"Lavapipe", "llvmpipe", TALUVIC_LAVAPIPE_ICD},
                      TInteriorCase{"SwiftShader", "SwiftShader", TALUVIC_SWIFTSHADER_ICD}),
    [](const ::testing::TestParamInfo<TInteriorCase>& info) { return info.param.Name; });

// The whole sweep on the CPU device, picked by its UUID, whatever the default adapter.
TEST(CliEndToEnd, CompleteSweepOnTheCpuDevice) {
  const TCliRun run =
      RunCli(Quick() + QStringList{"--adapter", "74616c75-7669-632d-6370-752d64657600"});
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  ASSERT_EQ(run.Lines.size(), 3u * 24 + 15);
  EXPECT_EQ(CountPrefix(run.Lines, "Radius("), 36u + 12u);
  EXPECT_TRUE(std::regex_search(run.Lines[72], std::regex(R"(^\[.* threads, .*\)  12x6\]$)")))
      << run.Lines[72];
  EXPECT_NE(run.Errors.find("is the processor, not a GPU"), std::string::npos) << run.Errors;
}

// Under the test slowdown the CPU device names it and the sweep records it.
TEST(CliEndToEnd, TheTestSlowdownIsNamedAndRecorded) {
  QTemporaryDir dir;
  const QString jsonFile = dir.filePath("slowed.json");
  QProcess process;
  QProcessEnvironment env = Environment("C");
  env.insert("TALUVIC_SLOWDOWN", "20");
  process.setProcessEnvironment(env);
  process.start(TALUVIC_CLI, {"--size", "12x6", "--sample-seconds", "0.01", "--adapter",
                              "74616c75-7669-632d-6370-752d64657600", "--tests", "1", "--json",
                              jsonFile, "--no-store"});
  const TCliRun run = Finish(process);
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_NE(run.Errors.find("taluvic-cli: note: TALUVIC_SLOWDOWN=20: the CPU device filters 20% "
                            "of every pass's rows once more"),
            std::string::npos)
      << run.Errors;
  EXPECT_EQ(ReadJson(jsonFile)["slowdownPercent"].toDouble(), 20.0);
}

TEST(CliEndToEnd, EveryCatalogueRowWithTheLocaleSeparator) {
  const TCliRun run = RunCli(Quick() + QStringList{"--tests", "0,1,2,3"}, "de_DE.UTF-8");
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  ASSERT_EQ(run.Lines.size(), 4u * 24 + 15);
  EXPECT_EQ(run.Lines[0], "Test1 Ver.110220 Start");
  EXPECT_EQ(run.Lines[24], "Test2 Ver.110227A Start ");
  // Four columns of 11 characters, joined by commas, and a decimal comma in each rate.
  const std::string& row = run.Lines[4 * 24 + 1];
  EXPECT_EQ(row.size(), 11u + 4 * 11 + 3) << row;
  EXPECT_TRUE(std::regex_match(row, std::regex(R"(Radius\(1,0\)( *\d+,\d\dfps,){3} *\d+,\d\dfps)")))
      << row;
  EXPECT_EQ(run.Lines[4 * 24 + 13], std::string(11 + 4 * 12, '-'));
  EXPECT_TRUE(std::regex_match(run.Lines.back(), std::regex(R"(TotalScore ( *\d+,){3} *\d+)")))
      << run.Lines.back();
}

// The lines of standard error but the notes: the adapter is not a GPU, how steady the
// measurement was, how far to trust it, where the time went and how close it came to the
// adapter's limits.
std::vector<std::string> ErrorLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::istringstream stream(text); std::getline(stream, line);) {
    if (!line.starts_with("taluvic-cli: note: ") &&
        !line.starts_with("taluvic-cli: largest spread ") &&
        !line.starts_with("taluvic-cli: where the time goes: ") &&
        !std::regex_search(line, std::regex(kLimitsLine)) &&
        !std::regex_search(line, std::regex(kTrustLine))) {
      lines.push_back(line);
    }
  }
  return lines;
}

// A device call that fails other than by losing the device, in setup or in the timed pass,
// ends the sweep at that run:
// one message, status 1, and the file holds the failure and exactly the rates printed.
TEST(CliEndToEnd, AFailedDeviceCallEndsTheSweepWithOneMessage) {
  struct TCase {
    QString Fault;
    std::string Message;
  };
  const TCase cases[] = {
      {"UpdateSurface:3:D3DERR_INVALIDCALL", "D3DERR_INVALIDCALL in UpdateSurface"},
      {"DrawPrimitive:3:D3DERR_DRIVERINTERNALERROR",
       "D3DERR_DRIVERINTERNALERROR in DrawPrimitive: the driver failed"},
      {"GetRenderTargetData:3:D3DERR_DRIVERINTERNALERROR",
       "D3DERR_DRIVERINTERNALERROR in GetRenderTargetData"},
      {"LockRect:3:D3DERR_INVALIDCALL", "D3DERR_INVALIDCALL in LockRect"},
      {"DrawPrimitive:60:D3DERR_INVALIDCALL", "D3DERR_INVALIDCALL in DrawPrimitive"},
      {"CreateTexture:9:D3DERR_OUTOFVIDEOMEMORY", "D3DERR_OUTOFVIDEOMEMORY in CreateTexture"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Fault.toStdString());
    QTemporaryDir dir;
    const QString jsonFile = dir.filePath("result.json");
    const TCliRun run =
        RunCli(Quick() + QStringList{"--tests", "1", "--json", jsonFile}, "C", c.Fault);
    EXPECT_EQ(run.ExitCode, 1);
    const std::vector<std::string> errors = ErrorLines(run.Errors);
    ASSERT_EQ(errors.size(), 1u) << run.Errors;
    EXPECT_EQ(errors[0].rfind("taluvic-cli: D3DError: " + c.Message, 0), 0u) << errors[0];

    const QJsonObject json = ReadJson(jsonFile);
    EXPECT_EQ(json["status"].toString(), "failed");
    EXPECT_NE(json["error"].toString().toStdString().find(c.Message), std::string::npos);
    int measured = 0;
    int failed = 0;
    for (const QJsonValue value : json["tests"].toArray()[0].toObject()["runs"].toArray()) {
      const QJsonObject runJson = value.toObject();
      measured += runJson["status"].toString() == "measured";
      if (runJson["status"].toString() == "failed") {
        ++failed;
        EXPECT_FALSE(runJson.contains("fps"));
      }
    }
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(CountPrefix(run.Lines, "Radius("), static_cast<size_t>(measured));
  }
}

// The first run loses the device in its check, its upload, its draw or its read-back, on the
// CPU device and on the test adapter: one line on standard error names the run and what the
// driver said, the file and the store hold it failed with that message, every other run is
// measured on a new device, and the report passes over the lost run: it has no line, and
// its block and test no score. The sweep has failed: status 1.
TEST(CliEndToEnd, ALostDeviceIsNamedAndTheNextRunIsMeasured) {
  struct TCase {
    QString Fault;
    std::string Loss;  // the message of the lost run
  };
  const std::string lost = "device lost: D3DERR_DEVICELOST in ";
  const TCase cases[] = {
      {"DrawPrimitive:1:D3DERR_DEVICELOST",
       lost + "DrawPrimitive: the device was lost (checking the output of PS2T0)"},
      {"UpdateSurface:2:D3DERR_DEVICELOST", lost + "UpdateSurface: the device was lost"},
      {"DrawPrimitive:2:D3DERR_DEVICELOST", lost + "DrawPrimitive: the device was lost"},
      {"GetRenderTargetData:2:D3DERR_DEVICELOST",
       lost + "GetRenderTargetData: the device was lost"},
  };
  const QString adapters[] = {"74616c75-7669-632d-6370-752d64657600",
                              QString::number(TestAdapterIndex())};
  for (const QString& adapter : adapters) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(adapter.toStdString() + " " + c.Fault.toStdString());
      QTemporaryDir dir;
      const QString jsonFile = dir.filePath("result.json");
      const QString store = dir.filePath("results.sqlite");
      const TCliRun run =
          RunCli({"--size", "16x8", "--sample-seconds", "0.01", "--adapter", adapter, "--tests",
                  "1", "--json", jsonFile, "--results-db", store},
                 "C", c.Fault);
      EXPECT_EQ(run.ExitCode, 1);
      EXPECT_EQ(ErrorLines(run.Errors),
                std::vector<std::string>{"taluvic-cli: run 1 of 12: Test2 Ver.110227A, r=1, t=0: " +
                                         c.Loss + "; making a new device on the same adapter"})
          << run.Errors;
      ASSERT_EQ(run.Lines.size(), 21u) << run.Errors;
      EXPECT_EQ(run.Lines[0], "Test2 Ver.110227A Start");
      EXPECT_EQ(CountPrefix(run.Lines, "Radius(1,0)"), 0u);
      EXPECT_EQ(CountPrefix(run.Lines, "Radius("), 11u);
      EXPECT_EQ(CountPrefix(run.Lines, "Score: "), 2u);
      EXPECT_EQ(CountPrefix(run.Lines, "[Test2"), 0u);  // no total

      const QJsonObject json = ReadJson(jsonFile);
      EXPECT_EQ(json["status"].toString(), "failed");
      EXPECT_EQ(json["error"].toString().toStdString(), c.Loss);
      for (const QJsonValue value : json["tests"].toArray()[0].toObject()["runs"].toArray()) {
        const QJsonObject runJson = value.toObject();
        const bool first = runJson["r"].toInt() == 1 && runJson["t"].toInt() == 0;
        EXPECT_EQ(runJson["status"].toString(), first ? "failed" : "measured");
        if (first) {
          EXPECT_EQ(runJson["error"].toString(), "D3DERR_DEVICELOST");
          EXPECT_EQ(runJson["message"].toString().toStdString(), c.Loss);
        }
      }

      TResultsStore results(store.toStdString(), TStoreAccess::Read);
      const std::vector<TSweepLine> newest = results.History();
      ASSERT_FALSE(newest.empty());
      const std::optional<TSweepResult> stored = results.Load(std::stoll(newest.front().Id));
      ASSERT_TRUE(stored);
      EXPECT_EQ(stored->Status, TSweepStatus::Failed);
      const TRunResult& first = stored->Run({0, 0, 1});
      EXPECT_TRUE(first.DeviceLost());
      EXPECT_EQ(first.Message, c.Loss);
      EXPECT_EQ(stored->Run({0, 0, 2}).Status, TRunStatus::Measured);
    }
  }
}

TEST(CliEndToEnd, AFrameSizeTheAdapterCannotTakeIsRefusedBeforeAnyRun) {
  for (const QString& size : {QString("5500x2"), QString("99999999x2")}) {
    const TCliRun run = RunCli({"--size", size, "--sample-seconds", "0.01"});
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_TRUE(run.Lines.empty());
    const std::vector<std::string> errors = ErrorLines(run.Errors);
    ASSERT_EQ(errors.size(), 1u) << run.Errors;
    EXPECT_EQ(errors[0].rfind("taluvic-cli: --size: " + size.toStdString() +
                                  " is too large for this adapter: the largest frames are ",
                              0),
              0u)
        << errors[0];
    EXPECT_NE(errors[0].find(" for Test4 Ver.110423C"), std::string::npos) << errors[0];
  }
}

TEST(CliEndToEnd, BadInputChangesNothing) {
  for (const QStringList& args : {QStringList{"--adapter", "7"}, QStringList{"--size", "0x4"},
                                  QStringList{"--tests", "1,1"}}) {
    const TCliRun run = RunCli(args);
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_TRUE(run.Lines.empty());
    EXPECT_NE(run.Errors.find(args[0].toStdString()), std::string::npos) << run.Errors;
  }
}

TEST(CliEndToEnd, ListsAdapters) {
  const TCliRun run = RunCli({"--list-adapters"});
  EXPECT_EQ(run.ExitCode, 0);
  ASSERT_FALSE(run.Lines.empty());
  EXPECT_EQ(run.Lines[0].rfind("0 ", 0), 0u);
  EXPECT_NE(run.Lines[0].find("[default]"), std::string::npos);
}

// A one-test sweep: a start line, 3 blocks of 7 lines, a total and a blank; then the
// adapter line, 12 rows, the rule and the totals row.
QStringList OneTest() {
  return Quick() + QStringList{"--tests", "1"};
}
constexpr size_t kOneTestLines = 24 + 15;

std::vector<std::string> LinesFrom(const std::vector<std::string>& lines, size_t first) {
  return {lines.begin() + static_cast<ptrdiff_t>(std::min(first, lines.size())), lines.end()};
}

size_t CountContaining(const std::vector<std::string>& lines, const std::string& text) {
  return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.find(text) != std::string::npos;
  });
}

size_t CountContaining(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// `original` with every rate multiplied by `factor`, its samples' as well.
void WriteScaledRates(const QString& original, const QString& scaled, double factor) {
  QJsonObject json = ReadJson(original);
  QJsonArray tests = json["tests"].toArray();
  for (auto test = tests.begin(); test != tests.end(); ++test) {
    QJsonObject testJson = test->toObject();
    QJsonArray runs = testJson["runs"].toArray();
    for (auto run = runs.begin(); run != runs.end(); ++run) {
      QJsonObject runJson = run->toObject();
      runJson["fps"] = runJson["fps"].toDouble() * factor;
      QJsonArray samples = runJson["samples"].toArray();
      for (auto sample = samples.begin(); sample != samples.end(); ++sample) {
        QJsonObject sampleJson = sample->toObject();
        sampleJson["seconds"] = sampleJson["seconds"].toDouble() / factor;
        sampleJson["fps"] = sampleJson["fps"].toDouble() * factor;
        *sample = sampleJson;
      }
      runJson["samples"] = samples;
      *run = runJson;
    }
    testJson["runs"] = runs;
    *test = testJson;
  }
  json["tests"] = tests;
  QFile file(scaled);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QJsonDocument(json).toJson());
}

TEST(CliResults, StoresEverySweepListsThemAndComparesWithTheLast) {
  QTemporaryDir dir;
  QProcessEnvironment env = Environment("C");
  env.insert("XDG_DATA_HOME", dir.filePath("data"));
  const auto run = [&](const QStringList& args) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(TALUVIC_CLI, args);
    return Finish(process);
  };
  const QString first = dir.filePath("first.json");
  ASSERT_EQ(run(OneTest() + QStringList{"--json", first}).ExitCode, 0);
  EXPECT_TRUE(QFile::exists(dir.filePath("data/taluvic/results.sqlite")));

  // The rates of two tiny sweeps differ by much more than 5%.
  const TCliRun second = run(OneTest() + QStringList{"--compare", "last", "--tolerance", "99"});
  ASSERT_EQ(second.ExitCode, 0) << second.Errors;
  ASSERT_GT(second.Lines.size(), kOneTestLines);
  EXPECT_EQ(second.Lines[kOneTestLines - 1].rfind("TotalScore ", 0), 0u);
  const std::vector<std::string> comparison = LinesFrom(second.Lines, kOneTestLines);
  ASSERT_GT(comparison.size(), 2u) << second.Errors;
  EXPECT_EQ(comparison[1].rfind("Comparison of this sweep with the baseline sweep 1", 0), 0u);
  EXPECT_EQ(CountContaining(comparison, "Test2 Ver.110227A  Radius("), 12u);
  // The headings only: the table's, and the filter column's where the device timed phases.
  EXPECT_EQ(CountContaining(comparison, "slower"),
            1u + CountContaining(comparison, "Filter: the ratio of the filter's time"));
  EXPECT_EQ(CountContaining(comparison, "Geometric mean of the 12 ratios: "), 1u);
  EXPECT_EQ(comparison.back().rfind("on this machine a slowdown under ", 0), 0u);

  const TCliRun history = run({"--history"});
  ASSERT_EQ(history.ExitCode, 0) << history.Errors;
  ASSERT_EQ(history.Lines.size(), 2u + 2 * 2);
  EXPECT_TRUE(
      std::regex_match(history.Lines[2], std::regex(R"( 2  \S+ \S+  12x6  complete  \d+k?)")))
      << history.Lines[2];
  EXPECT_EQ(history.Lines[3].rfind("    Test2 (row 1) on ", 0), 0u) << history.Lines[3];
  EXPECT_EQ(history.Lines[4].rfind(" 1  ", 0), 0u) << history.Lines[4];
  for (const std::string& line : history.Lines) {
    EXPECT_LE(line.size(), 80u) << line;
  }

  const QString exported = dir.filePath("exported.json");
  const TCliRun exportRun = run({"--export", "1", "--json", exported});
  ASSERT_EQ(exportRun.ExitCode, 0) << exportRun.Errors;
  // The sweep --json wrote, stored and read back, is written again byte for byte.
  QFile original(first);
  QFile copy(exported);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), original.readAll());
}

// The commands that measure nothing say when their table is lost, as the report does.
TEST(CliResults, ATableThatCannotBeWrittenFailsTheCommand) {
  QTemporaryDir dir;
  QProcessEnvironment env = Environment("C");
  env.insert("XDG_DATA_HOME", dir.filePath("data"));
  const auto run = [&](const QStringList& args, const QString& output) {
    QProcess process;
    process.setProcessEnvironment(env);
    if (!output.isEmpty()) {
      process.setStandardOutputFile(output);
    }
    process.start(TALUVIC_CLI, args);
    return Finish(process);
  };
  ASSERT_EQ(run(OneTest(), {}).ExitCode, 0);
  for (const QStringList& args : {QStringList{"--history"}, {"--compare", "1", "--against", "1"}}) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const TCliRun table = run(args, "/dev/full");
    EXPECT_EQ(table.ExitCode, 1);
    EXPECT_EQ(ErrorLines(table.Errors),
              std::vector<std::string>{
                  "taluvic-cli: cannot write to standard output: No space left on device"});
  }
}

TEST(CliResults, ABaselineThatWasFasterFailsTheComparisonAndNamesTheRuns) {
  QTemporaryDir dir;
  const QString store = dir.filePath("results.sqlite");
  const QString measured = dir.filePath("measured.json");
  ASSERT_EQ(RunCli(OneTest() + QStringList{"--json", measured, "--no-store"}).ExitCode, 0);

  // Measuring nothing, the ratios are exact: every run at a millionth of the baseline's
  // rate. The samples of these tiny sweeps may lie a factor of 20 apart: a slowdown must be
  // that much larger to stand out of their noise.
  const QString faster = dir.filePath("faster.json");
  WriteScaledRates(measured, faster, 1e6);
  const QStringList noHistory = {"--results-db", store};
  const TCliRun files = RunCli(QStringList{"--compare", faster, "--against", measured} + noHistory);
  EXPECT_EQ(files.ExitCode, 4) << files.Errors;
  EXPECT_EQ(CountContaining(files.Lines, "  0.000  "), 12u);
  EXPECT_EQ(CountContaining(files.Lines, "  slower"), 12u);
  EXPECT_NE(files.Errors.find("12 of 12 runs slower than the baseline beyond the noise and by "
                              "more than 5%: Test2 Ver.110227A Radius(1,0), Test2 Ver.110227A "
                              "Radius(2,0)"),
            std::string::npos)
      << files.Errors;
  const TCliRun same =
      RunCli(QStringList{"--compare", measured, "--against", measured} + noHistory);
  EXPECT_EQ(same.ExitCode, 0) << same.Errors;
  EXPECT_EQ(CountContaining(same.Lines, "  1.000  "), 12u);
  EXPECT_EQ(CountContaining(same.Lines, "  within noise"), 12u);
  // A stored sweep of result schema 2 still compares.
  const QString golden = TALUVIC_RESULTS_FIXTURES "/golden_v2.json";
  const TCliRun old = RunCli(QStringList{"--compare", golden, "--against", golden} + noHistory);
  EXPECT_EQ(old.ExitCode, 0) << old.Errors;
  EXPECT_EQ(CountContaining(old.Lines, "): within noise"), 1u);

  // After a sweep: the report, the file and the store are all there, then the verdict.
  const QString swept = dir.filePath("swept.json");
  const TCliRun sweep =
      RunCli(OneTest() + QStringList{"--compare", faster, "--json", swept, "--results-db", store});
  EXPECT_EQ(sweep.ExitCode, 4) << sweep.Errors;
  ASSERT_GT(sweep.Lines.size(), kOneTestLines);
  const std::vector<std::string> verdicts = LinesFrom(sweep.Lines, kOneTestLines);
  EXPECT_EQ(CountContaining(verdicts, "  slower"), 12u) << testing::PrintToString(verdicts);
  EXPECT_NE(sweep.Errors.find("12 of 12 runs slower"), std::string::npos) << sweep.Errors;
  EXPECT_EQ(ReadJson(swept)["status"].toString(), "complete");
  EXPECT_EQ(RunCli({"--history", "--results-db", store}).Lines.size(), 4u);
}

// Every repeated sweep prints the report a single sweep does, though every other one runs
// backwards, and is stored; the medians follow. History then serves as a baseline.
TEST(CliResults, RepeatedSweepsArePrintedAndStoredThenTheirMedians) {
  QTemporaryDir dir;
  const QString store = dir.filePath("results.sqlite");
  const TCliRun repeated = RunCli(OneTest() + QStringList{"--repeat", "2", "--results-db", store});
  ASSERT_EQ(repeated.ExitCode, 0) << repeated.Errors;
  // Each sweep: its heading, its report, a blank line.
  ASSERT_EQ(repeated.Lines.size(), 2 * (1 + kOneTestLines + 1) + 2 + 12);
  EXPECT_EQ(repeated.Lines[0], "Sweep 1 of 2");
  EXPECT_EQ(repeated.Lines[kOneTestLines + 2], "Sweep 2 of 2 (its runs measured in reverse order)");
  for (const int id : {1, 2}) {
    const QString file = dir.filePath(QString("sweep%1.json").arg(id));
    ASSERT_EQ(
        RunCli({"--export", QString::number(id), "--json", file, "--results-db", store}).ExitCode,
        0);
    const TResultRead stored = ReadResultFile(file.toStdString());
    ASSERT_TRUE(stored.Result) << stored.Error;
    const auto first = repeated.Lines.begin() + (id - 1) * (kOneTestLines + 2) + 1;
    EXPECT_EQ(std::vector<std::string>(first, first + kOneTestLines),
              ReportLines(*stored.Result, "."));
    EXPECT_EQ(*(first + kOneTestLines), "");
  }
  const std::vector<std::string> summary = LinesFrom(repeated.Lines, 2 * (kOneTestLines + 2));
  EXPECT_EQ(summary[0],
            "Over 2 sweeps: each run's median rate and the median's 95% interval (fps)");
  EXPECT_TRUE(std::regex_match(
      summary.back(), std::regex(R"(Test2 Ver.110227A  Radius\(4,2\) +2 +[\d.]+ +[\d.]+-[\d.]+)")))
      << summary.back();

  const TCliRun history = RunCli(
      {"--compare", "history", "--against", "2", "--tolerance", "99", "--results-db", store});
  EXPECT_EQ(history.ExitCode, 0) << history.Errors;
  ASSERT_FALSE(history.Lines.empty());
  EXPECT_EQ(history.Lines[0].rfind(
                "Comparison of sweep 2 with the baseline history (the latest stored sweep)", 0),
            0u);
}

TEST(CliResults, ABaselineThatCannotBeComparedIsRefusedBeforeMeasuring) {
  QTemporaryDir dir;
  const QString baseline = dir.filePath("baseline.json");
  const QString store = dir.filePath("results.sqlite");
  ASSERT_EQ(RunCli(OneTest() + QStringList{"--json", baseline, "--results-db", store}).ExitCode, 0);
  const std::vector<std::pair<QStringList, std::string>> cases = {
      {{"--size", "14x6", "--compare", baseline},
       "taluvic-cli: --compare: the baseline's frame size is 12x6, this one's 14x6\n"},
      {{"--size", "12x6", "--tests", "2", "--compare", "1", "--results-db", store},
       "taluvic-cli: --compare: the baseline ran the tests 1, this one 2\n"},
      {{"--size", "12x6", "--tests", "1,2", "--compare", "last", "--results-db", store},
       "taluvic-cli: --compare: no stored sweep of "},
      {{"--compare", "9", "--results-db", store},
       "taluvic-cli: --compare: no stored sweep has the id 9\n"},
  };
  for (const auto& [args, expected] : cases) {
    const TCliRun run = RunCli(args);
    EXPECT_EQ(run.ExitCode, 2) << args.join(' ').toStdString();
    EXPECT_TRUE(run.Lines.empty()) << args.join(' ').toStdString();
    EXPECT_NE(run.Errors.find(expected), std::string::npos) << run.Errors;
    EXPECT_EQ(CountContaining(run.Errors, "--compare"), 1u) << run.Errors;
  }
}

// A baseline of one test at the size Quick() measures: every run measured.
QJsonObject GoodBaseline() {
  TSweepResult result(TSweepPlan({1}), 12, 6);
  result.Program = "taluvic-cli";
  result.Version = "0.1.0";
  result.Adapter.Name = "Baseline adapter";
  result.Adapter.Uuid = "00000000-0000-0000-0000-000000000001";
  result.Status = TSweepStatus::Complete;
  for (TRunResult& run : result.Runs) {
    run.Status = TRunStatus::Measured;
    run.Rate = 100.0;
    run.Samples.fill({100, 1.0});
    run.SamplesDone = kSamplesPerRun;
    run.Calibration = TCalibration{1e9, 2, 0.03};
  }
  return QJsonDocument::fromJson(QByteArray::fromStdString(ResultToJson(result))).object();
}

// `baseline` with the value at `path` (keys and indices) replaced.
QJsonObject With(QJsonObject baseline, const std::vector<QString>& path, const QJsonValue& value) {
  std::function<QJsonValue(const QJsonValue&, size_t)> set = [&](const QJsonValue& node,
                                                                 size_t depth) -> QJsonValue {
    if (depth == path.size()) {
      return value;
    }
    bool isIndex = false;
    const int index = path[depth].toInt(&isIndex);
    if (isIndex) {
      QJsonArray array = node.toArray();
      array[index] = set(array[index], depth + 1);
      return array;
    }
    QJsonObject object = node.toObject();
    object[path[depth]] = set(object[path[depth]], depth + 1);
    return object;
  };
  return set(baseline, 0).toObject();
}

// `baseline` without the key at `path` (keys and indices, the last a key).
QJsonObject Without(const QJsonObject& baseline, const std::vector<QString>& path) {
  std::function<QJsonValue(const QJsonValue&, size_t)> remove = [&](const QJsonValue& node,
                                                                    size_t depth) -> QJsonValue {
    bool isIndex = false;
    const int index = path[depth].toInt(&isIndex);
    if (isIndex) {
      QJsonArray array = node.toArray();
      array[index] = remove(array[index], depth + 1);
      return array;
    }
    QJsonObject object = node.toObject();
    if (depth + 1 == path.size()) {
      object.remove(path[depth]);
    } else {
      object[path[depth]] = remove(object[path[depth]], depth + 1);
    }
    return object;
  };
  return remove(baseline, 0).toObject();
}

// `baseline` with evidence on each sample of its first run: other processes used
// `otherSeconds` of the 2 processor seconds the machine had.
QJsonObject WithEvidence(QJsonObject baseline, double otherSeconds) {
  const QJsonObject evidence{{"wallSeconds", 1.0},
                             {"processCpuSeconds", 1.0},
                             {"otherCpuSeconds", otherSeconds},
                             {"machineCpuSeconds", 2.0}};
  for (int k = 0; k < kSamplesPerRun; ++k) {
    baseline = With(
        baseline, {"tests", "0", "runs", "0", "samples", QString::number(k), "evidence"}, evidence);
  }
  return baseline;
}

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Each input a hostile user tried: refused with status 2 before any run is measured, with
// one line saying why, and the file or node left as it was.
TEST(CliEndToEnd, HostileInputsAreRefusedBeforeAnyRunAndLeftAsTheyWere) {
  QTemporaryDir dir;
  const QString store = dir.filePath("results.sqlite");
  ASSERT_EQ(RunCli(OneTest() + QStringList{"--results-db", store}).ExitCode, 0);
  const QString fifo = dir.filePath("fifo");
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  const auto file = [&](const QString& name, const QByteArray& bytes) {
    QFile written(dir.filePath(name));
    EXPECT_TRUE(written.open(QIODevice::WriteOnly));
    written.write(bytes);
    return dir.filePath(name);
  };
  const auto baseline = [&](const QString& name, const QJsonObject& json) {
    return file(name, QJsonDocument(json).toJson());
  };
  QJsonObject duplicated = GoodBaseline();
  QJsonObject test = duplicated["tests"][0].toObject();
  QJsonArray runs = test["runs"].toArray();
  runs[1] = runs[0];
  test["runs"] = runs;
  duplicated["tests"] = QJsonArray{test};
  QJsonObject nothingMeasured = GoodBaseline();
  test = nothingMeasured["tests"][0].toObject();
  runs = {};
  for (int k = 0; k < 12; ++k) {
    runs.append(QJsonObject{{"r", 1 + k % 4}, {"t", k / 4}, {"status", "not run"}});
  }
  test["runs"] = runs;
  test["blockScores"] = QJsonArray{};
  test.remove("totalScore");
  nothingMeasured["tests"] = QJsonArray{test};
  nothingMeasured["status"] = "stopped";

  const QString fps = "tests";
  const struct {
    const char* What;
    QStringList Args;
    QString Node;  // left as it was
    std::string Told;
  } cases[] = {
      {"the store as --json", {"--json", store}, store, "is an SQLite database"},
      {"the store as --export's --json",
       {"--results-db", store, "--export", "1", "--json", store},
       store,
       "is an SQLite database"},
      {"notes as --json",
       {"--json", file("notes.txt", "the rates were fine")},
       dir.filePath("notes.txt"),
       "is not JSON"},
      {"a FIFO as baseline", {"--compare", fifo}, fifo, "is a FIFO, not a regular file"},
      {"a device as baseline",
       {"--compare", "/dev/zero"},
       "/dev/zero",
       "is a character device, not a regular file"},
      {"a rate as text",
       {"--compare",
        baseline("text.json", With(GoodBaseline(), {fps, "0", "runs", "0", "fps"}, "100"))},
       dir.filePath("text.json"),
       "'tests[0].runs[0].fps' is missing or not of its type"},
      {"a negative rate",
       {"--compare",
        baseline("negative.json", With(GoodBaseline(), {fps, "0", "runs", "0", "fps"}, -100.0))},
       dir.filePath("negative.json"),
       "is measured without a rate greater than 0"},
      {"a renumbered radius",
       {"--compare",
        baseline("renumbered.json", With(GoodBaseline(), {fps, "0", "runs", "0", "r"}, 9))},
       dir.filePath("renumbered.json"),
       "has r=9 t=0, outside"},
      {"a run twice",
       {"--compare", baseline("twice.json", duplicated)},
       dir.filePath("twice.json"),
       "is a second run r=1 t=0 of Test2 Ver.110227A"},
      {"nothing measured",
       {"--compare", baseline("nothing.json", nothingMeasured)},
       dir.filePath("nothing.json"),
       "has no measured run to compare with"},
      {"another test's name",
       {"--compare", baseline("renamed.json", With(GoodBaseline(), {fps, "0", "name"}, "Test9"))},
       dir.filePath("renamed.json"),
       "is named 'Test9'"},
      {"a width past 32 bits",
       {"--compare",
        baseline("wide.json", With(GoodBaseline(), {"frameSize", "width"}, 4294967312.0))},
       dir.filePath("wide.json"),
       "'frameSize.width' is not a whole number"},
      {"schema 99",
       {"--compare", baseline("future.json", With(GoodBaseline(), {"schemaVersion"}, 99))},
       dir.filePath("future.json"),
       "it is of result schema 99"},
      {"schema 1",
       {"--compare", baseline("first.json", With(With(GoodBaseline(), {"schemaVersion"}, 1),
                                                 {"adapter", "description"}, "Baseline"))},
       dir.filePath("first.json"),
       "the baseline is of result schema 1, this one of schema " +
           std::to_string(kResultSchemaVersion)},
      {"a FIFO as the store",
       {"--results-db", fifo},
       fifo,
       "--results-db: '" + fifo.toStdString() + "' is a FIFO, not a regular file"},
      // Rates that disagree with their samples, or that no device draws.
      {"a rate doubled without its samples",
       {"--compare",
        baseline("doubled.json", With(GoodBaseline(), {fps, "0", "runs", "0", "fps"}, 200.0))},
       dir.filePath("doubled.json"),
       "has a rate that is not its best sample's frames over seconds"},
      {"a rate of 1e308",
       {"--compare",
        baseline("huge.json", With(GoodBaseline(), {fps, "0", "runs", "0", "fps"}, 1e308))},
       dir.filePath("huge.json"),
       "has a rate beyond what a device can draw"},
      {"a sample's rate that is negative",
       {"--compare",
        baseline("sample_negative.json",
                 With(GoodBaseline(), {fps, "0", "runs", "0", "samples", "1", "fps"}, -100.0))},
       dir.filePath("sample_negative.json"),
       "'tests[0].runs[0].samples[1].fps' is not the sample's frames over its seconds"},
      {"a sample's rate of 0",
       {"--compare",
        baseline("sample_zero.json",
                 With(GoodBaseline(), {fps, "0", "runs", "0", "samples", "2", "fps"}, 0.0))},
       dir.filePath("sample_zero.json"),
       "is not the sample's frames over its seconds"},
      {"a sample of 1e308 frames a second",
       {"--compare",
        baseline("sample_fast.json",
                 With(With(With(GoodBaseline(), {fps, "0", "runs", "0", "samples", "0", "seconds"},
                                1e-306),
                           {fps, "0", "runs", "0", "samples", "0", "fps"}, 1e308),
                      {fps, "0", "runs", "0", "fps"}, 1e308))},
       dir.filePath("sample_fast.json"),
       "has a rate beyond what a device can draw"},
      {"a calibration of 1e308",
       {"--compare",
        baseline(
            "calibration.json",
            With(GoodBaseline(), {fps, "0", "runs", "0", "calibration", "stepsPerSecond"}, 1e308))},
       dir.filePath("calibration.json"),
       "has a calibration faster, longer or on more threads than a machine can be"},
      {"a schema of samples without them",
       {"--compare",
        baseline("no_samples.json", Without(GoodBaseline(), {fps, "0", "runs", "0", "samples"}))},
       dir.filePath("no_samples.json"),
       "'tests[0].runs[0].samples' or 'calibration' is missing"},
      {"other processes busier than the machine",
       {"--compare", baseline("busy.json", WithEvidence(GoodBaseline(), 1e308))},
       dir.filePath("busy.json"),
       "has evidence of more processor time than the machine had"},
      {"an endless sample", {"--sample-seconds", "1e308"}, {}, "--sample-seconds: bad value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // A FIFO or a device is only looked at, never read.
    const bool regular = QFileInfo(c.Node).isFile();
    const QByteArray before = regular ? FileBytes(c.Node) : QByteArray();
    const TCliRun run = RunCli(OneTest() + c.Args + QStringList{"--no-store"});
    EXPECT_EQ(run.ExitCode, 2) << run.Errors;
    EXPECT_TRUE(run.Lines.empty()) << "measured before refusing";
    EXPECT_NE(run.Errors.find(c.Told), std::string::npos) << run.Errors;
    EXPECT_EQ(CountContaining(run.Errors, "taluvic-cli: ") -
                  CountContaining(run.Errors, "taluvic-cli: note: "),
              1u)
        << run.Errors;
    if (regular) {
      EXPECT_EQ(FileBytes(c.Node), before);
    }
  }
  QFileInfo node(fifo);
  EXPECT_TRUE(node.exists() && !node.isFile());
}

// A result file given to --json is only replaced by a sweep that measured a run: a device
// fault at the first run ends the sweep (status 1) and leaves the old results as they were.
TEST(CliEndToEnd, AnEarlyEndLeavesAnExistingResultFile) {
  QTemporaryDir dir;
  const QString old = dir.filePath("old.json");
  QFile file(old);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QJsonDocument(GoodBaseline()).toJson());
  file.close();
  const QByteArray before = FileBytes(old);
  const TCliRun run = RunCli(OneTest() + QStringList{"--json", old, "--no-store"}, "C",
                             "CreateTexture:1:D3DERR_OUTOFVIDEOMEMORY");
  EXPECT_EQ(run.ExitCode, 1) << run.Errors;
  EXPECT_EQ(FileBytes(old), before);
}

TEST(CliResults, TwoSweepsWritingAtOnceAreBothStored) {
  QTemporaryDir dir;
  const QStringList args = OneTest() + QStringList{"--results-db", dir.filePath("results.sqlite")};
  QProcess one;
  QProcess two;
  Start(one, args);
  Start(two, args);
  const TCliRun first = Finish(one);
  const TCliRun second = Finish(two);
  EXPECT_EQ(first.ExitCode, 0) << first.Errors;
  EXPECT_EQ(second.ExitCode, 0) << second.Errors;
  EXPECT_EQ(first.Errors.find("warning"), std::string::npos) << first.Errors;
  EXPECT_EQ(second.Errors.find("warning"), std::string::npos) << second.Errors;
  const TCliRun history = RunCli({"--history", "--results-db", dir.filePath("results.sqlite")});
  EXPECT_EQ(history.Lines.size(), 2u + 2 * 2);
}

// A sweep whose store cannot be written: the report and the file are whole, and one
// warning says why the result was not stored.
void ExpectStoreWarning(const QString& store, const std::string& why) {
  QTemporaryDir dir;
  const QString jsonFile = dir.filePath("result.json");
  const TCliRun run = RunCli(OneTest() + QStringList{"--json", jsonFile, "--results-db", store});
  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_EQ(run.Lines.size(), kOneTestLines);
  EXPECT_EQ(run.Lines.back().rfind("TotalScore ", 0), 0u);
  EXPECT_EQ(ReadJson(jsonFile)["status"].toString(), "complete");
  EXPECT_EQ(CountContaining(run.Errors, "warning"), 1u) << run.Errors;
  EXPECT_NE(run.Errors.find("taluvic-cli: warning: the result was not stored in '" +
                            store.toStdString() + "': " + why),
            std::string::npos)
      << run.Errors;
}

TEST(CliResults, AStoreThatIsNotADatabaseOnlyWarns) {
  QTemporaryDir dir;
  const QString notes = dir.filePath("notes.txt");
  QFile file(notes);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(8192, 'n'));
  file.close();
  ExpectStoreWarning(notes, "file is not a database");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray(8192, 'n'));
  ExpectStoreWarning(notes + "/results.sqlite", "cannot create '" + notes.toStdString() + "'");
}

TEST(CliResults, AStoreThatIsAReadOnlyFileOnlyWarns) {
  QTemporaryDir dir;
  const QString store = dir.filePath("results.sqlite");
  ASSERT_EQ(RunCli(OneTest() + QStringList{"--results-db", store}).ExitCode, 0);
  ASSERT_EQ(::chmod(store.toLocal8Bit().constData(), 0444), 0);
  // The superuser writes read-only files: make the file immutable too.
  struct TImmutable {
    QString File;
    bool Set = false;
    ~TImmutable() {
      if (Set) {
        QProcess::execute("chattr", {"-i", File});
      }
    }
  } immutable{store};
  if (::access(store.toLocal8Bit().constData(), W_OK) == 0) {
    immutable.Set = QProcess::execute("chattr", {"+i", store}) == 0;
    if (!immutable.Set) {
      GTEST_SKIP() << "running as the superuser without chattr: no file is read-only";
    }
  }
  ExpectStoreWarning(store, "attempt to write a readonly database");
}

// A store of ours that holds GoodBaseline() as sweep 1.
void MakeStore(const QString& path) {
  const TResultRead baseline = ResultFromJson(QJsonDocument(GoodBaseline()).toJson().toStdString());
  ASSERT_TRUE(baseline.Result) << baseline.Error;
  TResultsStore(path.toStdString()).Add(*baseline.Result);
}

QStringList Entries(const QTemporaryDir& dir) {
  return QDir(dir.path())
      .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Each database that is not a store of ours, or is of a newer version, given to each
// command that reads or writes the store: its status and one line saying why, and not a
// byte of it changed nor a file made beside it.
TEST(CliResults, ADatabaseThatIsNotOursIsLeftAsItWas) {
  const std::string foreign =
      "it is another program's SQLite database, not a taluvic results store; it is left as it "
      "was";
  const struct {
    const char* What;
    bool OnOurStore;
    std::string Sql;
    std::string Why;
  } databases[] = {
      {"tables of its own", false, "CREATE TABLE bookmark (url TEXT)", foreign},
      {"tables whose names clash with ours", false,
       "CREATE TABLE sweep (id INTEGER); CREATE TABLE host (name TEXT)", foreign},
      {"a store of a newer version", true,
       "PRAGMA user_version = " + std::to_string(kStoreSchemaVersion + 1),
       "the store has schema version " + std::to_string(kStoreSchemaVersion + 1) +
           ", newer than this program's " + std::to_string(kStoreSchemaVersion) +
           "; use a newer taluvic or another --results-db"},
  };
  const struct {
    const char* What;
    QStringList Args;
    int ExitCode;
    std::string Told;  // before the path
    size_t Lines;      // on standard output
  } commands[] = {
      {"--history", {"--history"}, 1, "--history: cannot read the results store '", 0},
      {"--export",
       {"--export", "1", "--json", "exported.json"},
       2,
       "--export: cannot read the results store '",
       0},
      {"--compare --against",
       {"--compare", "1", "--against", "1"},
       2,
       "--against: cannot read the results store '",
       0},
      {"--compare last", OneTest() + QStringList{"--compare", "last"}, 2,
       "--compare: cannot read the results store '", 0},
      {"a sweep", OneTest(), 0, "warning: the result was not stored in '", kOneTestLines},
  };
  for (const auto& database : databases) {
    for (const auto& command : commands) {
      SCOPED_TRACE(std::string(database.What) + ", " + command.What);
      QTemporaryDir dir;
      const QString path = dir.filePath("other.sqlite");
      if (database.OnOurStore) {
        MakeStore(path);
      }
      TSqliteDatabase(path.toStdString()).Execute(database.Sql);
      const QByteArray before = FileBytes(path);
      const QStringList entries = Entries(dir);
      QProcess process;
      process.setWorkingDirectory(dir.path());
      Start(process, command.Args + QStringList{"--results-db", path});
      const TCliRun run = Finish(process);
      EXPECT_EQ(run.ExitCode, command.ExitCode) << run.Errors;
      EXPECT_EQ(run.Lines.size(), command.Lines);
      EXPECT_EQ(ErrorLines(run.Errors),
                std::vector<std::string>{"taluvic-cli: " + command.Told + path.toStdString() +
                                         "': " + database.Why});
      EXPECT_EQ(FileBytes(path), before);
      EXPECT_EQ(Entries(dir), entries);
    }
  }
}

// The commands that read the store go on while another program holds its write lock (as
// one storing a sweep does): they never wait for a writer.
TEST(CliResults, TheStoreIsReadWhileAnotherProgramWritesIt) {
  QTemporaryDir dir;
  const QString store = dir.filePath("results.sqlite");
  MakeStore(store);
  TSqliteDatabase writer(store.toStdString());
  writer.Execute("BEGIN EXCLUSIVE");
  writer.Execute("DELETE FROM sweep");
  const QString exported = dir.filePath("exported.json");
  const std::vector<std::pair<QStringList, size_t>> commands = {
      {{"--history"}, 2u + 2},
      {{"--export", "1", "--json", exported}, 0u},
      {{"--compare", "1", "--against", "1"}, 0u},
  };
  for (const auto& [args, lines] : commands) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const TCliRun run = RunCli(args + QStringList{"--results-db", store});
    EXPECT_EQ(run.ExitCode, 0) << run.Errors;
    if (lines > 0) {
      EXPECT_EQ(run.Lines.size(), lines);
    }
  }
  EXPECT_EQ(ReadJson(exported)["status"].toString(), "complete");
}

// Reading needs no write access: the commands that read the store work on a read-only
// mount (as root, in a mount namespace of the test's own) or in a directory the user cannot
// write, and a sweep there only warns that it could not store.
TEST(CliResults, AStoreWithoutWriteAccessIsRead) {
  QTemporaryDir dir;
  const QString store = dir.filePath("results.sqlite");
  MakeStore(store);
  QTemporaryDir elsewhere;
  const QString exported = elsewhere.filePath("exported.json");
  const bool root = geteuid() == 0;
  if (root && QProcess::execute("unshare", {"-m", "true"}) != 0) {
    GTEST_SKIP() << "as root without a mount namespace of its own: nothing is read-only";
  }
  if (!root) {
    ASSERT_EQ(::chmod(store.toLocal8Bit().constData(), 0444), 0);
    ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0555), 0);
  }
  const auto run = [&](const QStringList& args) {
    const QStringList all = args + QStringList{"--results-db", store};
    if (!root) {
      return RunCli(all);
    }
    return RunCli(QStringList{"-m", "sh", "-c", R"(mount --bind -o ro "$0" "$0" && exec "$@")",
                              dir.path(), TALUVIC_CLI} +
                      all,
                  "C", {}, "unshare");
  };
  const TCliRun history = run({"--history"});
  EXPECT_EQ(history.ExitCode, 0) << history.Errors;
  EXPECT_EQ(history.Lines.size(), 2u + 2);
  const TCliRun exportRun = run({"--export", "1", "--json", exported});
  EXPECT_EQ(exportRun.ExitCode, 0) << exportRun.Errors;
  EXPECT_EQ(ReadJson(exported)["status"].toString(), "complete");
  const TCliRun sweep = run(OneTest());
  EXPECT_EQ(sweep.ExitCode, 0) << sweep.Errors;
  EXPECT_EQ(sweep.Lines.size(), kOneTestLines);
  EXPECT_EQ(CountContaining(sweep.Errors, "warning"), 1u) << sweep.Errors;
  EXPECT_NE(sweep.Errors.find("taluvic-cli: warning: the result was not stored in '" +
                              store.toStdString() + "': attempt to write a readonly database"),
            std::string::npos)
      << sweep.Errors;
  ::chmod(dir.path().toLocal8Bit().constData(), 0700);
}

// taluvic-cli as a child of its own, for the ways of ending: standard output on a pipe the
// test reads and may close, or on a given file; standard error in a file; the signals at
// their defaults, as an interactive shell leaves them.
class TCliProcess {
 public:
  TCliProcess(const QStringList& args, const std::string& errorFile, const char* outputFile) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (!std::string_view(*entry).starts_with("LC_ALL=")) {
        env.emplace_back(*entry);
      }
    }
    env.emplace_back("TALUVIC_VALIDATION=1");
    env.emplace_back("LC_ALL=C");
    std::vector<std::string> argv{TALUVIC_CLI};
    for (const QString& arg : args) {
      argv.push_back(arg.toStdString());
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeEnds[2] = {-1, -1};
    if (outputFile != nullptr) {
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile, O_WRONLY, 0);
    } else {
      EXPECT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
      posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
      FOutput = pipeEnds[0];
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signalSet;
    sigemptyset(&signalSet);
    posix_spawnattr_setsigmask(&attributes, &signalSet);
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
      sigaddset(&signalSet, signalNumber);
    }
    posix_spawnattr_setsigdefault(&attributes, &signalSet);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    EXPECT_EQ(posix_spawn(&FPid, TALUVIC_CLI, &actions, &attributes, Pointers(argv).data(),
                          Pointers(env).data()),
              0);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (pipeEnds[1] >= 0) {
      close(pipeEnds[1]);
    }
  }
  ~TCliProcess() {
    CloseOutput();
    if (FPid > 0) {
      Wait();
    }
  }
  TCliProcess(const TCliProcess&) = delete;
  TCliProcess& operator=(const TCliProcess&) = delete;

  // Reads standard output until a line starts with the prefix, or to its end without one.
  void ReadUntil(const std::string& prefix) {
    while (FOutput >= 0) {
      const size_t newline = FPending.find('\n');
      if (newline != std::string::npos) {
        FLines.push_back(FPending.substr(0, newline));
        FPending.erase(0, newline + 1);
        if (!prefix.empty() && FLines.back().starts_with(prefix)) {
          return;
        }
        continue;
      }
      char buffer[4096];
      const ssize_t count = read(FOutput, buffer, sizeof buffer);
      if (count <= 0) {
        CloseOutput();
        return;
      }
      FPending.append(buffer, static_cast<size_t>(count));
    }
  }
  void ReadToEnd() { ReadUntil({}); }
  void CloseOutput() {
    if (FOutput >= 0) {
      close(FOutput);
      FOutput = -1;
    }
  }
  void Send(int signalNumber) const { kill(FPid, signalNumber); }
  // Returns once the process has taken the signal sent to it, or has ended.
  void WaitUntilTaken(int signalNumber) const { WaitForStatusBit("ShdPnd:", signalNumber, false); }
  // Returns once the process has the file open, or has ended.
  void WaitUntilOpen(const QString& file) const {
    const std::string wanted = QFileInfo(file).canonicalFilePath().toStdString();
    const std::string fds = "/proc/" + std::to_string(FPid) + "/fd";
    while (!Ended()) {
      std::error_code error;
      for (const auto& fd : std::filesystem::directory_iterator(fds, error)) {
        if (std::filesystem::read_symlink(fd.path(), error) == wanted) {
          return;
        }
      }
      usleep(1000);
    }
  }
  // The exit status, or minus the number of the signal that killed the process.
  int Wait() {
    int status = 0;
    EXPECT_EQ(waitpid(std::exchange(FPid, -1), &status, 0) > 0, true);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }
  const std::vector<std::string>& Lines() const { return FLines; }

 private:
  static std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings) {
      pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
  }

  bool Ended() const {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(FPid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
           info.si_pid != 0;
  }

  void WaitForStatusBit(const std::string& field, int signalNumber, bool set) const {
    while (!Ended()) {
      std::ifstream status("/proc/" + std::to_string(FPid) + "/status");
      for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field)) {
          const uint64_t mask = std::stoull(line.substr(field.size()), nullptr, 16);
          if (((mask >> (signalNumber - 1)) & 1) == (set ? 1u : 0u)) {
            return;
          }
        }
      }
      usleep(1000);
    }
  }

  pid_t FPid = -1;
  int FOutput = -1;  // the read end of the pipe on standard output
  std::string FPending;
  std::vector<std::string> FLines;
};

std::string ReadText(const std::string& fileName) {
  std::ifstream file(fileName);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The runs a one-test report printed as "Radius(r,t) <rate>fps" lines, by (r, t).
std::map<std::pair<int, int>, double> PrintedRuns(const std::vector<std::string>& lines) {
  const std::regex radiusLine(R"(Radius\((\d),(\d)\) *(\d+\.\d\d)fps)");
  std::map<std::pair<int, int>, double> runs;
  for (const std::string& line : lines) {
    if (line.starts_with("[")) {
      break;  // the final table
    }
    std::smatch match;
    if (std::regex_match(line, match, radiusLine)) {
      runs[{std::stoi(match[1]), std::stoi(match[2])}] = std::stod(match[3]);
    }
  }
  return runs;
}

// However the sweep ends, the status is as documented and the file holds every run whose
// rate the report printed; `unprinted` more when the line of a measured run could not be
// written.
TEST(CliEndToEnd, EveryEndingKeepsWhatWasMeasured) {
  struct TEnding {
    const char* Name;
    const char* Output;  // standard output's file; a pipe when null
    std::function<void(TCliProcess&)> End;
    int ExitCode;
    const char* OutputError = nullptr;  // the one line on standard error, when output is lost
    size_t Unprinted = 0;
  };
  const auto afterTheFirstRun = [](int signalNumber, int count) {
    return [=](TCliProcess& cli) {
      cli.ReadUntil("Radius(");
      for (int k = 0; k < count; ++k) {
        cli.Send(signalNumber);
        cli.WaitUntilTaken(signalNumber);
      }
    };
  };
  const TEnding endings[] = {
      {"SIGINT mid-run", nullptr, afterTheFirstRun(SIGINT, 1), 130},
      {"SIGINT twice", nullptr, afterTheFirstRun(SIGINT, 2), 130},
      {"SIGTERM", nullptr, afterTheFirstRun(SIGTERM, 1), 143},
      {"SIGHUP", nullptr, afterTheFirstRun(SIGHUP, 1), 129},
      {"standard output closed", nullptr,
       [](TCliProcess& cli) {
         cli.ReadUntil("Radius(");
         cli.CloseOutput();
       },
       141, "Broken pipe", 1},
      {"standard output on a full disk", "/dev/full", [](TCliProcess&) {}, 1,
       "No space left on device"},
  };
  for (const TEnding& ending : endings) {
    SCOPED_TRACE(ending.Name);
    QTemporaryDir dir;
    const QString jsonFile = dir.filePath("result.json");
    const std::string errorFile = dir.filePath("stderr.txt").toStdString();
    // Four samples of 0.25 s of frames: each run takes a second or more, so the sweep is
    // still going when the ending comes after its first run. Not on the CPU device, whose
    // frames of this size are so short that the worker's pause after each makes a run last
    // minutes.
    TCliProcess cli({"--size", "12x6", "--sample-seconds", "0.25", "--tests", "1", "--json",
                     jsonFile, "--adapter", QString::number(TestAdapterIndex())},
                    errorFile, ending.Output);
    ending.End(cli);
    cli.ReadToEnd();
    EXPECT_EQ(cli.Wait(), ending.ExitCode);
    const std::string errors = ReadText(errorFile);
    EXPECT_EQ(errors.find("Vulkan validation:"), std::string::npos) << errors;
    if (ending.OutputError != nullptr) {
      EXPECT_EQ(ErrorLines(errors),
                std::vector<std::string>{std::string("taluvic-cli: cannot write "
                                                     "to standard output: ") +
                                         ending.OutputError});
    }

    const QJsonObject json = ReadJson(jsonFile);
    EXPECT_EQ(json["status"].toString().toStdString(), "stopped");
    const std::map<std::pair<int, int>, double> printed = PrintedRuns(cli.Lines());
    size_t measured = 0;
    size_t matched = 0;
    for (const QJsonValue value : json["tests"].toArray()[0].toObject()["runs"].toArray()) {
      const QJsonObject run = value.toObject();
      if (run["status"].toString() != "measured") {
        EXPECT_FALSE(run.contains("fps"));
        continue;
      }
      ++measured;
      const auto line = printed.find({run["r"].toInt(), run["t"].toInt()});
      if (line != printed.end()) {
        ++matched;
        EXPECT_NEAR(run["fps"].toDouble(), line->second, 0.005 + 1e-9);
      }
    }
    EXPECT_EQ(matched, printed.size());
    EXPECT_EQ(measured, printed.size() + ending.Unprinted);
  }
}

// A signal outside the sweep ends the program at once with 128 + its number and one line,
// also while it waits for the store's lock (here held by another program), and the file
// keeps what was measured: nothing before the sweep, the whole sweep after it. Only a
// writer waits for a store in WAL mode; a reader waits on the rollback journal, which a
// store keeps where its file system has no WAL.
TEST(CliEndToEnd, ASignalOutsideASweepEndsTheProgramAtOnce) {
  const struct {
    const char* Name;
    QStringList Args;
    int Signal;
    const char* Status;  // of the result file; none when nullptr
    bool RollbackJournal;
  } cases[] = {
      {"--history", {"--history"}, SIGINT, nullptr, true},
      {"reading the baseline", OneTest() + QStringList{"--compare", "last"}, SIGTERM, "stopped",
       true},
      {"storing the sweep", OneTest(), SIGHUP, "complete", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QTemporaryDir dir;
    const QString store = dir.filePath("results.sqlite");
    MakeStore(store);
    if (c.RollbackJournal) {
      TSqliteDatabase(store.toStdString()).Execute("PRAGMA journal_mode = DELETE");
    }
    const QString jsonFile = dir.filePath("result.json");
    const std::string errorFile = dir.filePath("stderr.txt").toStdString();
    TSqliteDatabase lock(store.toStdString());
    lock.Execute("BEGIN EXCLUSIVE");
    TCliProcess cli(c.Args + QStringList{"--results-db", store, "--json", jsonFile}, errorFile,
                    nullptr);
    cli.WaitUntilOpen(store);
    cli.Send(c.Signal);
    cli.ReadToEnd();
    // Ended while the lock is still held: not after the lock wait's 10 s.
    EXPECT_EQ(cli.Wait(), 128 + c.Signal);
    EXPECT_EQ(ErrorLines(ReadText(errorFile)),
              std::vector<std::string>{std::string("taluvic-cli: ") + sigdescr_np(c.Signal) +
                                       ": quitting at once"});
    if (c.Status == nullptr) {
      EXPECT_FALSE(QFile::exists(jsonFile));
    } else {
      EXPECT_EQ(ReadJson(jsonFile)["status"].toString().toStdString(), c.Status);
    }
  }
}

struct TNode {
  struct stat Status;
  std::string Content;  // of a regular file
};

TNode Inspect(const std::string& path) {
  TNode node{};
  EXPECT_EQ(lstat(path.c_str(), &node.Status), 0) << path;
  if (S_ISREG(node.Status.st_mode)) {
    node.Content = ReadText(path);
  }
  return node;
}

// What is at --json and is not a file the user may write is refused before the sweep, with
// one line and status 2, and stays as it was.
TEST(CliEndToEnd, JsonAtWhatIsNotAWritableFileIsRefusedAndLeftAsItWas) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "mknod needs root";
  }
  struct TCase {
    const char* Name;
    std::function<int(const char*)> Make;
    std::string Reason;
  };
  const TCase cases[] = {
      {"character device",
       [](const char* path) { return mknod(path, S_IFCHR | 0666, makedev(1, 3)); },
       "' is a character device, not a regular file"},
      {"FIFO", [](const char* path) { return mkfifo(path, 0644); },
       "' is a FIFO, not a regular file"},
      {"directory", [](const char* path) { return mkdir(path, 0755); },
       "' is a directory, not a regular file"},
      {"symbolic link", [](const char* path) { return symlink("elsewhere.json", path); },
       "' is a symbolic link, not a regular file; name the file it points to"},
      // Root could write it; its mode says not to.
      {"read-only file",
       [](const char* path) {
         std::ofstream(path) << "{}\n";
         return chmod(path, 0444);
       },
       "': Permission denied (the file is read-only)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QTemporaryDir dir;
    const std::string path = dir.filePath("result.json").toStdString();
    ASSERT_EQ(c.Make(path.c_str()), 0) << std::strerror(errno);
    const TNode before = Inspect(path);
    const TCliRun run =
        RunCli(Quick() + QStringList{"--tests", "1", "--json", QString::fromStdString(path)});
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_TRUE(run.Lines.empty());
    const std::vector<std::string> errors = ErrorLines(run.Errors);
    ASSERT_EQ(errors.size(), 1u) << run.Errors;
    EXPECT_TRUE(errors[0].starts_with("taluvic-cli: --json: ") && errors[0].ends_with(c.Reason))
        << errors[0];
    const TNode after = Inspect(path);
    EXPECT_EQ(after.Status.st_ino, before.Status.st_ino);
    EXPECT_EQ(after.Status.st_mode, before.Status.st_mode);
    EXPECT_EQ(after.Status.st_rdev, before.Status.st_rdev);
    EXPECT_EQ(after.Content, before.Content);
    EXPECT_EQ(QDir(dir.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"result.json"});
  }
}

// A file that exists is replaced whole, keeps its mode and its owner, and nothing else is
// left in its directory.
TEST(CliEndToEnd, AFileThatExistsKeepsItsModeAndOwner) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("result.json").toStdString();
  const QStringList sweep =
      Quick() + QStringList{"--tests", "1", "--json", QString::fromStdString(path), "--no-store"};
  ASSERT_EQ(RunCli(sweep).ExitCode, 0);  // only a result file is written over
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  }
  const TNode before = Inspect(path);
  const TCliRun run = RunCli(sweep);
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_EQ(ReadJson(QString::fromStdString(path))["status"].toString(), "complete");
  const TNode after = Inspect(path);
  EXPECT_EQ(after.Status.st_mode, before.Status.st_mode);
  EXPECT_EQ(after.Status.st_uid, before.Status.st_uid);
  EXPECT_EQ(after.Status.st_gid, before.Status.st_gid);
  EXPECT_EQ(QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{"result.json"});
}

// The CPU device needs no Vulkan: without the loader, or with it but without a driver, it
// is the one adapter, a sweep on it completes, and standard error says once why there is
// no Vulkan adapter.
TEST(CliEndToEnd, WithoutVulkanTheCpuDeviceIsTheOneAdapter) {
  const QTemporaryDir noDrivers;
  const struct {
    const char* Case;
    std::map<QString, QString> Environment;
    std::string Reason;
  } cases[] = {
      {"no loader",
       {{"TALUVIC_TEST_VULKAN_LOADER", "/nonexistent/libvulkan.so.1"}},
       "the Vulkan loader cannot be opened (/nonexistent/libvulkan.so.1: "},
      {"no driver",
       {{"VK_DRIVER_FILES", noDrivers.path()}, {"VK_ICD_FILENAMES", noDrivers.path()}},
       "no Vulkan driver makes an instance (VK_ERROR_INCOMPATIBLE_DRIVER)"},
  };
  const QStringList sweep = {"--size", "16x8", "--sample-seconds", "0.001", "--tests", "1"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    for (const QStringList& args : {QStringList{"--list-adapters"}, sweep}) {
      QProcess process;
      QProcessEnvironment env = Environment("C");
      // No Vulkan device is touched, and the loader would pass its own word on the missing
      // driver to the validation sink.
      env.remove("TALUVIC_VALIDATION");
      for (const auto& [name, value] : c.Environment) {
        env.insert(name, value);
      }
      process.setProcessEnvironment(env);
      process.start(TALUVIC_CLI, args);
      const TCliRun run = Finish(process);
      EXPECT_EQ(run.ExitCode, 0) << run.Errors;
      EXPECT_EQ(CountContaining(run.Errors, "Vulkan adapters"), 1u) << run.Errors;
      EXPECT_NE(run.Errors.find("taluvic-cli: note: no Vulkan adapters: " + c.Reason),
                std::string::npos)
          << run.Errors;
      if (args == sweep) {
        ASSERT_EQ(run.Lines.size(), kOneTestLines);
        EXPECT_EQ(CountPrefix(run.Lines, "Radius("), 24u);
        EXPECT_TRUE(std::regex_search(run.Lines[24], std::regex(R"(^\[.* threads, .*\)  16x8\]$)")))
            << run.Lines[24];
      } else {
        ASSERT_EQ(run.Lines.size(), 1u);
        EXPECT_TRUE(
            run.Lines[0].starts_with("0 ") &&
            run.Lines[0].ends_with(" (processor, 74616c75-7669-632d-6370-752d64657600) [default]"))
            << run.Lines[0];
      }
    }
  }
}

// taluvic-cli with `env` added to the test's environment.
TCliRun RunWith(const QStringList& args, const std::map<QString, QString>& env) {
  QProcess process;
  QProcessEnvironment environment = Environment("C");
  for (const auto& [name, value] : env) {
    environment.insert(name, value);
  }
  process.setProcessEnvironment(environment);
  process.start(TALUVIC_CLI, args);
  return Finish(process);
}

// Two Vulkan drivers in one process: lavapipe through its manifest and through a copy of it,
// adapters 1 and 2 after the CPU device. Empty when lavapipe is not installed.
std::map<QString, QString> TwoLavapipes(const QTemporaryDir& dir) {
  const QString copy = dir.filePath("lavapipe-again.json");
  if (!QFile::copy(TALUVIC_LAVAPIPE_ICD, copy)) {
    return {};
  }
  return {{"VK_ICD_FILENAMES", QString(TALUVIC_LAVAPIPE_ICD) + ":" + copy}};
}

constexpr const char* kCpuDevice = "74616c75-7669-632d-6370-752d64657600";

// One side of a --versus run's output: its heading, then its report.
struct TVersusSide {
  std::string Heading;
  std::vector<std::string> Report;
};

// Both sides printed by a --versus run of one test, and the comparison after them.
struct TVersusOutput {
  TVersusSide First;
  TVersusSide Second;
  std::vector<std::string> Comparison;
};

TVersusOutput SplitVersus(const std::vector<std::string>& lines) {
  const auto side = [&](size_t first) {
    return TVersusSide{lines.at(first),
                       {lines.begin() + static_cast<ptrdiff_t>(first + 1),
                        lines.begin() + static_cast<ptrdiff_t>(first + 1 + kOneTestLines)}};
  };
  // Each report ends with its final table; a blank line comes before the second heading and
  // before the comparison.
  return {side(0), side(kOneTestLines + 2), LinesFrom(lines, 2 * kOneTestLines + 4)};
}

// Every run set up on both sides, the CPU device against itself and lavapipe against itself
// through two manifests (validation on): a heading and a report for each side, each report
// the one its stored sweep renders to, then the paired comparison of the two.
TEST(CliVersus, EachSideHasItsReportAndStoredSweepThenThePairedTable) {
  QTemporaryDir dir;
  struct TCase {
    std::string Name;
    QString Adapter;
    QString Versus;
    std::map<QString, QString> Env;
  };
  const std::vector<TCase> cases = {{"the CPU device", kCpuDevice, kCpuDevice, {}},
                                    {"lavapipe", "1", "2", TwoLavapipes(dir)}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Name == "lavapipe" && c.Env.empty()) {
      ADD_FAILURE() << "no lavapipe manifest at " << TALUVIC_LAVAPIPE_ICD;
      continue;
    }
    const QString store = dir.filePath(QString::fromStdString(c.Name) + ".sqlite");
    // Frames long enough that the pause after each takes no longer than they do.
    const TCliRun run =
        RunWith({"--size", "96x48", "--sample-seconds", "0.005", "--tests", "1", "--adapter",
                 c.Adapter, "--versus", c.Versus, "--results-db", store},
                c.Env);
    // An A/A pair is slower only by chance; the verdicts' rates are the trials' to measure.
    ASSERT_TRUE(run.ExitCode == 0 || run.ExitCode == 4) << run.ExitCode << run.Errors;
    ASSERT_EQ(run.Lines.size(), 2 * kOneTestLines + 4 + 18) << run.Errors;
    const TVersusOutput output = SplitVersus(run.Lines);

    TResultsStore results(store.toStdString(), TStoreAccess::Read);
    const std::vector<TSweepLine> stored = results.History();
    ASSERT_EQ(stored.size(), 2u);
    // Newest first: the second side was stored after the first.
    const std::optional<TSweepResult> first = results.Load(std::stoll(stored[1].Id));
    const std::optional<TSweepResult> second = results.Load(std::stoll(stored[0].Id));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(output.First.Report, ReportLines(*first, "."));
    EXPECT_EQ(output.Second.Report, ReportLines(*second, "."));
    for (const auto& [side, sweep] :
         {std::pair{output.First, *first}, std::pair{output.Second, *second}}) {
      EXPECT_EQ(side.Heading, "Adapter " + std::to_string(*sweep.Adapter.Index) + ": " +
                                  sweep.Adapter.Name + ", " + *sweep.Adapter.DriverVersion + ", " +
                                  sweep.Adapter.Uuid);
    }
    EXPECT_EQ(first->VersusId, second->Id);
    EXPECT_EQ(second->VersusId, first->Id);
    EXPECT_EQ(first->Adapter.Index, c.Adapter == kCpuDevice ? 0 : c.Adapter.toInt());
    EXPECT_EQ(second->Adapter.Index, c.Adapter == kCpuDevice ? 0 : c.Versus.toInt());

    ASSERT_FALSE(output.Comparison.empty());
    EXPECT_TRUE(output.Comparison[0].starts_with("Comparison of adapter ")) << output.Comparison[0];
    EXPECT_EQ(CountPrefix(output.Comparison, "Test2 Ver.110227A  Radius("), 12u);
    EXPECT_TRUE(std::regex_match(
        output.Comparison[16],
        std::regex(R"(Noise: the spread of \d+ pairs of neighbouring frames, each pair measured )"
                   R"(in the same moments on both sides, and of the runs' ratios)")))
        << output.Comparison[16];
    EXPECT_EQ(run.ExitCode == 4, run.Errors.find("slower than the baseline") != std::string::npos)
        << run.Errors;
  }
}

// A side whose device call fails, in its output check or in a timed pass, ends the run for
// both: each stored sweep has failed at that run, the other side saying which side failed
// and why; no comparison, status 1.
TEST(CliVersus, ASideThatFailsEndsTheRunForBoth) {
  // The fault falls on the first device made: the first side's.
  for (const QString& fault :
       {"DrawPrimitive:1:D3DERR_INVALIDCALL", "DrawPrimitive:3:D3DERR_INVALIDCALL"}) {
    SCOPED_TRACE(fault.toStdString());
    QTemporaryDir dir;
    const QString store = dir.filePath("results.sqlite");
    const TCliRun run =
        RunWith({"--size", "12x6", "--sample-seconds", "0.01", "--tests", "1", "--adapter",
                 kCpuDevice, "--versus", kCpuDevice, "--results-db", store},
                {{"TALUVIC_FAULT", fault}});
    EXPECT_EQ(run.ExitCode, 1) << run.Errors;
    EXPECT_EQ(CountContaining(run.Lines, "Comparison of"), 0u);
    TResultsStore results(store.toStdString(), TStoreAccess::Read);
    // A sweep that measured nothing is not stored.
    EXPECT_TRUE(results.History().empty());
    EXPECT_EQ(CountPrefix(run.Lines, "Radius("), 0u);
    const std::vector<std::string> errors = ErrorLines(run.Errors);
    ASSERT_EQ(errors.size(), 1u) << run.Errors;
    EXPECT_NE(errors[0].find("D3DERR_INVALIDCALL in DrawPrimitive"), std::string::npos)
        << errors[0];
  }
}

// TALUVIC_SLOWDOWN=20@2 slows only adapter 2, a Vulkan adapter: the pair finds it slower
// (status 4), standard error names it, and only its sweep records it.
TEST(CliVersus, ASlowdownOfOneAdapterIsFoundAndRecordedOnItsSweep) {
  QTemporaryDir dir;
  std::map<QString, QString> env = TwoLavapipes(dir);
  ASSERT_FALSE(env.empty()) << "no lavapipe manifest at " << TALUVIC_LAVAPIPE_ICD;
  // The filter drawn twice: at this size it is a third of a frame's time, and a smaller
  // share would be lost in the noise of a machine the rest of the suite keeps busy.
  env["TALUVIC_SLOWDOWN"] = "100@2";
  const QString store = dir.filePath("results.sqlite");
  const TCliRun run = RunWith({"--size", "64x32", "--sample-seconds", "0.01", "--tests", "1",
                               "--adapter", "1", "--versus", "2", "--results-db", store},
                              env);
  EXPECT_EQ(run.ExitCode, 4) << run.Errors;
  EXPECT_TRUE(std::regex_search(
      run.Errors,
      std::regex(R"(taluvic-cli: note: TALUVIC_SLOWDOWN=100@2: adapter 2 \(.*\) )"
                 R"(filters 100% of every pass's rows once more; the sweep records it)")))
      << run.Errors;
  EXPECT_NE(run.Errors.find("slower than the baseline"), std::string::npos) << run.Errors;
  TResultsStore results(store.toStdString(), TStoreAccess::Read);
  const std::vector<TSweepLine> stored = results.History();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(results.Load(std::stoll(stored[1].Id))->SlowdownPercent, std::nullopt);
  EXPECT_EQ(results.Load(std::stoll(stored[0].Id))->SlowdownPercent, 100.0);
}

TEST(CliVersus, ABadValueIsRefusedWithOneLine) {
  const std::string refused = "taluvic-cli: --versus";
  const std::vector<std::pair<QStringList, std::string>> cases = {
      {{"--versus"}, "taluvic-cli: missing value after '--versus'"},
      {{"--versus", "7"}, refused},
      {{"--versus", "not-a-uuid"}, refused},
      {{"--versus", "0", "--compare", "last"}, refused},
      {{"--versus", "0", "--repeat", "2"}, refused},
      {{"--versus", "0", "--json", "out.json"}, refused},
      {{"--versus", "0", "--csv"}, refused},
      {{"--versus", "0", "--history"}, refused},
  };
  for (const auto& [args, start] : cases) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const TCliRun run = RunCli(args);
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_TRUE(run.Lines.empty());
    EXPECT_TRUE(run.Errors.starts_with(start)) << run.Errors;
    EXPECT_EQ(std::count(run.Errors.begin(), run.Errors.end(), '\n'), 1) << run.Errors;
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Sweeps that name no store keep their results here, not in the user's store.
  const QTemporaryDir dataHome;
  qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
