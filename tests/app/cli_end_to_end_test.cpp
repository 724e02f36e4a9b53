// Runs the shipped taluvic-cli on the test adapter with the validation layer on.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <regex>

namespace {

struct TCliRun {
  int ExitCode;
  std::vector<std::string> Lines;
  std::string Errors;
};

TCliRun RunCli(const QStringList& args, const QString& locale = "C") {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TALUVIC_VALIDATION", "1");
  env.insert("LC_ALL", locale);
  process.setProcessEnvironment(env);
  process.start(TALUVIC_CLI, args);
  EXPECT_TRUE(process.waitForFinished(600'000));
  TCliRun run{process.exitCode(), {}, process.readAllStandardError().toStdString()};
  for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
    run.Lines.push_back(line.toStdString());
  }
  run.Lines.pop_back();  // after the last newline
  return run;
}

TEST(CliEndToEnd, Test2PartOfTheReportAndTheJsonFileAgree) {
  QTemporaryDir dir;
  const QString jsonFile = dir.filePath("result.json");
  const TCliRun run = RunCli({"--size", "12x6", "--sample-seconds", "0.01", "--json", jsonFile});
  EXPECT_EQ(run.Errors.find("Vulkan validation:"), std::string::npos) << run.Errors;
  ASSERT_GE(run.Lines.size(), 24u) << run.Errors;
  EXPECT_EQ(run.Lines[0], "Test2 Ver.110227A Start");
  EXPECT_EQ(run.Lines[22].rfind("[Test2 Ver.110227A  12x6] TotalScore: ", 0), 0u);

  QFile file(jsonFile);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
  EXPECT_EQ(json["schemaVersion"].toInt(), 1);
  EXPECT_EQ(json["frameSize"].toObject()["width"].toInt(), 12);
  const QJsonArray runs = json["tests"].toArray()[0].toObject()["runs"].toArray();
  ASSERT_EQ(runs.size(), 12);

  // Lines 1..21 hold three blocks of four Radius lines, a rule, a score, a blank.
  const std::regex radiusLine(R"(Radius\((\d),(\d)\) *(\d+\.\d\d)fps)");
  int k = 0;
  for (int block = 0; block < 3; ++block) {
    for (int line = 0; line < 4; ++line, ++k) {
      std::smatch match;
      const std::string& text = run.Lines[1 + block * 7 + line];
      ASSERT_TRUE(std::regex_match(text, match, radiusLine)) << text;
      const double rate = std::stod(match[3]);
      EXPECT_GT(rate, 0.0);
      const QJsonObject json_run = runs[k].toObject();
      EXPECT_EQ(json_run["r"].toInt(), line + 1);
      EXPECT_EQ(json_run["t"].toInt(), block);
      const double fps = json_run["fps"].toDouble();
      EXPECT_TRUE(std::isfinite(fps));
      EXPECT_NEAR(fps, rate, 0.005 + 1e-9) << text;
    }
  }
}

TEST(CliEndToEnd, BadInputChangesNothing) {
  const TCliRun run = RunCli({"--adapter", "7"});
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_TRUE(run.Lines.empty());
  EXPECT_NE(run.Errors.find("--adapter"), std::string::npos) << run.Errors;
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
