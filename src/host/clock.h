// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>

// The time source of the measurement worker: a performance counter, its
// frequency, and the pause between frames. Tests substitute a fake.
class TClock {
 public:
  virtual ~TClock() = default;
  virtual int64_t Counter() = 0;
  virtual int64_t Frequency() = 0;
  virtual void Sleep(int milliseconds) = 0;
};

// std::chrono::steady_clock in nanoseconds.
class TSteadyClock final : public TClock {
 public:
  int64_t Counter() override;
  int64_t Frequency() override;
  void Sleep(int milliseconds) override;
};
