// SPDX-License-Identifier: Apache-2.0
// What the window does with a sweep's report and result file, the current sweep's or a
// stored one's.
#pragma once

#include <string>
#include <vector>

#include "sweep_result.h"
#include "user_messages.h"

class QWidget;

void CopyReport(const std::vector<std::string>& lines);

// Writes the result file of `sweep` at `fileName`, as the terminal's --json would;
// returns the reason of a failure, empty on success.
std::string SaveJson(const std::string& fileName, const TSweepResult& sweep);

// Asks where to save the result file of `sweep` and writes it there; tells the user when
// it cannot.
void SaveJsonAs(QWidget* parent, TUserMessages& messages, const TSweepResult& sweep);
