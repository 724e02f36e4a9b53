// SPDX-License-Identifier: Apache-2.0
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "benchmark.h"
#include "cli_options.h"
#include "csv_tables.h"
#include "d3d9/adapter_choice.h"
#include "exit_status.h"
#include "interrupt.h"
#include "limits_summary.h"
#include "phase_summary.h"
#include "repeat_summary.h"
#include "report_format.h"
#include "result_file.h"
#include "result_saver.h"
#include "results_commands.h"
#include "results_path.h"
#include "sample_spread.h"
#include "standard_output.h"
#include "stderr_messages.h"
#include "sweep_report.h"
#include "sweep_trust.h"
#include "terminal_view.h"
#include "versus_output.h"

namespace {

// The checks run in order of precedence: a failed sweep outranks a signal, and a signal outranks
// lost output. A sweep stopped by SIGINT while standard output is also gone therefore reports the
// signal. A sweep stopped without a signal, with output intact, falls to the last line and counts
// as failed.
int SweepStatus(const TSweepResult& sweep, int signalNumber, const TStandardOutput& output) {
  if (sweep.Status == TSweepStatus::Failed) {
    return kExitFailed;
  }
  // Both conditions matter: a signal that came too late to stop anything leaves the status
  // Complete, and the sweep is then judged as if no signal had come.
  if (sweep.Status == TSweepStatus::Stopped && signalNumber != 0) {
    return EndedBySignal(signalNumber);
  }
  if (output.Error() != 0) {
    return OutputStatus(output);
  }
  return sweep.Status == TSweepStatus::Complete ? kExitComplete : kExitFailed;
}

// Expects a real signal number, not the 0 that stands for none. SIGTERM, for instance, gives its
// system description followed by ": stopping after the current frame".
std::string StopNote(int signalNumber) {
  if (signalNumber == SIGINT) {
    return "stopping after the current frame (Ctrl-C again to quit now)";
  }
  return std::string(strsignal(signalNumber)) + ": stopping after the current frame";
}

}  // namespace

// The work goes from cheap to costly: options and paths are checked, commands that measure nothing
// return, then the device layer starts and the event loop runs the sweep. The handlers connected
// below capture main's locals by reference, so whatever they use must be declared in main itself
// and live until exec returns.
int main(int argc, char** argv) {
  // Before anything else: from here on a signal stops the sweep, it never ends the process
  // unheard.
  TSignalWatch signalWatch;
  TStandardOutput output;

  const TCliParse parse = ParseCliOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parse.Options) {
    std::fprintf(stderr, "%s\n", parse.Error.c_str());
    return kExitBadInput;
  }
  const TCliOptions& options = *parse.Options;
  if (options.Help) {
    output.Write(CliUsage());
    return OutputStatus(output);
  }
  if (options.Version) {
    output.Write("taluvic-cli " TALUVIC_VERSION "\n");
    return OutputStatus(output);
  }
  // Refused before the sweep, not after minutes of measuring.
  std::shared_ptr<TResultFile> resultFile;
  // The file is held by a shared pointer because the saver's last words keep their own copy of it
  // and may run on the signal thread. Without --json the pointer stays null, and later code tests
  // for that.
  if (!options.JsonFile.empty() && !options.ListAdapters) {
    resultFile = std::make_shared<TResultFile>(options.JsonFile);
    if (const std::string refusal = resultFile->Refusal(); !refusal.empty()) {
      std::fprintf(stderr, "taluvic-cli: --json: %s\n", refusal.c_str());
      return kExitBadInput;
    }
  }
  // A FIFO would block the store's opener after the sweep, until a writer came.
  const std::string storePath =
      options.ResultsDb.empty() ? DefaultResultsPath() : options.ResultsDb;
  // The path is examined even with --list-adapters, but a problem is then ignored, since listing
  // returns before any store is opened.
  if (const std::string problem = StorePathProblem(storePath);
      !problem.empty() && !options.ListAdapters) {
    std::fprintf(stderr, "taluvic-cli: --results-db: %s\n", problem.c_str());
    return kExitBadInput;
  }
  // A status of any value, 0 included, ends the program here; only an empty optional goes on to a
  // sweep. As this comes before Direct3DCreate9, stored results can be read on a machine without a
  // usable device.
  if (const std::optional<int> status = RunResultsCommand(options, output, resultFile.get())) {
    return *status;
  }

  QCoreApplication app(argc, argv);
  auto d3d = ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
  if (!d3d) {
    std::fprintf(stderr, "taluvic-cli: the device layer could not be started\n");
    return kExitNoAdapter;
  }
  if (const std::string note = NoVulkanNote(*d3d); !note.empty()) {
    std::fprintf(stderr, "taluvic-cli: note: %s\n", note.c_str());
  }
  // Placed before the test for an empty adapter list, so that the listing still works when no
  // adapter can run the benchmark, which is when the message below sends the user to it.
  if (options.ListAdapters) {
    for (const std::string& line : FormatAdapterList(*d3d)) {
      output.Write(line + "\n");
    }
    return OutputStatus(output);
  }

  const std::vector<D3DADAPTER_IDENTIFIER9> adapters = GetAdapterIdentifiers(*d3d);
  if (adapters.empty()) {
    std::fprintf(
        stderr, "taluvic-cli: no adapter can run the benchmark; see taluvic-cli --list-adapters\n");
    return kExitNoAdapter;
  }
  // The choice is an index into `adapters`, and the same index is later given to TBenchmark, so
  // the list must not be reordered or filtered in between.
  const AdapterChoice choice = ChooseAdapter(adapters, options.Adapter);
  if (!choice.Adapter) {
    std::fprintf(stderr, "taluvic-cli: --adapter: %s; see taluvic-cli --list-adapters\n",
                 choice.Error.c_str());
    return kExitBadInput;
  }
  std::optional<UINT> versus;
  if (!options.Versus.empty()) {
    const AdapterChoice versusChoice = ChooseAdapter(adapters, options.Versus);
    if (!versusChoice.Adapter) {
      std::fprintf(stderr, "taluvic-cli: --versus: %s; see taluvic-cli --list-adapters\n",
                   versusChoice.Error.c_str());
      return kExitBadInput;
    }
    versus = versusChoice.Adapter;
  }
  // The chosen adapter comes first and the --versus one second, so the notes below cover both
  // sides in that order.
  std::vector<UINT> sides{*choice.Adapter};
  if (versus) {
    sides.push_back(*versus);
  }
  for (const UINT side : sides) {
    const D3DADAPTER_IDENTIFIER9& adapter = adapters[side];
    if (IsCpuAdapter(adapter)) {
      std::fprintf(stderr, "taluvic-cli: note: %s\n", NotAGpuNote(adapter).c_str());
    }
    if (adapter.SlowdownPercent) {
      const std::string device =
          adapter.Kind == D3DADAPTERKIND::Processor
              ? "the CPU device"
              : "adapter " + std::to_string(side) + " (" + adapter.Description + ")";
      std::fprintf(stderr,
                   "taluvic-cli: note: TALUVIC_SLOWDOWN=%s: %s filters %g%% of every pass's rows "
                   "once more; the sweep records it\n",
                   std::getenv("TALUVIC_SLOWDOWN"), device.c_str(), *adapter.SlowdownPercent);
    }
  }

  TStderrMessages messages("taluvic-cli: ");
  const TSweepOptions sweepOptions{.Program = "taluvic-cli",
                                   .Schedule = options.Tests,
                                   .SampleSeconds = options.SampleSeconds,
                                   .DecimalSeparator = SystemDecimalSeparator(),
                                   .Verify = options.Verify};
  // The two constructors differ only in the second adapter; `versus` is dereferenced only in the
  // branch where it is set.
  std::unique_ptr<TBenchmark> bench =
      versus ? std::make_unique<TBenchmark>(messages, d3d, *choice.Adapter, *versus, sweepOptions)
             : std::make_unique<TBenchmark>(messages, d3d, *choice.Adapter, sweepOptions);
  TBenchmark& benchmark = *bench;
  if (!benchmark.HasDevice()) {
    return kExitNoAdapter;
  }
  TRunController& controller = benchmark.Controller();
  // The sweep should it end before its first run: stopped, nothing measured.
  TSweepResult unstarted = controller.NewRecord(options.FrameWidth, options.FrameHeight);
  unstarted.Status = TSweepStatus::Stopped;
  // From here a signal writes the file as it stands, also while the baseline is read.
  std::optional<TResultSaver> saver;
  if (resultFile) {
    // The saver gets the signal watch because it replaces the last words as the sweep goes on. The
    // watch is declared first in main and so outlives it.
    saver.emplace(resultFile, signalWatch);
    // If a file was already at the path, this sets no last words, because nothing is measured yet:
    // a signal now leaves the old file alone. With a new path, it would write the unstarted
    // record.
    saver->Prepare(unstarted);
  }
  TCliResults results(options, output, unstarted);
  // The text already carries the program name and the option, so it is printed without a prefix.
  if (!results.Error().empty()) {
    std::fprintf(stderr, "%s\n", results.Error().c_str());
    return kExitBadInput;
  }
  // From the end of the sweep on (before the view prints it) a signal ends the program.
  QObject::connect(&controller, &TRunController::SweepEnded,
                   [&] { signalWatch.SetSweeping(false); });
  // The file takes a run before the view prints it: a second signal may end the process
  // between the two.
  QObject::connect(&controller, &TRunController::RunEnded, [&] {
    if (saver) {
      saver->Save(*controller.Result());
    }
  });
  // Qt runs directly connected slots in the order of connection. Building the view above the two
  // connections would let it print before the sweeping flag is lowered and before the run is
  // saved.
  TTerminalView view(controller, output, isatty(STDERR_FILENO) != 0, !options.Csv);
  // With --repeat: the sweeps so far, and whether a comparison found one slower.
  std::vector<TSweepResult> sweeps;
  bool foundSlower = false;
  const auto start = [&] {
    // Before Start: a sweep that fails at its first run has ended when Start returns.
    signalWatch.SetSweeping(true);
    // The number of finished sweeps serves as the zero-based repetition: with --repeat 3 and one
    // sweep done it is 1, and the heading reads "Sweep 2 of 3".
    const auto repetition = static_cast<int32_t>(sweeps.size());
    std::vector<int32_t> order = RepetitionOrder(controller.Plan(), repetition);
    view.SetSweepNumber(repetition + 1, options.Repeat);
    if (options.Repeat > 1 && !options.Csv) {
      // Found by comparing with the first repetition's order, not from the number being odd, so a
      // plan that reads the same both ways is not announced as reversed. It must be worked out
      // before `order` is moved from below.
      const bool reversed = order != RepetitionOrder(controller.Plan(), 0);
      output.Write("Sweep " + std::to_string(repetition + 1) + " of " +
                   std::to_string(options.Repeat) +
                   (reversed ? " (its runs measured in reverse order)" : "") + "\n");
    }
    return controller.Start(options.FrameWidth, options.FrameHeight, std::move(order));
  };
  // What the machine did, on standard error after each side's report.
  const auto notes = [](const TSweepResult& sweep, const std::string& limitsProblem) {
    // Each of these helpers returns an empty line when it has nothing to tell. All of it goes to
    // standard error, which keeps --csv output a plain table.
    if (const std::string spread = SampleSpreadLine(sweep); !spread.empty()) {
      std::fprintf(stderr, "taluvic-cli: %s\n", spread.c_str());
    }
    if (const std::string trust = SweepTrustLine(sweep); !trust.empty()) {
      std::fprintf(stderr, "taluvic-cli: %s\n", trust.c_str());
    }
    if (const std::string phases = PhaseSharesLine(sweep); !phases.empty()) {
      std::fprintf(stderr, "taluvic-cli: %s\n", phases.c_str());
    }
    if (const std::string limits = LimitSharesLine(sweep); !limits.empty()) {
      std::fprintf(stderr, "taluvic-cli: %s\n", limits.c_str());
    }
    if (!limitsProblem.empty()) {
      std::fprintf(stderr, "taluvic-cli: this device's limits were not measured: %s\n",
                   limitsProblem.c_str());
    }
  };
  // The first status other than complete is kept; later steps replace only a complete one. A
  // slower result is held apart in `foundSlower`, so it does not end the repetitions: if sweep 1
  // of 3 is slower, sweeps 2 and 3 still run.
  QObject::connect(&controller, &TRunController::SweepEnded, [&] {
    const TSweepResult& sweep = *controller.Result();
    notes(sweep, controller.LimitsProblem(0));
    // A lost device was told when it was lost.
    if (sweep.Status == TSweepStatus::Failed && !sweep.Failure()->DeviceLost()) {
      const TRunResult& failure = *sweep.Failure();
      messages.Show(FailureCaption(failure.Status), failure.Message);
    }
    int status = SweepStatus(sweep, signalWatch.Received(), output);
    // SaveLast stands before the status test so that the final document is also written for a
    // failed or stopped sweep; with the operands swapped, it would be skipped for those.
    if (saver && !saver->SaveLast(sweep) && status == kExitComplete) {
      status = kExitFailed;
    }
    // The comparison's table, when there is one, holds the sweep's rates.
    if (options.Csv && options.Compare.empty()) {
      TCsvRows rows = SweepCsv(sweep);
      // `sweeps` does not hold this sweep yet, so it is empty only for the first one. Later sweeps
      // drop their first row, the header, and the whole output reads as one table.
      output.Write(CsvText(sweeps.empty() ? rows : TCsvRows(rows.begin() + 1, rows.end())));
    }
    const int comparison = results.AfterSweep(sweep);
    foundSlower = foundSlower || comparison == kExitSlowerThanBaseline;
    if (comparison != kExitComplete && comparison != kExitSlowerThanBaseline &&
        status == kExitComplete) {
      status = comparison;
    }
    if (const TSweepResult* other = controller.VersusResult()) {
      if (!output.Write("\n" + SideHeading(other->Adapter) + "\n")) {
        // exit only tells the event loop to end and does not leave this handler. Without the
        // return, the code would run on to the other exit call below.
        app.exit(OutputStatus(output));
        return;
      }
      for (const std::string& line : ReportLines(*other, SystemDecimalSeparator())) {
        if (!output.Write(line + "\n")) {
          app.exit(OutputStatus(output));
          return;
        }
      }
      notes(*other, controller.LimitsProblem(1));
      results.AfterSweep(*other);
      const int paired = PrintPairedComparison(output, sweep, *other, controller.Pairs(),
                                               options.TolerancePercent);
      foundSlower = paired == kExitSlowerThanBaseline;
      if (paired != kExitComplete && paired != kExitSlowerThanBaseline && status == kExitComplete) {
        status = paired;
      }
    }
    // Added before the count is tested: with --repeat 3 the sizes 1 and 2 start another sweep and
    // 3 does not. A sweep that ended early is added too, and so appears in the summary.
    sweeps.push_back(sweep);
    if (status == kExitComplete && static_cast<int32_t>(sweeps.size()) < options.Repeat) {
      // Once this signal's handlers are done: the next sweep starts afresh.
      QTimer::singleShot(0, [&] {
        // This runs after the handler has returned, so it may use main's locals but not `sweep` or
        // `status`.
        if (options.Csv || output.Write("\n")) {
          start();
        } else {
          app.exit(OutputStatus(output));
        }
      });
      return;
    }
    if (options.Repeat > 1 && !options.Csv && output.Error() == 0) {
      output.Write("\n");
      for (const std::string& line : RepeatSummaryLines(sweeps)) {
        output.Write(line + "\n");
      }
      if (status == kExitComplete) {
        status = OutputStatus(output);
      }
    }
    // A slowdown decides the exit status only when nothing else went wrong.
    app.exit(status == kExitComplete && foundSlower ? kExitSlowerThanBaseline : status);
  });

  QTimer poll;
  bool stopAsked = false;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // The watch's thread only records the signal; the controller is stopped from here, on the main
    // thread. `stopAsked` keeps the note and the stop to one time, as the recorded number stays
    // set on every later tick.
    if (const int signalNumber = signalWatch.Received(); signalNumber != 0 && !stopAsked) {
      stopAsked = true;
      view.ClearProgress();
      std::fprintf(stderr, "taluvic-cli: %s\n", StopNote(signalNumber).c_str());
      controller.Stop();
    }
    view.UpdateProgress();
  });
  poll.start(100);

  // Deferred until the event loop runs, because app.exit has no effect before exec, and a sweep
  // that fails at its first run ends inside start.
  QTimer::singleShot(0, [&] {
    if (versus && !output.Write(SideHeading(benchmark.KernelPass().Adapter()) + "\n")) {
      app.exit(OutputStatus(output));
      return;
    }
    const std::string refusal = start();
    if (!refusal.empty()) {
      // start has already raised the flag. Left up, it would make the next signal be recorded
      // instead of ending the program.
      signalWatch.SetSweeping(false);
      std::fprintf(stderr, "taluvic-cli: --size: %s\n", refusal.c_str());
      app.exit(kExitBadInput);
    }
  });
  return app.exec();
}
