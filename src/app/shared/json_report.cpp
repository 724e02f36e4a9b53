#include "json_report.h"

#include <QJsonArray>

#include "d3d9/result_text.h"
#include "report_format.h"

namespace {

constexpr int kSchemaVersion = 1;

QJsonObject Score(double score) {
  return {{"score", score}, {"rounded", static_cast<qint64>(RoundScore(score))}};
}

QJsonObject RunJson(const TRunResult& run, const TRunKey& key) {
  // A run that was under way when the file was written has not ended: not run, yet.
  const TRunStatus status = run.Status == TRunStatus::Running ? TRunStatus::NotRun : run.Status;
  QJsonObject json{{"r", key.Radius}, {"t", key.Temporal}, {"status", RunStatusName(status)}};
  if (status == TRunStatus::Measured) {
    json["fps"] = run.Rate;
  } else if (status == TRunStatus::Failed) {
    json["error"] = QString::fromStdString(D3DResultName(run.Error));
    json["message"] = QString::fromStdString(run.Message);
  }
  return json;
}

}  // namespace

TJsonReport::TJsonReport(QString program, TAdapter adapter, double sampleSeconds, QString version)
    : FProgram(std::move(program)),
      FAdapter(std::move(adapter)),
      FSampleSeconds(sampleSeconds),
      FVersion(std::move(version)) {}

QJsonObject TJsonReport::ToJson(const TSweepResult& sweep) const {
  const TSweepPlan& plan = sweep.Plan;
  QJsonArray tests;
  for (int32_t p = 0; p < plan.TestCount(); ++p) {
    QJsonArray runs;
    QJsonArray blockScores;
    for (int32_t t = 0; t <= kMaxTemporal; ++t) {
      for (int32_t r = kMinRadius; r <= kMaxRadius; ++r) {
        runs.append(RunJson(sweep.Run({p, t, r}), {p, t, r}));
      }
      if (sweep.BlockComplete(p, t)) {
        QJsonObject block = Score(sweep.BlockScore(p, t));
        block["t"] = t;
        blockScores.append(block);
      }
    }
    QJsonObject test{{"name", QString::fromStdString(plan.Test(p).Name)},
                     {"catalogueRow", plan.Schedule()[p]},
                     {"runs", runs},
                     {"blockScores", blockScores}};
    if (sweep.TestComplete(p)) {
      test["totalScore"] = Score(sweep.TotalScore(p));
    }
    tests.append(test);
  }
  QJsonObject json{
      {"schemaVersion", kSchemaVersion},
      {"program", FProgram},
      {"version", FVersion},
      {"status", SweepStatusName(sweep.Status)},
      {"adapter", QJsonObject{{"index", FAdapter.Index},
                              {"description", FAdapter.Description},
                              {"uuid", FAdapter.Uuid}}},
      {"frameSize", QJsonObject{{"width", sweep.FrameWidth}, {"height", sweep.FrameHeight}}},
      {"sampleSeconds", FSampleSeconds},
      {"tests", tests}};
  if (const TRunResult* failure = sweep.Failure()) {
    json["error"] = QString::fromStdString(failure->Message);
  }
  return json;
}
