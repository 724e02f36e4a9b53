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

WorkerPool::WorkerPool(int threads) : slots_(std::max(1, threads)) {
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

std::shared_ptr<WorkerPool> SharedWorkerPool() {
  static std::mutex mutex;
  static std::weak_ptr<WorkerPool> shared;
  const std::lock_guard lock(mutex);
  std::shared_ptr<WorkerPool> pool = shared.lock();
  if (!pool) {
    pool = std::make_shared<WorkerPool>(ProcessorThreads());
    shared = pool;
  }
  return pool;
}

void WorkerPool::RunJob(int items, const void* context, Call call) {
  const std::lock_guard lock(job_);
  if (workers_.empty() || items <= 1) {
    for (int item = 0; item < items; ++item) {
      call(context, 0, item);
    }
    return;
  }
  context_ = context;
  call_ = call;
  const auto threads = static_cast<std::int64_t>(slots_.size());
  for (std::int64_t thread = 0; thread < threads; ++thread) {
    Slot& slot = slots_[thread];
    slot.Next.store(static_cast<int>(items * thread / threads), std::memory_order_relaxed);
    slot.End = static_cast<int>(items * (thread + 1) / threads);
  }
  const std::uint32_t job = generation_.fetch_add(1, std::memory_order_release) + 1;
  // Costs nothing unless a worker sleeps.
  generation_.notify_all();
  Work(0);
  // Every item is taken. Closed, so that a worker that comes from now on leaves the job
  // alone, and then every worker that came in time waited for: once none is inside, every
  // call has returned, and the job may be rewritten (both sides sequentially consistent).
  generation_.fetch_add(1);
  for (std::size_t worker = 1; worker < slots_.size(); ++worker) {
    while (slots_[worker].Inside.load() == job) {
      Pause();
    }
  }
}

void WorkerPool::Work(int thread) {
  const int threads = Threads();
  // The blocks after its own in turn: a thread that comes late finds its own taken.
  for (int k = 0; k < threads; ++k) {
    Slot& slot = slots_[(thread + k) % threads];
    // Read before the take: a done block's line is then shared, not pulled from thread to
    // thread by every take that finds it done.
    while (slot.Next.load(std::memory_order_relaxed) < slot.End) {
      const int item = slot.Next.fetch_add(1, std::memory_order_relaxed);
      if (item >= slot.End) {
        break;
      }
      call_(context_, thread, item);
    }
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
    Slot& slot = slots_[thread];
    slot.Inside.store(seen);
    // The job may have closed since it was seen open, and its body be gone.
    if (generation_.load() == seen) {
      Work(thread);
    }
    // Odd: never a job's generation.
    slot.Inside.store(seen + 1, std::memory_order_release);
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
