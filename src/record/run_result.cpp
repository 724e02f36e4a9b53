// SPDX-License-Identifier: Apache-2.0
#include "run_result.h"

// Tells a lost device from other failures by status and error text together, and turns statuses
// into names and back through one switch, so both directions share the same wording.
bool TRunResult::DeviceLost() const {
  return Status == TRunStatus::Failed && Error == kDeviceLostError;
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
  return "";
}

std::optional<TRunStatus> RunStatusOf(std::string_view name) {
  // A new status must join this list as well as the switch, or its name would not be found here.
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
  return status == TRunStatus::WrongOutput ? "Wrong output" : "D3DError";
}
