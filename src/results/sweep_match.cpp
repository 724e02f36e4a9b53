// SPDX-License-Identifier: Apache-2.0
#include "sweep_match.h"

#include "frame_size.h"
#include "printable_text.h"
#include "text_table.h"

// Builds the key that picks out comparable sweeps and puts it into words: the history key is the
// plain one with the measurement settings added, while the plain key leaves them unset so that
// they are not compared.
TSweepMatch MatchOf(const TSweepResult& result) {
  return {result.Adapter.Name, result.Adapter.Uuid, result.FrameWidth, result.FrameHeight,
          result.Plan.Schedule()};
}

TSweepMatch HistoryMatchOf(const TSweepResult& result) {
  TSweepMatch match = MatchOf(result);
  match.Settings = TSweepSettings{result.SampleSeconds, result.SlowdownPercent, result.Verified};
  return match;
}

std::string MatchWords(const TSweepMatch& match) {
  return "of " + Printable(match.AdapterName) + " at " +
         FrameSizeText(match.FrameWidth, match.FrameHeight) + " with the tests " +
         ScheduleText(match.Schedule);
}
