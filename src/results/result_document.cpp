/*
 * Tells whether a result document holds a measured run, and puts its frame size and schedule into
 * text.
 */
#include "result_document.h"

bool TResultDocument::AnyMeasured() const {
  for (const TResultTest& test : Tests) {
    for (const TResultRun& run : test.Runs) {
      if (run.Status == "measured") {
        return true;
      }
    }
  }
  return false;
}

std::string TResultDocument::SizeText() const {
  return std::to_string(FrameWidth) + "x" + std::to_string(FrameHeight);
}

std::string ScheduleText(const std::vector<int32_t>& schedule) {
  std::string text;
  for (const int32_t row : schedule) {
    // The comma goes before each row but the first, so none is left at the end.
    text += (text.empty() ? "" : ",") + std::to_string(row);
  }
  return text;
}
