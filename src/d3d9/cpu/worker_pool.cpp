// SPDX-License-Identifier: Apache-2.0
#include "d3d9/cpu/worker_pool.h"

#include <sched.h>

#include <algorithm>
#include <chrono>

namespace {

// How long an idle worker spins before it sleeps: longer than the host's pause between
// frames (1 ms) and that sleep's overshoot, short enough that an idle device soon leaves
// the processors to others.
constexpr std::chrono::microseconds kSpinTime{5000};

// Tells the processor that this is a spin-wait, which frees its core's resources for the
// other hardware thread and saves power.
void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

}  // namespace

int ProcessorThreads() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    return std::max(1, CPU_COUNT(&set));
  }
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

WorkerPool::WorkerPool(int threads) : blocks_(std::max(1, threads)) {
  try {
    for (int thread = 1; thread < threads; ++thread) {
      workers_.emplace_back([this, thread] { Serve(thread); });
    }
  } catch (...) {
    Stop();
    throw;
  }
}

WorkerPool::~WorkerPool() {
  Stop();
}

void WorkerPool::Stop() {
  stopping_.store(true);
  // Two steps keep the generation odd: no job is open.
  generation_.fetch_add(2);
  generation_.notify_all();
  for (std::thread& worker : workers_) {
    worker.join();
  }
  workers_.clear();
}

void WorkerPool::RunJob(int items, const void* context, Call call) {
  if (workers_.empty() || items <= 1) {
    for (int item = 0; item < items; ++item) {
      call(context, 0, item);
    }
    return;
  }
  // A worker that entered the last job after its end may still read it.
  while (entered_.load() != 0) {
    Pause();
  }
  context_ = context;
  call_ = call;
  const auto threads = static_cast<std::int64_t>(blocks_.size());
  for (std::int64_t block = 0; block < threads; ++block) {
    blocks_[block].Next.store(static_cast<int>(items * block / threads), std::memory_order_relaxed);
    blocks_[block].End = static_cast<int>(items * (block + 1) / threads);
  }
  done_.store(0, std::memory_order_relaxed);
  generation_.fetch_add(1, std::memory_order_release);
  // Costs nothing unless a worker sleeps.
  generation_.notify_all();
  Work(0);
  while (done_.load(std::memory_order_acquire) != items) {
    Pause();
  }
  // Closed before RunJob returns, so that no worker starts on a body that is gone; a
  // worker that enters from now on sees the odd generation and leaves the job alone
  // (both sides are sequentially consistent).
  generation_.fetch_add(1);
}

void WorkerPool::Work(int thread) {
  const int threads = Threads();
  int finished = 0;
  // The blocks after its own in turn: a thread that comes late finds its own taken.
  for (int k = 0; k < threads; ++k) {
    Block& block = blocks_[(thread + k) % threads];
    // Read before the take: a done block's line is then shared, not pulled from thread to
    // thread by every take that finds it done.
    while (block.Next.load(std::memory_order_relaxed) < block.End) {
      const int item = block.Next.fetch_add(1, std::memory_order_relaxed);
      if (item >= block.End) {
        break;
      }
      call_(context_, thread, item);
      ++finished;
    }
  }
  if (finished != 0) {
    done_.fetch_add(finished, std::memory_order_release);
  }
}

void WorkerPool::Serve(int thread) {
  // Not the generation read now: the first job, or the stop, may have come already.
  std::uint32_t seen = kFirstGeneration;
  for (;;) {
    seen = AwaitChange(seen);
    if (stopping_.load()) {
      return;
    }
    if (seen % 2 != 0) {
      continue;
    }
    entered_.fetch_add(1);
    // The job may have closed since it was seen open, and its body be gone.
    if (generation_.load() == seen) {
      Work(thread);
    }
    entered_.fetch_sub(1, std::memory_order_release);
  }
}

std::uint32_t WorkerPool::AwaitChange(std::uint32_t seen) const {
  const auto spinEnd = std::chrono::steady_clock::now() + kSpinTime;
  for (int spins = 1;; ++spins) {
    const std::uint32_t now = generation_.load(std::memory_order_acquire);
    if (now != seen) {
      return now;
    }
    // The clock is read now and then: a read costs some tens of pauses.
    if (spins % 64 == 0 && std::chrono::steady_clock::now() >= spinEnd) {
      break;
    }
    Pause();
  }
  generation_.wait(seen, std::memory_order_acquire);
  return generation_.load(std::memory_order_acquire);
}
