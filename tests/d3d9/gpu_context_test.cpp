// SPDX-License-Identifier: Apache-2.0
#include "host/gpu_context.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "d3d9/adapter_choice.h"
#include "fake_direct3d.h"
#include "recorded_messages.h"
#include "validation.h"

namespace {

// A TD3D9 over the fakes, its device made.
class GpuContextTest : public ::testing::Test {
 protected:
  // The fake is born with one reference, which d3d9 adopts; the AddRef below makes it two.
  GpuContextTest() : fake(new FakeDirect3D9(census)) {
    fake->AddRef();  // the test's own, so it can still set results
    d3d9.Init(nullptr);
  }
  // Runs before the members are destroyed, so it gives up the test's reference while d3d9 still
  // holds its own.
  ~GpuContextTest() override { fake->Release(); }

  // The cast holds because FakeDirect3D9 makes no other kind of device. It needs a device, so it
  // must not be called after ReleaseDevice.
  FakeDevice& Device() { return *static_cast<FakeDevice*>(d3d9.Device()); }

  // The order of these members matters. The census comes first because the fakes keep references
  // to it, and fake and messages come before d3d9, which is built from them. Destruction runs in
  // reverse, so d3d9 lets go of its objects while the census still exists.
  Census census;
  FakeDirect3D9* fake;
  TRecordedMessages messages;
  TD3D9 d3d9{messages, ComPtr<IDirect3D9>::Adopt(fake)};
};

TEST_F(GpuContextTest, SetSizeMakesATextureAndItsSurface) {
  TD3DTexture texture(d3d9, D3DFMT_L16, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT);
  texture.SetSize(720, 480);
  EXPECT_TRUE(texture.Texture());
  EXPECT_TRUE(texture.Surface());
  texture.SetSize(1440, 1080);
  // One, not two: the 720 x 480 texture must be gone, and a surface reference left behind would
  // have kept it alive.
  EXPECT_EQ(census.Textures, 1);
  EXPECT_EQ(texture.Width(), 1440);
  EXPECT_TRUE(messages.Shown.empty());
}

TEST_F(GpuContextTest, SetSizeWithASideOfZeroDropsTheTextureSilently) {
  TD3DTexture texture(d3d9, D3DFMT_L16, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT);
  texture.SetSize(720, 480);
  texture.SetSize(0, 480);
  EXPECT_EQ(census.Textures, 0);
  EXPECT_FALSE(texture.Texture());
  EXPECT_FALSE(texture.Surface());
  // The size asked for is recorded even though no texture exists: 0 x 480, not 0 x 0.
  EXPECT_EQ(texture.Width(), 0);
  EXPECT_EQ(texture.Height(), 480);
  EXPECT_TRUE(messages.Shown.empty());
}

TEST_F(GpuContextTest, FailedCreationReturnsTheResultAndKeepsNoTexture) {
  TD3DTexture texture(d3d9, D3DFMT_G16R16, 0, D3DPOOL_SYSTEMMEM);
  for (const HRESULT result : {E_OUTOFMEMORY, D3DERR_NOTAVAILABLE, D3DERR_DEVICELOST}) {
    texture.SetSize(16, 16);  // a texture to be dropped
    // Set on the device itself, since it took its copy of the result when Init made it.
    Device().createTextureResult = result;
    EXPECT_EQ(texture.SetSize(1080, 480), result);
    // Reset so that the 16 x 16 texture of the next round can be made; otherwise that round would
    // have nothing to drop.
    Device().createTextureResult = D3D_OK;

    // The failure is reported through the return value alone, with no message shown.
    EXPECT_TRUE(messages.Shown.empty());
    EXPECT_FALSE(texture.Texture()) << result;
    EXPECT_FALSE(texture.Surface()) << result;
    EXPECT_EQ(census.Textures, 0) << result;
    EXPECT_EQ(texture.Width(), 1080) << result;
    EXPECT_EQ(texture.Height(), 480) << result;
  }
}

// The name goes to the texture there is and to each one made after it: a new size, or the
// same size again after a lost device.
TEST_F(GpuContextTest, ANamedTextureNamesEveryTextureItMakes) {
  TD3DTexture texture(d3d9, D3DFMT_L16, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT);
  // Fetches the texture anew at each call, because SetSize may have replaced the object. A texture
  // must exist, as the pointer is not checked.
  const auto name = [&] { return static_cast<FakeTexture*>(texture.Texture())->debugName; };
  texture.SetSize(8, 8);
  texture.SetDebugName("frame texture 3 of PS2T1");
  EXPECT_EQ(name(), "frame texture 3 of PS2T1");
  texture.SetSize(16, 8);
  EXPECT_EQ(name(), "frame texture 3 of PS2T1");
  // Without this step the second SetSize(16, 8) would ask for the size already there, and would
  // not prove that a new texture gets the name.
  texture.LostDevice();
  texture.SetSize(16, 8);
  EXPECT_EQ(name(), "frame texture 3 of PS2T1");
}

TEST_F(GpuContextTest, LostDeviceDropsOnlyDefaultPoolTextures) {
  TD3DTexture frame(d3d9, D3DFMT_L16, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT);
  TD3DTexture staging(d3d9, D3DFMT_L16, 0, D3DPOOL_SYSTEMMEM);
  frame.SetSize(8, 8);
  staging.SetSize(8, 8);
  // Plain pointers without a reference, kept just to compare addresses: the staging texture must
  // be the same object afterwards, not a new one of equal size.
  IDirect3DTexture9* kept = staging.Texture();
  IDirect3DSurface9* keptSurface = staging.Surface();

  frame.LostDevice();
  staging.LostDevice();

  EXPECT_FALSE(frame.Texture());
  EXPECT_FALSE(frame.Surface());
  EXPECT_EQ(staging.Texture(), kept);
  EXPECT_EQ(staging.Surface(), keptSurface);
  EXPECT_EQ(staging.Width(), 8);
}

TEST_F(GpuContextTest, ReleaseDeviceLetsEveryTextureLoseItsDevice) {
  TD3DTexture frame(d3d9, D3DFMT_L16, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT);
  TD3DTexture staging(d3d9, D3DFMT_L16, 0, D3DPOOL_SYSTEMMEM);
  frame.SetSize(8, 8);
  staging.SetSize(8, 8);

  // Neither texture is told directly; the context has to pass the loss on to them. The
  // default-pool one goes and the system-memory one stays.
  d3d9.ReleaseDevice();

  EXPECT_FALSE(frame.Texture());
  EXPECT_TRUE(staging.Texture());
  EXPECT_FALSE(d3d9.Device());
  EXPECT_EQ(census.Devices, 0);
}

// The census sits outside the inner block, so it can be read after the context's destructor has
// run. The check inside the block makes sure there was a device to release.
TEST(GpuContext, DestroyingWithoutTexturesReleasesTheDeviceAndDirect3D) {
  Census census;
  TRecordedMessages messages;
  {
    TD3D9 d3d9(messages, ComPtr<IDirect3D9>::Adopt(new FakeDirect3D9(census)));
    d3d9.Init(nullptr);
    ASSERT_EQ(census.Devices, 1);
  }
  EXPECT_EQ(census.Devices, 0);
  EXPECT_EQ(census.Direct3D, 0);
}

TEST(GpuContext, InitWithoutAUsableAdapterShowsOneMessageAndMakesNoDevice) {
  Census census;
  TRecordedMessages messages;
  auto* fake = new FakeDirect3D9(census);
  fake->adapters.clear();
  // With no adapters left, the reason given here is what the message has to repeat.
  fake->leftOut = {{"Old GPU", "lacks R16_UNORM as sampled image"}};
  TD3D9 d3d9(messages, ComPtr<IDirect3D9>::Adopt(fake));
  d3d9.Init(nullptr);
  EXPECT_FALSE(d3d9.Device());
  // An ASSERT, because Shown[0] is read next and would be out of range on an empty list.
  ASSERT_EQ(messages.Shown.size(), 1u);
  EXPECT_NE(messages.Shown[0].second.find("Old GPU: lacks R16_UNORM as sampled image"),
            std::string::npos)
      << messages.Shown[0].second;
}

TEST(GpuContext, InitWhenTheDeviceCannotBeMadeShowsOneMessageAndMakesNoDevice) {
  Census census;
  TRecordedMessages messages;
  auto* fake = new FakeDirect3D9(census);
  // Set before Init, which is when the device is created. The adapter is still listed, so the
  // message can name it by index and description.
  fake->createDeviceResult = D3DERR_OUTOFVIDEOMEMORY;
  TD3D9 d3d9(messages, ComPtr<IDirect3D9>::Adopt(fake));
  d3d9.Init(nullptr);
  EXPECT_FALSE(d3d9.Device());
  ASSERT_EQ(messages.Shown.size(), 1u);
  EXPECT_EQ(messages.Shown[0].second,
            "The device of adapter 0 (Fake GPU) could not be created: "
            "D3DERR_OUTOFVIDEOMEMORY.");
}

TEST(FormatAdapterList, ListsAdaptersWithTheDefaultMarkedThenTheDevicesLeftOut) {
  Census census;
  auto fake = ComPtr<FakeDirect3D9>::Adopt(new FakeDirect3D9(census));
  fake->adapters.push_back({"llvmpipe", 0x10005, 0, {}, D3DADAPTERKIND::Cpu});
  // The last of the identifier's bytes, so the printed form ends in 01 and the two adapters'
  // identifiers differ.
  fake->adapters[1].DeviceIdentifier[15] = 1;
  fake->leftOut = {{"Old GPU", "lacks a graphics queue"}};
  EXPECT_EQ(FormatAdapterList(*fake),
            (std::vector<std::string>{
                "0 Fake GPU (discrete, 00000000-0000-0000-0000-000000000000) [default]",
                "1 llvmpipe (cpu, 00000000-0000-0000-0000-000000000001)",
                "left out: Old GPU: lacks a graphics queue"}));
}

// On the real device: a size beyond its limit is refused, never shrunk.
TEST_F(ValidatedDeviceTest, SetSizeBeyondTheDeviceLimitIsInvalidCall) {
  TRecordedMessages messages;
  TD3D9 d3d9(messages, d3d);
  d3d9.Init(nullptr, ChooseTestAdapter(*d3d));
  ASSERT_TRUE(d3d9.Device());
  TD3DTexture target(d3d9, D3DFMT_A16B16G16R16, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
  // A size that works comes first, so the refusal below must also drop an existing texture.
  EXPECT_EQ(target.SetSize(540, 480), D3D_OK);
  EXPECT_TRUE(target.Surface());
  // 1 << 20 is 1048576 texels wide, against a height that was accepted just before, so the width
  // alone causes the refusal.
  EXPECT_EQ(target.SetSize(1 << 20, 480), D3DERR_INVALIDCALL);
  EXPECT_FALSE(target.Texture());
  EXPECT_TRUE(messages.Shown.empty());
}

}  // namespace
