// SPDX-License-Identifier: Apache-2.0
#include "run_controller.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "fake_backend.h"
#include "fake_clock.h"
#include "fake_machine.h"
#include "host_facts_reader.h"
#include "report_follower.h"
#include "thread_hand_over.h"

namespace {

constexpr int64_t kFrequency = 1 << 20;
constexpr int kTimeoutMs = 60'000;

// The pass lengths behind the fixture report: a different rate for every run,
// and one rate (Test4, r = 4, t = 2) too wide for its column.
int64_t FixtureDuration(const TRunParams& params) {
  const int p = params.Test.Name.starts_with("Test2")   ? 0
                : params.Test.Name.starts_with("Test3") ? 1
                                                        : 2;
  if (p == 2 && params.Radius == 4 && params.Temporal == 2) {
    return 8;
  }
  const int k = p * 12 + params.Temporal * 4 + params.Radius - 1;
  return 7000 + 977 * k;
}

std::vector<std::string> ReadFixture(const std::string& name) {
  std::ifstream file(std::string(TALUVIC_HOST_FIXTURES) + "/" + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    lines.push_back(line);
  }
  return lines;
}

// A controller over the fake backend, with the report collected as a view
// collects it: the new lines at every change of the sweep.
struct TSweep {
  explicit TSweep(TSweepOptions options = {}, TFakeBackend::TDuration duration = FixtureDuration)
      : Clock(kFrequency),
        Backend(Clock, std::move(duration)),
        Controller(Backend, Clock, Machine, options),
        Follower(options.DecimalSeparator) {
    QObject::connect(&Controller, &TRunController::Cleared, [this] {
      Report.clear();
      Follower.Reset();
    });
    for (auto signal : {&TRunController::RunStarted, &TRunController::RunEnded}) {
      QObject::connect(&Controller, signal, [this] { Collect(); });
    }
    QObject::connect(&Controller, &TRunController::SweepEnded, [this] { Collect(); });
  }
  void Collect() {
    for (std::string& line : Follower.NewLines(*Controller.Result())) {
      Report.push_back(std::move(line));
    }
  }
  void Start() { EXPECT_EQ(Controller.Start(720, 480), ""); }
  TSweepStatus WaitForEnd(const QSignalSpy& ended) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended.count() > 0; }, kTimeoutMs));
    return Controller.Result()->Status;
  }

  TFakeClock Clock;
  TFakeBackend Backend;
  TFakeMachine Machine;
  TRunController Controller;
  TReportFollower Follower;
  std::vector<std::string> Report;
};

TEST(RunController, CompleteSweepReproducesTheReport) {
  TSweep sweep;
  QSignalSpy ended(&sweep.Controller, &TRunController::SweepEnded);
  QSignalSpy measuring(&sweep.Controller, &TRunController::MeasuringChanged);
  sweep.Start();
  ASSERT_EQ(sweep.WaitForEnd(ended), TSweepStatus::Complete);
  EXPECT_EQ(sweep.Report, ReadFixture("sweep_report.txt"));
  EXPECT_FALSE(sweep.Controller.Measuring());
  ASSERT_EQ(measuring.count(), 2);
  EXPECT_TRUE(measuring[0][0].toBool());
  EXPECT_FALSE(measuring[1][0].toBool());
  ASSERT_EQ(sweep.Backend.Setups.size(), 36u);
  EXPECT_EQ(sweep.Backend.Setups[0], "Test2 Ver.110227A r1 t0 720x480");
  EXPECT_EQ(sweep.Backend.Setups[5], "Test2 Ver.110227A r2 t1 720x480");
  EXPECT_EQ(sweep.Backend.Setups[35], "Test4 Ver.110423C r4 t2 720x480");
  // The whole report renders again from the stored result, as a history would show it.
  EXPECT_EQ(ReportLines(*sweep.Controller.Result(), "."), sweep.Report);
  for (const TRunResult& run : sweep.Controller.Result()->Runs) {
    EXPECT_EQ(run.Status, TRunStatus::Measured);
    EXPECT_EQ(run.SamplesDone, kSamplesPerRun);
  }
}

// A repetition that runs the plan backwards measures the last run first, and its report,
// printed once the plan's first run is in, is the same as the forward sweep's.
TEST(RunController, ABackwardsOrderMeasuresLastRunFirstAndReportsAlike) {
  TSweep sweep;
  QSignalSpy ended(&sweep.Controller, &TRunController::SweepEnded);
  QSignalSpy started(&sweep.Controller, &TRunController::RunStarted);
  const std::vector<int32_t> order = RepetitionOrder(sweep.Controller.Plan(), 1);
  ASSERT_EQ(sweep.Controller.Start(720, 480, order), "");
  ASSERT_EQ(sweep.WaitForEnd(ended), TSweepStatus::Complete);
  ASSERT_EQ(started.count(), 36);
  for (int k = 0; k < 36; ++k) {
    EXPECT_EQ(started[k][0].toInt(), 35 - k);
  }
  EXPECT_EQ(sweep.Controller.RunsBefore(), 35);
  EXPECT_EQ(sweep.Backend.Setups[0], "Test4 Ver.110423C r4 t2 720x480");
  EXPECT_EQ(sweep.Report, ReadFixture("sweep_report.txt"));
  EXPECT_EQ(RepetitionOrder(sweep.Controller.Plan(), 2).front(), 0);
}

// The record keeps its own id, what measured (program, adapter, host, sample length), when
// the sweep started, how long it took and, per run, what the check of its output found (without
// the check no run carries one), the machine's calibration and each sample's evidence.
TEST(RunController, RecordsTheFactsTimesAndEachRunsCheck) {
  std::set<std::string> ids;
  for (const bool verify : {true, false}) {
    TSweep sweep(
        {.Program = "taluvic-cli", .Schedule = {2}, .SampleSeconds = 0.5, .Verify = verify});
    QSignalSpy ended(&sweep.Controller, &TRunController::SweepEnded);
    const auto before = std::chrono::system_clock::now();
    sweep.Start();
    ASSERT_EQ(sweep.WaitForEnd(ended), TSweepStatus::Complete);
    const TSweepResult& result = *sweep.Controller.Result();
    EXPECT_GE(*result.StartTime, before);
    EXPECT_LE(*result.StartTime, std::chrono::system_clock::now());
    EXPECT_EQ(result.DurationSeconds, static_cast<double>(sweep.Clock.Counter()) / kFrequency);
    EXPECT_EQ(result.Verified, verify);
    EXPECT_EQ(result.Program, "taluvic-cli");
    EXPECT_FALSE(result.Version.empty());
    EXPECT_EQ(result.Adapter, sweep.Backend.Adapter());
    EXPECT_EQ(result.Host, ReadHostFacts());
    EXPECT_EQ(result.SampleSeconds, 0.5);
    EXPECT_EQ(result.Id.size(), 36u);
    EXPECT_TRUE(ids.insert(result.Id).second);
    for (const TRunResult& run : result.Runs) {
      EXPECT_EQ(run.Calibration, kFakeCalibration);
      EXPECT_EQ(run.Evidence.size(), static_cast<size_t>(kSamplesPerRun));
      ASSERT_EQ(run.Verification.has_value(), verify);
      if (verify) {
        EXPECT_EQ(run.Verification->WorstDifference, 0.5);
        EXPECT_EQ(run.Verification->SamplesCompared, 2048);
      }
    }
  }
}

TEST(RunController, RatesUseTheLocaleDecimalSeparator) {
  TSweep sweep({.DecimalSeparator = ","});
  QSignalSpy ended(&sweep.Controller, &TRunController::SweepEnded);
  sweep.Start();
  ASSERT_EQ(sweep.WaitForEnd(ended), TSweepStatus::Complete);
  // Only the rates change: test names and scores keep their text.
  const std::regex rate(R"((\d)\.(\d\dfps))");
  std::vector<std::string> expected;
  for (const std::string& line : ReadFixture("sweep_report.txt")) {
    expected.push_back(std::regex_replace(line, rate, "$1,$2"));
  }
  EXPECT_EQ(sweep.Report, expected);
  EXPECT_EQ(sweep.Report.back().find(','), 22u);  // the totals row still joins with commas
}

TEST(RunController, StopDuringTheSecondTestKeepsTheLinesAndStartBeginsAgain) {
  TSweep sweep;
  QSignalSpy ended(&sweep.Controller, &TRunController::SweepEnded);
  // Stop pressed during the first pass of Test3, r = 2, t = 0 (the 14th run);
  // the pass lasts until the press has been handled.
  std::atomic<bool> inPass{false};
  std::atomic<bool> stopHandled{false};
  sweep.Backend.PassHook = [&] {
    if (sweep.Backend.Setups.size() == 14 && !inPass.exchange(true)) {
      while (!stopHandled.load()) {
        std::this_thread::yield();
      }
    }
  };
  sweep.Start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return inPass.load(); }, kTimeoutMs));
  sweep.Controller.Stop();
  stopHandled.store(true);
  ASSERT_EQ(sweep.WaitForEnd(ended), TSweepStatus::Stopped);
  EXPECT_FALSE(sweep.Controller.Measuring());
  const auto fixture = ReadFixture("sweep_report.txt");
  // Test2's 24 lines, then Test3's start line and its first Radius line.
  const std::vector<std::string> printed(fixture.begin(), fixture.begin() + 26);
  EXPECT_EQ(sweep.Report, printed);
  const TSweepResult& result = *sweep.Controller.Result();
  EXPECT_EQ(result.Runs[12].Status, TRunStatus::Measured);
  EXPECT_EQ(result.Runs[13].Status, TRunStatus::Stopped);
  EXPECT_EQ(result.Runs[14].Status, TRunStatus::NotRun);

  sweep.Backend.PassHook = nullptr;
  ended.clear();
  sweep.Start();
  EXPECT_EQ(sweep.Report, std::vector<std::string>{"Test2 Ver.110227A Start"});
  EXPECT_EQ(sweep.Backend.Setups.back(), "Test2 Ver.110227A r1 t0 720x480");
  ASSERT_EQ(sweep.WaitForEnd(ended), TSweepStatus::Complete);
  EXPECT_EQ(sweep.Report, fixture);
}

// Acts when the worker has already posted its result, just before the controller
// handles it.
class TOnQueuedFinish : public QObject {
 public:
  TOnQueuedFinish(TRunController& controller, int nth, std::function<void()> action)
      : FNth(nth), FAction(std::move(action)) {
    controller.installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    AcquireFromSender(event);
    if (event->type() == static_cast<QEvent::Type>(WM_RUNFINISHED) && ++FSeen == FNth) {
      FAction();
    }
    return false;
  }

 private:
  int FNth;
  int FSeen = 0;
  std::function<void()> FAction;
};

TEST(RunController, AStopThatMissesTheWorkerStillStopsAfterReportingItsRun) {
  TSweep sweep;
  QSignalSpy ended(&sweep.Controller, &TRunController::SweepEnded);
  TOnQueuedFinish stopper(sweep.Controller, 1, [&] { sweep.Controller.Stop(); });
  sweep.Start();
  ASSERT_EQ(sweep.WaitForEnd(ended), TSweepStatus::Stopped);
  const auto fixture = ReadFixture("sweep_report.txt");
  EXPECT_EQ(sweep.Report, std::vector<std::string>(fixture.begin(), fixture.begin() + 2));
  EXPECT_EQ(sweep.Backend.Setups.size(), 1u);
  EXPECT_FALSE(sweep.Controller.Measuring());
}

TEST(RunController, AStopWhileARunIsSetUpEndsTheSweepWithThatRun) {
  TSweep sweep;
  QSignalSpy ended(&sweep.Controller, &TRunController::SweepEnded);
  QObject::connect(&sweep.Controller, &TRunController::RunStarted, [&](int runIndex) {
    if (runIndex == 2) {
      sweep.Controller.Stop();
    }
  });
  sweep.Start();
  ASSERT_EQ(sweep.WaitForEnd(ended), TSweepStatus::Stopped);
  EXPECT_EQ(sweep.Backend.Setups.size(), 3u);
  // The fake's passes take no time: its worker may finish before it sees the request.
  const TRunStatus run = sweep.Controller.Result()->Runs[2].Status;
  EXPECT_TRUE(run == TRunStatus::Stopped || run == TRunStatus::Measured);
  EXPECT_EQ(sweep.Controller.Result()->Runs[3].Status, TRunStatus::NotRun);
}

TEST(RunController, ACloseWhileTheLastRunsResultIsQueuedClosesOnceItIsIn) {
  TSweep sweep({.Schedule = {1}});
  QSignalSpy ended(&sweep.Controller, &TRunController::SweepEnded);
  QSignalSpy closeReady(&sweep.Controller, &TRunController::CloseReady);
  bool closeAllowed = true;
  TOnQueuedFinish closer(sweep.Controller, kRunsPerTest,
                         [&] { closeAllowed = sweep.Controller.RequestClose(); });
  sweep.Start();
  ASSERT_EQ(sweep.WaitForEnd(ended), TSweepStatus::Complete);
  EXPECT_FALSE(closeAllowed);
  EXPECT_EQ(closeReady.count(), 1);

  // The request was answered: a later sweep and its Stop close nothing.
  ended.clear();
  sweep.Start();
  sweep.Controller.Stop();
  ASSERT_EQ(sweep.WaitForEnd(ended), TSweepStatus::Stopped);
  EXPECT_EQ(closeReady.count(), 1);
  EXPECT_TRUE(sweep.Controller.RequestClose());
}

TEST(RunController, IgnoresMessagesFromAnyoneButItsWorker) {
  TSweep sweep;
  QSignalSpy ended(&sweep.Controller, &TRunController::SweepEnded);
  QSignalSpy runs(&sweep.Controller, &TRunController::RunEnded);

  // No worker yet.
  QCoreApplication::postEvent(&sweep.Controller, new TRunEvent(WM_RUNSTOPPED, 1));
  QCoreApplication::postEvent(&sweep.Controller, new TRunEvent(WM_RUNFINISHED, 1));
  QCoreApplication::processEvents();
  EXPECT_EQ(ended.count(), 0);
  EXPECT_EQ(runs.count(), 0);

  // A worker that never finishes its first pass until told.
  std::atomic<bool> release{false};
  sweep.Backend.PassHook = [&] {
    while (!release.load()) {
      std::this_thread::yield();
    }
  };
  sweep.Start();
  QCoreApplication::postEvent(&sweep.Controller, new TRunEvent(WM_RUNSTOPPED, ~uint64_t{0}));
  QCoreApplication::postEvent(&sweep.Controller, new TRunEvent(WM_RUNFINISHED, ~uint64_t{0}));
  QCoreApplication::processEvents();
  EXPECT_TRUE(sweep.Controller.Measuring());
  EXPECT_EQ(ended.count(), 0);
  EXPECT_EQ(sweep.Report, std::vector<std::string>{"Test2 Ver.110227A Start"});

  sweep.Controller.Stop();
  release.store(true);
  EXPECT_EQ(sweep.WaitForEnd(ended), TSweepStatus::Stopped);
}

// A run that cannot be set up and a pass that fails end the sweep alike: the run is
// failed with its message, nothing after it runs, and no rate is reported for it.
TEST(RunController, AFailureEndsTheSweepAtThatRun) {
  struct TCase {
    int FailAtSetup;
    int FailInRun;
    int WrongAtSetup;
    TRunStatus Status;
    std::string Message;
  };
  const TCase cases[] = {
      {3, 0, 0, TRunStatus::Failed,
       "D3DERR_OUTOFVIDEOMEMORY in CreateTexture: the device is out of memory"},
      {0, 3, 0, TRunStatus::Failed,
       "D3DERR_INVALIDCALL in DrawPrimitive: the device refused the call"},
      {0, 0, 3, TRunStatus::WrongOutput,
       "PS2T0 (r=3, t=0) gives wrong output: 37.0 steps of the 16-bit scale from the reference "
       "model at output texel 3,0 channel 2 (at most 1.0 allowed; 2048 samples compared)"},
  };
  for (const TCase& c : cases) {
    TSweep sweep;
    sweep.Backend.FailAtSetup = c.FailAtSetup;
    sweep.Backend.FailInRun = c.FailInRun;
    sweep.Backend.WrongAtSetup = c.WrongAtSetup;
    QSignalSpy ended(&sweep.Controller, &TRunController::SweepEnded);
    sweep.Start();
    ASSERT_EQ(sweep.WaitForEnd(ended), TSweepStatus::Failed);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(sweep.Controller.Measuring());
    EXPECT_EQ(sweep.Backend.Setups.size(), 3u);
    const auto fixture = ReadFixture("sweep_report.txt");
    EXPECT_EQ(sweep.Report, std::vector<std::string>(fixture.begin(), fixture.begin() + 3));
    const TSweepResult& result = *sweep.Controller.Result();
    ASSERT_NE(result.Failure(), nullptr);
    EXPECT_EQ(result.Failure()->Message, c.Message);
    EXPECT_EQ(result.Runs[2].Status, c.Status);
    EXPECT_EQ(result.Runs[2].Rate, 0.0);
    EXPECT_EQ(result.Runs[3].Status, TRunStatus::NotRun);
  }
}

// The adapter's limits are measured once a sweep, on the first run's worker before its
// passes, and kept in the record; a measuring that fails leaves the sweep without them and
// says why, and the sweep goes on. Each sweep measures them anew.
TEST(RunController, MeasuresTheLimitsOnceBeforeTheFirstRunsPasses) {
  const TAdapterLimits limits{2.5e9, {{0, 691200, 2764800, 4e9, 2e9}}, 0.25};
  const TLimitsMeasuring cases[] = {
      {limits, ""},
      {std::nullopt, "D3DERR_INVALIDCALL in DrawPrimitive: the device refused the call"},
  };
  for (const TLimitsMeasuring& measuring : cases) {
    TSweep sweep;
    sweep.Backend.Limits = measuring;
    std::atomic<int> passes = 0;
    std::vector<std::pair<int, std::thread::id>> measured;  // passes before, and the thread
    sweep.Backend.PassHook = [&] { ++passes; };
    sweep.Backend.LimitsHook = [&] {
      measured.emplace_back(passes.load(), std::this_thread::get_id());
    };
    for (int k = 0; k < 2; ++k) {
      QSignalSpy ended(&sweep.Controller, &TRunController::SweepEnded);
      sweep.Start();
      ASSERT_EQ(sweep.WaitForEnd(ended), TSweepStatus::Complete);
      EXPECT_EQ(sweep.Controller.Result()->Limits, measuring.Limits);
      EXPECT_EQ(sweep.Controller.LimitsProblem(), measuring.Problem);
    }
    ASSERT_EQ(measured.size(), 2u);
    EXPECT_EQ(measured[0].first, 0);
    EXPECT_NE(measured[0].second, std::this_thread::get_id());
  }
}

// A run that loses the device, in its setup or in a timed pass, fails; the device is replaced
// before the next run is set up, and the sweep goes on, failed however it ends. When no
// device can be made the sweep ends at the lost run; other failures after a loss still end
// it, and they are the sweep's failure. The report has every measured run's line.
TEST(RunController, ALostDeviceIsReplacedAndTheSweepGoesOn) {
  struct TCase {
    const char* Name;
    int LoseAtSetup;
    int LoseInRun;
    int WrongAtSetup;
    bool Replaceable;
    size_t Lost;     // the run that lost the device, by index
    size_t Setups;   // runs set up in all
    size_t Failure;  // the run the sweep names as its failure
  };
  const TCase cases[] = {
      {"in the check", 3, 0, 0, true, 2, 36, 2},       {"in a timed pass", 0, 3, 0, true, 2, 36, 2},
      {"in the last run", 0, 36, 0, true, 35, 36, 35}, {"no new device", 0, 3, 0, false, 2, 3, 2},
      {"then wrong output", 0, 3, 6, true, 2, 6, 5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSweep sweep;
    sweep.Backend.LoseAtSetup = c.LoseAtSetup;
    sweep.Backend.LoseInRun = c.LoseInRun;
    sweep.Backend.WrongAtSetup = c.WrongAtSetup;
    sweep.Backend.DeviceReplaceable = c.Replaceable;
    std::vector<std::string> emitted;
    QObject::connect(&sweep.Controller, &TRunController::RunEnded,
                     [&](int run) { emitted.push_back("ended " + std::to_string(run)); });
    QObject::connect(&sweep.Controller, &TRunController::DeviceLost, [&](int run) {
      emitted.push_back("lost " + std::to_string(run) + " after " +
                        std::to_string(sweep.Backend.Replacements.size()) + " new devices");
    });
    QSignalSpy ended(&sweep.Controller, &TRunController::SweepEnded);
    sweep.Start();
    ASSERT_EQ(sweep.WaitForEnd(ended), TSweepStatus::Failed);
    EXPECT_EQ(sweep.Backend.Setups.size(), c.Setups);
    EXPECT_EQ(sweep.Backend.Replacements, std::vector<size_t>{c.Lost + 1});
    const std::string lost = std::to_string(c.Lost);
    const auto at = std::find(emitted.begin(), emitted.end(), "ended " + lost);
    ASSERT_NE(at, emitted.end());
    ASSERT_NE(at + 1, emitted.end());
    EXPECT_EQ(at[1], "lost " + lost + " after 0 new devices");

    const TSweepResult& result = *sweep.Controller.Result();
    const TRunResult& run = result.Runs[c.Lost];
    EXPECT_TRUE(run.DeviceLost());
    EXPECT_EQ(run.Rate, 0.0);
    EXPECT_TRUE(run.Message.starts_with("device lost: D3DERR_DEVICELOST in ")) << run.Message;
    EXPECT_EQ(result.Failure(), &result.Runs[c.Failure]);
    for (size_t k = 0; k < result.Runs.size(); ++k) {
      const TRunStatus expected = k == c.Lost      ? TRunStatus::Failed
                                  : k == c.Failure ? TRunStatus::WrongOutput
                                  : k < c.Setups   ? TRunStatus::Measured
                                                   : TRunStatus::NotRun;
      EXPECT_EQ(result.Runs[k].Status, expected) << "run " << k;
    }
    // The report passes over the lost run: the complete sweep's lines up to the first other
    // run without a rate, but the lost run's, its block's score and its test's total.
    const auto fixture = ReadFixture("sweep_report.txt");
    constexpr size_t kTestLines = 24;  // the start, three blocks of 7 lines, the total, ""
    const auto lineOf = [](size_t k) {
      return kTestLines * (k / 12) + 1 + 7 * (k % 12 / 4) + k % 4;
    };
    size_t end = kTestLines * 3;  // before the final table, which a failed sweep has not
    for (size_t k = 0; k < result.Runs.size(); ++k) {
      if (k != c.Lost && result.Runs[k].Status != TRunStatus::Measured) {
        end = lineOf(k);
        break;
      }
    }
    const size_t passedOver[] = {lineOf(c.Lost), lineOf(c.Lost - c.Lost % 4) + 5,
                                 kTestLines * (c.Lost / 12) + 22};
    std::vector<std::string> expected;
    for (size_t line = 0; line < end; ++line) {
      if (std::find(std::begin(passedOver), std::end(passedOver), line) == std::end(passedOver)) {
        expected.push_back(fixture[line]);
      }
    }
    EXPECT_EQ(sweep.Report, expected);
  }
}

TEST(RunController, AFrameSizeTheAdapterCannotTakeIsRefusedBeforeAnyRun) {
  TSweep sweep;
  QSignalSpy cleared(&sweep.Controller, &TRunController::Cleared);
  // The fake adapter takes 4096-texel textures: Test2 rows of 3W texels.
  EXPECT_EQ(sweep.Controller.Start(1366, 2),
            "1366x2 is too large for this adapter: the largest frames are 1365x4096 for Test2 "
            "Ver.110227A, 2730x4096 for Test3 Ver.110227B, 2730x4096 for Test4 Ver.110423C");
  EXPECT_EQ(sweep.Controller.Start(2, 8193).empty(), false);
  EXPECT_EQ(cleared.count(), 0);
  EXPECT_TRUE(sweep.Backend.Setups.empty());
  EXPECT_FALSE(sweep.Controller.Measuring());
}

TEST(RunController, ScheduleChoosesTheColumns) {
  TSweep sweep({.Schedule = {3, 1}}, [](const TRunParams&) { return int64_t{kFrequency / 10}; });
  QSignalSpy ended(&sweep.Controller, &TRunController::SweepEnded);
  sweep.Start();
  ASSERT_EQ(sweep.WaitForEnd(ended), TSweepStatus::Complete);
  EXPECT_EQ(sweep.Report.front(), "Test4 Ver.110423C Start");
  EXPECT_EQ(sweep.Report[24], "Test2 Ver.110227A Start ");
  EXPECT_EQ(sweep.Report[sweep.Report.size() - 3], "Radius(4,2)   10.00fps,   10.00fps");
  EXPECT_EQ(sweep.Report[sweep.Report.size() - 2], std::string(35, '-'));
  EXPECT_EQ(sweep.Report.back(), "TotalScore        1640,       1640");
}

}  // namespace
