// SPDX-License-Identifier: Apache-2.0
// The command line of `taluvic-kernel`.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/kernel_tool/frame_patterns.h"
#include "catalogue/kernel_names.h"
#include "reference/filter.h"

struct KernelToolOptions {
  bool Help = false;
  bool Version = false;
  bool ListAdapters = false;
  std::string Kernel;  // resource name
  KernelIdentity Name{};
  std::string Adapter;  // empty (the default adapter), an index or a device UUID
  int FrameWidth = 32;  // pixels; a frame row holds 3 x FrameWidth samples
  int FrameHeight = 8;
  reference::Parameters Parameters;
  FramePattern Pattern{FramePattern::Kind::Noise, 1};
  std::vector<std::string> InputFiles;  // raw frame textures in stage order, instead of Pattern
  std::string OutputFile;
  bool Check = false;
};

struct KernelToolCommandLine {
  KernelToolOptions Options;
  std::string Error;  // one line naming the option and the value; empty when parsed
};

KernelToolCommandLine ParseKernelToolOptions(std::span<const std::string_view> arguments);

std::string KernelToolUsage();
