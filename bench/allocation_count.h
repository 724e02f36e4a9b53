// SPDX-License-Identifier: Apache-2.0
// Counts the heap allocations of the whole process, from every thread and library (the
// Vulkan driver's too). Linked into a program, it stands in for the C allocator's entry
// points and passes every call on to glibc's own allocator.
#pragma once

#include <cstdint>

std::uint64_t HeapAllocations();
