// SPDX-License-Identifier: Apache-2.0
// Host names turned into addresses within a deadline. The system's resolver may wait for
// a name server far longer than any deadline (and libpq's connect_timeout does not cover
// it), so the lookup runs on a thread of its own, left to finish alone when time runs out.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The numeric addresses ("192.0.2.7", "2001:db8::7") a host name stands for; throws
// std::runtime_error, saying why, when it stands for none.
using TResolver = std::function<std::vector<std::string>(const std::string& name)>;

std::vector<std::string> SystemResolve(const std::string& name);

// The addresses of each of `names` in turn, by `resolve`; none when they were not all
// known by `deadline`. Throws what `resolve` throws.
std::optional<std::vector<std::vector<std::string>>> ResolveBefore(
    const std::vector<std::string>& names, const TResolver& resolve,
    std::chrono::steady_clock::time_point deadline);
