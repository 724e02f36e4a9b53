// The failures a test has asked a device to give (IDirect3DDevice9::InjectFault).
#pragma once

#include <array>

#include "d3d9/d3d9_types.h"

// One planned failure per kind of call. Used with the device's lock held.
class FaultPlan {
 public:
  void Plan(D3DCALL call, UINT nth, HRESULT code) { faults_[Slot(call)] = {nth, code}; }

  // Counts one call of `call`: the code it must fail with, or D3D_OK.
  HRESULT Take(D3DCALL call) {
    Fault& fault = faults_[Slot(call)];
    if (fault.CallsLeft == 0 || --fault.CallsLeft != 0) {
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
};
