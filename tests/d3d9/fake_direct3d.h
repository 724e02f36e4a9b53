// SPDX-License-Identifier: Apache-2.0
// Test doubles of the layer's Direct3D object, device and textures: they count the objects
// alive, and device calls give the results a test sets.
#pragma once

#include <string>
#include <vector>

#include "d3d9/d3d9.h"

// How many fake objects are alive.
struct Census {
  int Direct3D = 0;
  int Devices = 0;
  int Textures = 0;
};

// Reference counting for the three fakes. An object starts with one reference, which belongs to
// whoever called new, so a raw pointer goes into ComPtr::Adopt without a further AddRef. The alive
// count moves with construction and the last Release, not with AddRef: an object with three
// references still counts as one.
template <typename Interface>
class Counted : public Interface {
 public:
  explicit Counted(int& alive) : alive_(alive) { ++alive_; }
  UINT AddRef() override { return ++references_; }
  // The remaining count is copied to a local because references_ is gone after delete this. For
  // the same reason alive_ is lowered before the delete. A Release beyond the last reference would
  // touch freed memory.
  UINT Release() override {
    const UINT left = --references_;
    if (left == 0) {
      --alive_;
      delete this;
    }
    return left;
  }

 private:
  // Bound to a field of the test's Census, which must therefore outlive the object.
  int& alive_;
  UINT references_ = 1;
};

// One object plays both the texture and its surface, so a surface still held keeps Textures in the
// census at 1 even after the texture pointer is released. The surface base is private: outside
// code reaches it through GetSurfaceLevel.
class FakeTexture final : public Counted<IDirect3DTexture9>, IDirect3DSurface9 {
 public:
  explicit FakeTexture(Census& census) : Counted(census.Textures) {}
  HRESULT GetLevelDesc(UINT, D3DSURFACE_DESC*) override { return D3DERR_INVALIDCALL; }
  // The level is ignored. The reference added here belongs to the caller: a new texture goes from
  // 1 to 2, and both must be released before the census drops.
  HRESULT GetSurfaceLevel(UINT, IDirect3DSurface9** surface) override {
    AddRef();
    *surface = this;
    return D3D_OK;
  }
  // Locking fails and leaves the D3DLOCKED_RECT unwritten, as there are no texels behind a fake.
  HRESULT LockRect(UINT, D3DLOCKED_RECT*, const RECT*, DWORD) override {
    return D3DERR_INVALIDCALL;
  }
  HRESULT UnlockRect(UINT) override { return D3DERR_INVALIDCALL; }
  HRESULT SetDebugName(const char* name) override {
    debugName = name;
    return D3D_OK;
  }

  std::string debugName;

 private:
  // The surface shares the texture's count.
  UINT AddRef() override { return Counted::AddRef(); }
  // Overrides Release of both bases, so either interface pointer lowers the same count. The
  // qualified call is needed, since a plain Release() would call itself without end. Being private
  // does not stop calls through the interfaces.
  UINT Release() override { return Counted::Release(); }
  HRESULT GetDesc(D3DSURFACE_DESC*) override { return D3DERR_INVALIDCALL; }
  HRESULT LockRect(D3DLOCKED_RECT*, const RECT*, DWORD) override { return D3DERR_INVALIDCALL; }
  HRESULT UnlockRect() override { return D3DERR_INVALIDCALL; }
};

// State, draw and copy calls succeed without doing anything, while creating anything but a texture
// fails. Code under test can thus run its set-up, but must cope with having no shader, vertex
// buffer or declaration.
class FakeDevice final : public Counted<IDirect3DDevice9> {
 public:
  FakeDevice(Census& census, HRESULT createTextureResult)
      : Counted(census.Devices), createTextureResult(createTextureResult), census_(census) {}

  // Read at each CreateTexture, so a test can change it on a live device between two calls.
  HRESULT createTextureResult;

  // Size, format and pool are ignored, so no size is refused here. On failure the out pointer is
  // left as it was; on success the caller owns the single reference.
  HRESULT CreateTexture(UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL,
                        IDirect3DTexture9** texture) override {
    if (FAILED(createTextureResult)) {
      return createTextureResult;
    }
    *texture = new FakeTexture(census_);
    return D3D_OK;
  }
  HRESULT CreateVertexBuffer(UINT, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer9**) override {
    return D3DERR_INVALIDCALL;
  }
  HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9*,
                                  IDirect3DVertexDeclaration9**) override {
    return D3DERR_INVALIDCALL;
  }
  HRESULT CreatePixelShader(const D3DPIXELSHADERCODE&, IDirect3DPixelShader9**) override {
    return D3DERR_INVALIDCALL;
  }
  HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9*) override { return D3D_OK; }
  HRESULT SetSamplerState(DWORD, D3DSAMPLERSTATETYPE, DWORD) override { return D3D_OK; }
  HRESULT SetRenderState(D3DRENDERSTATETYPE, DWORD) override { return D3D_OK; }
  HRESULT SetRenderTarget(DWORD, IDirect3DSurface9*) override { return D3D_OK; }
  HRESULT SetStreamSource(UINT, IDirect3DVertexBuffer9*, UINT, UINT) override { return D3D_OK; }
  HRESULT SetPixelShader(IDirect3DPixelShader9*) override { return D3D_OK; }
  HRESULT SetPixelShaderConstantF(UINT, const float*, UINT) override { return D3D_OK; }
  HRESULT SetPixelShaderConstantI(UINT, const int*, UINT) override { return D3D_OK; }
  HRESULT SetTexture(DWORD, IDirect3DTexture9*) override { return D3D_OK; }
  HRESULT BeginScene() override { return D3D_OK; }
  HRESULT EndScene() override { return D3D_OK; }
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT) override { return D3D_OK; }
  HRESULT UpdateSurface(IDirect3DSurface9*, const RECT*, IDirect3DSurface9*,
                        const POINT*) override {
    return D3D_OK;
  }
  HRESULT GetRenderTargetData(IDirect3DSurface9*, IDirect3DSurface9*) override { return D3D_OK; }
  HRESULT PrepareDraw(D3DPRIMITIVETYPE, UINT, UINT) override { return D3D_OK; }
  HRESULT Flush() override { return D3D_OK; }
  void TimeSubmissions(bool) override {}
  void GetSubmissionTimes(D3DSUBMISSIONTIMES* times) override { *times = {}; }
  void GetPhaseTimes(D3DPHASETIMES* times) override { *times = {}; }
  HRESULT MeasureArithmeticPeak(double, double*) override { return D3DERR_NOTAVAILABLE; }
  HRESULT MeasureCopyBandwidth(IDirect3DSurface9*, IDirect3DSurface9*, double, double*) override {
    return D3DERR_NOTAVAILABLE;
  }
  // Reports 16384 for both limits, though CreateTexture above does not enforce them.
  HRESULT GetDeviceCaps(D3DCAPS9* caps) override {
    *caps = {16384, 16384};
    return D3D_OK;
  }
  void InjectFault(D3DCALL, UINT, HRESULT) override {}
  void BeginMeasuring() override {}
  void EndMeasuring() override {}

 private:
  Census& census_;
};

class FakeDirect3D9 final : public Counted<IDirect3D9> {
 public:
  explicit FakeDirect3D9(Census& census) : Counted(census.Direct3D), census_(census) {}

  // One adapter by default, so a device can be made without further set-up. Tests clear or extend
  // the list before the code under test reads it.
  std::vector<D3DADAPTER_IDENTIFIER9> adapters{{"Fake GPU", 1, 2, {}, D3DADAPTERKIND::Discrete}};
  std::vector<D3DLEFTOUTADAPTER> leftOut;
  // Looked up when CreateDevice runs, so it has to be set before the device is asked for.
  HRESULT createDeviceResult = D3D_OK;
  HRESULT createTextureResult = D3D_OK;  // of the devices made from now on

  UINT GetAdapterCount() override { return static_cast<UINT>(adapters.size()); }
  // Valid indices run from 0 to size - 1: with the default list 0 succeeds and 1 is an invalid
  // call that leaves the identifier untouched.
  HRESULT GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* identifier) override {
    if (adapter >= adapters.size()) {
      return D3DERR_INVALIDCALL;
    }
    *identifier = adapters[adapter];
    return D3D_OK;
  }
  std::vector<D3DLEFTOUTADAPTER> GetLeftOutAdapters() override { return leftOut; }
  // The adapter index is not checked. The device gets a copy of createTextureResult, so changing
  // this object's field later does not reach a device already made.
  HRESULT CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*,
                       IDirect3DDevice9** device) override {
    if (FAILED(createDeviceResult)) {
      return createDeviceResult;
    }
    *device = new FakeDevice(census_, createTextureResult);
    return D3D_OK;
  }

 private:
  Census& census_;
};
