// SPDX-License-Identifier: Apache-2.0
#include "run_result.h"

#include "d3d9/result_text.h"

std::string FailureMessage(const TCallResult& failure, const std::string& detail) {
  std::string text =
      D3DResultName(failure.Code) + " in " + failure.Call + ": " + D3DResultMeaning(failure.Code);
  // With the detail "frame texture" the text ends in " (frame texture)".
  return detail.empty() ? text : text + " (" + detail + ")";
}

TRunResult FailedRun(const TCallResult& failure, const std::string& detail) {
  TRunResult run;
  run.Status = TRunStatus::Failed;
  run.Error = D3DResultName(failure.Code);
  run.Message = FailureMessage(failure, detail);
  // The prefix goes before the whole message, detail included. DeviceLost does not depend on it.
  if (failure.Code == D3DERR_DEVICELOST) {
    run.Message = "device lost: " + run.Message;
  }
  return run;
}

bool TRunResult::DeviceLost() const {
  // EndRun replaces a side's device only when this holds.
  return Status == TRunStatus::Failed && Error == D3DResultName(D3DERR_DEVICELOST);
}

const char* RunStatusName(TRunStatus status) {
  switch (status) {
    case TRunStatus::NotRun:
      return "not run";
    case TRunStatus::Running:
      return "running";
    case TRunStatus::Measured:
      return "measured";
    case TRunStatus::Stopped:
      return "stopped";
    case TRunStatus::Failed:
      return "failed";
    case TRunStatus::WrongOutput:
      return "wrong output";
  }
  // Reached only by a value outside the enumeration.
  return "";
}

std::optional<TRunStatus> RunStatusOf(std::string_view name) {
  // Compares against RunStatusName, so both directions share one set of names. A new status must
  // be added to this list too, or its name is not read back; an unknown name gives none.
  for (const TRunStatus status :
       {TRunStatus::NotRun, TRunStatus::Running, TRunStatus::Measured, TRunStatus::Stopped,
        TRunStatus::Failed, TRunStatus::WrongOutput}) {
    if (name == RunStatusName(status)) {
      return status;
    }
  }
  return std::nullopt;
}

const char* FailureCaption(TRunStatus status) {
  // Every status but WrongOutput gets the device caption, so call it for failed runs only.
  return status == TRunStatus::WrongOutput ? "Wrong output" : "D3DError";
}
