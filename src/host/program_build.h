// SPDX-License-Identifier: Apache-2.0
// Which build of the program measured: the build ID the linker wrote into the executable,
// a hash of its contents. Two sweeps with the same build ran the same code, the CPU
// device's included.
#pragma once

#include <optional>
#include <string>

// The running executable's GNU build ID in lowercase hexadecimal; none when it was linked
// without one.
std::optional<std::string> ProgramBuildId();
