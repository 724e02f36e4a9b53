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

#include "printable_text.h"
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

THistoryView::THistoryView(TUserMessages& messages, TKeptHistory* history,
                           std::string decimalSeparator, TSweepHistory* fleet, QWidget* parent)
    : QWidget(parent),
      Source(new QComboBox),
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
      FFleet(fleet),
      FDecimalSeparator(std::move(decimalSeparator)) {
  Source->addItems({"This machine", "Fleet"});
  Source->setVisible(fleet != nullptr);
  List->setHeaderLabels({"Sweep", "Date (UTC)", "Adapter", "Frame size", "Status", "Host"});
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
  layout->addWidget(Source, 0, Qt::AlignLeft);
  layout->addWidget(State);
  layout->addWidget(splitter, 1);

  connect(Source, &QComboBox::currentIndexChanged, this, &THistoryView::Refresh);
  connect(List, &QTreeWidget::currentItemChanged, this, &THistoryView::ShowChosen);
  connect(Baseline, &QComboBox::currentIndexChanged, this, &THistoryView::ShowComparison);
  connect(CopyButton, &QPushButton::clicked, this,
          [this] { CopyReport(ReportLines(*FChosen, FDecimalSeparator)); });
  connect(SaveButton, &QPushButton::clicked, this,
          [this] { SaveJsonAs(this, FMessages, *FChosen); });
  Refresh();
}

TSweepHistory* THistoryView::Shown() const {
  return Source->currentIndex() == 1 ? FFleet : FHistory;
}

void THistoryView::Refresh() {
  const QSignalBlocker blockList(List);
  const QSignalBlocker blockBaseline(Baseline);
  List->clear();
  Baseline->clear();
  Baseline->addItem("no baseline", QVariant());
  if (!Shown()) {
    State->setText("No results store: the history is not kept.");
  } else {
    // Where the host comes from, said where it is shown.
    List->headerItem()->setToolTip(5, Shown()->NamesMachines()
                                          ? "The machine that pushed the sweep to the fleet"
                                          : "The processor: results name no machine");
    try {
      for (const TSweepLine& sweep : Shown()->List()) {
        const QString id = QString::fromStdString(sweep.Id);
        // Names from other machines may hold control characters: shown escaped.
        const QStringList columns{id.left(8),
                                  QString::fromStdString(sweep.Date),
                                  QString::fromStdString(Printable(sweep.Adapter)),
                                  QString("%1x%2").arg(sweep.FrameWidth).arg(sweep.FrameHeight),
                                  QString::fromStdString(Printable(sweep.Status)),
                                  QString::fromStdString(Printable(sweep.Host))};
        auto* item = new QTreeWidgetItem(List, columns);
        item->setData(0, Qt::UserRole, id);
        Baseline->addItem(columns.mid(0, 4).join("  "), id);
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
  {
    const QSignalBlocker blockSource(Source);
    Source->setCurrentIndex(0);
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
      FChosen = Shown()->Load(item->data(0, Qt::UserRole).toString().toStdString());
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
    Comparison->setPlainText(Text(Shown()->Compare(
        baseline.toString().toStdString(), item->data(0, Qt::UserRole).toString().toStdString())));
  } catch (const TSweepHistoryError& error) {
    StoreFailed(error);
  }
}

void THistoryView::StoreFailed(const TSweepHistoryError& error) {
  const bool fleet = Source->currentIndex() == 1;
  State->setText(
      QString(fleet ? "The fleet is unavailable: " : "The results store is unavailable: ") +
      error.what());
  State->show();
  if (!fleet && !FFailureShown) {
    FFailureShown = true;
    FMessages.Show("Results store", error.what());
  }
}
