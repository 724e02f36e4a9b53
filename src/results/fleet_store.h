// SPDX-License-Identifier: Apache-2.0
// The fleet's store: the sweeps of many machines on one PostgreSQL server, each sweep once
// by its stable id, sent from the machines' own stores (fleet_push.h).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "postgres_connection.h"
#include "results_store.h"
#include "sweep_line.h"
#include "sweep_result.h"

// Sweeps of the fleet and the hosts that measured them.
struct TFleetSweeps {
  std::vector<TSweepResult> Sweeps;
  int64_t Hosts = 0;
  std::vector<std::string> Skipped;  // why each record left out is not sound, naming it
};

// "3f2b9a1c-...": a UUID as the store keeps it, in lower case.
bool IsSweepId(const std::string& text);

// Every member throws TFleetError when the server cannot be reached, read or written.
class TFleetStore {
 public:
  // Connects to `url` (see TPgConnection) and brings the server's schema up to date.
  TFleetStore(const std::string& url, TPgLimits limits);

  // Of `ids` (each IsSweepId), those the server lacks.
  std::vector<std::string> Lacking(const std::vector<std::string>& ids);
  // Adds a sweep with its id, measured on `hostName`, in one transaction; false when
  // the server has it already (or took it from another program meanwhile).
  bool Add(const TSweepResult& result, const std::string& hostName);
  // Returns once every sweep added so far is on the server's disk: Add's commit does not
  // wait for it, so a server that crashes may lose the latest sweeps it took.
  void Flush();
  // The sweep as it was added; none when no sweep has the id. Throws when what is stored
  // is not a sound result.
  std::optional<TSweepResult> Load(const std::string& id);
  std::vector<TSweepLine> History();  // newest first (by start, else when pushed)
  // The id of the one sweep whose id starts with `prefix` (at least 8 digits); none
  // when no sweep or several have such an id.
  std::optional<std::string> Find(const std::string& prefix);
  // The newest sweep that matches, among those of `hostName` when not empty.
  std::optional<std::string> Latest(const TSweepMatch& match, const std::string& hostName);
  // The newest `limit` sweeps, from any host, of `match`'s adapter model (its name, whatever
  // the device's UUID), frame size and schedule and of result schema `schemaVersion`,
  // leaving out the sweep `exceptId` (none when it is not an id) and the records that are
  // not sound (each in Skipped).
  TFleetSweeps ModelSweeps(const TSweepMatch& match, int32_t schemaVersion,
                           const std::string& exceptId, int32_t limit);

 private:
  int64_t HostId(const std::string& hostName, const std::optional<THostFacts>& facts);
  int64_t AdapterId(const TAdapterFacts& adapter);
  // The id of the row equal to `values`, inserted when missing.
  int64_t RowId(const char* select, const char* insert, const std::vector<TPgValue>& values);

  TPgConnection FConnection;
  std::map<std::pair<const char*, std::vector<TPgValue>>, int64_t> FRowIds;  // by RowId's select
};
