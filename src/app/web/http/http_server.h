// SPDX-License-Identifier: Apache-2.0
// The HTTP/1.1 server under the web pages. One thread owns every connection: it accepts,
// reads each request's head within its bounds (http_request.h) and its time, checks its
// Host (host_check.h), and writes the answers; the workers (http_workers.h) make the
// answers, so that a slow one holds only its own worker. A client that sends nothing, or
// too slowly, is closed. Connections are capped below the process's descriptor limit, and
// a client beyond the cap, or one that comes when no descriptor is left, is refused at
// once rather than left waiting in the queue of the listening socket.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "file_descriptor.h"
#include "http_workers.h"

// For a request's whole head to come, and for a client to take each part of an answer.
inline constexpr std::chrono::seconds kRequestTimeout{5};
// The most clients served at once, whatever the descriptor limit allows.
inline constexpr size_t kMaxConnections = 256;

class THttpServer {
 public:
  // One worker per handler. `hostNames`: the names a request's Host may give besides the
  // address the client reached. `common`: the fields of every answer, refusals too.
  THttpServer(std::vector<THttpHandler> handlers, std::vector<std::string> hostNames,
              THttpHeaders common);
  ~THttpServer();

  // Listens on `address` (numeric, IPv4 or IPv6) at `port` (0: any free one); the port
  // listened on, or 0 with `error` saying why.
  uint16_t Listen(const std::string& address, uint16_t port, std::string& error);
  // Serves until the process ends.
  [[noreturn]] void Run();

 private:
  struct TConnection;
  using TClock = std::chrono::steady_clock;

  void Accept();
  void Refuse(int socket);  // owns `socket`
  void OnEvent(uint64_t id, uint32_t events);
  void Receive(uint64_t id, TConnection& connection);
  void TakeRequest(uint64_t id, TConnection& connection);
  void Answer(uint64_t id, TConnection& connection, const THttpResponse& response, bool keepAlive);
  void Send(uint64_t id, TConnection& connection);
  void Linger(TConnection& connection);
  void Watch(uint64_t id, const TConnection& connection, uint32_t events);
  void Close(uint64_t id);
  void CloseExpired();
  int MillisecondsToNextDeadline() const;
  void KeepSpare();
  void WatchListener(bool watch);

  std::vector<std::string> FHostNames;
  THttpHeaders FCommon;
  size_t FMaxConnections;
  TFileDescriptor FEpoll;
  std::optional<TFileDescriptor> FListener;
  std::optional<TFileDescriptor> FSpare;  // given up to take and refuse a client when none is left
  bool FListening = false;
  uint16_t FPort = 0;
  uint64_t FNextId;
  std::unordered_map<uint64_t, std::unique_ptr<TConnection>> FConnections;
  THttpWorkers FWorkers;  // last: its threads stop before what they hand answers to goes
};
