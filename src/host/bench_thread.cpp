#include "bench_thread.h"

#include <array>
#include <utility>

namespace {
std::atomic<uint64_t> NextThreadId{1};
}

TBenchThread::TBenchThread(double* result, TFramePass pass, TClock& clock, TRunMessagePoster post,
                           double sampleSeconds)
    : FResult(result),
      FPass(std::move(pass)),
      FClock(clock),
      FPost(std::move(post)),
      FSampleSeconds(sampleSeconds),
      FThreadId(NextThreadId.fetch_add(1)),
      FThread([this] { Execute(); }) {}

TBenchThread::~TBenchThread() {
  Terminate();
  FThread.join();
}

void TBenchThread::Execute() {
  std::array<double, 4> sample{};
  int i = 0;
  while (i <= 3) {
    int32_t j = 0;
    double sum = 0.0;
    if (Terminated()) {
      break;
    }
    while (!Terminated()) {
      const int64_t before = FClock.Counter();
      FPass(j);
      const int64_t after = FClock.Counter();
      const int64_t frequency = FClock.Frequency();
      ++j;
      sum += static_cast<double>(after - before) / static_cast<double>(frequency);
      if (sum >= FSampleSeconds) {
        break;
      }
      FClock.Sleep(1);
    }
    if (Terminated()) {
      break;
    }
    sample[i] = j / sum;
    ++i;
    FSamplesDone.store(i);
  }

  if (Terminated()) {
    FPost(WM_RUNSTOPPED, FThreadId);
    return;
  }
  double best = sample[0];
  for (int k = 1; k <= 3; ++k) {
    if (sample[k] > best) {
      best = sample[k];
    }
  }
  *FResult = best;
  FPost(WM_RUNFINISHED, FThreadId);
}
