// SPDX-License-Identifier: Apache-2.0
// What the window's History tab needs of a store: this machine's, which also keeps the
// window's sweeps, or a fleet's, which it only reads.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "sweep_line.h"
#include "sweep_result.h"

// The store is unavailable; the text is what the user is told, as the terminal says it.
class TSweepHistoryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Every member throws TSweepHistoryError when the store cannot be opened or read.
class TSweepHistory {
 public:
  virtual ~TSweepHistory() = default;
  // Whether a line's host is the name of the machine that measured the sweep, rather
  // than its processor's model.
  virtual bool NamesMachines() const = 0;
  virtual std::vector<TSweepLine> List() = 0;  // newest first
  virtual TSweepResult Load(const std::string& id) = 0;
  // Sweep `id` against `baselineId`, as lines of text.
  virtual std::vector<std::string> Compare(const std::string& baselineId,
                                           const std::string& id) = 0;
};

// A history the window keeps its sweeps in.
class TKeptHistory : public TSweepHistory {
 public:
  // Keeps a sweep that has ended; returns its id. Throws TSweepHistoryError when the
  // store cannot be written.
  virtual std::string Add(const TSweepResult& sweep) = 0;
};
