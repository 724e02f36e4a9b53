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
#include "sweep_result.h"

// Every member throws TFleetError when the server cannot be reached, read or written. It
// reads only what a push asks; the front ends read through TFleetView (fleet_view.h).
class TFleetStore {
 public:
  // Connects to `url` (see TPgConnection) and brings the server's schema up to date.
  TFleetStore(const std::string& url, TPgLimits limits);

  // Of `ids` (each IsSweepId), those the server lacks.
  std::vector<std::string> Lacking(const std::vector<std::string>& ids);
  // Adds a sweep with its id, measured on `hostName`, in one transaction that returns once
  // it is on the server's disk (so a push counts only what a crash of the server keeps);
  // false when the server has it already (or took it from another program meanwhile).
  bool Add(const TSweepResult& result, const std::string& hostName);

 private:
  int64_t HostId(const std::string& hostName, const std::optional<THostFacts>& facts);
  int64_t AdapterId(const TAdapterFacts& adapter);
  // The id of the row equal to `values`, inserted when missing.
  int64_t RowId(const char* select, const char* insert, const std::vector<TPgValue>& values);

  TPgConnection FConnection;
  std::map<std::pair<const char*, std::vector<TPgValue>>, int64_t> FRowIds;  // by RowId's select
};
