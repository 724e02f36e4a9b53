// SPDX-License-Identifier: Apache-2.0
// Whether a request's Host names this server. A page of another site can have its own
// name resolve to this machine's address (DNS rebinding) and then read every page as if
// it were this server's own; its requests carry that other name as their Host, so only
// the names this server is known by are answered.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// `host` as the request gives it ("name", "name:port", "[v6]:port"). Named are: the
// numeric address the client connected to (`localAddress`, IPv6 without brackets),
// "localhost" when that address is a loopback one, and every name of `names`, each with
// `port` (or no port when `port` is 80). Letters in any case.
bool HostNamesServer(std::string_view host, std::string_view localAddress, uint16_t port,
                     const std::vector<std::string>& names);

// Whether `name` can be a host name in a Host field: DNS labels of letters, digits and
// hyphens, separated by dots.
bool IsHostName(std::string_view name);
