// SPDX-License-Identifier: Apache-2.0
// Random Start, Stop, close and frame sizes at random moments, over the fake backend:
// whatever the order, every sweep ends once, reports each of its runs once, and nothing
// is reported for a sweep after it ended.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <random>

#include "fake_backend.h"
#include "fake_clock.h"
#include "fake_machine.h"
#include "run_controller.h"
#include "thread_hand_over.h"

namespace {

constexpr int64_t kFrequency = 1 << 20;

#ifdef TALUVIC_TSAN
constexpr int kSequences = 100;
#else
constexpr int kSequences = 1000;
#endif

// What the controller said about the sweeps of one sequence, checked as it is said.
class TSweepObserver : public QObject {
 public:
  explicit TSweepObserver(TRunController& controller) : FController(controller) {
    connect(&controller, &TRunController::Cleared, this, [this] {
      EXPECT_FALSE(FInSweep) << "a sweep began before the last one ended";
      FInSweep = true;
      FNextRun = 0;
    });
    connect(&controller, &TRunController::RunStarted, this, [this](int index) {
      EXPECT_TRUE(FInSweep) << "run " << index << " started outside a sweep";
      EXPECT_EQ(index, FNextRun);
    });
    connect(&controller, &TRunController::RunEnded, this, [this](int index) {
      EXPECT_TRUE(FInSweep) << "run " << index << " reported outside a sweep";
      EXPECT_EQ(index, FNextRun) << "a run lost or reported twice";
      ++FNextRun;
      ++RunsEnded;
    });
    connect(&controller, &TRunController::SweepEnded, this, [this] {
      EXPECT_TRUE(FInSweep) << "a sweep ended twice";
      FInSweep = false;
      ++SweepsEnded;
      CheckResult();
    });
    connect(&controller, &TRunController::CloseReady, this, [this] {
      EXPECT_FALSE(FController.Measuring());
      Closed = true;
    });
  }
  bool InSweep() const { return FInSweep; }

  int SweepsEnded = 0;
  int RunsEnded = 0;
  bool Closed = false;

 private:
  // The result holds exactly the runs reported, each ended as its sweep's status says; a
  // run that lost the device is the one kind of failure a sweep goes on after.
  void CheckResult() {
    const TSweepResult& sweep = *FController.Result();
    bool lost = false;
    for (int index = 0; index < static_cast<int>(sweep.Runs.size()); ++index) {
      const TRunStatus status = sweep.Runs[index].Status;
      if (index >= FNextRun) {
        EXPECT_EQ(status, TRunStatus::NotRun) << index;
      } else if (sweep.Runs[index].DeviceLost()) {
        lost = true;
      } else if (index + 1 < FNextRun || sweep.Status == TSweepStatus::Complete) {
        EXPECT_EQ(status, TRunStatus::Measured) << index;
      } else {
        EXPECT_TRUE(status == TRunStatus::Measured || status == TRunStatus::Stopped) << index;
      }
    }
    EXPECT_EQ(sweep.Status == TSweepStatus::Complete,
              FNextRun == sweep.Plan.RunCount() &&
                  sweep.Runs.back().Status == TRunStatus::Measured && !lost);
  }

  TRunController& FController;
  bool FInSweep = false;
  int FNextRun = 0;
};

// One sequence: its controller, its random choices, and the actions they make.
class TStorm : public QObject {
 public:
  explicit TStorm(uint32_t seed)
      : FRandom(seed),
        FClock(kFrequency),
        FBackend(
            FClock,
            [](const TRunParams& params) { return int64_t{kFrequency / (2 + params.Radius)}; }),
        FController(FBackend, FClock, FMachine, {.Schedule = {1, 3}}),
        FObserver(FController) {
    // Actions also land while a worker's message waits in the queue.
    FController.installEventFilter(this);
    // In some sequences one run loses the device.
    FBackend.LoseInRun = Pick(0, 40);
  }

  void Run() {
    const int actions = Pick(2, 10);
    for (int k = 0; k < actions && !FObserver.Closed; ++k) {
      Act();
      // Sometimes at once (right after a Start), sometimes after some runs of the sweep.
      const int until = FObserver.RunsEnded + Pick(0, 1) * Pick(0, 30);
      while (FObserver.RunsEnded < until && FController.Measuring()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      }
    }
    // Let it end: stopped, complete, or closed.
    FController.Stop();
    while (FController.Measuring()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    EXPECT_FALSE(FObserver.InSweep());
  }

  bool eventFilter(QObject*, QEvent* event) override {
    AcquireFromSender(event);
    const auto type = static_cast<int>(event->type());
    if ((type == WM_RUNFINISHED || type == WM_RUNSTOPPED) && !FObserver.Closed && Pick(0, 9) == 0) {
      Act();
    }
    return false;
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(FRandom); }

  void Act() {
    switch (Pick(0, 9)) {
      case 0:
      case 1:
      case 2:
      case 3: {
        // A size the adapter takes, or one it refuses.
        const bool refused = Pick(0, 4) == 0;
        const int width = refused ? 5000 : Pick(1, 64);
        // A Start while measuring is ignored, whatever the size.
        const bool measuring = FController.Measuring();
        const std::string refusal = FController.Start(width, 4);
        EXPECT_EQ(refusal.empty(), !refused || measuring);
        break;
      }
      case 4:
      case 5:
        FController.Stop();
        break;
      case 6:
        if (FController.RequestClose()) {
          FObserver.Closed = true;
        }
        break;
      default:
        break;
    }
  }

  std::mt19937 FRandom;
  TFakeClock FClock;
  TFakeBackend FBackend;
  TFakeMachine FMachine;
  TRunController FController;
  TSweepObserver FObserver;
};

TEST(RunControllerStorm, EverySequenceEndsIdleOrClosedAndLosesNoRun) {
  const uint32_t seed = std::random_device{}();
  for (int sequence = 0; sequence < kSequences; ++sequence) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", sequence " + std::to_string(sequence));
    TStorm storm(seed + static_cast<uint32_t>(sequence));
    storm.Run();
    if (HasFailure()) {
      break;
    }
  }
}

}  // namespace
