// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "sweep_history.h"
#include "user_messages.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TSweepChart;

// The History tab: the stored sweeps, newest first; the chosen one's report and chart,
// and its comparison with a baseline chosen from the same list; its report to the
// clipboard and its result file saved. Without a store, or when the store fails, it says
// so (the first failure also in a message box).
class THistoryView : public QWidget {
 public:
  // `history` may be null: there is no store.
  THistoryView(TUserMessages& messages, TSweepHistory* history, std::string decimalSeparator,
               QWidget* parent = nullptr);

  // Reads the list again.
  void Refresh();
  // Keeps a sweep that has ended, then shows the list with it.
  void Keep(const TSweepResult& sweep);

  QLabel* State;  // why there is no history, when there is none
  QTreeWidget* List;
  QComboBox* Baseline;
  QPushButton* CopyButton;
  QPushButton* SaveButton;
  QTabWidget* Views;
  QPlainTextEdit* Report;
  TSweepChart* Chart;
  QPlainTextEdit* Comparison;

 private:
  void ShowChosen();
  void ShowComparison();
  void StoreFailed(const TSweepHistoryError& error);

  TUserMessages& FMessages;
  TSweepHistory* FHistory;
  std::string FDecimalSeparator;
  std::optional<TSweepResult> FChosen;
  bool FFailureShown = false;
};
