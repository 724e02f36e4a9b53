// SPDX-License-Identifier: Apache-2.0
// Standard output that says when it is lost.
#pragma once

#include <string_view>

// Every write is flushed at once and checked. The first that fails (a full disk, a closed
// pipe) is reported once on standard error, with the system's reason; later writes are
// skipped.
class TStandardOutput {
 public:
  // False once standard output has failed.
  bool Write(std::string_view text);
  // The errno of the first failure, 0 while none.
  int Error() const { return FError; }

 private:
  int FError = 0;
};
