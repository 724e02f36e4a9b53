// SPDX-License-Identifier: Apache-2.0
#include "timer_resolution.h"

#include <sys/prctl.h>

namespace {
constexpr unsigned long kSlackNanoseconds = 1000;
}

TTimerResolution::TTimerResolution() : FPreviousSlack(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0)) {
  prctl(PR_SET_TIMERSLACK, kSlackNanoseconds, 0, 0, 0);
}

TTimerResolution::~TTimerResolution() {
  // prctl returns -1 on failure, so a slack that could not be read is not written back, and the
  // fine one then stays.
  if (FPreviousSlack > 0) {
    prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(FPreviousSlack), 0, 0, 0);
  }
}
