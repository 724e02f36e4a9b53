// SPDX-License-Identifier: Apache-2.0
// Local first, then the fleet: a machine's stored sweeps sent to the fleet's server, each
// once, whenever the server can be reached. What is not sent stays in the local store and
// goes with the next push.
#pragma once

#include <cstdint>
#include <string>

#include "fleet_store.h"
#include "results_store.h"

// Pushed counts only sweeps the server has on its disk: a server that crashes during a
// push may have taken more, which the next push finds there.
struct TPushCount {
  int64_t Pushed = 0;
  int64_t AlreadyThere = 0;
  int64_t Unreadable = 0;  // stored sweeps that are not sound results: kept, not sent
  std::string Problem;     // why the first of them is not
};

// Sends every sweep of `local` that `fleet` lacks, oldest first, each in a transaction
// of its own, as measured on `hostName`. `count` says what was done so far when it throws
// TFleetError (the server failed or ran out of time) or TStoreError.
void PushSweeps(TResultsStore& local, TFleetStore& fleet, const std::string& hostName,
                TPushCount& count);
