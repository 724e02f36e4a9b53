// SPDX-License-Identifier: Apache-2.0
#include "sweep_screenshots.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <cstdio>
#include <functional>
#include <memory>

#include "history_view.h"
#include "main_form.h"
#include "sweep_chart.h"

namespace {

// The tabs of the window, by index.
constexpr int kReportTab = 0;
constexpr int kChartTab = 1;
constexpr int kHistoryTab = 2;
constexpr int kComparisonView = 2;  // in the History tab

}  // namespace

void SaveScreenshotsAfterSweeps(TMainForm& form, const QString& directory) {
  auto ended = std::make_shared<int>(0);
  // Queued: after the window's own handling of the end, so the pictures show all of it.
  QObject::connect(
      &form.Benchmark().Controller(), &TRunController::SweepEnded, &form,
      [&form, directory, ended] {
        const bool complete =
            form.Benchmark().Controller().Result()->Status == TSweepStatus::Complete;
        if (complete && ++*ended == 1) {
          form.Button1->click();
          return;
        }
        bool saved = complete;
        const auto save = [&](const QString& name, int tab, const std::function<void()>& set) {
          form.Tabs->setCurrentIndex(tab);
          set();
          QApplication::processEvents();
          const QString file = QDir(directory).filePath(name + ".png");
          if (!form.grab().save(file)) {
            std::fprintf(stderr, "taluvic: --screenshots: cannot write '%s'\n", qPrintable(file));
            saved = false;
          }
        };
        save("report", kReportTab, [] {});
        save("chart", kChartTab, [] {});
        save("phases", kChartTab,
             [&form] { form.Chart->Measure->setCurrentIndex(TSweepChart::kPhases); });
        form.Chart->Measure->setCurrentIndex(TSweepChart::kFrames);
        save("history", kHistoryTab, [&form] {
          // The newest sweep is shown; the oldest, last in the list, is its baseline.
          form.History->Baseline->setCurrentIndex(form.History->Baseline->count() - 1);
          form.History->Views->setCurrentIndex(kComparisonView);
        });
        form.Tabs->setCurrentIndex(kReportTab);
        QApplication::exit(saved ? 0 : 1);
      },
      Qt::QueuedConnection);
  QMetaObject::invokeMethod(form.Button1, "click", Qt::QueuedConnection);
}
