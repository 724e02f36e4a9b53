// A sweep's result as the JSON result file (schema 2) carries it, in plain C++: what the
// store decomposes into rows, what a comparison reads, what an export writes back.
// Every optional member is a field a document may leave out (not measured, not verified,
// not known to the program that wrote it).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TResultSample {
  int64_t Frames = 0;
  double Seconds = 0.0;
  double Fps = 0.0;
  bool operator==(const TResultSample&) const = default;
};

struct TResultVerification {
  double WorstDifference = 0.0;
  int64_t SamplesCompared = 0;
  bool operator==(const TResultVerification&) const = default;
};

struct TResultRun {
  int32_t R = 0;
  int32_t T = 0;
  std::string Status;  // "measured", "stopped", "failed", "wrong output", "not run"
  std::optional<double> Fps;
  std::optional<double> CandidatesPerSecond;
  std::vector<TResultSample> Samples;
  std::optional<TResultVerification> Verification;
  std::optional<std::string> Error;
  std::optional<std::string> Message;
  bool operator==(const TResultRun&) const = default;
};

struct TResultScore {
  double Score = 0.0;
  int64_t Rounded = 0;
  bool operator==(const TResultScore&) const = default;
};

struct TResultBlockScore {
  int32_t T = 0;
  TResultScore Score;
  bool operator==(const TResultBlockScore&) const = default;
};

struct TResultTest {
  std::string Name;
  int32_t CatalogueRow = 0;
  std::vector<TResultRun> Runs;
  std::vector<TResultBlockScore> BlockScores;
  std::optional<TResultScore> TotalScore;  // only once every run of the test is measured
  bool operator==(const TResultTest&) const = default;
};

struct TResultAdapter {
  std::optional<int64_t> Index;
  std::string Name;
  std::optional<std::string> Type;
  std::optional<int64_t> VendorId;
  std::optional<int64_t> DeviceId;
  std::optional<std::string> DriverName;
  std::optional<std::string> DriverVersion;
  std::optional<std::string> ApiVersion;
  std::string Uuid;
  bool operator==(const TResultAdapter&) const = default;
};

struct TResultHost {
  std::optional<std::string> Processor;
  std::optional<int64_t> LogicalCores;
  std::optional<int64_t> MemoryBytes;
  std::optional<std::string> Os;
  std::optional<std::string> Kernel;
  bool operator==(const TResultHost&) const = default;
};

struct TResultDocument {
  int32_t SchemaVersion = 2;
  std::string Program;
  std::string Version;
  std::string Status;  // "complete", "stopped", "failed"
  std::optional<std::string> Error;
  std::optional<std::string> StartTime;  // UTC, "2026-12-15T08:10:00Z"
  std::optional<double> DurationSeconds;
  int32_t FrameWidth = 0;
  int32_t FrameHeight = 0;
  std::optional<double> SampleSeconds;
  std::optional<bool> Verified;
  std::vector<int32_t> Schedule;  // catalogue rows, in the order the tests ran
  TResultAdapter Adapter;
  std::optional<TResultHost> Host;
  std::vector<TResultTest> Tests;
  bool operator==(const TResultDocument&) const = default;

  bool AnyMeasured() const;
  std::string SizeText() const;  // "720x480"
};

std::string ScheduleText(const std::vector<int32_t>& schedule);  // "1,2,3"
