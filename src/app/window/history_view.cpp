// SPDX-License-Identifier: Apache-2.0
#include "history_view.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "report_actions.h"
#include "report_font.h"
#include "sweep_chart.h"
#include "sweep_report.h"

namespace {

QString Text(const std::vector<std::string>& lines) {
  QStringList text;
  for (const std::string& line : lines) {
    text << QString::fromStdString(line);
  }
  return text.join('\n');
}

// The report, and after it why the sweep failed, as the window said it when it ended.
std::vector<std::string> StoredReportLines(const TSweepResult& sweep,
                                           const std::string& decimalSeparator) {
  std::vector<std::string> lines = ReportLines(sweep, decimalSeparator);
  if (const TRunResult* failure = sweep.Failure()) {
    lines.push_back(std::string(FailureCaption(failure->Status)) + ": " + failure->Message);
  }
  return lines;
}

QPlainTextEdit* ReportText() {
  auto* text = new QPlainTextEdit;
  text->setFont(ReportFont());
  text->setReadOnly(true);
  text->setLineWrapMode(QPlainTextEdit::NoWrap);
  return text;
}

}  // namespace

THistoryView::THistoryView(TUserMessages& messages, TSweepHistory* history,
                           std::string decimalSeparator, QWidget* parent)
    : QWidget(parent),
      State(new QLabel),
      List(new QTreeWidget),
      Baseline(new QComboBox),
      CopyButton(new QPushButton("Copy report")),
      SaveButton(new QPushButton("Save JSON...")),
      Views(new QTabWidget),
      Report(ReportText()),
      Chart(new TSweepChart),
      Comparison(ReportText()),
      FMessages(messages),
      FHistory(history),
      FDecimalSeparator(std::move(decimalSeparator)) {
  List->setHeaderLabels({"Sweep", "Date (UTC)", "Adapter", "Frame size", "Status"});
  List->setRootIsDecorated(false);
  List->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  Views->addTab(Report, "Report");
  Views->addTab(Chart, "Chart");
  Views->addTab(Comparison, "Comparison");
  State->setWordWrap(true);

  auto* bar = new QHBoxLayout;
  bar->addWidget(new QLabel("Compare with:"));
  bar->addWidget(Baseline, 1);
  bar->addWidget(CopyButton);
  bar->addWidget(SaveButton);
  auto* chosen = new QWidget;
  auto* chosenLayout = new QVBoxLayout(chosen);
  chosenLayout->setContentsMargins(0, 0, 0, 0);
  chosenLayout->addLayout(bar);
  chosenLayout->addWidget(Views, 1);
  auto* splitter = new QSplitter(Qt::Vertical);
  splitter->addWidget(List);
  splitter->addWidget(chosen);
  splitter->setStretchFactor(1, 3);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(State);
  layout->addWidget(splitter, 1);

  connect(List, &QTreeWidget::currentItemChanged, this, &THistoryView::ShowChosen);
  connect(Baseline, &QComboBox::currentIndexChanged, this, &THistoryView::ShowComparison);
  connect(CopyButton, &QPushButton::clicked, this,
          [this] { CopyReport(ReportLines(*FChosen, FDecimalSeparator)); });
  connect(SaveButton, &QPushButton::clicked, this,
          [this] { SaveJsonAs(this, FMessages, *FChosen); });
  Refresh();
}

void THistoryView::Refresh() {
  const QSignalBlocker blockList(List);
  const QSignalBlocker blockBaseline(Baseline);
  List->clear();
  Baseline->clear();
  Baseline->addItem("no baseline", QVariant());
  if (!FHistory) {
    State->setText("No results store: the history is not kept.");
  } else {
    try {
      for (const TStoredSweep& sweep : FHistory->List()) {
        const QStringList columns{QString::number(sweep.Id), QString::fromStdString(sweep.Date),
                                  QString::fromStdString(sweep.Adapter),
                                  QString::fromStdString(sweep.SizeText),
                                  QString::fromStdString(sweep.Status)};
        auto* item = new QTreeWidgetItem(List, columns);
        item->setData(0, Qt::UserRole, QVariant::fromValue(sweep.Id));
        Baseline->addItem(columns.mid(0, 4).join("  "), QVariant::fromValue(sweep.Id));
      }
      State->clear();
    } catch (const TSweepHistoryError& error) {
      StoreFailed(error);
    }
  }
  State->setVisible(!State->text().isEmpty());
  // The newest sweep, shown at once: most often the one just measured.
  List->setCurrentItem(List->topLevelItem(0));
  ShowChosen();
}

void THistoryView::Keep(const TSweepResult& sweep) {
  if (!FHistory) {
    return;
  }
  try {
    FHistory->Add(sweep);
  } catch (const TSweepHistoryError& error) {
    StoreFailed(error);
    return;
  }
  Refresh();
}

void THistoryView::ShowChosen() {
  FChosen.reset();
  if (const QTreeWidgetItem* item = List->currentItem()) {
    try {
      FChosen = FHistory->Load(item->data(0, Qt::UserRole).toLongLong());
    } catch (const TSweepHistoryError& error) {
      StoreFailed(error);
    }
  }
  Report->setPlainText(FChosen ? Text(StoredReportLines(*FChosen, FDecimalSeparator)) : "");
  Chart->Show(FChosen);
  CopyButton->setEnabled(FChosen.has_value());
  SaveButton->setEnabled(FChosen.has_value());
  ShowComparison();
}

void THistoryView::ShowComparison() {
  const QVariant baseline = Baseline->currentData();
  const QTreeWidgetItem* item = List->currentItem();
  Comparison->clear();
  if (!FChosen || !item || !baseline.isValid()) {
    Comparison->setPlaceholderText("Choose a sweep, and a baseline to compare it with.");
    return;
  }
  try {
    Comparison->setPlainText(
        Text(FHistory->Compare(baseline.toLongLong(), item->data(0, Qt::UserRole).toLongLong())));
  } catch (const TSweepHistoryError& error) {
    StoreFailed(error);
  }
}

void THistoryView::StoreFailed(const TSweepHistoryError& error) {
  State->setText(QString("The results store is unavailable: ") + error.what());
  State->show();
  if (!FFailureShown) {
    FFailureShown = true;
    FMessages.Show("Results store", error.what());
  }
}
