// SPDX-License-Identifier: Apache-2.0
// A result file read from disk (bounded_file.h), then parsed by the codec.
#pragma once

#include <cstdint>
#include <string>

#include "result_json.h"

// Far more than any sweep's file (some tens of kilobytes), far less than memory.
inline constexpr int64_t kMaxResultFileBytes = 16 << 20;

// The error names the file: "'base.json' is not a taluvic result: ...".
TResultRead ReadResultFile(const std::string& path);
