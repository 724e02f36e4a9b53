#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "fixtures.h"

namespace {

QJsonObject FileJson(const QString& fileName) {
  QFile file(fileName);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return QJsonDocument::fromJson(file.readAll()).object();
}

TEST(ResultJson, WritesBackTheDocumentItRead) {
  for (const char* name : {"complete.json", "failed.json"}) {
    const QJsonObject original = FileJson(QString(TALUVIC_RESULTS_FIXTURES "/") + name);
    const TResultRead read = ResultFromJson(original);
    ASSERT_TRUE(read.Document) << read.Error;
    EXPECT_EQ(ResultToJson(*read.Document), original) << name;
  }
  const TResultDocument complete = Fixture("complete.json");
  EXPECT_EQ(complete.Tests[0].Runs[0].Samples.size(), 2u);
  EXPECT_EQ(complete.Host->MemoryBytes, 34359738368);
  const TResultDocument failed = Fixture("failed.json");
  EXPECT_FALSE(failed.Host);
  EXPECT_FALSE(failed.Tests[0].Runs[1].Fps);
  EXPECT_EQ(failed.Tests[0].Runs[1].Error, "D3DERR_DEVICELOST");
}

TEST(ResultJson, ReadsTheFirstSchema) {
  // As taluvic-cli 0.1 wrote it: the adapter's name as "description", no schedule.
  const QJsonObject json = QJsonDocument::fromJson(R"({
      "schemaVersion": 1, "program": "taluvic-cli", "version": "0.1.0", "status": "complete",
      "adapter": {"index": 0, "description": "llvmpipe", "uuid": "6d657361-0000"},
      "frameSize": {"width": 12, "height": 6}, "sampleSeconds": 0.01,
      "tests": [{"name": "Test3 Ver.110227B", "catalogueRow": 2, "blockScores": [],
                 "runs": [{"r": 1, "t": 0, "status": "measured", "fps": 10.5}]}]})")
                               .object();
  const TResultRead read = ResultFromJson(json);
  ASSERT_TRUE(read.Document) << read.Error;
  EXPECT_EQ(read.Document->SchemaVersion, 1);
  EXPECT_EQ(read.Document->Adapter.Name, "llvmpipe");
  EXPECT_EQ(read.Document->Schedule, std::vector<int32_t>{2});
  EXPECT_EQ(read.Document->Tests[0].Runs[0].Fps, 10.5);
}

TEST(ResultJson, NamesWhatIsMissing) {
  QJsonObject noSize = FileJson(TALUVIC_RESULTS_FIXTURES "/complete.json");
  noSize.remove("frameSize");
  EXPECT_EQ(ResultFromJson(noSize).Error,
            "not a taluvic result: 'frameSize' is missing or not of its type");
  EXPECT_NE(ResultFromJson({{"hello", 1}}).Error.find("'schemaVersion'"), std::string::npos);

  QTemporaryDir dir;
  const QString notJson = dir.filePath("notes.txt");
  QFile file(notJson);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("the rates were fine");
  file.close();
  EXPECT_NE(ReadResultFile(notJson).Error.find("is not JSON"), std::string::npos);
  EXPECT_NE(ReadResultFile(dir.filePath("missing.json")).Error.find("cannot read"),
            std::string::npos);
}

}  // namespace
