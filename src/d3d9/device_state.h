// SPDX-License-Identifier: Apache-2.0
// Device state both devices keep alike: the pixel programs' constant registers, the
// sampler stages' state, the one vertex layout the layer draws, and what the calls bind.
#pragma once

#include <array>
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

class TextureCore;
class VertexBufferCore;
class PixelShaderCore;

// Bytes from one vertex to the next: FLOAT4 POSITIONT, the one layout the layer draws.
inline constexpr UINT kVertexStride = 16;

// What the state calls have bound. Bound objects are not referenced: each one is unbound
// when it goes away (DeviceCore::Retire).
struct BoundState {
  std::array<TextureCore*, D3DMAXSAMPLERSTAGES> Textures{};
  std::array<SamplerState, D3DMAXSAMPLERSTAGES> Samplers{};
  TextureCore* RenderTarget = nullptr;
  VertexBufferCore* Stream = nullptr;
  UINT StreamOffset = 0;
  PixelShaderCore* Shader = nullptr;
  bool Pretransformed = false;  // the one vertex declaration is set
  D3DCULL Cull = D3DCULL_CCW;
  ShaderConstants Constants{};
};

// D3DERR_INVALIDCALL for a state or value the layer does not know.
HRESULT ChangeSamplerState(SamplerState& state, D3DSAMPLERSTATETYPE type, DWORD value);

// The vertex declaration of FLOAT4 POSITIONT at stream 0, offset 0; any other layout is
// D3DERR_INVALIDCALL.
HRESULT CreatePretransformedDeclaration(const D3DVERTEXELEMENT9* elements,
                                        IDirect3DVertexDeclaration9** declaration);
