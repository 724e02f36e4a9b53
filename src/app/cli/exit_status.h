// SPDX-License-Identifier: Apache-2.0
// The terminal's exit statuses: one meaning each, stable for scripts; --help and the
// README list them.
#pragma once

#include <cerrno>
#include <csignal>

#include "standard_output.h"

inline constexpr int kExitComplete = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitBadInput = 2;
inline constexpr int kExitNoAdapter = 3;
inline constexpr int kExitSlowerThanBaseline = 4;

inline int EndedBySignal(int signalNumber) {
  return 128 + signalNumber;
}

// A closed pipe ends the program as SIGPIPE would have; any other loss of standard output
// fails it.
inline int OutputStatus(const TStandardOutput& output) {
  switch (output.Error()) {
    case 0:
      return kExitComplete;
    case EPIPE:
      return EndedBySignal(SIGPIPE);
    default:
      return kExitFailed;
  }
}
