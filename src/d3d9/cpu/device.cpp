#include "d3d9/cpu/device.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "d3d9/cpu/pixel_shader.h"
#include "d3d9/cpu/texture.h"
#include "d3d9/cpu/vertex_buffer.h"

namespace {

constexpr UINT kVertexStride = 16;

// The texture behind a surface of this device, or null.
CpuTexture* TextureOf(IDirect3DSurface9* surface, const CpuDevice* device) {
  if (surface == nullptr) {
    return nullptr;
  }
  CpuTexture& texture = static_cast<CpuSurface*>(surface)->Texture();
  return &texture.Device() == device ? &texture : nullptr;
}

bool SameShape(const D3DSURFACE_DESC& a, const D3DSURFACE_DESC& b) {
  return a.Format == b.Format && a.Width == b.Width && a.Height == b.Height;
}

}  // namespace

CpuDevice::CpuDevice(ComPtr<IDirect3D9> direct3d, bool multithreaded)
    : direct3d_(std::move(direct3d)), multithreaded_(multithreaded) {}

HRESULT CpuDevice::Create(ComPtr<IDirect3D9> direct3d, bool multithreaded,
                          IDirect3DDevice9** device) {
  if (device == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  *device = new (std::nothrow) CpuDevice(std::move(direct3d), multithreaded);
  return *device != nullptr ? D3D_OK : E_OUTOFMEMORY;
}

std::unique_lock<std::recursive_mutex> CpuDevice::Lock() {
  return multithreaded_ ? std::unique_lock(mutex_) : std::unique_lock<std::recursive_mutex>();
}

void CpuDevice::Forget(const CpuTexture* texture) {
  std::replace(textures_.begin(), textures_.end(), const_cast<CpuTexture*>(texture),
               static_cast<CpuTexture*>(nullptr));
  if (renderTarget_ == texture) {
    renderTarget_ = nullptr;
  }
}

void CpuDevice::Forget(const CpuVertexBuffer* buffer) {
  if (stream_ == buffer) {
    stream_ = nullptr;
  }
}

void CpuDevice::Forget(const CpuPixelShader* shader) {
  if (shader_ == shader) {
    shader_ = nullptr;
  }
}

HRESULT CpuDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage,
                                 D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture) {
  if (levels != 1) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = Lock();
  if (HRESULT fault = faults_.Take(D3DCALL::CreateTexture); FAILED(fault)) {
    return fault;
  }
  return CpuTexture::Create(*this, width, height, usage, format, pool, texture);
}

HRESULT CpuDevice::CreateVertexBuffer(UINT length, DWORD, DWORD fvf, D3DPOOL,
                                      IDirect3DVertexBuffer9** buffer) {
  if (buffer == nullptr || length == 0 || fvf != 0) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = Lock();
  return CpuVertexBuffer::Create(*this, length, buffer);
}

HRESULT CpuDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                           IDirect3DVertexDeclaration9** declaration) {
  return CreatePretransformedDeclaration(elements, declaration);
}

HRESULT CpuDevice::CreatePixelShader(const D3DPIXELSHADERCODE& code,
                                     IDirect3DPixelShader9** shader) {
  if (shader == nullptr || code.Native == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = Lock();
  *shader = new (std::nothrow) CpuPixelShader(*this, *code.Native);
  return *shader != nullptr ? D3D_OK : E_OUTOFMEMORY;
}

HRESULT CpuDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
  auto lock = Lock();
  pretransformed_ = declaration != nullptr;
  return D3D_OK;
}

HRESULT CpuDevice::SetSamplerState(DWORD stage, D3DSAMPLERSTATETYPE type, DWORD value) {
  if (stage >= D3DMAXSAMPLERSTAGES) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = Lock();
  return ChangeSamplerState(samplerStates_[stage], type, value);
}

HRESULT CpuDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (state != D3DRS_CULLMODE || value < D3DCULL_NONE || value > D3DCULL_CCW) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = Lock();
  cull_ = static_cast<D3DCULL>(value);
  return D3D_OK;
}

HRESULT CpuDevice::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
  CpuTexture* target = TextureOf(surface, this);
  if (index != 0 || target == nullptr || (target->Desc().Usage & D3DUSAGE_RENDERTARGET) == 0) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = Lock();
  renderTarget_ = target;
  return D3D_OK;
}

HRESULT CpuDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                                   UINT stride) {
  auto* vertices = static_cast<CpuVertexBuffer*>(buffer);
  if (stream != 0 || stride != kVertexStride ||
      (vertices != nullptr && &vertices->Device() != this)) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = Lock();
  stream_ = vertices;
  streamOffset_ = offset;
  return D3D_OK;
}

HRESULT CpuDevice::SetPixelShader(IDirect3DPixelShader9* shader) {
  auto* program = static_cast<CpuPixelShader*>(shader);
  if (program != nullptr && &program->Device() != this) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = Lock();
  shader_ = program;
  return D3D_OK;
}

HRESULT CpuDevice::SetPixelShaderConstantF(UINT start, const float* data, UINT count) {
  auto lock = Lock();
  return constants_.SetFloats(start, data, count);
}

HRESULT CpuDevice::SetPixelShaderConstantI(UINT start, const int* data, UINT count) {
  auto lock = Lock();
  return constants_.SetInts(start, data, count);
}

HRESULT CpuDevice::SetTexture(DWORD stage, IDirect3DTexture9* texture) {
  auto* bound = static_cast<CpuTexture*>(texture);
  if (stage >= D3DMAXSAMPLERSTAGES ||
      (bound != nullptr && (&bound->Device() != this || bound->InSystemMemory()))) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = Lock();
  if (HRESULT fault = faults_.Take(D3DCALL::SetTexture); FAILED(fault)) {
    return fault;
  }
  textures_[stage] = bound;
  return D3D_OK;
}

HRESULT CpuDevice::BeginScene() {
  auto lock = Lock();
  if (HRESULT fault = faults_.Take(D3DCALL::BeginScene); FAILED(fault)) {
    return fault;
  }
  if (inScene_) {
    return D3DERR_INVALIDCALL;
  }
  inScene_ = true;
  return D3D_OK;
}

HRESULT CpuDevice::EndScene() {
  auto lock = Lock();
  if (!inScene_) {
    return D3DERR_INVALIDCALL;
  }
  inScene_ = false;
  return D3D_OK;
}

HRESULT CpuDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  auto lock = Lock();
  if (HRESULT fault = faults_.Take(D3DCALL::DrawPrimitive); FAILED(fault)) {
    return fault;
  }
  return Draw(type, startVertex, primitiveCount);
}

HRESULT CpuDevice::PrepareDraw(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  auto lock = Lock();
  if (HRESULT fault = faults_.Take(D3DCALL::PrepareDraw); FAILED(fault)) {
    return fault;
  }
  return Draw(type, startVertex, primitiveCount);
}

HRESULT CpuDevice::GetDeviceCaps(D3DCAPS9* caps) {
  if (caps == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  caps->MaxTextureWidth = kCpuMaxTextureSide;
  caps->MaxTextureHeight = kCpuMaxTextureSide;
  return D3D_OK;
}

void CpuDevice::InjectFault(D3DCALL call, UINT nth, HRESULT code) {
  auto lock = Lock();
  faults_.Plan(call, nth, code);
}

HRESULT CpuDevice::UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect,
                                 IDirect3DSurface9* destination, const POINT* destPoint) {
  CpuTexture* from = TextureOf(source, this);
  CpuTexture* to = TextureOf(destination, this);
  if (from == nullptr || to == nullptr || !from->InSystemMemory() || to->InSystemMemory() ||
      !SameShape(from->Desc(), to->Desc()) || sourceRect != nullptr ||
      (destPoint != nullptr && (destPoint->x != 0 || destPoint->y != 0))) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = Lock();
  if (HRESULT fault = faults_.Take(D3DCALL::UpdateSurface); FAILED(fault)) {
    return fault;
  }
  std::memcpy(to->Samples(), from->Samples(), from->SampleCount() * sizeof(std::uint16_t));
  to->Changed();
  return D3D_OK;
}

HRESULT CpuDevice::GetRenderTargetData(IDirect3DSurface9* renderTarget,
                                       IDirect3DSurface9* destination) {
  CpuTexture* from = TextureOf(renderTarget, this);
  CpuTexture* to = TextureOf(destination, this);
  if (from == nullptr || to == nullptr || (from->Desc().Usage & D3DUSAGE_RENDERTARGET) == 0 ||
      !to->InSystemMemory() || !SameShape(from->Desc(), to->Desc())) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = Lock();
  if (HRESULT fault = faults_.Take(D3DCALL::GetRenderTargetData); FAILED(fault)) {
    return fault;
  }
  std::memcpy(to->Samples(), from->Samples(), from->SampleCount() * sizeof(std::uint16_t));
  return D3D_OK;
}
