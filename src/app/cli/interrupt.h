// SPDX-License-Identifier: Apache-2.0
// Signals as ways of ending the sweep, taken in charge from the first line of main.
#pragma once

#include <signal.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// SIGINT, SIGTERM and SIGHUP are blocked in every thread (threads inherit the mask of the
// thread that makes them, and the program blocks them before any library starts one) and
// taken by a thread of
// its own with sigwait, so nothing here runs in a signal handler: the work a signal asks
// for is ordinary code on that thread. While a sweep runs, the first such signal is only
// recorded, for the main loop to stop the sweep after the current frame; any other signal
// runs the last words and ends the process at once with status 128 + its number, whatever
// the main thread is doing (waiting for the store's lock, making the device). A signal
// ignored when the program started (nohup, a background job) stays ignored. SIGPIPE is
// ignored: a closed pipe is then a write error (EPIPE) that the writer reports.
class TSignalWatch {
 public:
  TSignalWatch();
  ~TSignalWatch();
  TSignalWatch(const TSignalWatch&) = delete;
  TSignalWatch& operator=(const TSignalWatch&) = delete;

  // The first signal received while sweeping, 0 while none has come.
  int Received() const { return FReceived.load(); }
  // From the sweep's start to its end a first signal only stops it.
  void SetSweeping(bool sweeping);
  // What a second signal does before the process ends; replaces the words given before.
  // It runs on the watch's thread.
  void SetLastWords(std::function<void()> lastWords);

 private:
  void Watch();

  sigset_t FSignals{};
  std::atomic<int> FReceived{0};
  std::mutex FMutex;
  std::function<void()> FLastWords;  // guarded by FMutex
  bool FSweeping = false;            // guarded by FMutex
  bool FClosing = false;             // guarded by FMutex
  std::thread FThread;
};
