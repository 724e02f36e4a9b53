// SPDX-License-Identifier: Apache-2.0
// The failures a test has asked a device to give (IDirect3DDevice9::InjectFault).
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "d3d9/d3d9_types.h"

// One failure a test asks for: the nth call of `Call` fails with `Code`.
struct PlannedFault {
  D3DCALL Call;
  UINT Nth;
  HRESULT Code;
};

// Reads "DrawPrimitive:5:D3DERR_DEVICELOST" (a call, n >= 1, a result name), as the
// TALUVIC_FAULT environment variable gives it to a whole program under test.
std::optional<PlannedFault> ParsePlannedFault(std::string_view text);

// One planned failure per kind of call. Used with the device's lock held.
class FaultPlan {
 public:
  void Plan(D3DCALL call, UINT nth, HRESULT code) { faults_[Slot(call)] = {nth, code}; }

  // While paused, calls are neither counted nor failed.
  void Pause(bool paused) { paused_ = paused; }

  // Counts one call of `call`: the code it must fail with, or D3D_OK.
  HRESULT Take(D3DCALL call) {
    Fault& fault = faults_[Slot(call)];
    if (paused_ || fault.CallsLeft == 0 || --fault.CallsLeft != 0) {
      return D3D_OK;
    }
    return fault.Code;
  }

 private:
  struct Fault {
    UINT CallsLeft = 0;  // 0: nothing planned
    HRESULT Code = D3D_OK;
  };
  static size_t Slot(D3DCALL call) { return static_cast<size_t>(call); }

  std::array<Fault, static_cast<size_t>(D3DCALL::PrepareDraw) + 1> faults_{};
  bool paused_ = false;
};
