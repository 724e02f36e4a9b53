// SPDX-License-Identifier: Apache-2.0
// The result of a device call as the host passes it on, and the failed run it makes.
#pragma once

#include <string>

#include "d3d9/d3d9_types.h"
#include "run_result.h"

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

// The message of a failed call: "<result> in <call>: <meaning>", with `detail` after the
// meaning when given (what the call was for).
std::string FailureMessage(const TCallResult& failure, const std::string& detail = {});

// A run that failed at `failure`; a lost device says so first, and its Error is
// kDeviceLostError.
TRunResult FailedRun(const TCallResult& failure, const std::string& detail = {});
