// SPDX-License-Identifier: Apache-2.0
#include "interrupt.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <utility>

TSignalWatch::TSignalWatch() {
  signal(SIGPIPE, SIG_IGN);
  sigemptyset(&FSignals);
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    sigaction(signalNumber, nullptr, &current);
    if (current.sa_handler != SIG_IGN) {
      sigaddset(&FSignals, signalNumber);
    }
  }
  pthread_sigmask(SIG_BLOCK, &FSignals, nullptr);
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
    if (FReceived.compare_exchange_strong(first, signalNumber)) {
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
