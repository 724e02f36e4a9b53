// SPDX-License-Identifier: Apache-2.0
#include "d3d9/vertex_buffer_core.h"

#include "d3d9/device_core.h"

// Gives out a pointer into the buffer once recorded draws that use it have finished. Subtracting
// avoids overflow: with length 100, offset 90 and size 20, 20 > 10 is refused.
HRESULT VertexBufferCore::Lock(UINT offset, UINT size, void** data, DWORD) {
  if (data == nullptr || offset > length_ || size > length_ - offset) {
    return D3DERR_INVALIDCALL;
  }
  DeviceCore& device = Device();
  auto lock = device.Lock();
  HRESULT hr = device.Settle(lastUse);
  if (FAILED(hr)) {
    return hr;
  }
  *data = Bytes() + offset;
  return D3D_OK;
}

HRESULT VertexBufferCore::Unlock() {
  return D3D_OK;
}
