// SPDX-License-Identifier: Apache-2.0
// How many pages a second taluvic-web serves over a store of 10,000 sweeps, page by page,
// against the same server's smallest answer (its style sheet, which reads no store) in
// the same run; the slowest page is named. The sweeps are one real record stored again
// and again, a minute apart, over a few adapters and hosts so that filters, the
// leaderboard and trends have groups. Each request comes on a new connection, as a
// browser's first visit does.
// Usage: bench_web_pages [SECONDS_PER_PAGE]   (default 2)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "read_result_file.h"
#include "results_store.h"

namespace {

constexpr int kSweeps = 10'000;
constexpr int kAdapters = 4;
constexpr int kHosts = 5;

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point start) {
  return std::chrono::duration<double>(TClock::now() - start).count();
}

std::string AdapterName(int k) {
  return "Bench adapter " + std::to_string(k % kAdapters);
}

std::string HostName(int k) {
  return "Bench CPU " + std::to_string(k % kHosts);
}

// The HTTP status of GET `path`, its whole answer read; 0 when the server cannot be reached.
int Get(uint16_t port, const std::string& path) {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int status = 0;
  if (connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const std::string request =
        "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    if (send(socket, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
      std::string answer;
      char buffer[65536];
      ssize_t got = 0;
      size_t length = std::string::npos;  // of the whole answer, once its head is read
      while (answer.size() < length && (got = recv(socket, buffer, sizeof buffer, 0)) > 0) {
        answer.append(buffer, got);
        const size_t head = answer.find("\r\n\r\n");
        const size_t field = answer.find("Content-Length: ");
        if (length == std::string::npos && head != std::string::npos && field < head) {
          length = head + 4 + std::stoul(answer.substr(field + 16));
        }
      }
      if (answer.size() == length) {
        status = std::stoi(answer.substr(9, 3));
      }
    }
  }
  close(socket);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  if (argc > 2 || !(seconds > 0.0)) {
    std::fprintf(stderr, "usage: %s [SECONDS_PER_PAGE]\n", argv[0]);
    return 2;
  }
  TResultRead read = ReadResultFile(TALUVIC_BENCH_RESULT);
  if (!read.Result) {
    std::fprintf(stderr, "%s\n", read.Error.c_str());
    return 1;
  }
  QTemporaryDir dir;
  const std::string path = dir.filePath("results.sqlite").toStdString();
  {
    const auto start = TClock::now();
    TResultsStore store(path);
    TSweepResult sweep = *read.Result;
    const auto first = *sweep.StartTime;
    for (int k = 0; k < kSweeps; ++k) {
      sweep.StartTime = first + std::chrono::minutes(k);
      sweep.Adapter.Name = AdapterName(k);
      sweep.Host->Processor = HostName(k);
      store.Add(sweep);
    }
    std::printf("stored %d sweeps in %.1f s\n", kSweeps, SecondsSince(start));
  }

  QProcess server;
  server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  server.start(TALUVIC_WEB,
               {"--listen", "127.0.0.1:0", "--results-db", QString::fromStdString(path)});
  if (!server.waitForReadyRead(30'000)) {
    std::fprintf(stderr, "%s did not start\n", TALUVIC_WEB);
    return 1;
  }
  const QRegularExpressionMatch url =
      QRegularExpression(":(\\d+)/").match(QString::fromUtf8(server.readLine()));
  const auto port = static_cast<uint16_t>(url.captured(1).toUInt());

  const std::string adapter = "Bench%20adapter%201";
  const std::string host = "Bench%20CPU%201";
  const std::vector<std::string> pages = {
      "/static/taluvic-web.css",  // the baseline
      "/",
      "/?adapter=" + adapter + "&status=complete",
      "/?page=150",
      "/sweep?id=5000",
      "/api/sweep?id=5000",
      "/compare?baseline=4000&current=5000",
      "/leaderboard",
      "/trend?host=" + host + "&adapter=" + adapter + "&size=720x480",
      "/api/trend?host=" + host + "&adapter=" + adapter + "&size=720x480",
  };
  std::printf("%-60s %12s %10s\n", "page", "pages/s", "vs. base");
  double baseline = 0.0;
  double slowest = 1e300;
  std::string slowestPage;
  for (const std::string& page : pages) {
    const auto start = TClock::now();
    int served = 0;
    do {
      const int status = Get(port, page);
      if (status != 200) {
        std::fprintf(stderr, "%s answered %d\n", page.c_str(), status);
        return 1;
      }
      ++served;
    } while (SecondsSince(start) < seconds);
    const double rate = served / SecondsSince(start);
    baseline = baseline == 0.0 ? rate : baseline;
    std::printf("%-60s %12.1f %10.4f\n", page.c_str(), rate, rate / baseline);
    if (rate < slowest) {
      slowest = rate;
      slowestPage = page;
    }
  }
  std::printf("slowest: %s, %.1f pages/s (%.4f of the baseline)\n", slowestPage.c_str(), slowest,
              slowest / baseline);
  server.terminate();
  server.waitForFinished();
  return 0;
}
