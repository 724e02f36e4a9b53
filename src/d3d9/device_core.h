// SPDX-License-Identifier: Apache-2.0
// What both devices share: the state the calls bind, their argument checks, the scene,
// the planned faults and the lock. A backend supplies what differs: its objects, its draw
// and copies, its size limit and, when it records work to run later, the waiting for it.
#pragma once

#include <cstdint>
#include <mutex>

#include "d3d9/com_ptr.h"
#include "d3d9/d3d9.h"
#include "d3d9/device_state.h"
#include "d3d9/fault_plan.h"
#include "d3d9/ref_counted.h"

class DeviceChild;

class DeviceCore : public RefCounted<IDirect3DDevice9> {
 public:
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool, IDirect3DTexture9** texture) final;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer9** buffer) final;
  HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                  IDirect3DVertexDeclaration9** declaration) final;
  HRESULT CreatePixelShader(const D3DPIXELSHADERCODE& code, IDirect3DPixelShader9** shader) final;
  HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) final;
  HRESULT SetSamplerState(DWORD stage, D3DSAMPLERSTATETYPE type, DWORD value) final;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) final;
  HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) final;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                          UINT stride) final;
  HRESULT SetPixelShader(IDirect3DPixelShader9* shader) final;
  HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT count) final;
  HRESULT SetPixelShaderConstantI(UINT start, const int* data, UINT count) final;
  HRESULT SetTexture(DWORD stage, IDirect3DTexture9* texture) final;
  HRESULT BeginScene() final;
  HRESULT EndScene() final;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) final;
  HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect,
                        IDirect3DSurface9* destination, const POINT* destPoint) final;
  HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget,
                              IDirect3DSurface9* destination) final;
  HRESULT PrepareDraw(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) final;
  HRESULT Flush() final;
  // A device that cannot time its submissions says so.
  void TimeSubmissions(bool /*on*/) override {}
  void GetSubmissionTimes(D3DSUBMISSIONTIMES* times) override { *times = {}; }
  void GetPhaseTimes(D3DPHASETIMES* times) override { *times = {}; }
  HRESULT MeasureArithmeticPeak(double /*seconds*/, double* /*candidatesPerSecond*/) override {
    return D3DERR_NOTAVAILABLE;
  }
  HRESULT MeasureCopyBandwidth(IDirect3DSurface9* from, IDirect3DSurface9* to, double seconds,
                               double* bytesPerSecond) final;
  HRESULT GetDeviceCaps(D3DCAPS9* caps) final;
  void InjectFault(D3DCALL call, UINT nth, HRESULT code) final;
  void BeginMeasuring() final;
  void EndMeasuring() final;

  // For the device's own objects.

  // Held by every call on the device or its objects; a no-op lock unless multithreaded.
  // Recursive: an object that fails half-made is released, and locks, inside the call
  // that was making it.
  std::unique_lock<std::recursive_mutex> Lock();
  // With the lock held: the result a test planned for this call, or D3D_OK.
  HRESULT PlannedFault(D3DCALL call) { return faults_.Take(call); }
  // With the lock held: runs the recorded work if it uses an object whose last use was
  // in batch lastUse, and waits for it. A device that runs each call at once has none.
  virtual HRESULT Settle(std::uint64_t /*lastUse*/) { return D3D_OK; }
  // An object going away: recorded work that uses it runs first, then it is unbound
  // wherever it is bound, then the backend forgets it.
  void Retire(DeviceChild& object);

 protected:
  // Direct3D is kept alive as long as the device.
  DeviceCore(ComPtr<IDirect3D9> direct3d, bool multithreaded);

  // Set only through the calls above, so every bound object is one of this device's
  // own, of the backend's types.
  const BoundState& Bound() const { return bound_; }

 private:
  // The backend's part, called with the lock held and the arguments checked.

  // Fails with D3DERR_NOTAVAILABLE for a format the device cannot use so.
  virtual HRESULT NewTexture(const D3DSURFACE_DESC& desc, IDirect3DTexture9** texture) = 0;
  virtual HRESULT NewVertexBuffer(UINT length, IDirect3DVertexBuffer9** buffer) = 0;
  virtual HRESULT NewPixelShader(const D3DPIXELSHADERCODE& code,
                                 IDirect3DPixelShader9** shader) = 0;
  // The largest side of a texture of any pool.
  virtual UINT MaxTextureSide() const = 0;
  // A strip of primitiveCount triangles from startVertex, with a render target, a pixel
  // program and the vertices bound, and no stage sampling the target.
  virtual HRESULT Draw(UINT startVertex, UINT primitiveCount) = 0;
  // A system-memory texture into a device texture of the same format and size.
  virtual HRESULT Upload(TextureCore& from, TextureCore& to) = 0;
  // A render target into a system-memory texture of the same format and size; the copy
  // is complete once Finish returns.
  virtual HRESULT ReadBack(TextureCore& from, TextureCore& to) = 0;
  // Runs everything recorded and waits for it.
  virtual HRESULT Finish() { return D3D_OK; }
  // Textures of the same format and size, checked.
  virtual HRESULT CopyBandwidth(TextureCore& /*from*/, TextureCore& /*to*/, double /*seconds*/,
                                double* /*bytesPerSecond*/) {
    return D3DERR_NOTAVAILABLE;
  }

  HRESULT CheckedDraw(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount);
  // The texture behind a surface of this device, or null.
  TextureCore* TextureOf(IDirect3DSurface9* surface) const;
  void Forget(const DeviceChild& object);

  ComPtr<IDirect3D9> direct3d_;
  bool multithreaded_;
  std::recursive_mutex mutex_;
  BoundState bound_;
  bool inScene_ = false;
  FaultPlan faults_;
};
