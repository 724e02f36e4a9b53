// SPDX-License-Identifier: Apache-2.0
#include "allocation_count.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

// glibc's allocator under its own names.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

// Constant-initialized, so it is ready before the first dynamic initializer runs, which may
// already allocate.
std::atomic<std::uint64_t> Allocations{0};

// Relaxed order is enough: the increment is atomic, so no thread's count is lost, and the total
// orders no other memory.
void Count() {
  Allocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

std::uint64_t HeapAllocations() {
  return Allocations.load(std::memory_order_relaxed);
}

extern "C" {

void* malloc(std::size_t size) noexcept {
  Count();
  return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
  Count();
  return __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) noexcept {
  // Counts the call, whether the block grows in place, moves or fails to grow.
  Count();
  return __libc_realloc(block, size);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
  Count();
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  Count();
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** block, std::size_t alignment, std::size_t size) noexcept {
  Count();
  *block = __libc_memalign(alignment, size);
  // A null block is an error for a nonzero size alone; for size 0 it is reported as success.
  return *block != nullptr || size == 0 ? 0 : ENOMEM;
}

}  // extern "C"
