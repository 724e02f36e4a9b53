// SPDX-License-Identifier: Apache-2.0
#include "d3d9/device_state.h"

#include <cstring>
#include <new>

#include "d3d9/ref_counted.h"

namespace {

// Validates and stores the state that a draw later reads: constant registers, sampler settings and
// the single accepted vertex layout. Each setter checks its arguments before writing, so a refused
// call leaves the old state as it was. Locking is left to the caller; DeviceCore holds its lock
// around the setters.
bool IsAddress(DWORD value) {
  return value == D3DTADDRESS_WRAP || value == D3DTADDRESS_MIRROR || value == D3DTADDRESS_CLAMP;
}

bool IsFilter(DWORD value) {
  return value == D3DTEXF_POINT || value == D3DTEXF_LINEAR;
}

// FLOAT4 POSITIONT at stream 0, offset 0, and nothing else.
bool IsPretransformedPosition(const D3DVERTEXELEMENT9* elements) {
  // The array must hold the position element followed by the end marker. The second element is
  // read only when the first one matches.
  const D3DVERTEXELEMENT9& first = elements[0];
  const D3DVERTEXELEMENT9& end = elements[1];
  return first.Stream == 0 && first.Offset == 0 && first.Type == D3DDECLTYPE_FLOAT4 &&
         first.Method == D3DDECLMETHOD_DEFAULT && first.Usage == D3DDECLUSAGE_POSITIONT &&
         first.UsageIndex == 0 && end.Stream == D3DDECL_END.Stream && end.Type == D3DDECL_END.Type;
}

// Carries no data, since its existence alone says which layout is meant.
class PretransformedDeclaration final : public RefCounted<IDirect3DVertexDeclaration9> {};

}  // namespace

HRESULT ShaderConstants::SetFloats(UINT start, const float* data, UINT count) {
  // Testing start first keeps the subtraction from wrapping. With 16 registers, start 14 and count
  // 2 pass, while count 3 exceeds the 2 left. Testing start + count instead could overflow and let
  // a huge count through.
  if (data == nullptr || start > D3DMAXFLOATCONSTANTS || count > D3DMAXFLOATCONSTANTS - start) {
    return D3DERR_INVALIDCALL;
  }
  // Count is in registers of four floats, so data must hold 4 * count values.
  std::memcpy(F[start], data, count * sizeof(F[0]));
  return D3D_OK;
}

HRESULT ShaderConstants::SetInts(UINT start, const int* data, UINT count) {
  if (data == nullptr || start > D3DMAXINTCONSTANTS || count > D3DMAXINTCONSTANTS - start) {
    return D3DERR_INVALIDCALL;
  }
  std::memcpy(I[start], data, count * sizeof(I[0]));
  return D3D_OK;
}

HRESULT ChangeSamplerState(SamplerState& state, D3DSAMPLERSTATETYPE type, DWORD value) {
  switch (type) {
    case D3DSAMP_ADDRESSU:
    case D3DSAMP_ADDRESSV:
      if (!IsAddress(value)) {
        return D3DERR_INVALIDCALL;
      }
      (type == D3DSAMP_ADDRESSU ? state.AddressU : state.AddressV) = value;
      return D3D_OK;
    case D3DSAMP_MAGFILTER:
    case D3DSAMP_MINFILTER:
      if (!IsFilter(value)) {
        return D3DERR_INVALIDCALL;
      }
      (type == D3DSAMP_MAGFILTER ? state.MagFilter : state.MinFilter) = value;
      return D3D_OK;
    case D3DSAMP_MIPFILTER:
      // Only the mip filter accepts NONE, which is also its default; IsFilter refuses it for
      // magnification and minification.
      if (value != D3DTEXF_NONE && !IsFilter(value)) {
        return D3DERR_INVALIDCALL;
      }
      state.MipFilter = value;
      return D3D_OK;
  }
  // Reached for a sampler state outside the five handled above.
  return D3DERR_INVALIDCALL;
}

HRESULT CreatePretransformedDeclaration(const D3DVERTEXELEMENT9* elements,
                                        IDirect3DVertexDeclaration9** declaration) {
  if (elements == nullptr || declaration == nullptr || !IsPretransformedPosition(elements)) {
    return D3DERR_INVALIDCALL;
  }
  *declaration = new (std::nothrow) PretransformedDeclaration;
  // The nothrow form turns a failed allocation into a null pointer, reported as E_OUTOFMEMORY with
  // *declaration left null.
  return *declaration != nullptr ? D3D_OK : E_OUTOFMEMORY;
}
