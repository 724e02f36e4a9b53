// SPDX-License-Identifier: Apache-2.0
// The one way the front ends read a store, the same of this machine's SQLite file
// (local_view.h) and of a fleet's server (fleet_view.h): a filtered list a page at a time,
// the values each filter can take, a leaderboard, one sweep, a sweep named on a command
// line, and the sweeps of a configuration that a baseline or a noise is taken from. It
// only reads. Every member throws TStoreError when the store cannot be read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sqlite_database.h"
#include "sweep_line.h"
#include "sweep_match.h"
#include "sweep_result.h"

// A missing value keeps every sweep. Host is what the store's lines hold as host.
struct TSweepFilter {
  std::optional<std::string> Host = std::nullopt;
  std::optional<std::string> Adapter = std::nullopt;
  std::optional<int32_t> FrameWidth = std::nullopt;  // both or neither
  std::optional<int32_t> FrameHeight = std::nullopt;
  std::optional<std::string> Status = std::nullopt;
};

// What the filters can take, each sorted.
struct TSweepFacets {
  std::vector<std::string> Hosts;
  std::vector<std::string> Adapters;
  std::vector<std::string> Sizes;  // "720x480"
  std::vector<std::string> Statuses;
};

// An adapter model at one frame size, one test: its totals over every complete sweep of
// this program's result version.
struct TLeaderRow {
  std::string Adapter;
  int32_t FrameWidth = 0;
  int32_t FrameHeight = 0;
  std::string Test;
  double Best = 0.0;
  double Median = 0.0;
  int32_t Sweeps = 0;
  int32_t Hosts = 0;
};

// Sweeps of an adapter model and the hosts that measured them.
struct TModelSweeps {
  std::vector<TSweepResult> Sweeps;
  int64_t Hosts = 0;
  std::vector<std::string> Skipped;  // why each record left out is not sound, naming it
};

// A sweep with the host its lines name.
struct THostedSweep {
  std::string Host;
  TSweepResult Result;
};

class TResultsView {
 public:
  virtual ~TResultsView() = default;

  // Whether a host is the name of the machine that measured the sweep (a fleet knows it),
  // rather than its processor's model.
  virtual bool NamesMachines() const = 0;
  virtual int64_t Count(const TSweepFilter& filter) = 0;
  // Newest first (by start, else when stored), `limit` from `offset`.
  virtual std::vector<TSweepLine> Page(const TSweepFilter& filter, int64_t offset,
                                       int32_t limit) = 0;
  virtual TSweepFacets Facets() = 0;
  // By frame size and test, then best first.
  virtual std::vector<TLeaderRow> Leaderboard() = 0;
  // None when no sweep has the id (any text: one of another store's is no id here).
  virtual std::optional<THostedSweep> Sweep(const std::string& id) = 0;

  // Every sweep, in the store's own order, newest first.
  virtual std::vector<TSweepLine> History() = 0;
  // "sweep 12", "fleet sweep 3f2b9a1c": sweep `id` as comparisons and messages name it.
  virtual std::string SweepName(const std::string& id) const = 0;
  // The id of the one sweep `text` names (an id here, or on a fleet the first 8 or more
  // digits of one); none when no sweep or several are so named.
  virtual std::optional<std::string> Find(const std::string& text) = 0;
  // The ids of the `count` newest sweeps that match (of every sweep without a match),
  // newest first: of those before sweep `before` in that order when it is given, and of
  // those whose host is `host` when it is given.
  virtual std::vector<std::string> Latest(const std::optional<TSweepMatch>& match, int32_t count,
                                          const std::optional<std::string>& before = {},
                                          const std::optional<std::string>& host = {}) = 0;
  // The newest `limit` sweeps, from any host, of `match`'s adapter model (its name, whatever
  // the device's UUID), frame size and schedule and of result schema `schemaVersion`,
  // leaving out the sweep `exceptId`.
  virtual TModelSweeps ModelSweeps(const TSweepMatch& match, int32_t schemaVersion,
                                   const std::string& exceptId, int32_t limit) = 0;
};
