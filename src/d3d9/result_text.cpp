// SPDX-License-Identifier: Apache-2.0
#include "d3d9/result_text.h"

// Maps result codes to fixed texts through two separate switches, one for the code's name and one
// for its meaning. ParsePlannedFault compares its input with these names, so changing a spelling
// here also changes what that parser accepts.
std::string D3DResultName(HRESULT result) {
  switch (result) {
    case E_OUTOFMEMORY:
      return "E_OUTOFMEMORY";
    case D3DERR_OUTOFVIDEOMEMORY:
      return "D3DERR_OUTOFVIDEOMEMORY";
    case D3DERR_NOTAVAILABLE:
      return "D3DERR_NOTAVAILABLE";
    case D3DERR_INVALIDCALL:
      return "D3DERR_INVALIDCALL";
    case D3DERR_DEVICELOST:
      return "D3DERR_DEVICELOST";
    case D3DERR_DRIVERINTERNALERROR:
      return "D3DERR_DRIVERINTERNALERROR";
    default:
      return "UnknownError";
  }
}

// Needs the same cases as D3DResultName. D3D_OK has no case and would read as an error, so ask
// only about failures.
std::string D3DResultMeaning(HRESULT result) {
  switch (result) {
    case E_OUTOFMEMORY:
      return "the computer is out of memory";
    case D3DERR_OUTOFVIDEOMEMORY:
      return "the device is out of memory";
    case D3DERR_NOTAVAILABLE:
      return "the device does not support it";
    case D3DERR_INVALIDCALL:
      return "the device refused the call";
    case D3DERR_DEVICELOST:
      return "the device was lost";
    case D3DERR_DRIVERINTERNALERROR:
      return "the driver failed";
    default:
      return "an unknown error";
  }
}
