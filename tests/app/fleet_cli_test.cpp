// SPDX-License-Identifier: Apache-2.0
// taluvic-cli and a fleet server of the test's own: machines (each a data and a config
// directory of its own) pushing, being killed half way, and sweeping while the server is
// down.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <fstream>
#include <memory>
#include <random>

#include "d3d9/com_ptr.h"
#include "d3d9/d3d9.h"
#include "fixtures.h"
#include "fleet_store.h"
#include "fleet_test.h"
#include "postgres_connection.h"
#include "results_store.h"
#include "sweep_id.h"
#include "utc_time.h"
#include "validation.h"

namespace {

using namespace std::chrono_literals;

constexpr int kTimeoutMs = 300'000;

struct TCliRun {
  int ExitCode = -1;
  std::string Output;
  std::string Errors;
};

// A machine of the fleet: its own store of sweeps and its own fleet.conf.
class TMachine {
 public:
  TMachine(const std::string& host, const std::string& url,
           const std::vector<TSweepResult>& sweeps = {}) {
    QDir(FDirectory.path()).mkpath("config/taluvic");
    std::ofstream(ConfigPath()) << "# the test's fleet\nurl = " << url << "\nhost = " << host
                                << "\n";
    TResultsStore store(StorePath());
    for (const TSweepResult& sweep : sweeps) {
      store.Add(sweep);
    }
  }

  std::string StorePath() const {
    return FDirectory.filePath("data/taluvic/results.sqlite").toStdString();
  }
  std::string ConfigPath() const {
    return FDirectory.filePath("config/taluvic/fleet.conf").toStdString();
  }

  void Start(QProcess& process, const QStringList& args) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", FDirectory.filePath("data"));
    env.insert("XDG_CONFIG_HOME", FDirectory.filePath("config"));
    env.insert("TALUVIC_VALIDATION", "1");
    env.insert("LC_ALL", "C");
    process.setProcessEnvironment(env);
    process.start(TALUVIC_CLI, args);
  }

  TCliRun Run(const QStringList& args) const {
    QProcess process;
    Start(process, args);
    return Finish(process);
  }

  static TCliRun Finish(QProcess& process) {
    EXPECT_TRUE(process.waitForFinished(kTimeoutMs));
    TCliRun run{process.exitCode(), process.readAllStandardOutput().toStdString(),
                process.readAllStandardError().toStdString()};
    EXPECT_EQ(run.Errors.find("Vulkan validation:"), std::string::npos) << run.Errors;
    return run;
  }

 private:
  QTemporaryDir FDirectory;
};

// Sweeps on the server that lack a test: a push written half way.
constexpr const char* kPartSweeps =
    "SELECT count(*) FROM sweep s WHERE (SELECT count(*) FROM test t WHERE t.sweep_id = s.id) "
    "<> array_length(string_to_array(s.schedule, ','), 1)";

class FleetCli : public TFleetTest {
 protected:
  int64_t Count(const std::string& sql) {
    return TPgConnection(AdminConninfo(), {10s}).Execute(sql.c_str()).Integer(0, 0);
  }
  int64_t PartSweeps() { return Count(kPartSweeps); }
};

TEST_F(FleetCli, PushesWhatTheServerLacksListsTheFleetAndComparesWithItsSweeps) {
  const TMachine machine("bench-a", Url, FixtureSweeps("complete.json", 3));
  TCliRun first = machine.Run({"--push"});
  EXPECT_EQ(first.ExitCode, 0) << first.Errors;
  EXPECT_EQ(first.Output, "pushed 3 sweeps to " + Url + ", 0 already there\n");
  TCliRun again = machine.Run({"--push", QString::fromStdString(Url)});
  EXPECT_EQ(again.Output, "pushed 0 sweeps to " + Url + ", 3 already there\n");

  const TCliRun history = machine.Run(QStringList{"--history", "--fleet"});
  EXPECT_EQ(history.ExitCode, 0) << history.Errors;
  EXPECT_NE(history.Output.find("bench-a"), std::string::npos) << history.Output;
  EXPECT_NE(history.Output.find("Radeon RX 7600"), std::string::npos) << history.Output;
  // The newest sweep's line: its id's first 8 digits name it.
  const size_t line = history.Output.find('\n', history.Output.find("Adapter")) + 1;
  const std::string newest = history.Output.substr(line, 8);
  const std::string oldest = TPgConnection(AdminConninfo(), {10s})
                                 .Execute("SELECT id FROM sweep ORDER BY start_time LIMIT 1")
                                 .Text(0, 0);
  const TCliRun compared = machine.Run({"--compare", QString::fromStdString(oldest), "--against",
                                        QString::fromStdString(newest), "--fleet"});
  EXPECT_EQ(compared.ExitCode, 0) << compared.Errors;
  EXPECT_NE(compared.Output.find("fleet sweep " + oldest.substr(0, 8)), std::string::npos)
      << compared.Output;
}

// `sweep` with every rate `factor` times as high, its samples' too.
TSweepResult Scaled(TSweepResult sweep, double factor) {
  for (TRunResult& run : sweep.Runs) {
    run.Rate *= factor;
    for (TSample& sample : run.Samples) {
      sample.Seconds /= factor;
    }
  }
  return sweep;
}

// The fleet's median of a configuration takes the same adapter model on any host and
// device, and leaves out other models, frame sizes and the sweep compared itself.
TEST_F(FleetCli, ComparesWithTheFleetsMedianOfTheSameModelFrameSizeAndTests) {
  const std::vector<TSweepResult> fixtures = FixtureSweeps("complete.json", 7);
  TSweepResult compared = Scaled(fixtures[0], 2.0);
  TSweepResult otherDevice = Scaled(fixtures[3], 4.0);
  otherDevice.Adapter.Uuid = "0123456789abcdef0123456789abcdef";
  TSweepResult otherModel = Scaled(fixtures[4], 0.5);
  otherModel.Adapter.Name = "Radeon RX 7900 XTX (RADV NAVI31)";
  TSweepResult otherSize = Scaled(fixtures[5], 0.5);
  otherSize.FrameWidth = 1440;
  otherSize.FrameHeight = 1080;
  const TMachine a("bench-a", Url, {fixtures[1], compared, otherModel});
  const TMachine b("bench-b", Url, {Scaled(fixtures[2], 3.0), otherSize});
  const TMachine c("bench-c", Url, {otherDevice});
  for (const TMachine* machine : {&a, &b, &c}) {
    ASSERT_EQ(machine->Run({"--push"}).ExitCode, 0);
  }
  // The fleet's id of `sweep`, for --against.
  auto idOf = [&](const TSweepResult& sweep) {
    return QString::fromStdString(
        TPgConnection(AdminConninfo(), {10s})
            .Execute("SELECT id FROM sweep WHERE start_time = $1", {UtcText(*sweep.StartTime)})
            .Text(0, 0));
  };

  // The median of the rates 1, 3 and 4 times the fixture's is 3 times: 2/3 for a sweep of
  // twice them.
  const TCliRun run = a.Run({"--compare", "median", "--fleet", "--against", idOf(compared)});
  EXPECT_NE(run.Output.find("fleet median"), std::string::npos) << run.Output;
  EXPECT_NE(run.Output.find("ratios: 0.667"), std::string::npos) << run.Output;
  EXPECT_NE(run.Errors.find("--compare median: per run the median of 3 sweeps from 3 hosts on "
                            "the fleet's server\n"),
            std::string::npos)
      << run.Errors;

  const TCliRun alone = a.Run({"--compare", "median", "--fleet", "--against", idOf(otherModel)});
  EXPECT_EQ(alone.ExitCode, 2);
  EXPECT_NE(alone.Errors.find("no other sweep on the fleet's server of Radeon RX 7900 XTX (RADV "
                              "NAVI31) at 720x480 with the tests 1,2 to take the median of"),
            std::string::npos)
      << alone.Errors;
}

TEST_F(FleetCli, ABadUrlOrServerIsOneLineAndAStatus) {
  const TMachine machine("bench-a", Url, FixtureSweeps("complete.json", 1));
  const TMachine unset("bench-b", "", {});
  struct TCase {
    const TMachine& Machine;
    QStringList Args;
    int ExitCode;
    std::string Expected;
  };
  const std::vector<TCase> cases = {
      {machine, {"--push", "postgresql://fleet:s3cret@127.0.0.1/x"}, 2, "carries a password"},
      {machine, {"--push", "postgresql://fleet@127.0.0.1:1/x"}, 1, "Connection refused"},
      {machine,
       {"--history", "--fleet", "postgresql://fleet@127.0.0.1:1/x"},
       1,
       "Connection refused"},
      {machine,
       {"--compare", "last", "--fleet", "--against", "12345678"},
       2,
       "no one sweep on the fleet's server"},
      {machine, {"--fleet"}, 2, "--fleet: goes with --history or --compare"},
      {machine, {"--compare", "median"}, 2, "--compare median: the fleet's median; give --fleet"},
      {unset, {"--push"}, 2, "url needs a value"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args.join(' ').toStdString());
    const TCliRun run = c.Machine.Run(c.Args);
    EXPECT_EQ(run.ExitCode, c.ExitCode);
    EXPECT_NE(run.Errors.find(c.Expected), std::string::npos) << run.Errors;
    EXPECT_EQ(run.Errors.find("s3cret"), std::string::npos) << run.Errors;
    EXPECT_EQ(std::count(run.Errors.begin(), run.Errors.end(), '\n'), 1) << run.Errors;
  }
}

// More machines push at once than the server takes connections: those turned away try
// again until there is room.
TEST_F(FleetCli, ThirtyMachinesPushingAtOnceToAServerOfFiveConnectionsLeaveEachSweepOnce) {
  constexpr int kMachines = 30;
  constexpr int kOwn = 5;
  TPostgresServer small(false, 5);
  setenv("PGPASSFILE", small.PasswordFile().c_str(), 1);
  const std::string url = small.NewDatabase("fleet");
  // Each machine has sweeps of its own and one that all have (a copied store).
  TSweepResult shared = FixtureSweeps("failed.json", 1)[0];
  shared.Id = StableSweepId(shared);  // as a copied store keeps it
  std::vector<std::unique_ptr<TMachine>> machines;
  for (int m = 0; m < kMachines; ++m) {
    std::vector<TSweepResult> sweeps = FixtureSweeps("complete.json", kOwn, m * kOwn);
    sweeps.push_back(shared);
    machines.push_back(std::make_unique<TMachine>("machine-" + std::to_string(m), url, sweeps));
  }
  std::vector<std::unique_ptr<QProcess>> pushes;
  for (const auto& machine : machines) {
    pushes.push_back(std::make_unique<QProcess>());
    machine->Start(*pushes.back(), {"--push"});
  }
  for (const auto& push : pushes) {
    const TCliRun run = TMachine::Finish(*push);
    EXPECT_EQ(run.ExitCode, 0) << run.Errors;
  }
  TPgConnection admin(small.AdminConninfo("fleet"), {10s});
  auto count = [&](const std::string& sql) { return admin.Execute(sql).Integer(0, 0); };
  EXPECT_EQ(count("SELECT count(*) FROM sweep"), kMachines * kOwn + 1);
  // Every machine's own sweeps under its name (the shared one under whichever was first).
  EXPECT_EQ(count("SELECT count(*) FROM (SELECT h.name FROM sweep s JOIN host h ON h.id = "
                  "s.host_id GROUP BY h.name HAVING count(*) >= " +
                  std::to_string(kOwn) + ") named"),
            kMachines);
  EXPECT_EQ(count(kPartSweeps), 0);
}

TEST_F(FleetCli, APushKilledAtAnyMomentLeavesWholeSweepsAndTheNextOneCompletes) {
  constexpr int kSweeps = 200;
  const TMachine machine("bench-a", Url, FixtureSweeps("complete.json", kSweeps));
  // How long a whole push takes here, to another database: the kills fall within it.
  QElapsedTimer timer;
  timer.start();
  const TCliRun whole =
      machine.Run({"--push", QString::fromStdString(Server()->NewDatabase(Database + "_timing"))});
  ASSERT_EQ(whole.ExitCode, 0) << whole.Errors;
  const int64_t pushMs = timer.elapsed();

  // The tables are there for the checks between kills, even when the first comes early.
  { TFleetStore migrated(Url, {10s}); }
  std::mt19937 random(testing::UnitTest::GetInstance()->random_seed());
  std::uniform_int_distribution<int64_t> moment(0, pushMs);
  for (int kill = 0; kill < 20; ++kill) {
    const int64_t at = moment(random);
    SCOPED_TRACE("killed after " + std::to_string(at) + " ms");
    QProcess push;
    machine.Start(push, {"--push"});
    ASSERT_TRUE(push.waitForStarted());
    QThread::msleep(at);
    push.kill();
    push.waitForFinished();
    EXPECT_EQ(PartSweeps(), 0);
  }
  const TCliRun last = machine.Run({"--push"});
  EXPECT_EQ(last.ExitCode, 0) << last.Errors;
  EXPECT_EQ(Count("SELECT count(*) FROM sweep"), kSweeps);
  EXPECT_EQ(PartSweeps(), 0);
}

// The adapter the device tests use: the first Vulkan adapter, or TALUVIC_TEST_ADAPTER.
QString TestAdapter() {
  const auto d3d = ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
  return QString::number(d3d ? ChooseTestAdapter(*d3d) : D3DADAPTER_DEFAULT);
}

TEST_F(FleetCli, ASweepWhileTheServerIsDownCompletesAndIsPushedWhenItIsBack) {
  const TMachine machine("bench-a", Url);
  QProcess sweep;
  machine.Start(sweep, {"--size", "12x6", "--sample-seconds", "0.01", "--tests", "1", "--adapter",
                        TestAdapter()});
  ASSERT_TRUE(sweep.waitForStarted());
  Server()->Stop();
  const TCliRun run = TMachine::Finish(sweep);
  Server()->Start();
  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_NE(run.Errors.find("warning: the sweep is kept here"), std::string::npos) << run.Errors;
  EXPECT_EQ(TResultsStore(machine.StorePath()).History().size(), 1u);

  const TCliRun push = machine.Run({"--push"});
  EXPECT_EQ(push.Output, "pushed 1 sweep to " + Url + ", 0 already there\n");
  EXPECT_EQ(Count("SELECT count(*) FROM sweep"), 1);
}

}  // namespace
