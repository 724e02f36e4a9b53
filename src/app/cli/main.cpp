#include <unistd.h>

#include <QCoreApplication>
#include <QSaveFile>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "benchmark.h"
#include "cli_options.h"
#include "d3d9/adapter_choice.h"
#include "interrupt.h"
#include "json_report.h"
#include "report_format.h"
#include "stderr_messages.h"
#include "terminal_view.h"

namespace {

constexpr int kExitComplete = 0;
constexpr int kExitFailed = 1;
constexpr int kExitBadInput = 2;
constexpr int kExitInterrupted = 130;

// Fails before the sweep, not after minutes of measuring, when the result file
// cannot be written.
bool CanWrite(const QString& fileName) {
  QSaveFile file(fileName);
  const bool ok = file.open(QIODevice::WriteOnly);
  file.cancelWriting();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const TCliParse parse = ParseCliOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parse.Options) {
    std::fprintf(stderr, "%s\n", parse.Error.c_str());
    return kExitBadInput;
  }
  const TCliOptions& options = *parse.Options;
  if (options.Help) {
    std::fputs(CliUsage().c_str(), stdout);
    return kExitComplete;
  }
  if (options.Version) {
    std::printf("taluvic-cli %s\n", TALUVIC_VERSION);
    return kExitComplete;
  }

  QCoreApplication app(argc, argv);
  auto d3d = ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
  if (!d3d) {
    std::fprintf(stderr,
                 "taluvic-cli: Vulkan is not available (no loader or no driver); install a "
                 "Vulkan driver, e.g. mesa-vulkan-drivers\n");
    return kExitBadInput;
  }
  if (options.ListAdapters) {
    for (const std::string& line : FormatAdapterList(*d3d)) {
      std::printf("%s\n", line.c_str());
    }
    return kExitComplete;
  }

  const std::vector<D3DADAPTER_IDENTIFIER9> adapters = GetAdapterIdentifiers(*d3d);
  const AdapterChoice choice = ChooseAdapter(adapters, options.Adapter);
  if (!choice.Adapter) {
    std::fprintf(stderr, "taluvic-cli: --adapter: %s; see taluvic-cli --list-adapters\n",
                 choice.Error.c_str());
    return kExitBadInput;
  }
  const D3DADAPTER_IDENTIFIER9& adapter = adapters[*choice.Adapter];
  if (IsCpuAdapter(adapter)) {
    std::fprintf(stderr, "taluvic-cli: note: %s\n", NotAGpuNote(adapter).c_str());
  }
  const QString jsonFile = QString::fromStdString(options.JsonFile);
  if (!jsonFile.isEmpty() && !CanWrite(jsonFile)) {
    std::fprintf(stderr, "taluvic-cli: --json: cannot write '%s'\n", options.JsonFile.c_str());
    return kExitBadInput;
  }

  TStderrMessages messages("taluvic-cli: ");
  TBenchmark benchmark(messages, d3d, *choice.Adapter,
                       {.Schedule = options.Tests,
                        .SampleSeconds = options.SampleSeconds,
                        .DecimalSeparator = SystemDecimalSeparator()});
  if (!benchmark.HasDevice()) {
    return kExitBadInput;
  }
  TRunController& controller = benchmark.Controller();
  TTerminalView view(controller, isatty(STDERR_FILENO) != 0);
  std::unique_ptr<TJsonReport> json;
  if (!jsonFile.isEmpty()) {
    json = std::make_unique<TJsonReport>(
        "taluvic-cli",
        TJsonReport::TAdapter{static_cast<int>(*choice.Adapter),
                              QString::fromStdString(adapter.Description),
                              QString::fromStdString(FormatUuid(adapter.DeviceIdentifier))},
        options.SampleSeconds, TALUVIC_VERSION);
  }
  // The results are on standard output whatever happens to the file.
  QObject::connect(&controller, &TRunController::SweepEnded, [&] {
    const TSweepResult& sweep = *controller.Result();
    int exitCode = kExitComplete;
    if (sweep.Status == TSweepStatus::Failed) {
      messages.Show("D3DError", sweep.Failure()->Message);
      exitCode = kExitFailed;
    } else if (sweep.Status == TSweepStatus::Stopped) {
      exitCode = InterruptRequested() ? kExitInterrupted : kExitFailed;
    }
    if (json) {
      const QString error = json->Write(jsonFile, sweep);
      if (!error.isEmpty()) {
        std::fprintf(stderr, "taluvic-cli: --json: cannot write '%s': %s\n",
                     options.JsonFile.c_str(), error.toStdString().c_str());
        exitCode = exitCode == kExitComplete ? kExitFailed : exitCode;
      }
    }
    app.exit(exitCode);
  });

  InstallInterruptHandler();
  QTimer poll;
  bool stopAsked = false;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (InterruptRequested() && !stopAsked) {
      stopAsked = true;
      view.ClearProgress();
      std::fputs("taluvic-cli: stopping after the current frame (Ctrl-C again to quit now)\n",
                 stderr);
      controller.Stop();
    }
    view.UpdateProgress();
  });
  poll.start(100);

  QTimer::singleShot(0, [&] {
    const std::string refusal =
        controller.Start(options.FrameWidth, options.FrameHeight, options.SizeText());
    if (!refusal.empty()) {
      std::fprintf(stderr, "taluvic-cli: --size: %s\n", refusal.c_str());
      app.exit(kExitBadInput);
    }
  });
  return app.exec();
}
