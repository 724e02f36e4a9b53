// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>

class TMainForm;

// Measures two sweeps in `form`, one after the other, and once the second has ended saves
// pictures of the window into `directory`: report.png (the Report tab), chart.png (the
// Chart tab: rates with their intervals), phases.png (the Chart tab: where each run's time
// went) and history.png (the History tab: the second sweep drawn against the first), then
// quits the application: 0 when both sweeps completed and every picture was saved.
void SaveScreenshotsAfterSweeps(TMainForm& form, const QString& directory);
