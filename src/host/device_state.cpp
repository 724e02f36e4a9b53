// SPDX-License-Identifier: Apache-2.0
#include "device_state.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

// Sets the device state that kernel draws share and builds the vertex buffers of their target
// rectangles. Both quad builders turn corners into pre-transformed vertices in strip order and
// hand them to CreateVertices, which allocates one buffer and fills it. The first call that fails
// ends the work, and its result goes back to the caller without a message.
struct TScreenVertex {
  float X, Y, Z, Rhw;
};
// The stream is read with kQuadVertexStride and the declaration takes one FLOAT4 at offset 0, so
// the struct must stay four packed floats, 4 * 4 = 16 bytes.
static_assert(sizeof(TScreenVertex) == kQuadVertexStride);

TScreenVertex MakeVertex(float x, float y) {
  return {x, y, 0.0f, 1.0f};
}

HRESULT CreateVertices(IDirect3DDevice9& device, std::span<const TScreenVertex> vertices,
                       ComPtr<IDirect3DVertexBuffer9>& buffer) {
  const auto bytes = static_cast<UINT>(vertices.size_bytes());
  HRESULT result = device.CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                             buffer.ReleaseAndGetAddressOf());
  if (FAILED(result)) {
    return result;
  }
  void* data = nullptr;
  // Offset 0 and size 0 lock the whole buffer.
  result = buffer->Lock(0, 0, &data, 0);
  if (FAILED(result)) {
    return result;
  }
  std::memcpy(data, vertices.data(), bytes);
  return buffer->Unlock();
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
  // After a failure the remaining states are skipped, so result keeps the call that failed.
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
  // Top left, top right, bottom left, bottom right: the strip's two triangles share the diagonal
  // and together fill the rectangle.
  const TScreenVertex vertices[4] = {MakeVertex(0, 0), MakeVertex(width, 0), MakeVertex(0, height),
                                     MakeVertex(width, height)};
  return CreateVertices(device, vertices, quad);
}

HRESULT CreateQuads(IDirect3DDevice9& device, std::span<const reference::Rect> rects,
                    ComPtr<IDirect3DVertexBuffer9>& quads) {
  std::vector<TScreenVertex> vertices;
  for (const reference::Rect& rect : rects) {
    const auto [x0, y0, x1, y1] = rect;
    // Same corner order as CreateQuad. A rectangle 2, 3, 6, 5 gives (2,3), (6,3), (2,5), (6,5).
    for (const auto& [x, y] : {std::pair{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}}) {
      vertices.push_back(MakeVertex(static_cast<float>(x), static_cast<float>(y)));
    }
  }
  return CreateVertices(device, vertices, quads);
}
