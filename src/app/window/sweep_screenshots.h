// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>

class TMainForm;

// Starts the sweep in `form` and, once it has ended, saves a picture of the window with
// each of its tabs in front into `directory` (report.png, chart.png, history.png), then
// quits the application: 0 when every picture was saved and the sweep completed.
void SaveScreenshotsAfterSweep(TMainForm& form, const QString& directory);
