// SPDX-License-Identifier: Apache-2.0
// What the window's History tab needs of the results store.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "sweep_result.h"

// One stored sweep as the history lists it.
struct TStoredSweep {
  int64_t Id = 0;
  std::string Date;  // UTC, "2026-12-15T08:10:00Z"
  std::string Adapter;
  std::string SizeText;  // "720x480"
  std::string Status;    // "complete", "stopped", "failed"
};

// The store is unavailable; the text is what the user is told, as the terminal says it.
class TSweepHistoryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Every member throws TSweepHistoryError when the store cannot be opened, read or written.
class TSweepHistory {
 public:
  virtual ~TSweepHistory() = default;
  virtual std::vector<TStoredSweep> List() = 0;  // newest first
  virtual TSweepResult Load(int64_t id) = 0;
  // Sweep `id` against `baselineId`, as lines of text.
  virtual std::vector<std::string> Compare(int64_t baselineId, int64_t id) = 0;
  // Keeps a sweep that has ended; returns its id.
  virtual int64_t Add(const TSweepResult& sweep) = 0;
};
