// SPDX-License-Identifier: Apache-2.0
// Tests that touch a GPU run with the Vulkan validation layer on; any message it gives
// fails the test. Adapter: the first Vulkan adapter, or TALUVIC_TEST_ADAPTER (an index
// or a device UUID) when set. TALUVIC_TEST_ICD, when set, names the manifest of the one
// Vulkan implementation the program sees (vulkan_implementations.cmake).
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "d3d9/com_ptr.h"
#include "d3d9/d3d9.h"

// The exit status of a test program that skips every test (CTest's SKIP_RETURN_CODE).
inline constexpr int kSkipped = 77;

// The id a validation message names ("[ UNASSIGNED-BestPractices-... ]"); empty when it
// names none.
std::string MessageIdOf(std::string_view message);

// Keeps the validation layer's messages, from any thread, but those whose id
// best_practices_accepted.txt lists with a reason.
class ValidationRecorder {
 public:
  D3DVALIDATIONSINK Sink();
  std::vector<std::string> Messages() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> messages_;
};

// Fails the test once for each message the layer gave.
void ExpectNoValidationMessages(const ValidationRecorder& recorder);

// A Direct3D object with validation on, its messages going to recorder (which must
// outlive it). Null when there is no Vulkan.
ComPtr<IDirect3D9> CreateValidatedDirect3D9(ValidationRecorder& recorder);

// The adapter tests run on; fails the test when there is none.
UINT ChooseTestAdapter(IDirect3D9& d3d);
// The CPU device's adapter.
UINT CpuDeviceAdapter(IDirect3D9& d3d);

// A pre-transformed vertex, as the host's quads have them.
struct TestVertex {
  float X, Y, Z, Rhw;
};

// A fixture with a validated device created as the host creates it (multithreaded).
// When the fixture goes, after everything the test made, it releases the device and the
// Direct3D object and fails the test on any validation message, including the layer's
// report of objects left alive.
class ValidatedDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  ~ValidatedDeviceTest() override;
  // The adapter the device is made on: ChooseTestAdapter's unless a fixture says.
  virtual UINT Adapter(IDirect3D9& direct3d) { return ChooseTestAdapter(direct3d); }

  // The device's objects as a test makes them; one that cannot be made fails the test.

  // Draws take pre-transformed vertices (TestVertex), as the host's do.
  void UsePretransformedVertices();
  ComPtr<IDirect3DTexture9> MakeTexture(UINT width, UINT height, D3DFORMAT format, DWORD usage,
                                        D3DPOOL pool);
  static ComPtr<IDirect3DSurface9> SurfaceOf(IDirect3DTexture9* texture);
  ComPtr<IDirect3DVertexBuffer9> MakeVertices(std::span<const TestVertex> vertices);
  // A strip of four vertices that covers a width x height target exactly.
  ComPtr<IDirect3DVertexBuffer9> MakeQuad(UINT width, UINT height);

  ValidationRecorder validation;
  ComPtr<IDirect3D9> d3d;
  ComPtr<IDirect3DDevice9> device;
};
