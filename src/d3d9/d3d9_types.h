// SPDX-License-Identifier: Apache-2.0
// Values and records of the Direct3D 9 style device layer: result codes, formats, pools,
// usage and lock flags, state names and the small structures the calls pass.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

using HRESULT = std::int32_t;
using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using BOOL = std::int32_t;
using HWND = void*;

constexpr HRESULT D3D_OK = 0;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x8876017C);
constexpr HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086A);
constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086C);
constexpr HRESULT D3DERR_DEVICELOST = static_cast<HRESULT>(0x88760868);
constexpr HRESULT D3DERR_DRIVERINTERNALERROR = static_cast<HRESULT>(0x88760827);

constexpr bool FAILED(HRESULT hr) {
  return hr < 0;
}
constexpr bool SUCCEEDED(HRESULT hr) {
  return hr >= 0;
}

// Bit 31 asks for the debug runtime in the original API; it is accepted and ignored.
constexpr UINT D3D_SDK_VERSION = 32;

constexpr UINT D3DADAPTER_DEFAULT = 0;

enum D3DDEVTYPE : std::uint32_t { D3DDEVTYPE_HAL = 1 };

constexpr DWORD D3DCREATE_FPU_PRESERVE = 0x02;
constexpr DWORD D3DCREATE_MULTITHREADED = 0x04;
constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;

enum D3DFORMAT : std::uint32_t {
  D3DFMT_UNKNOWN = 0,
  D3DFMT_G16R16 = 34,
  D3DFMT_A16B16G16R16 = 36,
  D3DFMT_L16 = 81,
};

enum D3DPOOL : std::uint32_t {
  D3DPOOL_DEFAULT = 0,
  D3DPOOL_MANAGED = 1,
  D3DPOOL_SYSTEMMEM = 2,
  D3DPOOL_SCRATCH = 3,
};

constexpr DWORD D3DUSAGE_RENDERTARGET = 0x001;
constexpr DWORD D3DUSAGE_WRITEONLY = 0x008;
constexpr DWORD D3DUSAGE_DYNAMIC = 0x200;

constexpr DWORD D3DLOCK_READONLY = 0x0010;
constexpr DWORD D3DLOCK_NOSYSLOCK = 0x0800;
constexpr DWORD D3DLOCK_DISCARD = 0x2000;

enum D3DSWAPEFFECT : std::uint32_t { D3DSWAPEFFECT_DISCARD = 1 };
enum D3DMULTISAMPLE_TYPE : std::uint32_t { D3DMULTISAMPLE_NONE = 0 };
constexpr UINT D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000;

// Kept for the callers' sake; an offscreen device has no back buffer and ignores it.
struct D3DPRESENT_PARAMETERS {
  UINT BackBufferWidth;
  UINT BackBufferHeight;
  D3DFORMAT BackBufferFormat;
  UINT BackBufferCount;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  DWORD MultiSampleQuality;
  D3DSWAPEFFECT SwapEffect;
  HWND hDeviceWindow;
  BOOL Windowed;
  BOOL EnableAutoDepthStencil;
  D3DFORMAT AutoDepthStencilFormat;
  DWORD Flags;
  UINT FullScreen_RefreshRateInHz;
  UINT PresentationInterval;
};

// What kind of processor an adapter is, in the order adapters are numbered: Processor is
// the layer's own CPU device, Cpu a Vulkan implementation on the processor. Other is a
// device that calls itself none of these.
enum class D3DADAPTERKIND : std::uint32_t { Discrete, Integrated, Virtual, Processor, Cpu, Other };

struct D3DADAPTER_IDENTIFIER9 {
  std::string Description;  // the device name its driver reports
  DWORD VendorId;
  DWORD DeviceId;
  std::array<std::uint8_t, 16> DeviceIdentifier;  // the device UUID; tells identical cards apart
  D3DADAPTERKIND Kind;
  std::string Driver;         // the driver's name, empty when the driver does not say
  std::string DriverVersion;  // as the driver writes it: "Mesa 22.3.6", "535.104.05"
  std::string ApiVersion;     // the graphics API version the device supports: "1.3.230"
  // An adapter under TALUVIC_SLOWDOWN (the CPU device, or the one it names), for trying the
  // verdicts against a known change: the percent of each pass's rows its devices filter once
  // more, work their rates do not count. None for every other adapter.
  std::optional<double> SlowdownPercent;
  // The host's clock the device's own time can be read against at the same instant
  // ("CLOCK_MONOTONIC"); empty where the device has none (on Vulkan: no
  // VK_EXT_calibrated_timestamps with the device's and that clock's domains).
  std::string HostClock;
};

// A device that cannot run the benchmark, and what it lacks.
struct D3DLEFTOUTADAPTER {
  std::string Description;
  std::string Reason;
};

struct D3DLOCKED_RECT {
  int Pitch;  // bytes from one texel row to the next
  void* pBits;
};

struct D3DSURFACE_DESC {
  D3DFORMAT Format;
  DWORD Usage;
  D3DPOOL Pool;
  UINT Width;
  UINT Height;
};

struct RECT {
  std::int32_t left, top, right, bottom;
};
struct POINT {
  std::int32_t x, y;
};

enum D3DSAMPLERSTATETYPE : std::uint32_t {
  D3DSAMP_ADDRESSU = 1,
  D3DSAMP_ADDRESSV = 2,
  D3DSAMP_MAGFILTER = 5,
  D3DSAMP_MINFILTER = 6,
  D3DSAMP_MIPFILTER = 7,
};

enum D3DTEXTUREADDRESS : std::uint32_t {
  D3DTADDRESS_WRAP = 1,
  D3DTADDRESS_MIRROR = 2,
  D3DTADDRESS_CLAMP = 3,
};

enum D3DTEXTUREFILTERTYPE : std::uint32_t {
  D3DTEXF_NONE = 0,
  D3DTEXF_POINT = 1,
  D3DTEXF_LINEAR = 2,
};

enum D3DRENDERSTATETYPE : std::uint32_t { D3DRS_CULLMODE = 22 };

enum D3DCULL : std::uint32_t { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };

enum D3DPRIMITIVETYPE : std::uint32_t { D3DPT_TRIANGLESTRIP = 5 };

enum D3DDECLTYPE : std::uint8_t { D3DDECLTYPE_FLOAT4 = 3, D3DDECLTYPE_UNUSED = 17 };
enum D3DDECLMETHOD : std::uint8_t { D3DDECLMETHOD_DEFAULT = 0 };
enum D3DDECLUSAGE : std::uint8_t { D3DDECLUSAGE_POSITION = 0, D3DDECLUSAGE_POSITIONT = 9 };

struct D3DVERTEXELEMENT9 {
  std::uint16_t Stream;
  std::uint16_t Offset;
  std::uint8_t Type;
  std::uint8_t Method;
  std::uint8_t Usage;
  std::uint8_t UsageIndex;
};

constexpr D3DVERTEXELEMENT9 D3DDECL_END = {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0};

// What a device can do, as far as the host asks.
struct D3DCAPS9 {
  UINT MaxTextureWidth;
  UINT MaxTextureHeight;
};

// The device's own time for its submissions of recorded work since the last
// IDirect3DDevice9::GetSubmissionTimes, from the device's timestamps.
struct D3DSUBMISSIONTIMES {
  bool Timed;                        // false: the device cannot time them, and the rest is 0
  std::uint64_t Submissions;         // timed ones
  std::uint64_t LastNanoseconds;     // of the latest
  std::uint64_t LongestNanoseconds;  // of the longest
};

// The device's own time for the three kinds of work a frame is made of, run while
// IDirect3DDevice9::TimeSubmissions was on since the last IDirect3DDevice9::GetPhaseTimes.
struct D3DPHASETIMES {
  bool Timed;                         // false: the device cannot time them, and the rest is 0
  std::uint64_t UploadNanoseconds;    // UpdateSurface's copies
  std::uint64_t DrawNanoseconds;      // the draws
  std::uint64_t ReadBackNanoseconds;  // GetRenderTargetData's copies
};

// The calls a test can make fail (IDirect3DDevice9::InjectFault).
enum class D3DCALL : std::uint32_t {
  CreateTexture,
  BeginScene,
  SetTexture,
  DrawPrimitive,
  UpdateSurface,
  GetRenderTargetData,
  LockRect,
  PrepareDraw,
};

// Sampler stages a pixel program can read, and constant registers it can be given.
constexpr UINT D3DMAXSAMPLERSTAGES = 7;
constexpr UINT D3DMAXFLOATCONSTANTS = 16;
constexpr UINT D3DMAXINTCONSTANTS = 2;
