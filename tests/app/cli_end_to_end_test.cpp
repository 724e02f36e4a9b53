// Runs the shipped taluvic-cli on the test adapter with the validation layer on:
// small frames, short samples.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <regex>

namespace {

constexpr int kTimeoutMs = 600'000;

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

TCliRun RunCli(const QStringList& args, const QString& locale = "C",
               const QString& program = TALUVIC_CLI) {
  QProcess process;
  process.setProcessEnvironment(Environment(locale));
  process.start(program, args);
  return Finish(process);
}

QJsonObject ReadJson(const QString& fileName) {
  QFile file(fileName);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
  return QJsonDocument::fromJson(file.readAll()).object();
}

size_t CountPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::count_if(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
}

const QStringList kQuick = {"--size", "12x6", "--sample-seconds", "0.01"};

TEST(CliEndToEnd, CompleteReportAndJsonAgree) {
  QTemporaryDir dir;
  const QString jsonFile = dir.filePath("result.json");
  const TCliRun run = RunCli(kQuick + QStringList{"--json", jsonFile});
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

  // The result file, schema 2, field by field.
  const QJsonObject json = ReadJson(jsonFile);
  EXPECT_EQ(json["schemaVersion"].toInt(), 2);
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
  EXPECT_EQ(adapter["index"].toInt(-1), 0);
  EXPECT_EQ("[" + adapter["name"].toString().toStdString() + "  12x6]", adapterLine);
  EXPECT_TRUE(QStringList({"discrete", "integrated", "virtual", "cpu", "other"})
                  .contains(adapter["type"].toString()));
  EXPECT_TRUE(adapter["vendorId"].isDouble() && adapter["deviceId"].isDouble());
  EXPECT_TRUE(adapter["driverName"].isString());
  EXPECT_FALSE(adapter["driverVersion"].toString().isEmpty());
  EXPECT_TRUE(std::regex_match(adapter["apiVersion"].toString().toStdString(),
                               std::regex(R"(1\.\d+\.\d+)")));
  EXPECT_TRUE(std::regex_match(adapter["uuid"].toString().toStdString(),
                               std::regex(R"([0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12})")));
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
      // 12 x 6 frames: the check covers the whole output, 9 x 6 or 18 x 3 texels.
      const QJsonObject verification = measured["verification"].toObject();
      EXPECT_LE(verification["worstDifference"].toDouble(2.0), 1.0) << text;
      EXPECT_EQ(verification["samplesCompared"].toInt(), 216) << text;
    }
    EXPECT_EQ(test["blockScores"].toArray().size(), 3);
    const std::string total = std::to_string(test["totalScore"].toObject()["rounded"].toInteger());
    EXPECT_EQ(sweep[p * 24 + 22].substr(sweep[p * 24 + 22].size() - total.size()), total);
  }
  // How steady the measurement was, on standard error.
  EXPECT_TRUE(std::regex_search(
      run.Errors, std::regex(R"(taluvic-cli: largest spread between a run's best and worst )"
                             R"(sample: \d+\.\d% \(Test\d Ver\.\w+ r=\d t=\d, )")))
      << run.Errors;
}

// A build whose PS2T1 weighs wrongly: its first run fails the check before timing, the
// sweep ends there with one message and no rate for it, and the exit status is 1. Without
// the check the same build is timed to the end, unverified.
TEST(CliEndToEnd, AWrongKernelEndsTheSweepWithWrongOutput) {
  QTemporaryDir dir;
  const QString jsonFile = dir.filePath("result.json");
  const QStringList args = {"--size",  "64x32", "--sample-seconds", "0.01",
                            "--tests", "1",     "--json",           jsonFile};
  const TCliRun checked = RunCli(args, "C", TALUVIC_CLI_WRONG_KERNEL);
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
  EXPECT_EQ(wrong["verification"]["samplesCompared"].toInt(), 2048);
  EXPECT_EQ(runs[5].toObject()["status"].toString(), "not run");

  const TCliRun unchecked =
      RunCli(args + QStringList{"--no-verify"}, "C", TALUVIC_CLI_WRONG_KERNEL);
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

TEST(CliEndToEnd, EveryCatalogueRowWithTheLocaleSeparator) {
  const TCliRun run = RunCli(kQuick + QStringList{"--tests", "0,1,2,3"}, "de_DE.UTF-8");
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

TEST(CliEndToEnd, InterruptStopsAfterTheCurrentFrameAndKeepsTheLines) {
  QTemporaryDir dir;
  const QString jsonFile = dir.filePath("result.json");
  QProcess process;
  process.setProcessEnvironment(Environment("C"));
  process.start(TALUVIC_CLI, {"--size", "12x6", "--json", jsonFile});
  // The first run's line arrives after about four seconds of samples.
  QByteArray out;
  while (!out.contains("Radius(1,0)") && process.waitForReadyRead(kTimeoutMs)) {
    out += process.readAllStandardOutput();
  }
  ::kill(static_cast<pid_t>(process.processId()), SIGINT);
  const TCliRun run = Finish(process);
  EXPECT_EQ(run.ExitCode, 130) << run.Errors;
  const std::string printed = out.toStdString() + [&] {
    std::string rest;
    for (const auto& line : run.Lines) {
      rest += line + "\n";
    }
    return rest;
  }();
  EXPECT_EQ(printed.rfind("Test2 Ver.110227A Start\nRadius(1,0)", 0), 0u) << printed;
  EXPECT_EQ(printed.find("TotalScore"), std::string::npos);
  EXPECT_EQ(ReadJson(jsonFile)["status"].toString(), "stopped");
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

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
