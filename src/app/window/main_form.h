#pragma once

#include <QWidget>
#include <memory>

#include "benchmark.h"
#include "report_follower.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;

// The benchmark's window: the frame-size list, Start and Stop, and the report.
// A close while measuring stops the sweep first and closes once it has ended.
class TMainForm : public QWidget {
 public:
  // Creates the device on `adapter` of `d3d` with the state every run relies on
  // (FormCreate). When it cannot be created the user has been told why and
  // Start stays disabled.
  TMainForm(TUserMessages& messages, ComPtr<IDirect3D9> d3d, UINT adapter, TSweepOptions options,
            QWidget* parent = nullptr);

  QPlainTextEdit* Memo1;
  QComboBox* ComboBox1;
  QPushButton* Button1;
  QPushButton* Button2;

  TBenchmark& Benchmark() { return *FBenchmark; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Button1Click();
  void Button2Click();
  void SetMeasuring(bool measuring);
  void AppendNewLines();
  void SweepEnded();

  TUserMessages& FMessages;
  std::unique_ptr<TBenchmark> FBenchmark;
  TReportFollower FReport;
};
