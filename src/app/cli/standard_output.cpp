// SPDX-License-Identifier: Apache-2.0
#include "standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool TStandardOutput::Write(std::string_view text) {
  if (FError != 0) {
    return false;
  }
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) {
    return true;
  }
  // Falls back to EIO so that FError cannot stay 0, which Error and the next Write would take for
  // no failure.
  FError = errno != 0 ? errno : EIO;
  std::fprintf(stderr, "taluvic-cli: cannot write to standard output: %s\n", std::strerror(FError));
  return false;
}
