// SPDX-License-Identifier: Apache-2.0
// What a vertex buffer of either device shares: its length and the rules of locking it.
// A backend holds the bytes where its draws read them.
#pragma once

#include <cstdint>

#include "d3d9/d3d9.h"
#include "d3d9/device_object.h"

class VertexBufferCore : public DeviceObject<IDirect3DVertexBuffer9> {
 public:
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) final;
  HRESULT Unlock() final;

  UINT Length() const { return length_; }
  // Length() bytes of vertices.
  virtual std::uint8_t* Bytes() = 0;

 protected:
  VertexBufferCore(DeviceCore& device, UINT length) : DeviceObject(device), length_(length) {}

 private:
  UINT length_;
};
