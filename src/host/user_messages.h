// SPDX-License-Identifier: Apache-2.0
// Where the host's messages to the user go: a message box in the window, a line on
// standard error in the terminal, a recorder in tests.
#pragma once

#include <string>

class TUserMessages {
 public:
  virtual ~TUserMessages() = default;
  // Returns when the user has seen it (a message box waits for its OK).
  virtual void Show(const std::string& Caption, const std::string& Text) = 0;
};
