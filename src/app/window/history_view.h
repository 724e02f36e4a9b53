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
// clipboard and its result file saved. With a fleet, a choice between this machine's
// sweeps and the fleet's. Without a store, or when the store fails, it says so (the first
// failure of this machine's store also in a message box; a fleet that cannot be read is
// told in the tab only, as it comes and goes).
class THistoryView : public QWidget {
 public:
  // `history` may be null: there is no store; `fleet` may be null: there is no fleet.
  THistoryView(TUserMessages& messages, TKeptHistory* history, std::string decimalSeparator,
               TSweepHistory* fleet = nullptr, QWidget* parent = nullptr);

  // Reads the list again.
  void Refresh();
  // Keeps a sweep that has ended, then shows this machine's list with it.
  void Keep(const TSweepResult& sweep);

  QComboBox* Source;  // "This machine" or "Fleet"; shown only with a fleet
  QLabel* State;      // why there is no history, when there is none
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
  // The history the list shows.
  TSweepHistory* Shown() const;

  TUserMessages& FMessages;
  TKeptHistory* FHistory;
  TSweepHistory* FFleet;
  std::string FDecimalSeparator;
  std::optional<TSweepResult> FChosen;
  bool FFailureShown = false;
};
