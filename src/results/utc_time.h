// SPDX-License-Identifier: Apache-2.0
// Times as results write them: UTC, ISO 8601, whole seconds: "2026-12-15T08:10:00Z".
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

std::string UtcText(std::chrono::system_clock::time_point time);
// The time of a text UtcText gives; none for any other text.
std::optional<std::chrono::system_clock::time_point> ParseUtcText(std::string_view text);
