/*
 * Keeps a JSON picture of a sweep up to date from the controller's signals and writes it to disk.
 * The constructor gives every scheduled test a grid of twelve runs marked as not run, and the
 * handlers it connects overwrite grid entries and add scores as signals arrive. ToJson renders
 * whatever has been collected so far, so it works for a finished sweep and for one cut short. The
 * handlers hold a bare pointer to the report, so it must stay alive as long as the controller can
 * emit.
 */
#include "json_report.h"

#include <QJsonDocument>
#include <QSaveFile>

#include "report_format.h"

namespace {

constexpr int kSchemaVersion = 1;

QJsonObject NotRun(int radius, int temporal) {
  return {{"r", radius}, {"t", temporal}, {"status", "not run"}};
}

}  // namespace

TJsonReport::TJsonReport(TRunController& controller, TAdapter adapter, int frameWidth,
                         int frameHeight, QString version)
    : FOptions(controller.Options()),
      FAdapter(std::move(adapter)),
      FFrameWidth(frameWidth),
      FFrameHeight(frameHeight),
      FVersion(std::move(version)),
      FTests(FOptions.Schedule.size()) {
  for (TTest& test : FTests) {
    // Temporal is the outer loop and radius the inner one; the RunMeasured handler computes its
    // index from this order.
    for (int t = 0; t <= 2; ++t) {
      for (int r = 1; r <= 4; ++r) {
        test.Runs.append(NotRun(r, t));
      }
    }
  }
  QObject::connect(&controller, &TRunController::RunMeasured,
                   [this](int testPos, int radius, int temporal, double fps) {
                     // Radius 3 with temporal 2 lands on 2 * 4 + 3 - 1 = 10, within 0 to 11.
                     FTests[testPos].Runs[temporal * 4 + radius - 1] = QJsonObject{
                         {"r", radius}, {"t", temporal}, {"status", "measured"}, {"fps", fps}};
                   });
  QObject::connect(&controller, &TRunController::BlockScored,
                   [this](int testPos, int temporal, double blockScore) {
                     FTests[testPos].BlockScores.append(
                         QJsonObject{{"t", temporal},
                                     {"score", blockScore},
                                     {"rounded", static_cast<qint64>(RoundScore(blockScore))}});
                   });
  QObject::connect(&controller, &TRunController::TestCompleted, [this](int testPos, double total) {
    FTests[testPos].Total = {{"score", total}, {"rounded", static_cast<qint64>(RoundScore(total))}};
  });
}

QJsonObject TJsonReport::ToJson(const QString& status) const {
  QJsonArray tests;
  for (size_t p = 0; p < FTests.size(); ++p) {
    const TTestInfo& info = TestInfos[FOptions.Schedule[p]];
    QJsonObject test{{"name", QString::fromStdString(info.Name)},
                     {"catalogueRow", FOptions.Schedule[p]},
                     {"runs", FTests[p].Runs},
                     {"blockScores", FTests[p].BlockScores}};
    // Empty until TestCompleted arrives, so an unfinished test has no totalScore key instead of a
    // misleading zero.
    if (!FTests[p].Total.isEmpty()) {
      test["totalScore"] = FTests[p].Total;
    }
    tests.append(test);
  }
  return {{"schemaVersion", kSchemaVersion},
          {"program", "taluvic-cli"},
          {"version", FVersion},
          {"status", status},
          {"adapter", QJsonObject{{"index", FAdapter.Index},
                                  {"description", FAdapter.Description},
                                  {"uuid", FAdapter.Uuid}}},
          {"frameSize", QJsonObject{{"width", FFrameWidth}, {"height", FFrameHeight}}},
          {"sampleSeconds", FOptions.SampleSeconds},
          {"tests", tests}};
}

QString TJsonReport::Write(const QString& fileName, const QString& status) const {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) {
    return file.errorString();
  }
  file.write(QJsonDocument(ToJson(status)).toJson());
  // commit also fails when an earlier write failed, which is why the result of write is not looked
  // at.
  if (!file.commit()) {
    return file.errorString();
  }
  return {};
}
