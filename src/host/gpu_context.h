// SPDX-License-Identifier: Apache-2.0
// The device wrapper and the texture wrapper every GPU operation of the host rests on.
#pragma once

#include <string>
#include <vector>

#include "d3d9/com_ptr.h"
#include "d3d9/d3d9.h"
#include "host/user_messages.h"

class TD3DTexture;

// Owns the Direct3D object and the device, and knows the texture wrappers made for it.
// Creation, sizing and destruction of wrappers, Init and ReleaseDevice belong to one
// thread; during a run another thread may use the device and the wrappers' Texture and
// Surface, since the device is created multithreaded.
class TD3D9 {
 public:
  // Makes the Direct3D object with Direct3DCreate9. Failures are shown through Messages,
  // which must outlive the wrapper.
  explicit TD3D9(TUserMessages& Messages);
  // Uses the given Direct3D object (one with validation on, or a test double).
  TD3D9(TUserMessages& Messages, ComPtr<IDirect3D9> D3D);
  ~TD3D9();
  TD3D9(const TD3D9&) = delete;
  TD3D9& operator=(const TD3D9&) = delete;

  // Replaces the device with a new one on Adapter. When none can be made, one message
  // names the cause and Device stays null: the caller offers no run then.
  void Init(HWND Wnd, UINT Adapter = D3DADAPTER_DEFAULT);
  // Lets every registered texture lose its device objects, then releases the device.
  void ReleaseDevice();
  void AddTexture(TD3DTexture* Texture);
  void RemoveTexture(TD3DTexture* Texture);

  IDirect3D9* D3D() const { return FD3D.Get(); }
  IDirect3DDevice9* Device() const { return FDevice.Get(); }
  TUserMessages& Messages() const { return FMessages; }

 private:
  TUserMessages& FMessages;
  ComPtr<IDirect3D9> FD3D;
  ComPtr<IDirect3DDevice9> FDevice;
  D3DPRESENT_PARAMETERS FPresentParams{};
  std::vector<TD3DTexture*> FTextures;  // not owned; in creation order
};

// One two-dimensional texture of one level and its level-0 surface. Created empty; SetSize
// makes the texture. Must be destroyed before its TD3D9.
class TD3DTexture {
 public:
  TD3DTexture(TD3D9& Owner, D3DFORMAT Format, DWORD Usage, D3DPOOL Pool);
  ~TD3DTexture();
  TD3DTexture(const TD3DTexture&) = delete;
  TD3DTexture& operator=(const TD3DTexture&) = delete;

  // Drops the texture and, when both sides are positive, makes a new one. A failed
  // creation leaves no texture and returns its result; the caller says what failed.
  // The size asked for is recorded in every case.
  HRESULT SetSize(int Width, int Height);
  // The device is going away: default-pool textures drop their device objects.
  void LostDevice();
  // Names the texture, and each one SetSize makes from now on, for validation messages and
  // capture tools: "frame texture 3 of PS2T1".
  void SetDebugName(std::string Name);

  IDirect3DTexture9* Texture() const { return FTexture.Get(); }
  IDirect3DSurface9* Surface() const { return FSurface.Get(); }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }

 private:
  void Release();

  TD3D9& FOwner;
  D3DFORMAT FFormat;
  int FWidth = 0;
  int FHeight = 0;
  ComPtr<IDirect3DTexture9> FTexture;
  DWORD FUsage;
  D3DPOOL FPool;
  ComPtr<IDirect3DSurface9> FSurface;  // set only while FTexture is
  std::string FName;                   // empty: none given
};
