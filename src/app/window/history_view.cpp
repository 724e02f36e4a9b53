// SPDX-License-Identifier: Apache-2.0
#include "history_view.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "comparison_chart.h"
#include "frame_size.h"
#include "printable_text.h"
#include "report_actions.h"
#include "report_font.h"
#include "stored_comparison.h"
#include "sweep_chart.h"
#include "sweep_report.h"

namespace {

using namespace std::chrono_literals;

// At most this for connecting to the fleet and for each statement: the window waits for it.
constexpr std::chrono::milliseconds kFleetStep = 3s;

// Said when a store path is given but empty, both on reading and on keeping a sweep.
const char* const kNoDataDirectory = "no data directory: set XDG_DATA_HOME or HOME";

// The leading space belongs to the result, so that an empty path leaves no gap before the colon in
// "cannot read the results store: ...".
std::string Quoted(const std::string& path) {
  return path.empty() ? "" : " '" + path + "'";
}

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

// Makes `text` as tall as its lines, or as one line when it has none.
void FitHeight(QPlainTextEdit& text) {
  const int lines = std::max(1, text.document()->lineCount());
  const QMargins margins = text.contentsMargins();
  // Room for the horizontal scroll bar is always added: the lines don't wrap, and a bar that
  // appeared would otherwise cover the last one.
  text.setFixedHeight(lines * text.fontMetrics().lineSpacing() +
                      2 * static_cast<int>(text.document()->documentMargin()) + margins.top() +
                      margins.bottom() + text.horizontalScrollBar()->sizeHint().height());
}

QPlainTextEdit* ReportText() {
  auto* text = new QPlainTextEdit;
  text->setFont(ReportFont());
  text->setReadOnly(true);
  text->setLineWrapMode(QPlainTextEdit::NoWrap);
  return text;
}

}  // namespace

THistoryView::THistoryView(TUserMessages& messages, std::optional<std::string> storePath,
                           std::string decimalSeparator, std::optional<std::string> fleetUrl,
                           QWidget* parent)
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
      ComparisonChart(new TComparisonChart),
      Comparison(ReportText()),
      FMessages(messages),
      FStorePath(std::move(storePath)),
      FFleetUrl(std::move(fleetUrl)),
      FDecimalSeparator(std::move(decimalSeparator)) {
  Source->addItems({"This machine", "Fleet"});
  // Without a fleet the hidden list stays at its first entry, so `FleetShown` is false and
  // `Reading` never uses the missing URL.
  Source->setVisible(FFleetUrl.has_value());
  List->setHeaderLabels({"Sweep", "Date (UTC)", "Adapter", "Frame size", "Status", "Host"});
  List->setRootIsDecorated(false);
  List->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  Views->addTab(Report, "Report");
  Views->addTab(Chart, "Chart");
  // The comparison drawn, and below it its table at its whole height: one scroll for both.
  auto* both = new QWidget;
  auto* bothLayout = new QVBoxLayout(both);
  bothLayout->setContentsMargins(0, 0, 0, 0);
  bothLayout->addWidget(ComparisonChart);
  bothLayout->addWidget(Comparison);
  bothLayout->addStretch(1);
  // The text is made as tall as its lines by `FitHeight`, so the scroll area around it does the
  // vertical scrolling.
  Comparison->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* comparison = new QScrollArea;
  comparison->setWidget(both);
  comparison->setWidgetResizable(true);
  Views->addTab(comparison, "Comparison");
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
  // Both buttons use `FChosen` unchecked: `ShowChosen` enables them only while it holds a sweep,
  // and the `Refresh` below sets them for the first time.
  connect(CopyButton, &QPushButton::clicked, this,
          [this] { CopyReport(ReportLines(*FChosen, FDecimalSeparator)); });
  connect(SaveButton, &QPushButton::clicked, this,
          [this] { SaveJsonAs(this, FMessages, *FChosen); });
  Refresh();
}

// Index 1 is "Fleet" by the order in which the constructor adds the items.
bool THistoryView::FleetShown() const {
  return Source->currentIndex() == 1;
}

// Views are opened on first use and kept for later calls. When opening throws, the optional stays
// empty and the next call tries again. Both branches pass `read` the same base type, since the
// deduced return type has to be the same for either. The optional behind the shown source must
// hold a value here.
template <typename Read>
auto THistoryView::Reading(Read read) {
  if (FleetShown()) {
    try {
      if (!FFleet) {
        FFleet.emplace(*FFleetUrl, kFleetStep);
      }
      return read(static_cast<TResultsView&>(*FFleet));
    } catch (const TStoreError& error) {
      throw TStoreError("cannot read the fleet server " + *FFleetUrl + ": " + error.what());
    }
  }
  try {
    if (FStorePath->empty()) {
      throw TStoreError(kNoDataDirectory);
    }
    if (!FLocal) {
      FLocal.emplace(*FStorePath, TStoreAccess::Read);
    }
    return read(static_cast<TResultsView&>(*FLocal));
  } catch (const TStoreError& error) {
    throw TStoreError("cannot read the results store" + Quoted(*FStorePath) + ": " + error.what());
  }
}

// Rebuilds the list and the baselines together from one read, then shows the newest sweep.
// Choosing a baseline therefore doesn't outlast a refresh.
void THistoryView::Refresh() {
  // Clearing and filling would otherwise run `ShowChosen` and `ShowComparison` on half-built
  // lists. The blockers last to the end of the method, which is why `ShowChosen` is called
  // directly there.
  const QSignalBlocker blockList(List);
  const QSignalBlocker blockBaseline(Baseline);
  List->clear();
  Baseline->clear();
  // The invalid QVariant is what `ShowComparison` recognises as no baseline.
  Baseline->addItem("no baseline", QVariant());
  // Tests whether the shown source exists at all. A store path that is present but empty passes
  // here and fails in `Reading`, with the message about the data directory.
  if (!(FleetShown() ? FFleetUrl : FStorePath)) {
    State->setText("No results store: the history is not kept.");
  } else {
    // Where the host comes from, said where it is shown.
    List->headerItem()->setToolTip(5, FleetShown()
                                          ? "The machine that pushed the sweep to the fleet"
                                          : "The processor: results name no machine");
    try {
      const std::vector<TSweepLine> sweeps = Reading([&](TResultsView& view) {
        return FleetShown() ? view.Page({}, 0, kFleetSweeps) : view.History();
      });
      for (const TSweepLine& sweep : sweeps) {
        const QString id = QString::fromStdString(sweep.Id);
        // Names from other machines may hold control characters: shown escaped.
        const QStringList columns{
            id.left(8),
            QString::fromStdString(sweep.Date),
            QString::fromStdString(Printable(sweep.Adapter)),
            QString::fromStdString(FrameSizeText(sweep.FrameWidth, sweep.FrameHeight)),
            QString::fromStdString(Printable(sweep.Status)),
            QString::fromStdString(Printable(sweep.Host))};
        auto* item = new QTreeWidgetItem(List, columns);
        // The first column shows only eight characters of the id; lookups need the whole one, kept
        // here.
        item->setData(0, Qt::UserRole, id);
        // The baseline is named by its short id, date, adapter and frame size, the first four
        // columns.
        Baseline->addItem(columns.mid(0, 4).join("  "), id);
      }
      // Only a successful read clears the message; after a failure `StoreFailed` has just set it.
      State->clear();
    } catch (const TStoreError& error) {
      StoreFailed(error.what());
    }
  }
  State->setVisible(!State->text().isEmpty());
  // The newest sweep, shown at once: most often the one just measured.
  List->setCurrentItem(List->topLevelItem(0));
  ShowChosen();
}

// Writes the sweep to this machine's store and reads the list again. A sweep with nothing measured
// skips the writing but still refreshes the list.
void THistoryView::Keep(const TSweepResult& sweep) {
  if (!FStorePath) {
    return;
  }
  {
    // Blocked because `Refresh` below does the reading, once. Switching before the store is
    // touched also makes `StoreFailed` report a failure as this machine's, not the fleet's.
    const QSignalBlocker blockSource(Source);
    Source->setCurrentIndex(0);
  }
  try {
    if (FStorePath->empty()) {
      throw TStoreError(kNoDataDirectory);
    }
    if (sweep.AnyMeasured()) {
      // The writing store is a temporary that lives for this one statement; the view used for
      // reading stays open beside it.
      TResultsStore(*FStorePath, TStoreAccess::Write).Add(sweep);
    }
  } catch (const TStoreError& error) {
    StoreFailed("the result was not stored in" + Quoted(*FStorePath) + ": " + error.what());
    // A successful `Refresh` would clear the message just shown.
    return;
  }
  Refresh();
}

// `FChosen` is emptied first, so a failed read leaves a blank report and disabled buttons, not the
// sweep chosen before.
void THistoryView::ShowChosen() {
  FChosen.reset();
  if (const QTreeWidgetItem* item = List->currentItem()) {
    const std::string id = item->data(0, Qt::UserRole).toString().toStdString();
    try {
      std::optional<THostedSweep> sweep =
          Reading([&](TResultsView& view) { return view.Sweep(id); });
      if (!sweep) {
        // Thrown outside `Reading`, so the message reaches the tab without the "cannot read"
        // prefix; the one for a missing baseline gets it.
        throw TStoreError("no stored sweep has the id " + id);
      }
      FChosen = std::move(sweep->Result);
    } catch (const TStoreError& error) {
      StoreFailed(error.what());
    }
  }
  Report->setPlainText(FChosen ? Text(StoredReportLines(*FChosen, FDecimalSeparator)) : "");
  Chart->Show(FChosen);
  CopyButton->setEnabled(FChosen.has_value());
  SaveButton->setEnabled(FChosen.has_value());
  ShowComparison();
}

// Runs when the baseline changes and after each choice of a sweep. The old comparison is cleared
// before anything can return or fail, so none is left beside a sweep it doesn't belong to.
void THistoryView::ShowComparison() {
  const QVariant baseline = Baseline->currentData();
  const QTreeWidgetItem* item = List->currentItem();
  Comparison->clear();
  FitHeight(*Comparison);
  ComparisonChart->Show(std::nullopt);
  ComparisonChart->hide();
  if (!FChosen || !item || !baseline.isValid()) {
    Comparison->setPlaceholderText("Choose a sweep, and a baseline to compare it with.");
    return;
  }
  const std::string baselineId = baseline.toString().toStdString();
  const std::string id = item->data(0, Qt::UserRole).toString().toStdString();
  try {
    // The chosen sweep is already in `FChosen`; only the baseline has to be loaded. The whole
    // comparison runs within one `Reading`, so a store failure at any point of it is worded alike.
    const TJudgedComparison judged = Reading([&](TResultsView& view) {
      const std::optional<THostedSweep> base = view.Sweep(baselineId);
      if (!base) {
        throw TStoreError("no stored sweep has the id " + baselineId);
      }
      return CompareStored(view, base->Result, view.SweepName(baselineId), *FChosen,
                           view.SweepName(id), id);
    });
    ComparisonChart->Show(judged.Comparison);
    // Without a geometric mean `TComparisonChart::Show` draws an empty chart, so the space goes to
    // the text.
    ComparisonChart->setVisible(judged.Comparison && judged.Comparison->GeometricMean);
    Comparison->setPlainText(judged.Problem.empty()
                                 ? Text(judged.Lines)
                                 : QString::fromStdString("cannot compare: " + judged.Problem));
    // The height was fitted to the cleared text above and has to follow the new lines.
    FitHeight(*Comparison);
  } catch (const TStoreError& error) {
    StoreFailed(error.what());
  }
}

// The source shown at the time of the call decides the wording and whether a message box appears.
void THistoryView::StoreFailed(const std::string& error) {
  const bool fleet = FleetShown();
  State->setText(
      QString(fleet ? "The fleet is unavailable: " : "The results store is unavailable: ") +
      QString::fromStdString(error));
  State->show();
  if (!fleet && !FFailureShown) {
    // Never reset, so reading and storing failures share a single box for the life of the view;
    // later ones appear in the tab only.
    FFailureShown = true;
    FMessages.Show("Results store", error);
  }
}
