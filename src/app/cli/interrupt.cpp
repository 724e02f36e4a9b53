// SPDX-License-Identifier: Apache-2.0
#include "interrupt.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// The signals taken: those not ignored when the program started. Blocks them.
sigset_t BlockTakenSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    sigaction(signalNumber, nullptr, &current);
    if (current.sa_handler != SIG_IGN) {
      sigaddset(&signals, signalNumber);
    }
  }
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return signals;
}

// The loader runs an executable's pre-initialisers before the initialisers of every
// library (C++ runtime, Qt, the thread pools), which take tens of milliseconds: blocked
// from here, a signal in that time waits for the watch instead of ending the process
// unheard. Only the loader's own work comes before.
void BlockAtStart(int /*argc*/, char** /*argv*/, char** /*envp*/) {
  BlockTakenSignals();
}
[[gnu::section(".preinit_array"), gnu::used]] void (*const kBlockAtStart)(int, char**,
                                                                          char**) = BlockAtStart;

}  // namespace

TSignalWatch::TSignalWatch() : FSignals(BlockTakenSignals()) {
  signal(SIGPIPE, SIG_IGN);
  FThread = std::thread([this] { Watch(); });
}

TSignalWatch::~TSignalWatch() {
  {
    const std::lock_guard lock(FMutex);
    FClosing = true;
  }
  // A signal sent to the thread alone ends its wait; closing, it only returns.
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    if (sigismember(&FSignals, signalNumber) == 1) {
      pthread_kill(FThread.native_handle(), signalNumber);
      break;
    }
  }
  FThread.join();
}

void TSignalWatch::SetLastWords(std::function<void()> lastWords) {
  const std::lock_guard lock(FMutex);
  FLastWords = std::move(lastWords);
}

void TSignalWatch::SetSweeping(bool sweeping) {
  const std::lock_guard lock(FMutex);
  FSweeping = sweeping;
}

void TSignalWatch::Watch() {
  if (sigisemptyset(&FSignals) == 1) {
    return;
  }
  for (;;) {
    int signalNumber = 0;
    if (sigwait(&FSignals, &signalNumber) != 0) {
      continue;
    }
    const std::lock_guard lock(FMutex);
    if (FClosing) {
      return;
    }
    int first = 0;
    if (FSweeping && FReceived.compare_exchange_strong(first, signalNumber)) {
      continue;
    }
    std::fprintf(stderr, "taluvic-cli: %s: quitting at once\n", sigdescr_np(signalNumber));
    // The lock stays held: no new last words can start while these are said.
    if (FLastWords) {
      FLastWords();
    }
    _exit(128 + signalNumber);
  }
}
