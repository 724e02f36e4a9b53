// The CPU device: the layer's pixel pipeline on the processor. A draw of a quad over a
// rectangle of whole target texels runs the bound kernel's native form for each of them,
// SIMD across neighbouring samples and threads across rows; the sampler stages' address
// modes are resolved exactly. Calls run at once: a draw has finished when it returns.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "d3d9/com_ptr.h"
#include "d3d9/cpu/native_kernel.h"
#include "d3d9/cpu/sampled_frame.h"
#include "d3d9/d3d9.h"
#include "d3d9/device_state.h"
#include "d3d9/fault_plan.h"
#include "d3d9/ref_counted.h"

class CpuTexture;
class CpuVertexBuffer;
class CpuPixelShader;

class CpuDevice final : public RefCounted<IDirect3DDevice9> {
 public:
  // Direct3D is kept alive as long as the device.
  static HRESULT Create(ComPtr<IDirect3D9> direct3d, bool multithreaded, IDirect3DDevice9** device);

  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool, IDirect3DTexture9** texture) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer9** buffer) override;
  HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                  IDirect3DVertexDeclaration9** declaration) override;
  HRESULT CreatePixelShader(const D3DPIXELSHADERCODE& code,
                            IDirect3DPixelShader9** shader) override;
  HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
  HRESULT SetSamplerState(DWORD stage, D3DSAMPLERSTATETYPE type, DWORD value) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                          UINT stride) override;
  HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
  HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT count) override;
  HRESULT SetPixelShaderConstantI(UINT start, const int* data, UINT count) override;
  HRESULT SetTexture(DWORD stage, IDirect3DTexture9* texture) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
  HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect,
                        IDirect3DSurface9* destination, const POINT* destPoint) override;
  HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget,
                              IDirect3DSurface9* destination) override;
  HRESULT PrepareDraw(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
  HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
  void InjectFault(D3DCALL call, UINT nth, HRESULT code) override;

  // For the device's own objects.

  // Held by every call on the device or its objects; a no-op lock unless multithreaded.
  std::unique_lock<std::recursive_mutex> Lock();
  // With the lock held: the result a test planned for this call, or D3D_OK.
  HRESULT PlannedFault(D3DCALL call) { return faults_.Take(call); }
  // An object going away is unbound wherever it is bound.
  void Forget(const CpuTexture* texture);
  void Forget(const CpuVertexBuffer* buffer);
  void Forget(const CpuPixelShader* shader);

 private:
  CpuDevice(ComPtr<IDirect3D9> direct3d, bool multithreaded);
  HRESULT Draw(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount);
  // The target texels a quad covers, left, top, right, bottom (exclusive).
  struct TargetRect {
    int Left, Top, Right, Bottom;
  };
  std::optional<TargetRect> DrawnRectangle(UINT startVertex) const;

  ComPtr<IDirect3D9> direct3d_;
  bool multithreaded_;
  std::recursive_mutex mutex_;

  // Bound objects are not referenced: each one unbinds itself when it goes away.
  std::array<CpuTexture*, D3DMAXSAMPLERSTAGES> textures_{};
  std::array<SamplerState, D3DMAXSAMPLERSTAGES> samplerStates_{};
  CpuTexture* renderTarget_ = nullptr;
  CpuVertexBuffer* stream_ = nullptr;
  UINT streamOffset_ = 0;
  CpuPixelShader* shader_ = nullptr;
  bool pretransformed_ = false;  // the one vertex declaration is set
  D3DCULL cull_ = D3DCULL_CCW;
  bool inScene_ = false;
  ShaderConstants constants_{};
  FaultPlan faults_;

  // Kept between draws so that frame passes allocate nothing: a stage's frame when its
  // texture is bound to an earlier stage with other address modes too, and each
  // thread's result lines.
  std::array<SampledFrame, D3DMAXSAMPLERSTAGES> stageFrames_;
  std::vector<float> results_;
  std::vector<std::uint16_t> rowScratch_;  // each thread's output row, for a part of a row
};
