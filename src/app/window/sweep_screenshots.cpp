#include "sweep_screenshots.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

#include "main_form.h"

void SaveScreenshotsAfterSweep(TMainForm& form, const QString& directory) {
  QObject::connect(
      &form.Benchmark().Controller(), &TRunController::SweepEnded, &form, [&form, directory] {
        // After the window's own handling of the end, so the pictures show all of it.
        QTimer::singleShot(0, &form, [&form, directory] {
          bool saved = form.Benchmark().Controller().Result()->Status == TSweepStatus::Complete;
          for (int tab = 0; tab < form.Tabs->count(); ++tab) {
            form.Tabs->setCurrentIndex(tab);
            QApplication::processEvents();
            const QString file =
                QDir(directory).filePath(form.Tabs->tabText(tab).toLower().remove('&') + ".png");
            if (!form.grab().save(file)) {
              std::fprintf(stderr, "taluvic: --screenshots: cannot write '%s'\n", qPrintable(file));
              saved = false;
            }
          }
          form.Tabs->setCurrentIndex(0);
          QApplication::exit(saved ? 0 : 1);
        });
      });
  QTimer::singleShot(0, form.Button1, &QPushButton::click);
}
