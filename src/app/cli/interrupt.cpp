#include "interrupt.h"

#include <unistd.h>

#include <atomic>
#include <csignal>

namespace {

std::atomic<bool> Requested{false};

void OnInterrupt(int) {
  if (Requested.exchange(true)) {
    _exit(130);
  }
}

}  // namespace

void InstallInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

bool InterruptRequested() {
  return Requested.load();
}
