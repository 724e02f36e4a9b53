// SPDX-License-Identifier: Apache-2.0
// The CPU device's threads: one per processor the process may run on, the calling thread
// being one of them. A job is a count of items cut into one block per thread, in order:
// each thread runs the items of its own block, then helps with the blocks of the others.
// Thread k's block is the same share of every job, so that jobs over one image (the draws
// of successive passes over the frames they share, a copy) find a block's lines in the
// caches of the thread that touched them last. Between jobs the workers spin for a few
// milliseconds before they sleep, so that a job that follows shortly (the next pass after
// a short pause) finds them running: how fast a sleeping thread wakes is no part of a pass.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Processors the process may run on.
int ProcessorThreads();

class WorkerPool;

// The pool every CPU device of the process shares while one of them is alive: two devices in
// use by turns (the two sides of a comparison measured at once) run on the one set of threads,
// so neither device's jobs meet the other's workers spinning on every processor.
std::shared_ptr<WorkerPool> SharedWorkerPool();

class WorkerPool {
 public:
  // `threads` counts the caller: a pool of one thread runs every job on the caller alone.
  explicit WorkerPool(int threads);
  ~WorkerPool();

  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int Threads() const { return static_cast<int>(workers_.size()) + 1; }

  // Calls body(thread, item) once for each item of 0 .. items - 1 and returns when every
  // call has returned. `thread` is 0 on the caller and 1 .. Threads() - 1 on the workers,
  // so that each thread can keep a scratch place of its own. The body must not throw, nor
  // call Run. Jobs run one at a time: a Run from another thread waits for the one under way.
  template <class Body>
  void Run(int items, const Body& body) {
    RunJob(items, &body, [](const void* context, int thread, int item) {
      (*static_cast<const Body*>(context))(thread, item);
    });
  }

 private:
  using Call = void (*)(const void* context, int thread, int item);

  void RunJob(int items, const void* context, Call call);
  void Stop();
  void Work(int thread);
  void Serve(int thread);
  // Waits for the generation to differ from `seen`: spins a while, then sleeps.
  std::uint32_t AwaitChange(std::uint32_t seen) const;

  std::mutex job_;  // held by the caller of the job under way

  // The job (with the slots' blocks): written by the caller only while the generation is
  // odd and no worker is inside, read by the workers that came in while it is even.
  const void* context_ = nullptr;
  Call call_ = nullptr;

  // Even while a job is open to the workers, odd while there is none; the stop is one more
  // change that the workers see.
  static constexpr std::uint32_t kFirstGeneration = 1;
  std::atomic<std::uint32_t> generation_{kFirstGeneration};
  std::atomic<bool> stopping_{false};

  // Each thread's share of the job, and where its worker is. On a line of its own: its
  // owner takes from it at every item, the others only once their own shares are done.
  struct alignas(64) Slot {
    std::atomic<int> Next{0};  // the block's next item; a take at or past End finds it done
    int End = 0;
    std::atomic<std::uint32_t> Inside{kFirstGeneration};  // the job its worker may be in; odd: none
  };
  std::vector<Slot> slots_;           // one per thread, the caller's first
  std::vector<std::thread> workers_;  // last: they start once every field above is set
};
