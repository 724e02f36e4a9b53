// SPDX-License-Identifier: Apache-2.0
// The JSON file as the sweep goes on.
#pragma once

#include <memory>
#include <string>

#include "interrupt.h"
#include "result_file.h"
#include "sweep_result.h"

// Rewrites the file whole after every run and at the end, and keeps the signal watch's last
// words up to date: should a second signal end the process at once, its thread writes the
// sweep as it stood after the last run, marked stopped. A result file already at the path
// is only replaced by a sweep that measured a run: an early end leaves it as it was.
// Failures are told on standard error, each reason once.
class TResultSaver {
 public:
  TResultSaver(std::shared_ptr<TResultFile> file, TSignalWatch& watch);

  // The sweep as it stands: what a second signal writes from now on.
  void Prepare(const TSweepResult& sweep);
  // Prepare, and write the file now.
  void Save(const TSweepResult& sweep);
  // The final document; nothing is written after it. False when it could not be written.
  bool SaveLast(const TSweepResult& sweep);

 private:
  void Tell(const std::string& error);

  // Whether `sweep` is written at all.
  bool Writes(const TSweepResult& sweep) const { return !FReplacing || sweep.AnyMeasured(); }

  std::shared_ptr<TResultFile> FFile;
  TSignalWatch& FWatch;
  bool FReplacing;  // a file was at the path before the sweep
  std::string FLastError;
};
