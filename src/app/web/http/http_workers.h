// SPDX-License-Identifier: Apache-2.0
// The threads that answer requests. Each worker has a handler of its own (and so, in the
// web server, a connection of its own to the store), and takes the next request waiting;
// what it answers is handed back to the connections' thread, which an event descriptor
// wakes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "file_descriptor.h"
#include "http_request.h"
#include "http_response.h"

// Answers a request; called on its worker's thread alone. What it throws is answered 500.
using THttpHandler = std::function<THttpResponse(const THttpRequest&)>;

class THttpWorkers {
 public:
  struct TJob {
    uint64_t Connection = 0;
    THttpRequest Request;
  };
  struct TAnswer {
    uint64_t Connection = 0;
    THttpResponse Response;
  };

  explicit THttpWorkers(std::vector<THttpHandler> handlers);
  ~THttpWorkers();  // after the answers being made
  THttpWorkers(const THttpWorkers&) = delete;
  THttpWorkers& operator=(const THttpWorkers&) = delete;

  void Add(TJob job);
  // Readable when answers are waiting.
  int WakeDescriptor() const { return FWake.Get(); }
  std::vector<TAnswer> TakeAnswers();

 private:
  void Work(const THttpHandler& handler);

  std::mutex FMutex;
  std::condition_variable FJobAdded;
  std::deque<TJob> FJobs;
  std::vector<TAnswer> FAnswers;
  bool FStopping = false;
  TFileDescriptor FWake;
  std::vector<THttpHandler> FHandlers;
  std::vector<std::thread> FThreads;
};
