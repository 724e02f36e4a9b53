#include "run_controller.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <fstream>
#include <regex>
#include <sstream>

#include "fake_backend.h"
#include "fake_clock.h"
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

// A controller over the fake backend, with the report collected as lines.
struct TSweep {
  explicit TSweep(TSweepOptions options = {}, TFakeBackend::TDuration duration = FixtureDuration)
      : Clock(kFrequency),
        Backend(Clock, std::move(duration)),
        Controller(Backend, Clock, options) {
    QObject::connect(&Controller, &TRunController::Cleared, [this] { Report.clear(); });
    QObject::connect(&Controller, &TRunController::LineAdded,
                     [this](const QString& line) { Report.push_back(line.toStdString()); });
  }
  void Start() { Controller.Start(720, 480, "720x480"); }
  bool WaitFor(const QSignalSpy& spy) {
    return QTest::qWaitFor([&] { return spy.count() > 0; }, kTimeoutMs);
  }

  TFakeClock Clock;
  TFakeBackend Backend;
  TRunController Controller;
  std::vector<std::string> Report;
};

TEST(RunController, CompleteSweepReproducesTheReport) {
  TSweep sweep;
  QSignalSpy finished(&sweep.Controller, &TRunController::SweepFinished);
  QSignalSpy measuring(&sweep.Controller, &TRunController::MeasuringChanged);
  sweep.Start();
  ASSERT_TRUE(sweep.WaitFor(finished));
  EXPECT_EQ(sweep.Report, ReadFixture("sweep_report.txt"));
  EXPECT_FALSE(sweep.Controller.Measuring());
  ASSERT_EQ(measuring.count(), 2);
  EXPECT_TRUE(measuring[0][0].toBool());
  EXPECT_FALSE(measuring[1][0].toBool());
  ASSERT_EQ(sweep.Backend.Setups.size(), 36u);
  EXPECT_EQ(sweep.Backend.Setups[0], "Test2 Ver.110227A r1 t0 720x480");
  EXPECT_EQ(sweep.Backend.Setups[5], "Test2 Ver.110227A r2 t1 720x480");
  EXPECT_EQ(sweep.Backend.Setups[35], "Test4 Ver.110423C r4 t2 720x480");
}

TEST(RunController, RatesUseTheLocaleDecimalSeparator) {
  TSweep sweep({.DecimalSeparator = ","});
  QSignalSpy finished(&sweep.Controller, &TRunController::SweepFinished);
  sweep.Start();
  ASSERT_TRUE(sweep.WaitFor(finished));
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
  QSignalSpy stopped(&sweep.Controller, &TRunController::SweepStopped);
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
  ASSERT_TRUE(sweep.WaitFor(stopped));
  EXPECT_FALSE(sweep.Controller.Measuring());
  const auto fixture = ReadFixture("sweep_report.txt");
  // Test2's 24 lines, then Test3's start line and its first Radius line.
  const std::vector<std::string> printed(fixture.begin(), fixture.begin() + 26);
  EXPECT_EQ(sweep.Report, printed);

  sweep.Backend.PassHook = nullptr;
  QSignalSpy finished(&sweep.Controller, &TRunController::SweepFinished);
  sweep.Start();
  EXPECT_EQ(sweep.Report, std::vector<std::string>{"Test2 Ver.110227A Start"});
  EXPECT_EQ(sweep.Backend.Setups.back(), "Test2 Ver.110227A r1 t0 720x480");
  ASSERT_TRUE(sweep.WaitFor(finished));
  EXPECT_EQ(sweep.Report, fixture);
}

// Presses Stop when the worker has already posted its result, just before the
// controller handles it: the press must not be lost.
class TStopWhenFinished : public QObject {
 public:
  explicit TStopWhenFinished(TRunController& controller) : FController(controller) {
    controller.installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    AcquireFromSender(event);
    if (event->type() == static_cast<QEvent::Type>(WM_RUNFINISHED) && !FPressed) {
      FPressed = true;
      FController.Stop();
    }
    return false;
  }

 private:
  TRunController& FController;
  bool FPressed = false;
};

TEST(RunController, AStopThatMissesTheWorkerStillStopsAfterReportingItsRun) {
  TSweep sweep;
  QSignalSpy stopped(&sweep.Controller, &TRunController::SweepStopped);
  TStopWhenFinished stopper(sweep.Controller);
  sweep.Start();
  ASSERT_TRUE(sweep.WaitFor(stopped));
  const auto fixture = ReadFixture("sweep_report.txt");
  EXPECT_EQ(sweep.Report, std::vector<std::string>(fixture.begin(), fixture.begin() + 2));
  EXPECT_EQ(sweep.Backend.Setups.size(), 1u);
  EXPECT_FALSE(sweep.Controller.Measuring());
}

TEST(RunController, IgnoresMessagesFromAnyoneButItsWorker) {
  TSweep sweep;
  QSignalSpy stopped(&sweep.Controller, &TRunController::SweepStopped);
  QSignalSpy lines(&sweep.Controller, &TRunController::LineAdded);

  // No worker yet.
  QCoreApplication::postEvent(&sweep.Controller, new TRunEvent(WM_RUNSTOPPED, 1));
  QCoreApplication::postEvent(&sweep.Controller, new TRunEvent(WM_RUNFINISHED, 1));
  QCoreApplication::processEvents();
  EXPECT_EQ(stopped.count(), 0);
  EXPECT_EQ(lines.count(), 0);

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
  EXPECT_EQ(stopped.count(), 0);
  EXPECT_EQ(sweep.Report, std::vector<std::string>{"Test2 Ver.110227A Start"});

  sweep.Controller.Stop();
  release.store(true);
  ASSERT_TRUE(sweep.WaitFor(stopped));
}

TEST(RunController, ARunThatCannotBeSetUpStopsTheSweep) {
  TSweep sweep;
  sweep.Backend.FailAtSetup = 3;
  QSignalSpy stopped(&sweep.Controller, &TRunController::SweepStopped);
  sweep.Start();
  ASSERT_TRUE(sweep.WaitFor(stopped));
  EXPECT_FALSE(sweep.Controller.Measuring());
  const auto fixture = ReadFixture("sweep_report.txt");
  EXPECT_EQ(sweep.Report, std::vector<std::string>(fixture.begin(), fixture.begin() + 3));
}

TEST(RunController, ScheduleChoosesTheColumns) {
  TSweep sweep({.Schedule = {3, 1}}, [](const TRunParams&) { return int64_t{kFrequency / 10}; });
  QSignalSpy finished(&sweep.Controller, &TRunController::SweepFinished);
  sweep.Start();
  ASSERT_TRUE(sweep.WaitFor(finished));
  EXPECT_EQ(sweep.Report.front(), "Test4 Ver.110423C Start");
  EXPECT_EQ(sweep.Report[24], "Test2 Ver.110227A Start ");
  EXPECT_EQ(sweep.Report[sweep.Report.size() - 3], "Radius(4,2)   10.00fps,   10.00fps");
  EXPECT_EQ(sweep.Report[sweep.Report.size() - 2], std::string(35, '-'));
  EXPECT_EQ(sweep.Report.back(), "TotalScore        1640,       1640");
}

}  // namespace
