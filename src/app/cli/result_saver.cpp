#include "result_saver.h"

#include <QJsonDocument>
#include <cstdio>
#include <string_view>
#include <utility>

namespace {

std::string_view View(const QByteArray& bytes) {
  return {bytes.constData(), static_cast<size_t>(bytes.size())};
}

}  // namespace

TResultSaver::TResultSaver(TJsonReport report, std::shared_ptr<TResultFile> file,
                           TSignalWatch& watch)
    : FReport(std::move(report)), FFile(std::move(file)), FWatch(watch) {}

QByteArray TResultSaver::Render(const TSweepResult& sweep) const {
  return QJsonDocument(FReport.ToJson(sweep)).toJson();
}

void TResultSaver::Tell(const std::string& error) {
  if (error.empty() || error == FLastError) {
    return;
  }
  std::fprintf(stderr, "taluvic-cli: --json: %s\n", error.c_str());
  FLastError = error;
}

void TResultSaver::Prepare(const TSweepResult& sweep) {
  TSweepResult stopped = sweep;
  if (stopped.Status == TSweepStatus::Running) {
    stopped.Status = TSweepStatus::Stopped;
  }
  // The words own what they need: they may run while the main thread is anywhere.
  FWatch.SetLastWords([file = FFile, document = Render(stopped)] {
    const std::string error = file->WriteLast(View(document));
    if (!error.empty()) {
      std::fprintf(stderr, "taluvic-cli: --json: %s\n", error.c_str());
    }
  });
}

void TResultSaver::Save(const TSweepResult& sweep) {
  Prepare(sweep);
  Tell(FFile->Write(View(Render(sweep))));
}

bool TResultSaver::SaveLast(const TSweepResult& sweep) {
  // Written before the words are dropped: a second signal meanwhile waits for this write,
  // then finds the file closed.
  const std::string error = FFile->WriteLast(View(Render(sweep)));
  FWatch.SetLastWords({});
  Tell(error);
  return error.empty();
}
