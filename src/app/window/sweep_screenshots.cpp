// SPDX-License-Identifier: Apache-2.0
#include "sweep_screenshots.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <cstdio>

#include "main_form.h"

// Connects a handler to the sweep's end and only then queues the click that starts it, so the end
// cannot be missed. The handler visits each tab, saves a grab of the whole form, returns to the
// first tab and exits the event loop with the outcome.
void SaveScreenshotsAfterSweep(TMainForm& form, const QString& directory) {
  // Queued: after the window's own handling of the end, so the pictures show all of it.
  QObject::connect(
      &form.Benchmark().Controller(), &TRunController::SweepEnded, &form,
      [&form, directory] {
        bool saved = form.Benchmark().Controller().Result()->Status == TSweepStatus::Complete;
        for (int tab = 0; tab < form.Tabs->count(); ++tab) {
          form.Tabs->setCurrentIndex(tab);
          // Lets the newly chosen tab handle its pending layout and paint events before the grab.
          QApplication::processEvents();
          const QString file =
              QDir(directory).filePath(form.Tabs->tabText(tab).toLower().remove('&') + ".png");
          if (!form.grab().save(file)) {
            std::fprintf(stderr, "taluvic: --screenshots: cannot write '%s'\n", qPrintable(file));
            // The remaining tabs are still saved; only the exit code changes.
            saved = false;
          }
        }
        form.Tabs->setCurrentIndex(0);
        QApplication::exit(saved ? 0 : 1);
      },
      Qt::QueuedConnection);
  QMetaObject::invokeMethod(form.Button1, "click", Qt::QueuedConnection);
}
