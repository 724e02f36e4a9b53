// SPDX-License-Identifier: Apache-2.0
#include "http_workers.h"

#include <sys/eventfd.h>

#include <cstdio>
#include <exception>
#include <stdexcept>

// Runs one thread per handler between two queues under one mutex. Add puts a job in the first and
// wakes a worker; the worker answers it unlocked, puts the answer in the second and then writes to
// the event descriptor, which tells the owner to call TakeAnswers. The threads refer to the
// handlers in FHandlers, so that vector must not change while they run.
THttpWorkers::THttpWorkers(std::vector<THttpHandler> handlers)
    : FWake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), FHandlers(std::move(handlers)) {
  if (FWake.Get() < 0) {
    throw std::runtime_error("cannot make the workers' event descriptor");
  }
  for (const THttpHandler& handler : FHandlers) {
    FThreads.emplace_back([this, &handler] { Work(handler); });
  }
}

THttpWorkers::~THttpWorkers() {
  {
    const std::lock_guard lock(FMutex);
    FStopping = true;
  }
  FJobAdded.notify_all();
  for (std::thread& thread : FThreads) {
    thread.join();
  }
}

void THttpWorkers::Add(TJob job) {
  {
    const std::lock_guard lock(FMutex);
    FJobs.push_back(std::move(job));
  }
  FJobAdded.notify_one();
}

std::vector<THttpWorkers::TAnswer> THttpWorkers::TakeAnswers() {
  uint64_t count = 0;
  // Reset before the answers are taken: one added in between is still taken or signals again. In
  // the other order its signal could be cleared while it waits.
  [[maybe_unused]] const ssize_t read = ::read(FWake.Get(), &count, sizeof count);
  const std::lock_guard lock(FMutex);
  return std::exchange(FAnswers, {});
}

void THttpWorkers::Work(const THttpHandler& handler) {
  for (;;) {
    TJob job;
    {
      std::unique_lock lock(FMutex);
      FJobAdded.wait(lock, [this] { return FStopping || !FJobs.empty(); });
      // Tested before the queue, so jobs still waiting at the stop are dropped.
      if (FStopping) {
        return;
      }
      job = std::move(FJobs.front());
      FJobs.pop_front();
    }
    THttpResponse response;
    try {
      response = handler(job.Request);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "taluvic-web: cannot answer %s: %s\n", job.Request.Target.c_str(),
                   error.what());
      response = PlainResponse(500, "the server cannot answer this request; see its log");
    }
    {
      const std::lock_guard lock(FMutex);
      FAnswers.push_back({job.Connection, std::move(response)});
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(FWake.Get(), &one, sizeof one);
  }
}
