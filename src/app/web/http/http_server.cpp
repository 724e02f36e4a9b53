// SPDX-License-Identifier: Apache-2.0
#include "http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "host_check.h"

namespace {

// Epoll's tags for what is not a connection; connections count on from kFirstConnection.
constexpr uint64_t kListenerTag = 0;
constexpr uint64_t kWakeTag = 1;
constexpr uint64_t kFirstConnection = 2;

// Descriptors kept for what is not a client: the store's, the fleet's, the workers'.
constexpr rlim_t kReservedDescriptors = 64;
constexpr size_t kMinConnections = 8;

// How long the rest of a refused request is read and dropped after its answer, so that
// the client reads the answer rather than a reset.
constexpr std::chrono::seconds kLinger{2};

constexpr size_t kReadChunk = size_t{16} * 1024;

size_t MaxConnections() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return kMaxConnections;
  }
  const rlim_t free =
      limit.rlim_cur > kReservedDescriptors ? limit.rlim_cur - kReservedDescriptors : 0;
  return std::clamp(static_cast<size_t>(free), kMinConnections, kMaxConnections);
}

// The numeric address a client reached, an IPv4 one reached through an IPv6 socket as IPv4.
std::string LocalAddress(int socket) {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    return "";
  }
  char text[INET6_ADDRSTRLEN] = "";
  if (address.ss_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&address)->sin_addr, text, sizeof text);
  } else if (address.ss_family == AF_INET6) {
    const in6_addr& v6 = reinterpret_cast<sockaddr_in6*>(&address)->sin6_addr;
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
      inet_ntop(AF_INET, v6.s6_addr + 12, text, sizeof text);
    } else {
      inet_ntop(AF_INET6, &v6, text, sizeof text);
    }
  }
  return text;
}

}  // namespace

struct THttpServer::TConnection {
  enum class TState {
    Reading,    // a request's head, until Deadline
    Working,    // a worker makes its answer
    Writing,    // the answer; Deadline for the client to take the next part
    Lingering,  // closed for writing; the rest of what the client sends dropped until Deadline
  };

  explicit TConnection(int socket) : Socket(socket) {}

  TFileDescriptor Socket;
  std::string LocalAddress;
  TState State = TState::Reading;
  TClock::time_point Deadline;
  std::string Received;
  size_t Searched = 0;  // bytes of Received known to hold no end of a head
  std::string Sending;
  size_t Sent = 0;
  bool KeepAlive = false;   // after the answer
  bool PeerClosed = false;  // the client sends no more
  bool HeadOnly = false;    // the request is a HEAD: its answer goes without its body
};

THttpServer::THttpServer(std::vector<THttpHandler> handlers, std::vector<std::string> hostNames,
                         THttpHeaders common)
    : FHostNames(std::move(hostNames)),
      FCommon(std::move(common)),
      FMaxConnections(MaxConnections()),
      FEpoll(epoll_create1(EPOLL_CLOEXEC)),
      FNextId(kFirstConnection),
      FWorkers(std::move(handlers)) {
  if (FEpoll.Get() < 0) {
    throw std::runtime_error(std::string("cannot make an epoll descriptor: ") +
                             std::strerror(errno));
  }
  KeepSpare();
  epoll_event wake{EPOLLIN, {.u64 = kWakeTag}};
  epoll_ctl(FEpoll.Get(), EPOLL_CTL_ADD, FWorkers.WakeDescriptor(), &wake);
}

THttpServer::~THttpServer() = default;

uint16_t THttpServer::Listen(const std::string& address, uint16_t port, std::string& error) {
  addrinfo hints{};
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int failed = getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found);
      failed != 0) {
    error = gai_strerror(failed);
    return 0;
  }
  const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owned(found, freeaddrinfo);
  FListener.emplace(socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  const int fd = FListener->Get();
  const int on = 1;
  sockaddr_storage bound{};
  socklen_t size = sizeof bound;
  if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      bind(fd, found->ai_addr, found->ai_addrlen) != 0 || listen(fd, SOMAXCONN) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size) != 0) {
    error = std::strerror(errno);
    FListener.reset();
    return 0;
  }
  FPort = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                            : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  epoll_event event{EPOLLIN, {.u64 = kListenerTag}};
  epoll_ctl(FEpoll.Get(), EPOLL_CTL_ADD, fd, &event);
  FListening = true;
  return FPort;
}

void THttpServer::Run() {
  std::vector<epoll_event> events(64);
  for (;;) {
    const int count = epoll_wait(FEpoll.Get(), events.data(), static_cast<int>(events.size()),
                                 MillisecondsToNextDeadline());
    for (int i = 0; i < count; ++i) {
      const uint64_t tag = events[i].data.u64;
      if (tag == kListenerTag) {
        Accept();
      } else if (tag == kWakeTag) {
        for (THttpWorkers::TAnswer& answer : FWorkers.TakeAnswers()) {
          // A client that went away meanwhile is no longer here to answer.
          if (const auto found = FConnections.find(answer.Connection);
              found != FConnections.end()) {
            Answer(answer.Connection, *found->second, answer.Response, found->second->KeepAlive);
          }
        }
      } else {
        OnEvent(tag, events[i].events);
      }
    }
    CloseExpired();
  }
}

void THttpServer::Accept() {
  for (;;) {
    const int socket = accept4(FListener->Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (socket < 0) {
      if (errno == EINTR || errno == ECONNABORTED) {
        continue;
      }
      if (errno == EMFILE || errno == ENFILE) {
        // The listening socket stays readable while a client waits in its queue: the
        // spare descriptor is given up to take that client and refuse it, else nothing
        // more is accepted until a connection closes. Linux tells EMFILE before it looks
        // whether a client waits at all, so no client taken means none waits.
        if (FSpare) {
          FSpare.reset();
          const int waiting = accept4(FListener->Get(), nullptr, nullptr, SOCK_CLOEXEC);
          Refuse(waiting);
          KeepSpare();
          if (waiting >= 0) {
            continue;
          }
          return;
        }
        WatchListener(false);
      }
      return;
    }
    if (FConnections.size() >= FMaxConnections) {
      Refuse(socket);
      continue;
    }
    const uint64_t id = FNextId++;
    auto connection = std::make_unique<TConnection>(socket);
    connection->LocalAddress = LocalAddress(socket);
    connection->Deadline = TClock::now() + kRequestTimeout;
    epoll_event event{EPOLLIN, {.u64 = id}};
    epoll_ctl(FEpoll.Get(), EPOLL_CTL_ADD, socket, &event);
    FConnections.emplace(id, std::move(connection));
  }
}

void THttpServer::Refuse(int socket) {
  if (socket < 0) {
    return;
  }
  const TFileDescriptor owner(socket);
  const std::string answer = HttpResponseBytes(
      PlainResponse(503, "this server has as many clients as it takes; try again shortly"), FCommon,
      false);
  [[maybe_unused]] const ssize_t sent =
      send(socket, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

void THttpServer::OnEvent(uint64_t id, uint32_t events) {
  const auto found = FConnections.find(id);
  if (found == FConnections.end()) {
    return;
  }
  TConnection& connection = *found->second;
  if ((events & EPOLLERR) != 0) {
    Close(id);
  } else if (connection.State == TConnection::TState::Working) {
    if ((events & EPOLLHUP) != 0) {
      Close(id);  // its answer, when made, goes nowhere
    }
  } else if (connection.State == TConnection::TState::Writing) {
    Send(id, connection);
  } else if ((events & (EPOLLIN | EPOLLHUP)) != 0) {
    Receive(id, connection);
  }
}

void THttpServer::Receive(uint64_t id, TConnection& connection) {
  char chunk[kReadChunk];
  for (;;) {
    const ssize_t size = recv(connection.Socket.Get(), chunk, sizeof chunk, 0);
    if (size > 0) {
      // A lingering client's bytes are dropped a chunk a turn, so that one that keeps
      // sending holds no other client.
      if (connection.State == TConnection::TState::Lingering) {
        return;
      }
      connection.Received.append(chunk, static_cast<size_t>(size));
      if (connection.Received.size() > kMaxHead) {
        break;  // refused whatever follows
      }
      continue;
    }
    if (size < 0 && errno == EINTR) {
      continue;
    }
    if (size < 0 && errno == EAGAIN) {
      break;
    }
    // Closed or failed: a request the client has sent whole is still answered.
    if (connection.State != TConnection::TState::Reading ||
        HttpHeadEnd(connection.Received, connection.Searched) == std::string::npos) {
      Close(id);
      return;
    }
    connection.PeerClosed = true;
    break;
  }
  if (connection.State == TConnection::TState::Reading) {
    TakeRequest(id, connection);
  }
}

void THttpServer::TakeRequest(uint64_t id, TConnection& connection) {
  const size_t end = HttpHeadEnd(connection.Received, connection.Searched);
  if (end == std::string::npos) {
    connection.Searched = connection.Received.size();
    if (const auto refusal = UnfinishedHeadRefusal(connection.Received)) {
      Answer(id, connection, PlainResponse(refusal->Status, refusal->Reason), false);
    }
    return;
  }
  auto parsed = ParseHttpHead(std::string_view(connection.Received).substr(0, end));
  connection.Received.erase(0, end);
  connection.Searched = 0;
  connection.HeadOnly = std::holds_alternative<THttpRequest>(parsed) &&
                        std::get<THttpRequest>(parsed).Method == "HEAD";
  if (const auto* refusal = std::get_if<THttpRefusal>(&parsed)) {
    Answer(id, connection, PlainResponse(refusal->Status, refusal->Reason), false);
    return;
  }
  THttpRequest& request = std::get<THttpRequest>(parsed);
  if (!HostNamesServer(request.Host, connection.LocalAddress, FPort, FHostNames)) {
    Answer(id, connection,
           PlainResponse(421,
                         "this server is not known by the name the request gives as its "
                         "Host; see --host-name"),
           false);
    return;
  }
  connection.KeepAlive = request.KeepAlive && !connection.PeerClosed;
  connection.State = TConnection::TState::Working;
  Watch(id, connection, 0);
  FWorkers.Add({id, std::move(request)});
}

void THttpServer::Answer(uint64_t id, TConnection& connection, const THttpResponse& response,
                         bool keepAlive) {
  connection.Sending = HttpResponseBytes(response, FCommon, keepAlive, !connection.HeadOnly);
  connection.Sent = 0;
  connection.KeepAlive = keepAlive;
  connection.State = TConnection::TState::Writing;
  connection.Deadline = TClock::now() + kRequestTimeout;
  Send(id, connection);
}

void THttpServer::Send(uint64_t id, TConnection& connection) {
  while (connection.Sent < connection.Sending.size()) {
    const ssize_t sent = send(connection.Socket.Get(), connection.Sending.data() + connection.Sent,
                              connection.Sending.size() - connection.Sent, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) {
      continue;
    }
    if (sent < 0 && errno == EAGAIN) {
      Watch(id, connection, EPOLLOUT);
      return;
    }
    if (sent < 0) {
      Close(id);
      return;
    }
    connection.Sent += static_cast<size_t>(sent);
    connection.Deadline = TClock::now() + kRequestTimeout;
  }
  connection.Sending.clear();
  if (!connection.KeepAlive) {
    Linger(connection);
    Watch(id, connection, EPOLLIN);
    return;
  }
  connection.State = TConnection::TState::Reading;
  connection.Deadline = TClock::now() + kRequestTimeout;
  Watch(id, connection, EPOLLIN);
  if (!connection.Received.empty()) {
    TakeRequest(id, connection);  // sent before this answer was
  }
}

void THttpServer::Linger(TConnection& connection) {
  shutdown(connection.Socket.Get(), SHUT_WR);
  connection.State = TConnection::TState::Lingering;
  connection.Deadline = TClock::now() + kLinger;
  connection.Received.clear();
}

void THttpServer::Watch(uint64_t id, const TConnection& connection, uint32_t events) {
  epoll_event event{events, {.u64 = id}};
  epoll_ctl(FEpoll.Get(), EPOLL_CTL_MOD, connection.Socket.Get(), &event);
}

void THttpServer::Close(uint64_t id) {
  FConnections.erase(id);
  WatchListener(true);
}

void THttpServer::CloseExpired() {
  const TClock::time_point now = TClock::now();
  std::vector<uint64_t> expired;
  for (const auto& [id, connection] : FConnections) {
    if (connection->State != TConnection::TState::Working && connection->Deadline <= now) {
      expired.push_back(id);
    }
  }
  for (const uint64_t id : expired) {
    TConnection& connection = *FConnections.at(id);
    // A request begun is told why it ends; an idle connection is just closed.
    if (connection.State == TConnection::TState::Reading && !connection.Received.empty()) {
      Answer(id, connection, PlainResponse(408, "the request did not all come in time"), false);
    } else {
      Close(id);
    }
  }
}

int THttpServer::MillisecondsToNextDeadline() const {
  std::optional<TClock::time_point> next;
  for (const auto& [id, connection] : FConnections) {
    if (connection->State != TConnection::TState::Working &&
        (!next || connection->Deadline < *next)) {
      next = connection->Deadline;
    }
  }
  if (!next) {
    return -1;
  }
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - TClock::now());
  return static_cast<int>(std::max<int64_t>(wait.count(), 0));
}

void THttpServer::KeepSpare() {
  if (const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC); fd >= 0) {
    FSpare.emplace(fd);
  }
}

void THttpServer::WatchListener(bool watch) {
  if (FListener && watch != FListening) {
    epoll_event event{watch ? static_cast<uint32_t>(EPOLLIN) : 0, {.u64 = kListenerTag}};
    epoll_ctl(FEpoll.Get(), EPOLL_CTL_MOD, FListener->Get(), &event);
    FListening = watch;
  }
}
