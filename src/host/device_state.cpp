#include "device_state.h"

#include <cstring>
#include <utility>

namespace {

struct TScreenVertex {
  float X, Y, Z, Rhw;
};
static_assert(sizeof(TScreenVertex) == kQuadVertexStride);

TScreenVertex MakeVertex(float x, float y) {
  return {x, y, 0.0f, 1.0f};
}

}  // namespace

TCallResult SetFixedDeviceState(IDirect3DDevice9& device) {
  const D3DVERTEXELEMENT9 elements[] = {
      {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0}, D3DDECL_END};
  ComPtr<IDirect3DVertexDeclaration9> declaration;
  TCallResult result =
      CheckCall(device.CreateVertexDeclaration(elements, declaration.ReleaseAndGetAddressOf()),
                "CreateVertexDeclaration");
  if (!result.Failed()) {
    // The device keeps the declaration.
    result = CheckCall(device.SetVertexDeclaration(declaration.Get()), "SetVertexDeclaration");
  }
  const std::pair<D3DSAMPLERSTATETYPE, DWORD> stage0[] = {
      {D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP},
      {D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP},
      {D3DSAMP_MAGFILTER, D3DTEXF_POINT},
      {D3DSAMP_MINFILTER, D3DTEXF_POINT},
  };
  for (const auto& [state, value] : stage0) {
    if (!result.Failed()) {
      result = CheckCall(device.SetSamplerState(0, state, value), "SetSamplerState");
    }
  }
  if (!result.Failed()) {
    result = CheckCall(device.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), "SetRenderState");
  }
  return result;
}

HRESULT CreateQuad(IDirect3DDevice9& device, float width, float height,
                   ComPtr<IDirect3DVertexBuffer9>& quad) {
  const TScreenVertex vertices[4] = {MakeVertex(0, 0), MakeVertex(width, 0), MakeVertex(0, height),
                                     MakeVertex(width, height)};
  HRESULT result = device.CreateVertexBuffer(sizeof(vertices), D3DUSAGE_WRITEONLY, 0,
                                             D3DPOOL_DEFAULT, quad.ReleaseAndGetAddressOf());
  if (FAILED(result)) {
    return result;
  }
  void* data = nullptr;
  result = quad->Lock(0, 0, &data, 0);
  if (FAILED(result)) {
    return result;
  }
  std::memcpy(data, vertices, sizeof(vertices));
  return quad->Unlock();
}
