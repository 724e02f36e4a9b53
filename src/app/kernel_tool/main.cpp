// SPDX-License-Identifier: Apache-2.0
// taluvic-kernel: runs one kernel resource once on a chosen adapter, writes its output
// texels, and with --check compares them with the reference model.
#include <cstdio>
#include <string>
#include <vector>

#include "app/kernel_tool/frame_files.h"
#include "app/kernel_tool/frame_patterns.h"
#include "app/kernel_tool/kernel_run.h"
#include "app/kernel_tool/kernel_tool_options.h"
#include "d3d9/adapter_choice.h"
#include "d3d9/com_ptr.h"
#include "frame_size.h"
#include "host/frame_limits.h"
#include "kernels/shipped_kernels.h"
#include "reference/output_comparison.h"

namespace {

// Runs one pixel shader once on a chosen Direct3D 9 adapter and reports through text and the exit
// status. Control runs straight down main: parse the options, find the adapter and the kernel,
// make or read the input frames, create the device and the shader, run. The samples are then
// written if an output file was named, and compared with the reference model if a check was asked
// for. The status is 0 on success, 1 when the check finds too large a difference and 2 when a step
// fails.
constexpr int kBadInput = 2;

// Prints the message and returns the exit status, so that main can report and leave in one
// statement. Device failures end here too, not only bad input.
int Fail(const std::string& message) {
  std::fprintf(stderr, "taluvic-kernel: %s\n", message.c_str());
  return kBadInput;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  KernelToolCommandLine line = ParseKernelToolOptions(arguments);
  if (!line.Error.empty()) {
    std::fprintf(stderr, "taluvic-kernel: %s\nTry 'taluvic-kernel --help'.\n", line.Error.c_str());
    return kBadInput;
  }
  const KernelToolOptions& options = line.Options;
  if (options.Help) {
    std::fputs(KernelToolUsage().c_str(), stdout);
    return 0;
  }
  if (options.Version) {
    std::printf("taluvic-kernel %s\n", TALUVIC_VERSION);
    return 0;
  }

  // Direct3DCreate9 signals failure with a null pointer rather than an HRESULT, so the message
  // below has no code to give.
  ComPtr<IDirect3D9> d3d = ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
  if (!d3d) {
    return Fail("the device layer could not be started");
  }
  // Only a note: it goes to stderr, apart from the results on stdout, and the run goes on.
  if (const std::string note = NoVulkanNote(*d3d); !note.empty()) {
    std::fprintf(stderr, "taluvic-kernel: note: %s\n", note.c_str());
  }
  if (options.ListAdapters) {
    for (const std::string& adapter : FormatAdapterList(*d3d)) {
      std::printf("%s\n", adapter.c_str());
    }
    return 0;
  }
  std::vector<D3DADAPTER_IDENTIFIER9> adapters = GetAdapterIdentifiers(*d3d);
  AdapterChoice choice = ChooseAdapter(adapters, options.Adapter);
  if (!choice.Adapter) {
    return Fail("--adapter: " + choice.Error);
  }
  const KernelResource* kernel = FindResource(options.Kernel, kPixelShaderType);
  if (!kernel) {
    return Fail(ShippedKernels().MissingMessage(options.Kernel, kPixelShaderType));
  }

  const TKernelFamily family = options.Name.Family;
  const reference::FamilyLayout layout =
      reference::LayoutFor(family, options.FrameWidth, options.FrameHeight);
  // The frame itself and TemporalRadius frames on either side: radius 0 needs 1 frame, radius 2
  // needs 5.
  const int frameCount = 2 * options.Name.TemporalRadius + 1;
  std::vector<reference::Frame> frames;
  for (int k = 0; k < frameCount; ++k) {
    // A pattern frame is made even when files are given, as ReadFrameFile takes an existing frame
    // to work on. InputFiles is indexed by k below, so a list that is not empty must hold at least
    // frameCount names.
    frames.push_back(MakeFrame(options.Pattern, layout.InputWidth, layout.InputHeight,
                               layout.Channels, k, frameCount));
    std::string error;
    if (!options.InputFiles.empty() &&
        !ReadFrameFile(options.InputFiles[k], frames.back(), error)) {
      return Fail("--input: " + error);
    }
  }

  // The chosen index serves both this vector and CreateDevice, so GetAdapterIdentifiers has to
  // list the adapters in the order of their Direct3D ordinals.
  const D3DADAPTER_IDENTIFIER9& adapter = adapters[*choice.Adapter];
  const char* notGpu = adapter.Kind == D3DADAPTERKIND::Processor ? " (the CPU device, not a GPU)"
                       : IsCpuAdapter(adapter) ? " (a CPU implementation of Vulkan, not a GPU)"
                                               : "";
  std::printf("%s on %s%s\n", options.Kernel.c_str(), adapter.Description.c_str(), notGpu);
  ComPtr<IDirect3DDevice9> device;
  HRESULT hr = d3d->CreateDevice(*choice.Adapter, D3DDEVTYPE_HAL, nullptr, 0, nullptr,
                                 device.ReleaseAndGetAddressOf());
  if (FAILED(hr)) {
    return Fail(Failure("CreateDevice", hr) + " on " + adapter.Description);
  }
  D3DCAPS9 caps{};
  device->GetDeviceCaps(&caps);
  // The limit depends on the kernel's family and on the device's texture size, so the frame size
  // can be checked only once the device exists.
  const TTextureSize largestFrame = LargestFrame(
      CatalogueRow(family),
      {static_cast<int32_t>(caps.MaxTextureWidth), static_cast<int32_t>(caps.MaxTextureHeight)});
  if (options.FrameWidth > largestFrame.Width || options.FrameHeight > largestFrame.Height) {
    return Fail("--size: " + FrameSizeText(options.FrameWidth, options.FrameHeight) +
                " is too large for " + adapter.Description + ": the largest frames for " +
                options.Kernel + " are " + FrameSizeText(largestFrame.Width, largestFrame.Height));
  }
  ComPtr<IDirect3DPixelShader9> shader;
  hr = device->CreatePixelShader({kernel->Name, kernel->Words, kernel->Native},
                                 shader.ReleaseAndGetAddressOf());
  if (FAILED(hr)) {
    return Fail(options.Kernel + ": " + Failure("CreatePixelShader", hr));
  }
  reference::KernelOutput output;
  // The job gets the shader as a raw pointer: the ComPtr above must hold it until RunKernel
  // returns.
  const KernelJob job{shader.Get(),       family, frames, options.Parameters, layout.OutputWidth,
                      layout.OutputHeight};
  if (std::string error = RunKernel(*device, job, output); !error.empty()) {
    return Fail(options.Kernel + ": " + error);
  }
  std::printf("%d frame(s) of %d x %d texels -> %d x %d output texels, r %d, H2 %g, offset %g\n",
              frameCount, layout.InputWidth, layout.InputHeight, output.Width, output.Height,
              options.Parameters.SpaceRadius, options.Parameters.H2, options.Parameters.Offset);

  // Written before the check, so the samples are on disk even when the comparison ends in status
  // 1.
  if (!options.OutputFile.empty()) {
    if (!WriteSamples(options.OutputFile, output.Samples)) {
      return Fail("--output: '" + options.OutputFile + "' cannot be written");
    }
  }
  if (!options.Check) {
    return 0;
  }
  // The model gets the same frames, parameters and output size as the device, so the two outputs
  // can be compared texel by texel.
  reference::Output expected = reference::Filter(family, frames, options.Parameters,
                                                 layout.OutputWidth, layout.OutputHeight);
  reference::LargestDifference largest = reference::CompareWithReference(output, expected);
  std::printf("largest difference from the reference model: %.3f steps (texel %d,%d channel %d)\n",
              largest.Steps, largest.X, largest.Y, largest.Channel);
  // The note explains a difference but does not excuse it: the status below depends on the
  // tolerance alone.
  if (SamplesAtTexelEdges(options.Parameters.Offset) && adapter.Kind != D3DADAPTERKIND::Processor) {
    std::printf(
        "offset %g puts every sample within 1/16 texel of the edge between two texels, where "
        "Vulkan lets the implementation take either: a difference here is its choice, not the "
        "kernel's fault\n",
        options.Parameters.Offset);
  }
  // A difference of exactly the tolerance still passes.
  return largest.Steps > reference::kToleranceSteps ? 1 : 0;
}
