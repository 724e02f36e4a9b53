// SPDX-License-Identifier: Apache-2.0
#include "result_saver.h"

#include <cstdio>
#include <utility>

#include "result_json.h"

TResultSaver::TResultSaver(std::shared_ptr<TResultFile> file, TSignalWatch& watch)
    : FFile(std::move(file)), FWatch(watch), FReplacing(FFile->Exists()) {}

void TResultSaver::Tell(const std::string& error) {
  if (error.empty() || error == FLastError) {
    return;
  }
  std::fprintf(stderr, "taluvic-cli: --json: %s\n", error.c_str());
  FLastError = error;
}

void TResultSaver::Prepare(const TSweepResult& sweep) {
  if (!Writes(sweep)) {
    return;
  }
  TSweepResult stopped = sweep;
  if (stopped.Status == TSweepStatus::Running) {
    stopped.Status = TSweepStatus::Stopped;
  }
  // The words own what they need: they may run while the main thread is anywhere.
  FWatch.SetLastWords([file = FFile, document = ResultToJson(stopped)] {
    const std::string error = file->WriteLast(document);
    if (!error.empty()) {
      std::fprintf(stderr, "taluvic-cli: --json: %s\n", error.c_str());
    }
  });
}

void TResultSaver::Save(const TSweepResult& sweep) {
  Prepare(sweep);
  if (!Writes(sweep)) {
    return;
  }
  Tell(FFile->Write(ResultToJson(sweep)));
}

bool TResultSaver::SaveLast(const TSweepResult& sweep) {
  // Written before the words are dropped: a second signal meanwhile waits for this write,
  // then finds the file closed.
  const std::string error = Writes(sweep) ? FFile->WriteLast(ResultToJson(sweep)) : "";
  FWatch.SetLastWords({});
  Tell(error);
  return error.empty();
}
