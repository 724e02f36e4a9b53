// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "fleet_view.h"
#include "local_view.h"
#include "user_messages.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TComparisonChart;
class TSweepChart;

// The History tab: the stored sweeps, newest first; the chosen one's report and chart,
// and its comparison with a baseline chosen from the same list, drawn and as a table; its report to
// the clipboard and its result file saved. With a fleet, a choice between this machine's sweeps and
// the fleet's, the newest kFleetSweeps of it. Without a store, or when the store fails, it says so
// in the terminal's words (the first failure of this machine's store also in a message box; a fleet
// that cannot be read is told in the tab only, as it comes and goes).
class THistoryView : public QWidget {
 public:
  static constexpr int32_t kFleetSweeps = 1000;

  // `storePath`: the results store the terminal keeps its sweeps in too, none when there is
  // no store (empty: there is no data directory, and the tab says so); `fleetUrl`: the
  // fleet's server, none when there is no fleet. Each is read when the tab shows it; the
  // window waits a few seconds at most for a server that does not answer.
  THistoryView(TUserMessages& messages, std::optional<std::string> storePath,
               std::string decimalSeparator, std::optional<std::string> fleetUrl = std::nullopt,
               QWidget* parent = nullptr);

  // Reads the list again.
  void Refresh();
  // Keeps a sweep that has ended, then shows this machine's list with it. A sweep in which
  // nothing was measured is not kept, as in the terminal.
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
  TComparisonChart* ComparisonChart;  // the comparison drawn, above its table
  QPlainTextEdit* Comparison;

 private:
  void ShowChosen();
  void ShowComparison();
  void StoreFailed(const std::string& error);
  bool FleetShown() const;
  // `read` of the view the list shows, opened when it is not; a failure is a TStoreError
  // that says what could not be read ("cannot read the results store ...").
  template <typename Read>
  auto Reading(Read read);

  TUserMessages& FMessages;
  std::optional<std::string> FStorePath;
  std::optional<std::string> FFleetUrl;
  std::optional<TLocalView> FLocal;
  std::optional<TFleetView> FFleet;
  std::string FDecimalSeparator;
  std::optional<TSweepResult> FChosen;
  bool FFailureShown = false;
};
