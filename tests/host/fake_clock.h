// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <atomic>
#include <cstdint>

#include "clock.h"

// A counter that moves only when told: by the fake frame pass, and by Sleep,
// so a test can check that the pause between frames is not timed.
class TFakeClock final : public TClock {
 public:
  explicit TFakeClock(int64_t frequency) : FFrequency(frequency) {}

  int64_t Counter() override { return FNow.load(); }
  int64_t Frequency() override {
    FFrequencyReads.fetch_add(1);
    return FFrequency;
  }
  void Sleep(int milliseconds) override {
    FSleeps.fetch_add(1);
    Advance(milliseconds * FFrequency / 1000);
  }

  void Advance(int64_t counts) { FNow.fetch_add(counts); }
  int FrequencyReads() const { return FFrequencyReads.load(); }
  int Sleeps() const { return FSleeps.load(); }

 private:
  const int64_t FFrequency;
  std::atomic<int64_t> FNow{0};
  std::atomic<int> FFrequencyReads{0};
  std::atomic<int> FSleeps{0};
};
