#include "d3d9/cpu/vertex_buffer.h"

#include <new>

HRESULT CpuVertexBuffer::Create(CpuDevice& device, UINT length, IDirect3DVertexBuffer9** buffer) {
  auto result = ComPtr<CpuVertexBuffer>::Adopt(new (std::nothrow) CpuVertexBuffer(device));
  if (!result) {
    return E_OUTOFMEMORY;
  }
  try {
    result->bytes_.assign(length, 0);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  *buffer = result.Detach();
  return D3D_OK;
}

CpuVertexBuffer::~CpuVertexBuffer() {
  auto lock = device_->Lock();
  device_->Forget(this);
}

HRESULT CpuVertexBuffer::Lock(UINT offset, UINT size, void** data, DWORD) {
  if (data == nullptr || offset > bytes_.size() || size > bytes_.size() - offset) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = device_->Lock();
  *data = bytes_.data() + offset;
  return D3D_OK;
}

HRESULT CpuVertexBuffer::Unlock() {
  return D3D_OK;
}
