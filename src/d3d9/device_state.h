// Device state both devices keep alike: the pixel programs' constant registers, the
// sampler stages' state, and the one vertex layout the layer draws.
#pragma once

#include <cstdint>

#include "d3d9/d3d9.h"

// The constant registers a draw sends: c0..c15 and i0, i1, four components each.
struct ShaderConstants {
  float F[D3DMAXFLOATCONSTANTS][4];
  std::int32_t I[D3DMAXINTCONSTANTS][4];

  // Registers start .. start + count - 1 from data; D3DERR_INVALIDCALL for registers
  // beyond the last or no data.
  HRESULT SetFloats(UINT start, const float* data, UINT count);
  HRESULT SetInts(UINT start, const int* data, UINT count);
};

// The state of one sampler stage; the defaults are the original API's.
struct SamplerState {
  DWORD AddressU = D3DTADDRESS_WRAP;
  DWORD AddressV = D3DTADDRESS_WRAP;
  DWORD MagFilter = D3DTEXF_POINT;
  DWORD MinFilter = D3DTEXF_POINT;
  DWORD MipFilter = D3DTEXF_NONE;
  bool operator==(const SamplerState&) const = default;
};

// D3DERR_INVALIDCALL for a state or value the layer does not know.
HRESULT ChangeSamplerState(SamplerState& state, D3DSAMPLERSTATETYPE type, DWORD value);

// The vertex declaration of FLOAT4 POSITIONT at stream 0, offset 0; any other layout is
// D3DERR_INVALIDCALL.
HRESULT CreatePretransformedDeclaration(const D3DVERTEXELEMENT9* elements,
                                        IDirect3DVertexDeclaration9** declaration);
