// SPDX-License-Identifier: Apache-2.0
// The device layer: the Direct3D 9 style interfaces the benchmark host is written against.
// Objects are reference counted: every Create call hands out one reference, AddRef takes
// another, Release lets one go. Child objects keep their device alive, and a device keeps
// its Direct3D object alive. A device created with D3DCREATE_MULTITHREADED serialises the
// calls made on it and on its objects from several threads.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "d3d9/d3d9_types.h"

class IUnknown {
 public:
  virtual UINT AddRef() = 0;
  virtual UINT Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};

class IDirect3DSurface9 : public IUnknown {
 public:
  virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
  // Only system-memory surfaces can be locked; the rectangle must be null (the whole
  // surface). Lock flags are accepted and ignored. If a recorded copy still reads or
  // writes this surface, the lock waits until it has run.
  virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
  virtual HRESULT UnlockRect() = 0;
};

// A two-dimensional texture with one level.
class IDirect3DTexture9 : public IUnknown {
 public:
  virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
  virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) = 0;
  virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
  virtual HRESULT UnlockRect(UINT level) = 0;
  // Gives the texture a name for what the driver and the tools over it report (validation
  // messages, captures): "frame texture 3 of PS2T1" rather than a handle. The CPU device
  // has nothing to name.
  virtual HRESULT SetDebugName(const char* name) = 0;
};

class IDirect3DVertexBuffer9 : public IUnknown {
 public:
  // Offset and size 0 lock the whole buffer.
  virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
  virtual HRESULT Unlock() = 0;
};

class IDirect3DVertexDeclaration9 : public IUnknown {};

class IDirect3DPixelShader9 : public IUnknown {};

// A kernel compiled for the processor, which the CPU device runs (src/d3d9/cpu).
struct D3DNATIVEPIXELSHADER;

// A compiled pixel program as the program carries it: its resource name, its SPIR-V and
// its native form. A Vulkan device runs the words, the CPU device the native form.
// The SPIR-V is a GLSL 4.50 fragment shader with this interface:
//   layout(set = 0, binding = 0, std430) readonly buffer Constants { vec4 c[16]; ivec4 i[2]; };
//   layout(set = 1, binding = k) uniform sampler2D ...;   sampler stage k, k = 0 to 6
//   layout(location = 0) out vec4 ...;
// and floor(gl_FragCoord.xy) is the integer texel position in the render target.
struct D3DPIXELSHADERCODE {
  std::string_view Name;
  std::span<const std::uint32_t> Words;
  const D3DNATIVEPIXELSHADER* Native = nullptr;
};

class IDirect3DDevice9 : public IUnknown {
 public:
  // Usage 0, D3DUSAGE_DYNAMIC or D3DUSAGE_RENDERTARGET; pool D3DPOOL_DEFAULT (a device
  // image) or D3DPOOL_SYSTEMMEM (host memory, zero-filled, lockable); one level. A side
  // of 0 or beyond the device's limit is D3DERR_INVALIDCALL; a format the device cannot
  // use so is D3DERR_NOTAVAILABLE. Sampled as the original formats are: an L16 texel
  // reads (l, l, l, 1), a G16R16 texel (r, g, 1, 1).
  virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                D3DPOOL pool, IDirect3DTexture9** texture) = 0;
  virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                     IDirect3DVertexBuffer9** buffer) = 0;
  // The one declaration supported: a D3DDECLTYPE_FLOAT4 D3DDECLUSAGE_POSITIONT element at
  // stream 0, offset 0: vertices already in target pixels.
  virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                          IDirect3DVertexDeclaration9** declaration) = 0;
  virtual HRESULT CreatePixelShader(const D3DPIXELSHADERCODE& code,
                                    IDirect3DPixelShader9** shader) = 0;

  virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) = 0;
  // Defaults of every stage: D3DTADDRESS_WRAP in u and v, D3DTEXF_POINT for magnification
  // and minification, D3DTEXF_NONE for mipmaps.
  virtual HRESULT SetSamplerState(DWORD stage, D3DSAMPLERSTATETYPE type, DWORD value) = 0;
  // D3DRS_CULLMODE only; the default is D3DCULL_CCW.
  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
  // Index 0 only. The viewport becomes the whole target.
  virtual HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) = 0;
  // Stream 0, stride 16.
  virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                                  UINT stride) = 0;
  virtual HRESULT SetPixelShader(IDirect3DPixelShader9* shader) = 0;
  virtual HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT count) = 0;
  virtual HRESULT SetPixelShaderConstantI(UINT start, const int* data, UINT count) = 0;
  virtual HRESULT SetTexture(DWORD stage, IDirect3DTexture9* texture) = 0;

  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  // D3DPT_TRIANGLESTRIP only. The draw is recorded; it runs at the next
  // GetRenderTargetData (or any call that must wait for the device).
  virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) = 0;
  // Copies a whole system-memory surface into a default-pool surface of the same format
  // and size; the source rectangle must be null and the destination point null or 0,0.
  virtual HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect,
                                IDirect3DSurface9* destination, const POINT* destPoint) = 0;
  // Copies a render target into a system-memory surface of the same format and size. Runs
  // everything recorded so far and returns when the copy is complete.
  virtual HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget,
                                      IDirect3DSurface9* destination) = 0;

  // Not in the original API. Draws as DrawPrimitive does with the state as it is set, then
  // runs it and waits. Some drivers build a pipeline only at its first draw (lavapipe takes
  // 150 to 330 ms); calling this once in setup, after the state of the timed draws is set,
  // pays such one-time costs there, so the first timed draw costs what later ones do. It
  // draws into the current render target.
  virtual HRESULT PrepareDraw(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) = 0;

  // Not in the original API. Runs everything recorded so far as a submission of its own
  // and waits for it. A draw too long for one submission, split into bands with a Flush
  // after each, keeps every submission under a driver's watchdog.
  virtual HRESULT Flush() = 0;
  // Not in the original API. While on (off when the device is made), the device times
  // each submission it runs on its own clock; on some implementations that costs time.
  virtual void TimeSubmissions(bool on) = 0;
  // Not in the original API. The device's own time for the submissions it has timed since
  // the last call, which starts the count again.
  virtual void GetSubmissionTimes(D3DSUBMISSIONTIMES* times) = 0;
  // Not in the original API. The device's own time, split by kind of work, for what it ran
  // while TimeSubmissions was on since the last call, which starts the count again.
  virtual void GetPhaseTimes(D3DPHASETIMES* times) = 0;
  // Not in the original API. Where the device runs the filter's arithmetic itself (the CPU
  // device): that arithmetic held in registers on all of its threads for about `seconds`, in
  // candidate samples per second, the best of short rounds. D3DERR_NOTAVAILABLE on a device
  // that runs pixel programs: the host measures its peak with one.
  virtual HRESULT MeasureArithmeticPeak(double seconds, double* candidatesPerSecond) = 0;
  // Not in the original API. Where the device's copies run inside its draws (the CPU
  // device): the bytes per second its threads copy `from` into `to` (same format and size)
  // for about `seconds`, each thread's time counted as a draw's phases count it; 0 when even
  // many copies together took too little time to be timed. D3DERR_NOTAVAILABLE on a device
  // whose copies the host can time one by one.
  virtual HRESULT MeasureCopyBandwidth(IDirect3DSurface9* from, IDirect3DSurface9* to,
                                       double seconds, double* bytesPerSecond) = 0;

  virtual HRESULT GetDeviceCaps(D3DCAPS9* caps) = 0;

  // Not in the original API, for tests of the failure paths: the nth call of `call` from
  // now on (1 for the next one) fails with `code` and does nothing else. LockRect counts
  // the locks of every texture of the device.
  virtual void InjectFault(D3DCALL call, UINT nth, HRESULT code) = 0;
  // Not in the original API. Between BeginMeasuring and EndMeasuring the calls measure the
  // device itself (its limits), not a run: they count toward no fault InjectFault planned,
  // whose counts are those of the runs' calls.
  virtual void BeginMeasuring() = 0;
  virtual void EndMeasuring() = 0;
};

class IDirect3D9 : public IUnknown {
 public:
  // Adapters are the devices that can run the benchmark, discrete GPUs first, then
  // integrated and virtual ones, the CPU device, and Vulkan's CPU implementations;
  // D3DADAPTER_DEFAULT (0) is the first.
  virtual UINT GetAdapterCount() = 0;
  virtual HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags,
                                       D3DADAPTER_IDENTIFIER9* identifier) = 0;
  // Not in the original API: the devices present but left out, each with what it lacks.
  virtual std::vector<D3DLEFTOUTADAPTER> GetLeftOutAdapters() = 0;
  // Not in the original API: why no Vulkan adapter is listed at all (no loader, no driver
  // that makes an instance, no device), in words for the user; empty when Vulkan is there.
  // The CPU device is listed either way.
  virtual std::string GetNoVulkanReason() { return {}; }
  // Offscreen: the window and the presentation parameters are not used and may be null.
  virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                               D3DPRESENT_PARAMETERS* presentParameters,
                               IDirect3DDevice9** device) = 0;
};

// Receives each message of the Vulkan validation layer, from any thread.
using D3DVALIDATIONSINK = std::function<void(std::string_view message)>;

// Null for a wrong SDK version or out of memory, never for want of Vulkan: without it the
// object lists the CPU device alone (see GetNoVulkanReason). With TALUVIC_VALIDATION=1 in
// the environment the Khronos validation layer is on and each of its messages is written
// to standard error as one line starting "Vulkan validation:" (a missing layer is reported
// so too). With TALUVIC_FAULT=<call>:<n>:<result name> (e.g.
// DrawPrimitive:5:D3DERR_DEVICELOST), the first device it makes has that fault planned
// (IDirect3DDevice9::InjectFault).
IDirect3D9* Direct3DCreate9(UINT sdkVersion);
// Not in the original API: the validation layer on, its messages to the sink.
IDirect3D9* Direct3DCreate9(UINT sdkVersion, D3DVALIDATIONSINK validationSink);

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT levels,
                          DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture);
