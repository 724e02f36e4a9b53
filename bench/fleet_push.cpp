// SPDX-License-Identifier: Apache-2.0
// Pushing a machine's stored sweeps to a fleet server: 10,000 copies of one real record
// (each its own sweep: a minute apart) stored locally, then pushed to a PostgreSQL server
// of the bench's own that writes to disk at each commit as a real one does. Reports the
// sweeps pushed per second against the sweeps the local store adds per second in the same
// run, the push of the same sweeps once they are all there, and the server's size per
// sweep.
// Usage: bench_fleet_push [sweeps]   (default 10000)
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fleet_push.h"
#include "postgres_server.h"
#include "read_result_file.h"

namespace {

using namespace std::chrono_literals;

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int sweeps = argc > 1 ? std::atoi(argv[1]) : 10'000;
  if (const std::string missing = TPostgresServer::Missing(); !missing.empty() || sweeps < 1) {
    std::fprintf(stderr, "bench_fleet_push: %s\n",
                 missing.empty() ? "usage: bench_fleet_push [sweeps]" : missing.c_str());
    return 2;
  }
  const TResultRead record = ReadResultFile(TALUVIC_RESULTS_FIXTURES "/complete.json");
  if (!record.Result) {
    std::fprintf(stderr, "bench_fleet_push: %s\n", record.Error.c_str());
    return 1;
  }
  TPostgresServer server(true);
  setenv("PGPASSFILE", server.PasswordFile().c_str(), 1);
  const std::string url = server.NewDatabase("bench");

  QTemporaryDir directory;
  TResultsStore local(directory.filePath("results.sqlite").toStdString());
  const auto storing = std::chrono::steady_clock::now();
  for (int k = 0; k < sweeps; ++k) {
    TSweepResult sweep = *record.Result;
    sweep.StartTime = *sweep.StartTime + std::chrono::minutes(k);
    local.Add(sweep);
  }
  const double storeSeconds = SecondsSince(storing);

  TFleetStore fleet(url, {60s});
  TPushCount first;
  const auto pushing = std::chrono::steady_clock::now();
  PushSweeps(local, fleet, "bench", first);
  const double pushSeconds = SecondsSince(pushing);
  TPushCount again;
  const auto checking = std::chrono::steady_clock::now();
  PushSweeps(local, fleet, "bench", again);
  const double againSeconds = SecondsSince(checking);
  if (first.Pushed != sweeps || again.AlreadyThere != sweeps) {
    std::fprintf(stderr, "bench_fleet_push: pushed %lld of %d, then %lld already there\n",
                 static_cast<long long>(first.Pushed), sweeps,
                 static_cast<long long>(again.AlreadyThere));
    return 1;
  }

  TPgConnection admin(server.AdminConninfo("bench"), {60s});
  const TPgResult size = admin.Execute(
      "SELECT pg_total_relation_size('sweep') + pg_total_relation_size('test') + "
      "pg_total_relation_size('host') + pg_total_relation_size('adapter'), "
      "pg_database_size(current_database())");
  const double storeRate = sweeps / storeSeconds;
  const double pushRate = sweeps / pushSeconds;
  std::printf("sweeps                      %d (%zu runs each)\n", sweeps,
              record.Result->Runs.size());
  std::printf("local store, added          %.0f sweeps/s (baseline)\n", storeRate);
  std::printf("pushed                      %.0f sweeps/s (%.2f x the local store)\n", pushRate,
              pushRate / storeRate);
  std::printf("pushed again, all there     %.0f sweeps/s\n", sweeps / againSeconds);
  std::printf("server, tables per sweep    %.0f bytes\n",
              static_cast<double>(size.Integer(0, 0)) / sweeps);
  std::printf("server, database per sweep  %.0f bytes (with its fixed catalogue)\n",
              static_cast<double>(size.Integer(0, 1)) / sweeps);
  return 0;
}
