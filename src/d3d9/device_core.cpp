// SPDX-License-Identifier: Apache-2.0
#include "d3d9/device_core.h"

#include <algorithm>

#include "d3d9/device_object.h"
#include "d3d9/texture_core.h"
#include "d3d9/vertex_buffer_core.h"

namespace {

// Usage and Pool are left out because the two ends of a copy differ in them: UpdateSurface goes
// from system memory to the default pool, and GetRenderTargetData goes back.
bool SameShape(const D3DSURFACE_DESC& a, const D3DSURFACE_DESC& b) {
  return a.Format == b.Format && a.Width == b.Width && a.Height == b.Height;
}

}  // namespace

DeviceCore::DeviceCore(ComPtr<IDirect3D9> direct3d, bool multithreaded)
    : direct3d_(std::move(direct3d)), multithreaded_(multithreaded) {}

// Without D3DCREATE_MULTITHREADED the result is an empty unique_lock that owns no mutex, so its
// destructor unlocks nothing. Callers keep it in a local variable, which holds the mutex until
// they return.
std::unique_lock<std::recursive_mutex> DeviceCore::Lock() {
  return multithreaded_ ? std::unique_lock(mutex_) : std::unique_lock<std::recursive_mutex>();
}

// One lock spans all the steps, so on a multithreaded device no other thread can record a draw
// with the object between settling and unbinding it.
void DeviceCore::Retire(DeviceChild& object) {
  auto lock = Lock();
  // A failure has no caller to go to: the object goes all the same.
  Settle(object.lastUse);
  Forget(object);
  object.Forgotten();
}

// The Set calls store the pointer without taking a reference, so a binding left here would dangle
// once the object is gone. The loop does not stop at the first match, since one texture may be
// bound at several stages, and may be the render target too.
void DeviceCore::Forget(const DeviceChild& object) {
  for (TextureCore*& texture : bound_.Textures) {
    if (texture == &object) {
      texture = nullptr;
    }
  }
  if (bound_.RenderTarget == &object) {
    bound_.RenderTarget = nullptr;
  }
  if (bound_.Stream == &object) {
    bound_.Stream = nullptr;
  }
  if (bound_.Shader == &object) {
    bound_.Shader = nullptr;
  }
}

// Gives null for a null surface and for one of another device, so callers refuse both with a
// single test. The cast is unchecked: the surface must be a TextureSurface.
TextureCore* DeviceCore::TextureOf(IDirect3DSurface9* surface) const {
  if (surface == nullptr) {
    return nullptr;
  }
  TextureCore& texture = static_cast<TextureSurface*>(surface)->Texture();
  return &texture.Device() == this ? &texture : nullptr;
}

HRESULT DeviceCore::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage,
                                  D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture) {
  if (levels != 1) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = Lock();
  // A planned fault comes before the size, usage and pool checks, so a call that fails those still
  // counts toward the plan, while one with a wrong level count has already returned.
  if (HRESULT fault = faults_.Take(D3DCALL::CreateTexture); FAILED(fault)) {
    return fault;
  }
  // System-memory textures only travel to and from device textures, so they share the
  // device textures' limit.
  const UINT maxSide = MaxTextureSide();
  const bool renderTarget = (usage & D3DUSAGE_RENDERTARGET) != 0;
  // The mask refuses each usage bit other than the two named, D3DUSAGE_WRITEONLY for instance. A
  // dynamic texture may be in either pool, a render target only in the default one.
  if (texture == nullptr || width == 0 || height == 0 || width > maxSide || height > maxSide ||
      (usage & ~(D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC)) != 0 ||
      (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_SYSTEMMEM) ||
      (renderTarget && pool != D3DPOOL_DEFAULT)) {
    return D3DERR_INVALIDCALL;
  }
  return NewTexture({format, usage, pool, width, height}, texture);
}

// Usage and pool are ignored. The length need not be a multiple of the vertex stride, because
// CheckedDraw compares the bytes a draw reads with it.
HRESULT DeviceCore::CreateVertexBuffer(UINT length, DWORD, DWORD fvf, D3DPOOL,
                                       IDirect3DVertexBuffer9** buffer) {
  if (buffer == nullptr || length == 0 || fvf != 0) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = Lock();
  return NewVertexBuffer(length, buffer);
}

HRESULT DeviceCore::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                            IDirect3DVertexDeclaration9** declaration) {
  return CreatePretransformedDeclaration(elements, declaration);
}

HRESULT DeviceCore::CreatePixelShader(const D3DPIXELSHADERCODE& code,
                                      IDirect3DPixelShader9** shader) {
  if (shader == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = Lock();
  return NewPixelShader(code, shader);
}

HRESULT DeviceCore::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
  auto lock = Lock();
  // With a single layout supported, it is enough to know whether a declaration is set. The object
  // itself is not kept, so Forget has nothing to clear for it.
  bound_.Pretransformed = declaration != nullptr;
  return D3D_OK;
}

HRESULT DeviceCore::SetSamplerState(DWORD stage, D3DSAMPLERSTATETYPE type, DWORD value) {
  if (stage >= D3DMAXSAMPLERSTAGES) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = Lock();
  return ChangeSamplerState(bound_.Samplers[stage], type, value);
}

HRESULT DeviceCore::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  // The range test relies on the D3DCULL values being consecutive, 1 to 3, and makes the cast
  // below valid.
  if (state != D3DRS_CULLMODE || value < D3DCULL_NONE || value > D3DCULL_CCW) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = Lock();
  bound_.Cull = static_cast<D3DCULL>(value);
  return D3D_OK;
}

HRESULT DeviceCore::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
  TextureCore* target = TextureOf(surface);
  // A null surface is refused, so a target can be replaced but not unbound by this call; only
  // Forget clears it.
  if (index != 0 || target == nullptr || !target->IsRenderTarget()) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = Lock();
  bound_.RenderTarget = target;
  return D3D_OK;
}

HRESULT DeviceCore::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                                    UINT stride) {
  auto* vertices = static_cast<VertexBufferCore*>(buffer);
  // A null buffer is accepted and unbinds the stream. The offset is not checked here: whether it
  // fits depends on the vertices drawn, which CheckedDraw knows.
  if (stream != 0 || stride != kVertexStride ||
      (vertices != nullptr && &vertices->Device() != this)) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = Lock();
  bound_.Stream = vertices;
  bound_.StreamOffset = offset;
  return D3D_OK;
}

HRESULT DeviceCore::SetPixelShader(IDirect3DPixelShader9* shader) {
  auto* program = static_cast<PixelShaderCore*>(shader);
  if (program != nullptr && &program->Device() != this) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = Lock();
  bound_.Shader = program;
  return D3D_OK;
}

HRESULT DeviceCore::SetPixelShaderConstantF(UINT start, const float* data, UINT count) {
  auto lock = Lock();
  return bound_.Constants.SetFloats(start, data, count);
}

HRESULT DeviceCore::SetPixelShaderConstantI(UINT start, const int* data, UINT count) {
  auto lock = Lock();
  return bound_.Constants.SetInts(start, data, count);
}

HRESULT DeviceCore::SetTexture(DWORD stage, IDirect3DTexture9* texture) {
  auto* bound = static_cast<TextureCore*>(texture);
  // Null unbinds the stage. The current render target is accepted here and refused only at the
  // draw, so textures and target can be changed in either order.
  if (stage >= D3DMAXSAMPLERSTAGES ||
      (bound != nullptr && (&bound->Device() != this || bound->InSystemMemory()))) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = Lock();
  if (HRESULT fault = faults_.Take(D3DCALL::SetTexture); FAILED(fault)) {
    return fault;
  }
  bound_.Textures[stage] = bound;
  return D3D_OK;
}

HRESULT DeviceCore::BeginScene() {
  auto lock = Lock();
  if (HRESULT fault = faults_.Take(D3DCALL::BeginScene); FAILED(fault)) {
    return fault;
  }
  // Scenes do not nest. A planned fault returns before this point and leaves the flag as it was.
  if (inScene_) {
    return D3DERR_INVALIDCALL;
  }
  inScene_ = true;
  return D3D_OK;
}

HRESULT DeviceCore::EndScene() {
  auto lock = Lock();
  if (!inScene_) {
    return D3DERR_INVALIDCALL;
  }
  inScene_ = false;
  return D3D_OK;
}

HRESULT DeviceCore::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  auto lock = Lock();
  if (HRESULT fault = faults_.Take(D3DCALL::DrawPrimitive); FAILED(fault)) {
    return fault;
  }
  return CheckedDraw(type, startVertex, primitiveCount);
}

HRESULT DeviceCore::PrepareDraw(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  auto lock = Lock();
  if (HRESULT fault = faults_.Take(D3DCALL::PrepareDraw); FAILED(fault)) {
    return fault;
  }
  // Calls CheckedDraw rather than DrawPrimitive, so that this draw does not use up a count of a
  // fault planned for DrawPrimitive.
  HRESULT hr = CheckedDraw(type, startVertex, primitiveCount);
  return FAILED(hr) ? hr : Finish();
}

HRESULT DeviceCore::CheckedDraw(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  const BoundState& bound = bound_;
  // A strip of n triangles has n + 2 vertices. The sum is made in 64 bits, so a huge
  // primitiveCount cannot wrap round and pass the length test below.
  const std::uint64_t vertexCount = std::uint64_t{primitiveCount} + 2;
  // The null tests must stay ahead of the length test, which reads the stream. With 16-byte
  // vertices, offset 0, start vertex 0 and 2 triangles, 4 vertices need 64 bytes: a 64-byte buffer
  // passes, a 63-byte one fails.
  if (type != D3DPT_TRIANGLESTRIP || primitiveCount == 0 || bound.RenderTarget == nullptr ||
      bound.Shader == nullptr || bound.Stream == nullptr || !bound.Pretransformed ||
      bound.StreamOffset + (startVertex + vertexCount) * kVertexStride > bound.Stream->Length()) {
    return D3DERR_INVALIDCALL;
  }
  // A target cannot be sampled while it is drawn.
  if (std::find(bound.Textures.begin(), bound.Textures.end(), bound.RenderTarget) !=
      bound.Textures.end()) {
    return D3DERR_INVALIDCALL;
  }
  return Draw(startVertex, primitiveCount);
}

HRESULT DeviceCore::Flush() {
  auto lock = Lock();
  return Finish();
}

HRESULT DeviceCore::GetDeviceCaps(D3DCAPS9* caps) {
  if (caps == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  // Both sides report the same limit that CreateTexture enforces.
  caps->MaxTextureWidth = MaxTextureSide();
  caps->MaxTextureHeight = MaxTextureSide();
  return D3D_OK;
}

void DeviceCore::InjectFault(D3DCALL call, UINT nth, HRESULT code) {
  auto lock = Lock();
  faults_.Plan(call, nth, code);
}

void DeviceCore::BeginMeasuring() {
  auto lock = Lock();
  // The lock is let go between BeginMeasuring and EndMeasuring, so calls other threads make
  // meanwhile go uncounted as well.
  faults_.Pause(true);
}

void DeviceCore::EndMeasuring() {
  auto lock = Lock();
  faults_.Pause(false);
}

HRESULT DeviceCore::UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect,
                                  IDirect3DSurface9* destination, const POINT* destPoint) {
  TextureCore* from = TextureOf(source);
  TextureCore* to = TextureOf(destination);
  // TextureOf may have given null, so those tests come first. Arguments refused here do not count
  // toward a planned fault, which is asked for afterwards.
  if (from == nullptr || to == nullptr || !from->InSystemMemory() || to->InSystemMemory() ||
      !SameShape(from->Desc(), to->Desc()) || sourceRect != nullptr ||
      (destPoint != nullptr && (destPoint->x != 0 || destPoint->y != 0))) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = Lock();
  if (HRESULT fault = faults_.Take(D3DCALL::UpdateSurface); FAILED(fault)) {
    return fault;
  }
  return Upload(*from, *to);
}

HRESULT DeviceCore::MeasureCopyBandwidth(IDirect3DSurface9* from, IDirect3DSurface9* to,
                                         double seconds, double* bytesPerSecond) {
  TextureCore* source = TextureOf(from);
  TextureCore* destination = TextureOf(to);
  // Written as !(seconds > 0.0) so that NaN is refused along with zero and negative times. The
  // pools are not compared here.
  if (source == nullptr || destination == nullptr ||
      !SameShape(source->Desc(), destination->Desc()) || !(seconds > 0.0) ||
      bytesPerSecond == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = Lock();
  return CopyBandwidth(*source, *destination, seconds, bytesPerSecond);
}

HRESULT DeviceCore::GetRenderTargetData(IDirect3DSurface9* renderTarget,
                                        IDirect3DSurface9* destination) {
  TextureCore* from = TextureOf(renderTarget);
  TextureCore* to = TextureOf(destination);
  if (from == nullptr || to == nullptr || !from->IsRenderTarget() || !to->InSystemMemory() ||
      !SameShape(from->Desc(), to->Desc())) {
    return D3DERR_INVALIDCALL;
  }
  auto lock = Lock();
  if (HRESULT fault = faults_.Take(D3DCALL::GetRenderTargetData); FAILED(fault)) {
    return fault;
  }
  // ReadBack may only record the copy; Finish runs it, so the destination holds the pixels when
  // this succeeds. If ReadBack fails, Finish is not called.
  HRESULT hr = ReadBack(*from, *to);
  return FAILED(hr) ? hr : Finish();
}
