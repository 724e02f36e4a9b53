// SPDX-License-Identifier: Apache-2.0
#include "versus_output.h"

#include <cstdio>

#include "comparison_table.h"
#include "exit_status.h"
#include "paired_comparison.h"

namespace {

// Prints the comparison of two adapters' sweeps and words the names that tell them apart. Headings
// and table labels both take the index from here, with "?" for an adapter that has none. The table
// goes to standard output and a slowdown line to standard error. Lost output ends the printing at
// once and decides the exit status.
std::string IndexText(const TAdapterFacts& adapter) {
  return adapter.Index ? std::to_string(*adapter.Index) : std::string("?");
}

// "adapter 2 (llvmpipe (LLVM 15.0.6, 256 bits))"
std::string SideName(const TAdapterFacts& adapter) {
  return "adapter " + IndexText(adapter) + " (" + adapter.Name + ")";
}

}  // namespace

std::string SideHeading(const TAdapterFacts& adapter) {
  std::string heading = "Adapter " + IndexText(adapter) + ": " + adapter.Name;
  if (adapter.DriverVersion) {
    heading += ", " + *adapter.DriverVersion;
  }
  return heading + ", " + adapter.Uuid;
}

int PrintPairedComparison(TStandardOutput& output, const TSweepResult& baseline,
                          const TSweepResult& current, std::span<const TBlockPairs> pairs,
                          double tolerancePercent) {
  // Without a measured run on each side there are no pairs to judge, so nothing is printed and
  // this counts as complete.
  if (!baseline.AnyMeasured() || !current.AnyMeasured()) {
    return kExitComplete;
  }
  const TComparison comparison = ComparePaired(baseline, current, pairs, tolerancePercent);
  if (!output.Write("\n")) {
    return OutputStatus(output);
  }
  for (const std::string& line :
       ComparisonLines(comparison, SideName(baseline.Adapter), SideName(current.Adapter))) {
    if (!output.Write(line + "\n")) {
      return OutputStatus(output);
    }
  }
  if (FoundSlowdown(comparison)) {
    std::fprintf(stderr, "taluvic-cli: %s\n", SlowdownLine(comparison).c_str());
    return kExitSlowerThanBaseline;
  }
  return kExitComplete;
}
