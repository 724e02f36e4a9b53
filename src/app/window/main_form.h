// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "benchmark.h"
#include "report_follower.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TAdapterChooser;
class THistoryView;
class TSweepChart;
class TSweepProgress;

// The benchmark's window. The top row keeps the design's frame-size list, Start and Stop,
// with the adapter chooser between them; under it a note on the choices, then the report and
// the chart of the sweep and the history of stored sweeps, and the progress at the foot.
// A close while measuring stops the sweep first and closes once it has ended.
class TMainForm : public QWidget {
 public:
  // Opens the device on the adapter chosen last time, or on `adapter`, with the state
  // every run relies on (FormCreate). When it cannot be created the user has been told
  // why and Start stays disabled. Every sweep that ends is kept in the results store at
  // `storePath`, when given; the History tab also shows the sweeps of the fleet's server at
  // `fleetUrl`, when given (see THistoryView).
  TMainForm(TUserMessages& messages, ComPtr<IDirect3D9> d3d, UINT adapter, TSweepOptions options,
            std::optional<std::string> storePath = std::nullopt,
            std::optional<std::string> fleetUrl = std::nullopt, QWidget* parent = nullptr);

  QPlainTextEdit* Memo1;
  QComboBox* ComboBox1;  // the two presets, then "Custom"
  QPushButton* Button1;
  QPushButton* Button2;
  QLineEdit* CustomSize;  // WxH, when ComboBox1 says "Custom"
  TAdapterChooser* AdapterChooser;
  QLabel* Note;  // what the user should know before Start: no Vulkan, not a GPU, a size refused
  QTabWidget* Tabs;
  QPushButton* CopyButton;  // the current sweep's report
  QPushButton* SaveButton;  // its result file
  TSweepChart* Chart;
  THistoryView* History;
  TSweepProgress* Progress;

  TBenchmark& Benchmark() { return *FBenchmark; }

 private:
  // The frame size chosen, or why there is none.
  struct TFrameChoice {
    int32_t Width = 0;
    int32_t Height = 0;
    std::string Error;  // when no size is chosen
  };

  QWidget* CreateTopRow();
  QWidget* CreateReportPage();
  void RestoreChoices(UINT adapter);
  // Makes the benchmark anew on `adapter`: the device, the kernel pass, the controller.
  void CreateBenchmark(UINT adapter);
  void AdapterChanged();
  void SizeChanged();
  TFrameChoice ChosenSize() const;
  void UpdateNote();
  void Button1Click();
  void Button2Click();
  void SetMeasuring(bool measuring);
  void AppendNewLines();
  void ShowChart();
  void SweepEnded();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  TUserMessages& FMessages;
  ComPtr<IDirect3D9> FD3D;
  TSweepOptions FOptions;
  std::unique_ptr<TBenchmark> FBenchmark;
  TReportFollower FReport;
};
