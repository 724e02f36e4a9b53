// SPDX-License-Identifier: Apache-2.0
// Keeps what the host would have shown the user, caption and text, for a test to check.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/user_messages.h"

class TRecordedMessages final : public TUserMessages {
 public:
  void Show(const std::string& Caption, const std::string& Text) override {
    Shown.emplace_back(Caption, Text);
  }
  std::vector<std::pair<std::string, std::string>> Shown;
};
