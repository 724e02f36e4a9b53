// SPDX-License-Identifier: Apache-2.0
// Where the results store and the fleet's settings live when the user names none.
#pragma once

#include <string>

// $XDG_DATA_HOME/taluvic/results.sqlite, or ~/.local/share/taluvic/results.sqlite when
// XDG_DATA_HOME is unset, empty or relative (which the XDG rules say to ignore).
// Empty when neither that nor HOME is set.
std::string DefaultResultsPath();

// $XDG_CONFIG_HOME/taluvic/fleet.conf, or ~/.config/taluvic/fleet.conf, by the same rules.
std::string FleetConfigPath();

// Why a store cannot be at `path`: something is there that is not a regular file (a FIFO
// would block its opener until a writer comes, a device is no store), or empty. Nothing
// there yet is no problem.
std::string StorePathProblem(const std::string& path);
