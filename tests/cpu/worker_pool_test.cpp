// SPDX-License-Identifier: Apache-2.0
// The CPU device's threads: every item of every job exactly once, its results seen by
// the caller when Run returns, whether the workers were spinning or asleep when the job
// came, and a clean end either way.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "d3d9/cpu/worker_pool.h"

namespace {

// Items that were run, by item: plain writes that the caller reads after Run.
struct Tally {
  std::vector<int> Runs;
  std::vector<int> Threads;
};

void RunAndCheck(WorkerPool& pool, int items, Tally& tally) {
  tally.Runs.assign(items, 0);
  tally.Threads.assign(items, -1);
  pool.Run(items, [&](int thread, int item) {
    ++tally.Runs[item];
    tally.Threads[item] = thread;
  });
  for (int item = 0; item < items; ++item) {
    ASSERT_EQ(tally.Runs[item], 1) << items << " items, item " << item;
    ASSERT_GE(tally.Threads[item], 0);
    ASSERT_LT(tally.Threads[item], pool.Threads());
  }
}

TEST(WorkerPool, RunsEveryItemOnceWhetherTheWorkersSpinOrSleep) {
  struct Case {
    int Threads;
    std::chrono::milliseconds PauseBetweenJobs;  // 20 ms: the workers have gone to sleep
  };
  for (const Case c :
       {Case{4, std::chrono::milliseconds{0}}, Case{4, std::chrono::milliseconds{1}},
        Case{3, std::chrono::milliseconds{20}}, Case{1, std::chrono::milliseconds{0}}}) {
    WorkerPool pool(c.Threads);
    ASSERT_EQ(pool.Threads(), c.Threads);
    Tally tally;
    for (int job = 0; job < 60; ++job) {
      RunAndCheck(pool, job % 7 == 0 ? job % 3 : 1 + 37 * job % 500, tally);
      std::this_thread::sleep_for(c.PauseBetweenJobs);
    }
    if (c.Threads == 1) {
      for (const int thread : tally.Threads) {
        EXPECT_EQ(thread, 0);
      }
    }
  }
}

// Ends cleanly at once, while its workers spin, and after they went to sleep.
TEST(WorkerPool, EndsWhetherTheWorkersSpinOrSleep) {
  { WorkerPool pool(4); }
  for (const auto pause : {std::chrono::milliseconds{0}, std::chrono::milliseconds{20}}) {
    WorkerPool pool(4);
    Tally tally;
    RunAndCheck(pool, 100, tally);
    std::this_thread::sleep_for(pause);
  }
}

}  // namespace
