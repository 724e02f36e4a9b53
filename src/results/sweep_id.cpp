// SPDX-License-Identifier: Apache-2.0
#include "sweep_id.h"

#include <QUuid>
#include <cctype>
#include <charconv>
#include <string_view>

#include "text_table.h"
#include "utc_time.h"

namespace {

// The shortest text that reads back as `value`, the same on every machine.
std::string Exact(double value) {
  // The shortest form of a double takes at most 24 characters, so the buffer suffices and `ec` is
  // not looked at.
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end);
}

constexpr std::string_view kUuidShape = "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx";

// Checks `text` as a beginning of kUuidShape, so the empty text passes; callers wanting a whole
// UUID compare the length too.
bool UuidStart(const std::string& text, bool anyCase) {
  if (text.size() > kUuidShape.size()) {
    return false;
  }
  for (size_t k = 0; k < text.size(); ++k) {
    const char c =
        anyCase ? static_cast<char>(std::tolower(static_cast<unsigned char>(text[k]))) : text[k];
    const bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    // A dash must stand exactly where the shape has one: "3f2b9a1c-" passes, "3f2b9a1c4" fails at
    // k = 8.
    if (kUuidShape[k] == '-' ? c != '-' : !digit) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Hashes the measured facts into a version 5 UUID, so equal results get equal ids. Changing a
// field, its order, a separator or a placeholder changes the ids of sweeps already stored.
std::string StableSweepId(const TSweepResult& result) {
  // Any fixed UUID: the namespace of these names.
  static const QUuid kNamespace("6f0c2d8e-5a43-4b1e-9d6a-2b7e51c0a9f4");
  std::string name = result.StartTime ? UtcText(*result.StartTime) : "-";
  name += "\n" + (result.DurationSeconds ? Exact(*result.DurationSeconds) : "-");
  name += "\n" + result.SizeText() + "\n" + ScheduleText(result.Plan.Schedule());
  name += "\n" + result.Adapter.Name + "\n" + result.Adapter.Uuid;
  // A result without a host adds no lines here, unlike a host with missing facts, which adds "-"
  // and -1.
  if (result.Host) {
    const THostFacts& host = *result.Host;
    name += "\n" + host.Processor.value_or("-") + "\n" + host.Os.value_or("-") + "\n" +
            host.Kernel.value_or("-") + "\n" + std::to_string(host.MemoryBytes.value_or(-1));
  }
  for (const TRunResult& run : result.Runs) {
    name += "\n" + std::string(RunStatusName(run.Status));
    // Only the first SamplesDone entries count; 120 frames in 0.5 seconds add " 120/0.5".
    for (int32_t s = 0; s < run.SamplesDone; ++s) {
      name += " " + std::to_string(run.Samples[s].Frames) + "/" + Exact(run.Samples[s].Seconds);
    }
  }
  return QUuid::createUuidV5(kNamespace, QByteArray::fromStdString(name))
      .toString(QUuid::WithoutBraces)
      .toStdString();
}

bool IsSweepId(const std::string& text) {
  return text.size() == kUuidShape.size() && UuidStart(text, false);
}

bool IsSweepIdPrefix(const std::string& text) {
  return UuidStart(text, false);
}

bool IsUuid(const std::string& text) {
  return text.size() == kUuidShape.size() && UuidStart(text, true);
}

// Ids are joined unquoted, "{a,b}", and no ids give "{}".
std::string SweepIdArray(const std::vector<std::string>& ids) {
  std::string text = "{";
  for (const std::string& id : ids) {
    text += (text.size() > 1 ? "," : "") + id;
  }
  return text + "}";
}
