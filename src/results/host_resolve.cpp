// SPDX-License-Identifier: Apache-2.0
#include "host_resolve.h"

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <future>
#include <stdexcept>
#include <thread>

std::vector<std::string> SystemResolve(const std::string& name) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // With one socket type asked for, the system doesn't list each address again for every type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int error = getaddrinfo(name.c_str(), nullptr, &hints, &found); error != 0) {
    throw std::runtime_error("could not translate host name \"" + name +
                             "\" to address: " + gai_strerror(error));
  }
  std::vector<std::string> addresses;
  for (const addrinfo* address = found; address; address = address->ai_next) {
    char text[NI_MAXHOST];
    // NI_NUMERICHOST writes the address itself and asks no name server for a reverse lookup. An
    // address that cannot be written is skipped, and a repeated one is kept only at its first
    // place.
    if (getnameinfo(address->ai_addr, address->ai_addrlen, text, sizeof text, nullptr, 0,
                    NI_NUMERICHOST) == 0 &&
        std::find(addresses.begin(), addresses.end(), text) == addresses.end()) {
      addresses.emplace_back(text);
    }
  }
  freeaddrinfo(found);
  return addresses;
}

std::optional<std::vector<std::vector<std::string>>> ResolveBefore(
    const std::vector<std::string>& names, const TResolver& resolve,
    std::chrono::steady_clock::time_point deadline) {
  // The task owns copies of what it reads: it may outlive this call.
  std::packaged_task<std::vector<std::vector<std::string>>()> task([names, resolve] {
    std::vector<std::vector<std::string>> addresses;
    addresses.reserve(names.size());
    for (const std::string& name : names) {
      // Names are looked up one after another, so the single deadline covers their sum. An
      // exception here ends the task and is kept in its future.
      addresses.push_back(resolve(name));
    }
    return addresses;
  });
  // Taken before the task is moved into the thread, since the moved-from task has no future to
  // give.
  std::future<std::vector<std::vector<std::string>>> resolved = task.get_future();
  // The future of a packaged_task, unlike that of std::async, does not block when destroyed, so a
  // late lookup cannot hold up the return.
  std::thread(std::move(task)).detach();
  if (resolved.wait_until(deadline) != std::future_status::ready) {
    return std::nullopt;
  }
  // Rethrows here, on the caller's thread, what `resolve` threw.
  return resolved.get();
}
