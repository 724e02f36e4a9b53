// What one run of a sweep came to.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "d3d9/d3d9_types.h"
#include "sweep_plan.h"

enum class TRunStatus {
  NotRun,    // the sweep ended before it
  Running,   // being set up or timed
  Measured,  // all samples taken: Rate holds the best
  Stopped,   // the user stopped it: no rate
  Failed,    // a device call failed: no rate; Error and Message say which
};

// One sample: frames rendered back to back and their summed pass time.
struct TSample {
  int32_t Frames = 0;
  double Seconds = 0.0;
  double Rate() const { return Frames / Seconds; }
};

// The first failed device call of a run, or none. Cheap to return from every pass.
struct TCallResult {
  HRESULT Code = D3D_OK;
  const char* Call = "";  // the call's name, a literal

  bool Failed() const { return FAILED(Code); }
};

// The call's result named: a failure names `call`, success is D3D_OK.
inline TCallResult CheckCall(HRESULT code, const char* call) {
  return {code, FAILED(code) ? call : ""};
}

struct TRunResult {
  TRunStatus Status = TRunStatus::NotRun;
  double Rate = 0.0;  // frames per second, the best sample; set only when Measured
  std::array<TSample, kSamplesPerRun> Samples{};
  int32_t SamplesDone = 0;
  HRESULT Error = D3D_OK;  // when Failed
  std::string Message;     // when Failed: "D3DERR_DEVICELOST in DrawPrimitive: the device was lost"
};

// The message of a failed call: "<result> in <call>: <meaning>", with `detail` after the
// meaning when given (what the call was for).
std::string FailureMessage(const TCallResult& failure, const std::string& detail = {});

// A run that failed at `failure`.
TRunResult FailedRun(const TCallResult& failure, const std::string& detail = {});

const char* RunStatusName(TRunStatus status);  // "measured", "not run", ...
