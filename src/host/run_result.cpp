#include "run_result.h"

#include "d3d9/result_text.h"

std::string FailureMessage(const TCallResult& failure, const std::string& detail) {
  std::string text =
      D3DResultName(failure.Code) + " in " + failure.Call + ": " + D3DResultMeaning(failure.Code);
  return detail.empty() ? text : text + " (" + detail + ")";
}

TRunResult FailedRun(const TCallResult& failure, const std::string& detail) {
  TRunResult run;
  run.Status = TRunStatus::Failed;
  run.Error = failure.Code;
  run.Message = FailureMessage(failure, detail);
  return run;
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

const char* FailureCaption(TRunStatus status) {
  return status == TRunStatus::WrongOutput ? "Wrong output" : "D3DError";
}
