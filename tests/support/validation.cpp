// SPDX-License-Identifier: Apache-2.0
#include "validation.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>

#include "d3d9/adapter_choice.h"

namespace {

// TALUVIC_TEST_ICD names the manifest of the Vulkan implementation a test program runs on:
// it becomes the loader's only driver. Without it the program ends with kSkipped before
// any test, which CTest counts as a skip (gtest would count a skipped environment as
// passed tests).
class ChosenImplementation final : public testing::Environment {
 public:
  void SetUp() override {
    const char* manifest = std::getenv("TALUVIC_TEST_ICD");
    // With the variable unset, nothing changes here and the loader finds its drivers in its usual
    // way.
    if (manifest == nullptr) {
      return;
    }
    if (!std::filesystem::exists(manifest)) {
      std::cout << "Skipped: no Vulkan implementation here: its manifest " << manifest
                << " is missing (scripts/setup.sh installs every one the tests use)\n";
      // Ends the whole program, not one test: gtest sets up its global environments before the
      // first test, so no test has run yet and the exit status alone tells CTest.
      std::exit(kSkipped);
    }
    // This has to come before the first test makes a Vulkan instance, because the loader looks for
    // its drivers then. The 1 replaces a value inherited from the shell.
    setenv("VK_ICD_FILENAMES", manifest, 1);
  }
};

// Every test program that touches a device links this file, so each one registers it.
[[maybe_unused]] testing::Environment* const kChosenImplementation =
    testing::AddGlobalTestEnvironment(new ChosenImplementation);

// The ids of best_practices_accepted.txt that come with a reason.
std::set<std::string, std::less<>> ReadAcceptedIds() {
  std::set<std::string, std::less<>> ids;
  // A file that cannot be opened gives no lines, so the set stays empty and no message is
  // accepted.
  std::ifstream file(TALUVIC_BEST_PRACTICES_ACCEPTED);
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream words(line);
    std::string id, reason;
    // Both words must be there: an id without a reason is left out, so its message still fails the
    // test. Blank lines fail the extraction, and a line whose first word starts with # is a
    // remark.
    if (words >> id >> reason && id[0] != '#') {
      ids.insert(id);
    }
  }
  return ids;
}

}  // namespace

std::string MessageIdOf(std::string_view message) {
  // For "x [ Foo-1 ] y", start is 2 and end is 9, so the result is the 5 characters from position
  // 4, "Foo-1". The search for the end begins at start, so an earlier " ]" does not count.
  const size_t start = message.find("[ ");
  const size_t end = message.find(" ]", start);
  if (start == std::string_view::npos || end == std::string_view::npos) {
    return {};
  }
  return std::string(message.substr(start + 2, end - start - 2));
}

D3DVALIDATIONSINK ValidationRecorder::Sink() {
  // Read once, at the first call in the program, and only read afterwards, so the callbacks share
  // it without taking the lock.
  static const std::set<std::string, std::less<>> accepted = ReadAcceptedIds();
  // The callback holds a bare pointer to this recorder, so the recorder must stay in place for as
  // long as the callback can be called.
  return [this](std::string_view message) {
    // A message that names no id gives an empty string, which is never in the set, so it is kept.
    if (accepted.contains(MessageIdOf(message))) {
      return;
    }
    std::lock_guard lock(mutex_);
    messages_.emplace_back(message);
  };
}

std::vector<std::string> ValidationRecorder::Messages() const {
  // Returns a copy made under the lock, so the caller can go through it while other threads add
  // messages.
  std::lock_guard lock(mutex_);
  return messages_;
}

void ExpectNoValidationMessages(const ValidationRecorder& recorder) {
  for (const std::string& message : recorder.Messages()) {
    ADD_FAILURE() << "Vulkan validation: " << message;
  }
}

ComPtr<IDirect3D9> CreateValidatedDirect3D9(ValidationRecorder& recorder) {
  return ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION, recorder.Sink()));
}

namespace {

UINT Found(std::optional<UINT> adapter) {
  // The failure does not stop the test, since a function that returns a value cannot use ASSERT.
  // The default adapter only fills the return value; SetUp checks for the failure before using it.
  EXPECT_TRUE(adapter) << "no adapter for the test";
  return adapter.value_or(D3DADAPTER_DEFAULT);
}

}  // namespace

UINT ChooseTestAdapter(IDirect3D9& d3d) {
  const char* choice = std::getenv("TALUVIC_TEST_ADAPTER");
  if (choice == nullptr) {
    return Found(FirstVulkanAdapter(d3d));
  }
  const AdapterChoice chosen = ChooseAdapter(GetAdapterIdentifiers(d3d), choice);
  // A choice that matches no adapter fails the test with ChooseAdapter's reason rather than
  // quietly running on another one.
  EXPECT_TRUE(chosen.Adapter) << chosen.Error;
  return chosen.Adapter.value_or(D3DADAPTER_DEFAULT);
}

UINT CpuDeviceAdapter(IDirect3D9& d3d) {
  return Found(FirstAdapterOfKind(d3d, D3DADAPTERKIND::Processor));
}

void ValidatedDeviceTest::SetUp() {
  d3d = CreateValidatedDirect3D9(validation);
  ASSERT_TRUE(d3d) << "no Vulkan instance";
  const UINT adapter = Adapter(*d3d);
  // Adapter reports a missing adapter as a failure but still returns a number; stopping here keeps
  // the device from being made on that stand-by adapter.
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(d3d->CreateDevice(adapter, D3DDEVTYPE_HAL, nullptr,
                              D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED |
                                  D3DCREATE_FPU_PRESERVE,
                              nullptr, device.ReleaseAndGetAddressOf()),
            D3D_OK);
}

// This is done in the destructor, not in TearDown, because members of a derived fixture or test
// are destroyed before it runs, and what they hold is released by then. The device goes before the
// Direct3D object, and the messages are read last so that those given during the release count
// too.
ValidatedDeviceTest::~ValidatedDeviceTest() {
  device.Reset();
  d3d.Reset();
  ExpectNoValidationMessages(validation);
}

void ValidatedDeviceTest::UsePretransformedVertices() {
  // One element of four floats at offset 0 matches TestVertex, X to Rhw, 16 bytes in all.
  const D3DVERTEXELEMENT9 elements[] = {
      {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0}, D3DDECL_END};
  ComPtr<IDirect3DVertexDeclaration9> declaration;
  ASSERT_EQ(device->CreateVertexDeclaration(elements, declaration.ReleaseAndGetAddressOf()),
            D3D_OK);
  device->SetVertexDeclaration(declaration.Get());
}

ComPtr<IDirect3DTexture9> ValidatedDeviceTest::MakeTexture(UINT width, UINT height,
                                                           D3DFORMAT format, DWORD usage,
                                                           D3DPOOL pool) {
  ComPtr<IDirect3DTexture9> texture;
  // One mip level. On failure the texture comes back as it is, so a test that goes on must expect
  // null.
  EXPECT_EQ(D3DXCreateTexture(device.Get(), width, height, 1, usage, format, pool,
                              texture.ReleaseAndGetAddressOf()),
            D3D_OK)
      << width << "x" << height << " format " << format << " pool " << pool;
  return texture;
}

ComPtr<IDirect3DSurface9> ValidatedDeviceTest::SurfaceOf(IDirect3DTexture9* texture) {
  ComPtr<IDirect3DSurface9> surface;
  texture->GetSurfaceLevel(0, surface.ReleaseAndGetAddressOf());
  return surface;
}

ComPtr<IDirect3DVertexBuffer9> ValidatedDeviceTest::MakeVertices(
    std::span<const TestVertex> vertices) {
  ComPtr<IDirect3DVertexBuffer9> buffer;
  const auto bytes = static_cast<UINT>(vertices.size_bytes());
  EXPECT_EQ(device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                       buffer.ReleaseAndGetAddressOf()),
            D3D_OK);
  void* data = nullptr;
  // Offset 0 and size 0 lock the whole buffer. Checking the buffer first keeps a failed creation
  // from being dereferenced.
  if (buffer && SUCCEEDED(buffer->Lock(0, 0, &data, 0))) {
    std::memcpy(data, vertices.data(), bytes);
    buffer->Unlock();
  } else {
    ADD_FAILURE() << "the vertex buffer cannot be filled";
  }
  return buffer;
}

ComPtr<IDirect3DVertexBuffer9> ValidatedDeviceTest::MakeQuad(UINT width, UINT height) {
  const auto w = static_cast<float>(width);
  const auto h = static_cast<float>(height);
  // Strip order is top left, top right, bottom left, bottom right, so the triangles 0-1-2 and
  // 1-2-3 share a diagonal. For 64 x 32 the corners are (0,0), (64,0), (0,32) and (64,32).
  const TestVertex quad[4] = {{0, 0, 0, 1}, {w, 0, 0, 1}, {0, h, 0, 1}, {w, h, 0, 1}};
  return MakeVertices(quad);
}
