// SPDX-License-Identifier: Apache-2.0
#include "call_result.h"

#include "d3d9/result_text.h"

// Words a failed device call for the user, and wraps that wording in a failed run whose Error
// holds the bare result name.
std::string FailureMessage(const TCallResult& failure, const std::string& detail) {
  std::string text =
      D3DResultName(failure.Code) + " in " + failure.Call + ": " + D3DResultMeaning(failure.Code);
  return detail.empty() ? text : text + " (" + detail + ")";
}

TRunResult FailedRun(const TCallResult& failure, const std::string& detail) {
  TRunResult run;
  run.Status = TRunStatus::Failed;
  run.Error = D3DResultName(failure.Code);
  run.Message = FailureMessage(failure, detail);
  // Only the message gets the prefix; Error stays as set above.
  if (failure.Code == D3DERR_DEVICELOST) {
    run.Message = "device lost: " + run.Message;
  }
  return run;
}
