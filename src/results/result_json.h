// SPDX-License-Identifier: Apache-2.0
// The result file: a sweep's record as JSON and back, every schema version this program
// reads (1 to 3). Numbers are JSON numbers, whatever the locale. Reading checks every
// field (its type, its range, the tests and runs against the plan), so that a record read
// is one this program could have written.
#pragma once

#include <QJsonObject>
#include <optional>
#include <string>
#include <string_view>

#include "sweep_result.h"

// Schema 2: the program, the sweep's status, start and duration, its frame size, sample
// length and schedule, whether runs were checked, the adapter and its driver, the host;
// per test every run with its status, its rate, samples and candidate samples per second
// when measured, its check when checked and its error when it failed; the block scores
// and the total of what completed. Schema 3 adds the sweep's id; per measured run its
// calibration, an interval of its rate and, per sample, what the machine did during it; an
// interval of each total. A calibration's filter speed came later within schema 3: an
// optional field, which earlier readers pass over. Intervals are found from the samples
// when written and only checked when read. A record read from a file of an older schema is
// written as that schema. A field the record lacks is left out.
std::string ResultToJson(const TSweepResult& result);
// The same record as an object, for a document that embeds it (the web's).
QJsonObject ResultJsonObject(const TSweepResult& result);

struct TResultRead {
  std::optional<TSweepResult> Result;
  std::string Error;  // when Result is empty: what is wrong, in words for the user
};

TResultRead ResultFromJson(std::string_view json);
