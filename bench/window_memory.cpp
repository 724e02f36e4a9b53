// SPDX-License-Identifier: Apache-2.0
// Does the window give back what a sweep takes? Three Start/Stop cycles of the window
// (offscreen unless QT_QPA_PLATFORM says otherwise, its default frame size, the default
// adapter), each measuring for kCycleSeconds before Stop; prints the resident memory
// before the first Start and once each cycle has stopped (with the runs it measured:
// each Start begins the sweep again), then the last cycle against the first.
// Usage: bench_window_memory
#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <vector>

#include "main_form.h"
#include "resident_memory.h"
#include "stderr_messages.h"

namespace {

constexpr int kCycles = 3;
constexpr int kCycleSeconds = 15;

void RunEventsFor(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  TStderrMessages messages;
  TMainForm form(messages, ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION)),
                 D3DADAPTER_DEFAULT, {});
  if (!form.Button1->isEnabled()) {
    return 2;
  }
  form.show();
  int runsMeasured = 0;
  TRunController& controller = form.Benchmark().Controller();
  QObject::connect(&controller, &TRunController::RunEnded, [&](int runIndex) {
    runsMeasured += controller.Result()->Runs[runIndex].Status == TRunStatus::Measured;
  });
  std::printf("before Start:    %7.1f MB resident\n", ResidentMegabytes());
  std::vector<double> afterStop;
  for (int cycle = 1; cycle <= kCycles; ++cycle) {
    runsMeasured = 0;
    form.Button1->click();
    RunEventsFor(kCycleSeconds * 1000);
    form.Button2->click();
    while (!form.Button1->isEnabled()) {
      RunEventsFor(50);
    }
    afterStop.push_back(ResidentMegabytes());
    std::printf("after Stop of %d: %7.1f MB resident (%d runs measured)\n", cycle, afterStop.back(),
                runsMeasured);
    std::fflush(stdout);
  }
  std::printf("cycle %d against cycle 1: %+.1f%%; peak %.1f MB\n", kCycles,
              100.0 * (afterStop.back() / afterStop.front() - 1.0), PeakResidentMegabytes());
  return 0;
}
