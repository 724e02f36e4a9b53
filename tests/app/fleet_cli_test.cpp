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
#include <regex>

#include <sys/stat.h>
#include <unistd.h>

#include "d3d9/com_ptr.h"
#include "d3d9/d3d9.h"
#include "fixtures.h"
#include "fleet_store.h"
#include "fleet_test.h"
#include "postgres_connection.h"
#include "results_store.h"
#include "sqlite_database.h"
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

  void Start(QProcess& process, const QStringList& args, const char* program = TALUVIC_CLI) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", FDirectory.filePath("data"));
    env.insert("XDG_CONFIG_HOME", FDirectory.filePath("config"));
    env.insert("TALUVIC_VALIDATION", "1");
    env.insert("LC_ALL", "C");
    process.setProcessEnvironment(env);
    process.start(program, args);
  }

  TCliRun Run(const QStringList& args, const char* program = TALUVIC_CLI) const {
    QProcess process;
    Start(process, args, program);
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

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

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
  const size_t line = history.Output.find('\n', history.Output.find("on adapter")) + 1;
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
      {machine, {"--push", "--json", "pushed.json"}, 2, "--json does not go with it"},
      {machine, {"--push", "--compare", "last"}, 2, "--compare does not go with it"},
      {machine, {"--push", "--size", "16x8"}, 2, "--size does not go with it"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args.join(' ').toStdString());
    const TCliRun run = c.Machine.Run(c.Args);
    EXPECT_EQ(run.ExitCode, c.ExitCode);
    EXPECT_NE(run.Errors.find(c.Expected), std::string::npos) << run.Errors;
    EXPECT_EQ(run.Errors.find("s3cret"), std::string::npos) << run.Errors;
    EXPECT_EQ(std::count(run.Errors.begin(), run.Errors.end(), '\n'), 1) << run.Errors;
    // Nothing that reads as a push done, nor a hint's tab escaped into the line.
    EXPECT_EQ(run.Output, "");
    EXPECT_EQ(run.Errors.find("\\x09"), std::string::npos) << run.Errors;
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

// The forms of a conninfo libpq takes a password from, each with the test server's address.
std::vector<std::string> PasswordForms(int port, const std::string& database) {
  const std::string address = "127.0.0.1:" + std::to_string(port);
  const std::string url = "postgresql://fleet:s3cr3tPW@" + address + "/" + database;
  return {
      url,
      "postgresql://fleet@" + address + "/" + database + "?password=s3cr3tPW",
      "host=127.0.0.1 port=" + std::to_string(port) + " dbname=" + database +
          " user=fleet password=s3cr3tPW",
      "dbname='" + url + "'",
      "dbname='host=127.0.0.1 user=fleet password=s3cr3tPW'",
      "postgresql://" + address + "/?dbname=postgresql%3A%2F%2Ffleet%3As3cr3tPW%40127.0.0.1",
  };
}

// A password in any form of the fleet's URL, given on the command line or in fleet.conf, is
// refused before any connection with one line, and never shown: not by the terminal, not
// in the web server's log.
TEST_F(FleetCli, APasswordInAnyFormOfTheUrlIsRefusedAndNeverShown) {
  const TMachine machine("bench-a", Url, FixtureSweeps("complete.json", 1));
  for (const std::string& form : PasswordForms(Server()->Port(), Database)) {
    SCOPED_TRACE(form);
    const QString url = QString::fromStdString(form);
    const std::vector<std::pair<QStringList, bool>> commands = {
        {{"--push", url}, false},
        {{"--history", "--fleet", url}, false},
        {{"--compare", "last", "--fleet", url, "--against", "1"}, false},
        {{"--push"}, true},
        {{"--history", "--fleet"}, true},
    };
    for (const auto& [args, fromConfig] : commands) {
      SCOPED_TRACE(args.join(' ').toStdString());
      const TMachine configured("bench-a", fromConfig ? form : Url);
      const TCliRun run = configured.Run(args);
      EXPECT_EQ(run.ExitCode, 2);
      EXPECT_NE(run.Errors.find("carries a password"), std::string::npos) << run.Errors;
      EXPECT_EQ((run.Output + run.Errors).find("s3cr3tPW"), std::string::npos) << run.Errors;
      EXPECT_EQ(std::count(run.Errors.begin(), run.Errors.end(), '\n'), 1) << run.Errors;
    }
    const TCliRun web = machine.Run({"--fleet", url}, TALUVIC_WEB);
    EXPECT_EQ(web.ExitCode, 2);
    EXPECT_EQ((web.Output + web.Errors).find("s3cr3tPW"), std::string::npos) << web.Errors;
  }
  EXPECT_EQ(Count("SELECT count(*) FROM pg_stat_activity WHERE usename = 'fleet' AND "
                  "datname IS NOT NULL AND pid <> pg_backend_pid()"),
            0);
}

// fleet.conf is read at once as a small regular file, whatever stands at its path, and its
// host is a name the server can key: each is refused with one line by the commands of the
// fleet, and a sweep only warns after its report.
TEST_F(FleetCli, AFleetConfThatIsNoSmallRegularFileOrHasAnImpossibleHostIsRefusedAtOnce) {
  const struct {
    const char* What;
    std::function<void(const std::string&)> Make;
    std::string Told;
  } cases[] = {
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
       "is a FIFO, not a regular file"},
      {"a link to /dev/zero",
       [](const std::string& path) { ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); },
       "is a character device, not a regular file"},
      {"a huge file",
       [&](const std::string& path) {
         std::ofstream(path) << "url = " << Url << "\n";
         ASSERT_EQ(truncate(path.c_str(), int64_t{8} << 30), 0);
       },
       "is larger than a fleet.conf"},
      {"a host of 1 MB",
       [&](const std::string& path) {
         std::ofstream(path) << "url = " << Url << "\nhost = " << std::string(1 << 20, 'h') << "\n";
       },
       "is larger than a fleet.conf"},
      {"a host of 60 kB",
       [&](const std::string& path) {
         std::ofstream(path) << "url = " << Url << "\nhost = " << std::string(60'000, 'h') << "\n";
       },
       "line 2: host is longer than 253 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const TMachine machine("bench-a", Url, FixtureSweeps("complete.json", 1));
    unlink(machine.ConfigPath().c_str());
    c.Make(machine.ConfigPath());
    for (const QStringList& args : {QStringList{"--push"}, QStringList{"--history", "--fleet"}}) {
      SCOPED_TRACE(args.join(' ').toStdString());
      const TCliRun run = machine.Run(args);
      EXPECT_EQ(run.ExitCode, 2);
      EXPECT_NE(run.Errors.find(c.Told), std::string::npos) << run.Errors;
      EXPECT_EQ(std::count(run.Errors.begin(), run.Errors.end(), '\n'), 1) << run.Errors;
    }
    const TCliRun web = machine.Run({"--fleet"}, TALUVIC_WEB);
    EXPECT_EQ(web.ExitCode, 2);
    EXPECT_NE(web.Errors.find(c.Told), std::string::npos) << web.Errors;
  }
  const TMachine machine("bench-a", Url);
  ASSERT_EQ(mkfifo((machine.ConfigPath() + ".fifo").c_str(), 0600), 0);
  ASSERT_EQ(rename((machine.ConfigPath() + ".fifo").c_str(), machine.ConfigPath().c_str()), 0);
  const TCliRun sweep = machine.Run(
      {"--size", "12x6", "--sample-seconds", "0.01", "--tests", "1", "--adapter", TestAdapter()});
  EXPECT_EQ(sweep.ExitCode, 0) << sweep.Errors;
  EXPECT_NE(sweep.Errors.find("warning: the sweep was not pushed: '" + machine.ConfigPath() +
                              "' is a FIFO, not a regular file"),
            std::string::npos)
      << sweep.Errors;
}

// A push exits 0 only once every stored sweep is on the server: one the store cannot give
// is told, kept, and makes the push fail.
TEST_F(FleetCli, APushThatLeavesASweepBehindFails) {
  const TMachine machine("bench-a", Url, FixtureSweeps("complete.json", 3));
  TSqliteDatabase(machine.StorePath()).Execute("UPDATE sweep SET frame_width = 0 WHERE id = 2");
  const TCliRun run = machine.Run({"--push"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Output, "pushed 2 sweeps to " + Url + ", 0 already there\n");
  EXPECT_NE(run.Errors.find("warning: 1 sweep of the store not pushed: "), std::string::npos)
      << run.Errors;
  EXPECT_EQ(Count("SELECT count(*) FROM sweep"), 2);
}

// The count a push prints is of sweeps the server has on its disk: after the server
// crashes in the middle of a push it keeps at least as many as were counted, and the next
// push sends the rest, none twice.
TEST_F(FleetCli, APushCountsOnlyWhatTheServerKeepsThroughACrash) {
  constexpr int kSweeps = 600;
  TPostgresServer durable(true);
  setenv("PGPASSFILE", durable.PasswordFile().c_str(), 1);
  const std::string url = durable.NewDatabase("fleet");
  const TMachine machine("bench-a", url, FixtureSweeps("complete.json", kSweeps));
  const auto kept = [&] {
    return TPgConnection(durable.AdminConninfo("fleet"), {10s})
        .Execute("SELECT count(*) FROM sweep")
        .Integer(0, 0);
  };
  const std::regex pushed("pushed ([0-9]+) sweeps? to ");
  int64_t counted = 0;
  for (const int64_t ms : {300, 700, 1500}) {
    SCOPED_TRACE("crashed after " + std::to_string(ms) + " ms");
    QProcess push;
    machine.Start(push, {"--push"});
    ASSERT_TRUE(push.waitForStarted());
    QThread::msleep(ms);
    durable.Stop();
    const TCliRun run = TMachine::Finish(push);
    durable.Start();
    // A push stopped before it reached the server counts nothing.
    if (std::smatch match; std::regex_search(run.Output, match, pushed)) {
      counted += std::stoll(match[1]);
    }
    EXPECT_GE(kept(), counted);
  }
  const TCliRun last = machine.Run({"--push"});
  EXPECT_EQ(last.ExitCode, 0) << last.Errors;
  EXPECT_EQ(kept(), kSweeps);
}

// Names other machines gave the server reach the terminal with their control characters
// escaped: an adapter's or a host's name cannot set the title or clear the screen.
TEST_F(FleetCli, NamesFromOtherMachinesAreListedWithTheirControlCharactersEscaped) {
  TSweepResult sweep = FixtureSweeps("complete.json", 1)[0];
  sweep.Adapter.Name = "Radeon\x1b]0;pwned\x07\x1b[2J";
  const TMachine machine("bench-a", Url, {sweep});
  ASSERT_EQ(machine.Run({"--push"}).ExitCode, 0);
  TPgConnection(AdminConninfo(), {10s}).Execute("UPDATE host SET name = E'evil\\x1b[2J\\u009b'");
  const TCliRun history = machine.Run({"--history", "--fleet"});
  EXPECT_EQ(history.ExitCode, 0) << history.Errors;
  EXPECT_EQ(history.Output.find_first_of("\x1b\x07"), std::string::npos) << history.Output;
  EXPECT_NE(history.Output.find("Radeon\\x1B]0;pwned\\x07\\x1B[2J"), std::string::npos)
      << history.Output;
  EXPECT_NE(history.Output.find("evil\\x1B[2J"), std::string::npos) << history.Output;
}

// One machine's corrupt record leaves the fleet's median of the others, with a warning
// that names it, where it used to fail every machine's comparison.
TEST_F(FleetCli, ACorruptRecordOnTheServerIsLeftOutOfTheMedianWithAWarning) {
  const std::vector<TSweepResult> sweeps = FixtureSweeps("complete.json", 4);
  const TMachine a("bench-a", Url, {sweeps[0], sweeps[1]});
  const TMachine b("bench-b", Url, {sweeps[2], sweeps[3]});
  ASSERT_EQ(a.Run({"--push"}).ExitCode, 0);
  ASSERT_EQ(b.Run({"--push"}).ExitCode, 0);
  TPgConnection admin(AdminConninfo(), {10s});
  const std::string corrupt =
      admin.Execute("SELECT id FROM sweep ORDER BY start_time LIMIT 1 OFFSET 1").Text(0, 0);
  const std::string compared =
      admin.Execute("SELECT id FROM sweep ORDER BY start_time DESC LIMIT 1").Text(0, 0);
  admin.Execute("UPDATE sweep SET record = '{\"bogus\":1}' WHERE id = $1", {corrupt});
  const TCliRun run =
      a.Run({"--compare", "median", "--fleet", "--against", QString::fromStdString(compared)});
  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_NE(run.Errors.find("warning: --compare median: skipped: sweep " + corrupt +
                            " on the fleet server is not a taluvic result"),
            std::string::npos)
      << run.Errors;
  EXPECT_NE(run.Errors.find("per run the median of 2 sweeps from 2 hosts"), std::string::npos)
      << run.Errors;
}

// --host picks one machine's sweeps from the fleet's list.
TEST_F(FleetCli, TheFleetsListOfOneHost) {
  const std::vector<TSweepResult> sweeps = FixtureSweeps("complete.json", 3);
  const TMachine a("bench-a", Url, {sweeps[0], sweeps[1]});
  const TMachine b("bench-b", Url, {sweeps[2]});
  ASSERT_EQ(a.Run({"--push"}).ExitCode, 0);
  ASSERT_EQ(b.Run({"--push"}).ExitCode, 0);
  const TCliRun all = a.Run({"--history", "--fleet"});
  const TCliRun one = a.Run({"--history", "--fleet", "--host", "bench-b"});
  EXPECT_EQ(one.ExitCode, 0) << one.Errors;
  EXPECT_EQ(CountOf(all.Output, "bench-"), 3u) << all.Output;
  EXPECT_EQ(CountOf(one.Output, "bench-b"), 1u) << one.Output;
  EXPECT_EQ(CountOf(one.Output, "bench-a"), 0u) << one.Output;
}

}  // namespace
