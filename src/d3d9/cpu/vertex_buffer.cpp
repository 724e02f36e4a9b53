// SPDX-License-Identifier: Apache-2.0
#include "d3d9/cpu/vertex_buffer.h"

#include <new>

// `*buffer` is written only on success, once the zeroed bytes exist.
HRESULT CpuVertexBuffer::Create(CpuDevice& device, UINT length, IDirect3DVertexBuffer9** buffer) {
  auto result = ComPtr<CpuVertexBuffer>::Adopt(new (std::nothrow) CpuVertexBuffer(device, length));
  if (!result) {
    return E_OUTOFMEMORY;
  }
  // The vector reports exhausted memory by throwing, which becomes a result code here.
  try {
    result->bytes_.assign(length, 0);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  *buffer = result.Detach();
  return D3D_OK;
}
