// SPDX-License-Identifier: Apache-2.0
#include "app/kernel_tool/kernel_tool_options.h"

#include <charconv>
#include <cmath>

#include "frame_size.h"

namespace {

template <typename T>
std::optional<T> ParseNumber(std::string_view text) {
  T value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

std::string Quoted(std::string_view option, std::string_view value, std::string_view why) {
  std::string line(option);
  line.append(": '").append(value).append("' ").append(why);
  return line;
}

// "WxH" with both sides from 1 to 16384 pixels.
bool ParseSize(std::string_view text, int& width, int& height) {
  int32_t w = 0;
  int32_t h = 0;
  if (!ParseFrameSize(std::string(text), w, h) || w > 16384 || h > 16384) {
    return false;
  }
  width = w;
  height = h;
  return true;
}

}  // namespace

KernelToolCommandLine ParseKernelToolOptions(std::span<const std::string_view> arguments) {
  KernelToolCommandLine line;
  KernelToolOptions& options = line.Options;
  bool patternGiven = false;
  auto fail = [&](std::string error) {
    line.Error = std::move(error);
    return line;
  };

  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      options.Help = true;
      return line;
    }
    if (argument == "--version") {
      options.Version = true;
      return line;
    }
    if (argument == "--list-adapters") {
      options.ListAdapters = true;
      continue;
    }
    if (argument == "--check") {
      options.Check = true;
      continue;
    }
    if (!argument.starts_with("-")) {
      if (!options.Kernel.empty()) {
        return fail(Quoted("kernel", argument, "is a second kernel name; give one"));
      }
      std::optional<KernelIdentity> name = ParseKernelName(argument);
      if (!name) {
        return fail(Quoted("kernel", argument,
                           "is not a kernel name (PS1T0..PS3T2, PS4EVENT0..3, PS4ODDT0..3)"));
      }
      options.Kernel = argument;
      options.Name = *name;
      continue;
    }
    if (i + 1 == arguments.size()) {
      return fail(std::string(argument) + ": needs a value, or is not an option");
    }
    std::string_view value = arguments[++i];
    if (argument == "--adapter") {
      options.Adapter = value;
    } else if (argument == "--size") {
      if (!ParseSize(value, options.FrameWidth, options.FrameHeight)) {
        return fail(Quoted(argument, value, "is not a frame size WxH of 1 to 16384 pixels"));
      }
    } else if (argument == "--radius") {
      std::optional<int> r = ParseNumber<int>(value);
      // `range` = 2r + 1 is a loop count of at most 255.
      if (!r || *r < 0 || *r > 127) {
        return fail(Quoted(argument, value, "is not a spatial radius from 0 to 127"));
      }
      options.Parameters.SpaceRadius = *r;
    } else if (argument == "--h2") {
      std::optional<float> h2 = ParseNumber<float>(value);
      if (!h2 || !std::isfinite(*h2) || *h2 < 0.0f) {
        return fail(Quoted(argument, value, "is not a finite, non-negative number"));
      }
      options.Parameters.H2 = *h2;
    } else if (argument == "--offset") {
      std::optional<float> offset = ParseNumber<float>(value);
      if (!offset || !std::isfinite(*offset)) {
        return fail(Quoted(argument, value, "is not a finite number"));
      }
      options.Parameters.Offset = *offset;
    } else if (argument == "--frames") {
      std::optional<FramePattern> pattern = ParseFramePattern(value);
      if (!pattern) {
        return fail(
            Quoted(argument, value, "is not a pattern (constant:V, ramp, noise:SEED, impulse)"));
      }
      options.Pattern = *pattern;
      patternGiven = true;
    } else if (argument == "--input") {
      options.InputFiles.emplace_back(value);
    } else if (argument == "--output") {
      options.OutputFile = value;
    } else {
      return fail(std::string(argument) + ": is not an option");
    }
  }

  if (options.ListAdapters) {
    return line;
  }
  if (options.Kernel.empty()) {
    return fail("kernel: none given");
  }
  if (!ServesSpatialRadius(options.Name, options.Parameters.SpaceRadius)) {
    return fail(
        Quoted("--radius", std::to_string(options.Parameters.SpaceRadius),
               "does not suit " + options.Kernel + ", whose radii are " +
                   (options.Name.SpatialRadii == KernelIdentity::Radii::Even ? "even" : "odd")));
  }
  const std::size_t frames = 2 * options.Name.TemporalRadius + 1;
  if (!options.InputFiles.empty() && patternGiven) {
    return fail("--input: give frame files or --frames, not both");
  }
  if (!options.InputFiles.empty() && options.InputFiles.size() != frames) {
    return fail(
        Quoted("--input", std::to_string(options.InputFiles.size()) + " files",
               "given; " + options.Kernel + " reads " + std::to_string(frames) + " frames"));
  }
  return line;
}

std::string KernelToolUsage() {
  return R"(Usage: taluvic-kernel KERNEL [options]
Runs one kernel (PS2T0, PS4ODDT1, ...) once on a frame set and writes its output.

  --adapter N|UUID   the adapter to use (default: the first); --list-adapters shows them
  --size WxH         frame size in pixels (default 32x8); a row holds 3W samples
  --radius R         spatial radius r (default 1); Test4 kernels take even or odd r
  --h2 X             weight scale H2 (default 1)
  --offset X         horizontal shift of the sample positions, in input texels (default 0)
  --frames PATTERN   constant:V, ramp, noise:SEED or impulse (default noise:1)
  --input FILE       a frame texture as raw 16-bit samples, once per frame in stage order
  --output FILE      write the output texels as raw 16-bit samples (red, green, blue, alpha)
  --check            compare with the reference model; exit status 1 above one step
                     (the model is plain scalar code: minutes at the full frame sizes)
  --help             this text
  --version          show the version and exit

Kernels: PS1T0, PS1T1, PS1T2 (Test1), PS2T0, PS2T1, PS2T2 (Test2), PS3T0, PS3T1, PS3T2
(Test3), PS4ODDT0..PS4ODDT3 for odd r and PS4EVENT0..PS4EVENT3 for even r (Test4); the
digit is the temporal radius t, and the kernel reads 2t + 1 frames.

Exit status: 0 done, 1 the check found a difference above one step, 2 bad input or
the kernel could not be run.
)";
}
