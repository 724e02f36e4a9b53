// SPDX-License-Identifier: Apache-2.0
#include "sweep_match.h"

#include "frame_size.h"
#include "printable_text.h"
#include "text_table.h"

TSweepMatch MatchOf(const TSweepResult& result) {
  return {result.Adapter.Name, result.Adapter.Uuid, result.FrameWidth, result.FrameHeight,
          result.Plan.Schedule()};
}

std::string MatchWords(const TSweepMatch& match) {
  return "of " + Printable(match.AdapterName) + " at " +
         FrameSizeText(match.FrameWidth, match.FrameHeight) + " with the tests " +
         ScheduleText(match.Schedule);
}
