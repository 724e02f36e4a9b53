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

TCliRun RunCli(const QStringList& args, const QString& locale = "C") {
  QProcess process;
  process.setProcessEnvironment(Environment(locale));
  process.start(TALUVIC_CLI, args);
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

  const QJsonObject json = ReadJson(jsonFile);
  EXPECT_EQ(json["schemaVersion"].toInt(), 1);
  EXPECT_EQ(json["status"].toString(), "complete");
  EXPECT_EQ(json["frameSize"].toObject()["width"].toInt(), 12);
  const QJsonArray tests = json["tests"].toArray();
  ASSERT_EQ(tests.size(), 3);

  // Every Radius line of the sweep against the same run in the file.
  const std::regex radiusLine(R"(Radius\((\d),(\d)\) *(\d+\.\d\d)fps)");
  for (int p = 0; p < 3; ++p) {
    const QJsonArray runs = tests[p].toObject()["runs"].toArray();
    ASSERT_EQ(runs.size(), 12);
    for (int k = 0; k < 12; ++k) {
      const std::string& text = sweep[p * 24 + 1 + (k / 4) * 7 + k % 4];
      std::smatch match;
      ASSERT_TRUE(std::regex_match(text, match, radiusLine)) << text;
      const QJsonObject measured = runs[k].toObject();
      EXPECT_EQ(measured["status"].toString(), "measured");
      EXPECT_EQ(measured["r"].toInt(), std::stoi(match[1]));
      EXPECT_EQ(measured["t"].toInt(), std::stoi(match[2]));
      const double fps = measured["fps"].toDouble();
      EXPECT_TRUE(std::isfinite(fps) && fps > 0) << text;
      EXPECT_NEAR(fps, std::stod(match[3]), 0.005 + 1e-9) << text;
    }
    const std::string total =
        std::to_string(tests[p].toObject()["totalScore"].toObject()["rounded"].toInteger());
    EXPECT_EQ(sweep[p * 24 + 22].substr(sweep[p * 24 + 22].size() - total.size()), total);
  }
}

// The whole sweep on the CPU device, picked by its UUID, whatever the default adapter.
TEST(CliEndToEnd, CompleteSweepOnTheCpuDevice) {
  const TCliRun run =
      RunCli(kQuick + QStringList{"--adapter", "74616c75-7669-632d-6370-752d64657600"});
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  ASSERT_EQ(run.Lines.size(), 3u * 24 + 15);
  EXPECT_EQ(CountPrefix(run.Lines, "Radius("), 36u + 12u);
  EXPECT_TRUE(std::regex_search(run.Lines[72], std::regex(R"(^\[.* threads, .*\)  12x6\]$)")))
      << run.Lines[72];
  EXPECT_NE(run.Errors.find("is not a GPU"), std::string::npos) << run.Errors;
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
