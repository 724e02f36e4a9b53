// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdio>
#include <string>
#include <utility>

#include "user_messages.h"

// Messages in a terminal: one line each on standard error, "<prefix><caption>: <text>".
class TStderrMessages final : public TUserMessages {
 public:
  explicit TStderrMessages(std::string prefix = {}) : FPrefix(std::move(prefix)) {}

  void Show(const std::string& Caption, const std::string& Text) override {
    std::fprintf(stderr, "%s%s: %s\n", FPrefix.c_str(), Caption.c_str(), Text.c_str());
  }

 private:
  std::string FPrefix;
};
