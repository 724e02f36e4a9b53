// SPDX-License-Identifier: Apache-2.0
#include "main_form.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "adapter_chooser.h"
#include "application_icon.h"
#include "d3d9/adapter_choice.h"
#include "frame_limits.h"
#include "history_view.h"
#include "report_actions.h"
#include "report_font.h"
#include "sweep_chart.h"
#include "sweep_progress.h"
#include "sweep_report.h"

namespace {

// The design's top row, in pixels at 96 dots per inch: the frame-size list at 4, 4 and
// the buttons at the right edge, 5 pixels apart.
constexpr int kRowHeight = 30;
constexpr int kRowMargin = 4;
constexpr int kRowRightMargin = 5;
constexpr int kRowSpacing = 5;
constexpr QSize kSizeListSize(145, 21);
constexpr QSize kButtonSize(75, 25);
constexpr QSize kClientSize(1000, 660);

// ComboBox1 lists the frame-size presets, then "Custom".
constexpr int kCustomSizeIndex = static_cast<int>(kFrameSizePresets.size());

const QString kIdleCaption = "Taluvic";
const QString kMeasuringCaption = "Taluvic[計測中]";

// What the window remembers between sessions.
const QString kAdapterKey = "adapter";  // the device UUID
const QString kSizeKey = "frameSize";   // index in ComboBox1
const QString kCustomSizeKey = "customFrameSize";

}  // namespace

// The window flags give a title bar with a system menu and a close button, but none to minimise or
// maximise.
TMainForm::TMainForm(TUserMessages& messages, ComPtr<IDirect3D9> d3d, UINT adapter,
                     TSweepOptions options, std::optional<std::string> storePath,
                     std::optional<std::string> fleetUrl, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      Memo1(new QPlainTextEdit),
      ComboBox1(new QComboBox),
      Button1(new QPushButton("Start")),
      Button2(new QPushButton("Stop")),
      CustomSize(new QLineEdit),
      AdapterChooser(new TAdapterChooser(d3d ? GetAdapterIdentifiers(*d3d)
                                             : std::vector<D3DADAPTER_IDENTIFIER9>{})),
      Note(new QLabel),
      Tabs(new QTabWidget),
      CopyButton(new QPushButton("Copy report")),
      SaveButton(new QPushButton("Save JSON...")),
      Chart(new TSweepChart),
      History(new THistoryView(messages, std::move(storePath), options.DecimalSeparator,
                               std::move(fleetUrl))),
      Progress(new TSweepProgress),
      FMessages(messages),
      FD3D(std::move(d3d)),
      FOptions(std::move(options)),
      FReport(FOptions.DecimalSeparator) {
  setWindowTitle(kIdleCaption);
  setWindowIcon(ApplicationIcon());
  setFont(PixelFont("Tahoma", QFont::SansSerif));
  move(0, 0);
  resize(kClientSize);

  Memo1->setFont(ReportFont());
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  for (const TFrameSize& size : kFrameSizePresets) {
    ComboBox1->addItem(QString::fromStdString(FrameSizeText(size.Width, size.Height)));
  }
  ComboBox1->addItem("Custom");
  CustomSize->setPlaceholderText("WxH");
  Note->setWordWrap(true);
  Note->setContentsMargins(kRowMargin, 0, kRowMargin, kRowMargin);
  Tabs->addTab(CreateReportPage(), "Report");
  Tabs->addTab(Chart, "Chart");
  Tabs->addTab(History, "History");

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(CreateTopRow());
  layout->addWidget(Note);
  layout->addWidget(Tabs, 1);
  layout->addWidget(Progress);
  // Starts the tab order with the report, the size list and the two buttons, whatever order the
  // layouts were filled in.
  setTabOrder(Memo1, ComboBox1);
  setTabOrder(ComboBox1, Button1);
  setTabOrder(Button1, Button2);

  // Restored before the signals are connected: otherwise each restored value would be written back
  // to the settings, and a remembered adapter would build a benchmark that the next line replaces.
  RestoreChoices(adapter);
  // With no adapters listed there is no choice to read, so the caller's index is used.
  CreateBenchmark(AdapterChooser->count() > 0 ? AdapterChooser->Adapter() : adapter);
  connect(AdapterChooser, &QComboBox::currentIndexChanged, this, &TMainForm::AdapterChanged);
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TMainForm::SizeChanged);
  connect(CustomSize, &QLineEdit::textChanged, this, &TMainForm::SizeChanged);
  connect(Button1, &QPushButton::clicked, this, &TMainForm::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TMainForm::Button2Click);
}

// The design's controls keep their place in this row at any width; the adapter chooser
// and the custom size take the room between them.
QWidget* TMainForm::CreateTopRow() {
  auto* row = new QWidget;
  row->setFixedHeight(kRowHeight);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(kRowMargin, kRowMargin, kRowRightMargin, 0);
  layout->setSpacing(kRowSpacing);
  ComboBox1->setFixedSize(kSizeListSize);
  CustomSize->setFixedSize(90, kSizeListSize.height());
  AdapterChooser->setFixedHeight(kSizeListSize.height());
  Button1->setFixedSize(kButtonSize);
  Button2->setFixedSize(kButtonSize);
  auto* adapterLabel = new QLabel("Adapter:");
  adapterLabel->setFixedHeight(kSizeListSize.height());
  layout->addWidget(ComboBox1, 0, Qt::AlignTop);
  layout->addWidget(CustomSize, 0, Qt::AlignTop);
  layout->addSpacing(kRowSpacing);
  layout->addWidget(adapterLabel, 0, Qt::AlignTop);
  // The only stretching item of the row, so extra width goes to the adapter names and the buttons
  // stay at the right edge.
  layout->addWidget(AdapterChooser, 1, Qt::AlignTop);
  layout->addSpacing(kRowSpacing);
  layout->addWidget(Button1, 0, Qt::AlignTop);
  layout->addWidget(Button2, 0, Qt::AlignTop);
  return row;
}

QWidget* TMainForm::CreateReportPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Memo1);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(kRowMargin, kRowMargin, kRowMargin, kRowMargin);
  bar->addStretch(1);
  bar->addWidget(CopyButton);
  bar->addWidget(SaveButton);
  layout->addLayout(bar);
  // `SetMeasuring` enables both when measuring ends.
  CopyButton->setEnabled(false);
  SaveButton->setEnabled(false);
  connect(CopyButton, &QPushButton::clicked, this, [this] {
    // `FBenchmark` is looked up at the click, not captured, because `CreateBenchmark` replaces it.
    CopyReport(ReportLines(*FBenchmark->Controller().Result(), FOptions.DecimalSeparator));
  });
  connect(SaveButton, &QPushButton::clicked, this,
          [this] { SaveJsonAs(this, FMessages, *FBenchmark->Controller().Result()); });
  return page;
}

// Falls back to the caller's adapter when the remembered one isn't listed.
void TMainForm::RestoreChoices(UINT adapter) {
  const QSettings settings;
  const int remembered = AdapterChooser->IndexOf(settings.value(kAdapterKey).toString());
  AdapterChooser->setCurrentIndex(remembered >= 0 ? remembered : static_cast<int>(adapter));
  // Clamped because the stored number may not fit the list: 99 becomes "Custom" and -1 the first
  // preset.
  ComboBox1->setCurrentIndex(std::clamp(settings.value(kSizeKey, 0).toInt(), 0, kCustomSizeIndex));
  CustomSize->setText(settings.value(kCustomSizeKey).toString());
  // `SizeChanged` isn't connected yet, so the field's state has to be set here.
  CustomSize->setEnabled(ComboBox1->currentIndex() == kCustomSizeIndex);
}

// Replaces the benchmark and wires the window to the new one's controller. It runs at construction
// and at each change of adapter, so a new controller signal that the window needs must be
// connected here and not in the constructor.
void TMainForm::CreateBenchmark(UINT adapter) {
  FBenchmark.reset();  // the old device goes before the new one is made
  FBenchmark = std::make_unique<TBenchmark>(FMessages, FD3D, adapter, FOptions);
  Button1->setEnabled(FBenchmark->HasDevice());
  Button2->setEnabled(false);  // nothing to stop until a sweep starts

  TRunController& controller = FBenchmark->Controller();
  // The memo and `FReport` start over together, since `AppendNewLines` only ever adds to the memo.
  // The chart is redrawn from the cleared result.
  connect(&controller, &TRunController::Cleared, this, [this] {
    Memo1->clear();
    FReport.Reset();
    ShowChart();
  });
  connect(&controller, &TRunController::RunStarted, this, &TMainForm::AppendNewLines);
  // The chart is redrawn when a run ends, but not when one starts; a start only adds lines to the
  // report.
  connect(&controller, &TRunController::RunEnded, this, [this] {
    AppendNewLines();
    ShowChart();
  });
  connect(&controller, &TRunController::MeasuringChanged, this, &TMainForm::SetMeasuring);
  connect(&controller, &TRunController::SweepEnded, this, &TMainForm::SweepEnded);
  // Closes the window a second time, after `closeEvent` has turned down the first attempt.
  connect(&controller, &TRunController::CloseReady, this, &QWidget::close);
  Progress->Follow(controller);
  // The frame-size limit in the note depends on the device, so it is worked out again once the new
  // benchmark is in place.
  UpdateNote();
}

// Remembers the adapter by the text in its tooltip role, the device UUID that `RestoreChoices`
// looks up, since an index could mean another adapter next time.
void TMainForm::AdapterChanged() {
  QSettings().setValue(kAdapterKey,
                       AdapterChooser->itemData(AdapterChooser->currentIndex(), Qt::ToolTipRole));
  CreateBenchmark(AdapterChooser->Adapter());
}

// Serves both the list and the custom field, so the settings and the note follow each keystroke.
// The custom text is kept even while a preset is chosen.
void TMainForm::SizeChanged() {
  QSettings settings;
  settings.setValue(kSizeKey, ComboBox1->currentIndex());
  settings.setValue(kCustomSizeKey, CustomSize->text());
  CustomSize->setEnabled(ComboBox1->currentIndex() == kCustomSizeIndex);
  UpdateNote();
}

// Gives either a size or, in `Error`, the reason there is none; callers must look at `Error`
// before using the width and height.
TMainForm::TFrameChoice TMainForm::ChosenSize() const {
  // An index of -1, when nothing is selected, must not reach the cast below, where it would become
  // a huge position; it is treated like "Custom".
  if (const int index = ComboBox1->currentIndex(); index >= 0 && index < kCustomSizeIndex) {
    const TFrameSize& size = kFrameSizePresets[static_cast<size_t>(index)];
    return {size.Width, size.Height, {}};
  }
  const std::string text = CustomSize->text().trimmed().toStdString();
  TFrameChoice choice{0, 0, {}};
  if (!ParseFrameSize(text, choice.Width, choice.Height)) {
    choice.Error =
        "'" + text + "' is not a frame size: give the width and height as WxH, e.g. 1280x720";
  }
  return choice;
}

// Gathers the warnings about the machine, the adapter and the chosen size, one per line, and hides
// the label when there are none. It has to run again whenever the adapter or the size changes.
void TMainForm::UpdateNote() {
  QStringList lines;
  if (FD3D) {
    if (const std::string note = NoVulkanNote(*FD3D); !note.empty()) {
      lines << QString::fromStdString(note);
    }
  }
  if (AdapterChooser->count() > 0 && IsCpuAdapter(AdapterChooser->Identifier())) {
    lines << QString::fromStdString(NotAGpuNote(AdapterChooser->Identifier()));
  }
  const TFrameChoice size = ChosenSize();
  if (!size.Error.empty()) {
    // A size that doesn't parse has no numbers to check, and without a device there is no texture
    // limit to check against.
    lines << QString::fromStdString(size.Error);
  } else if (FBenchmark && FBenchmark->HasDevice()) {
    const std::string refusal =
        FrameSizeRefusal(FBenchmark->Controller().Plan(), FBenchmark->KernelPass().MaxTextureSize(),
                         size.Width, size.Height);
    if (!refusal.empty()) {
      lines << QString::fromStdString(refusal);
    }
  }
  Note->setText(lines.join('\n'));
  Note->setVisible(!lines.isEmpty());
}

// Text that is no frame size and a size that `Start` refuses end in the same message box. An empty
// refusal means that the sweep has started.
void TMainForm::Button1Click() {
  const TFrameChoice size = ChosenSize();
  const std::string refusal =
      size.Error.empty() ? FBenchmark->Controller().Start(size.Width, size.Height) : size.Error;
  if (!refusal.empty()) {
    FMessages.Show("Frame size", refusal);
  }
}

// Called at the start and end of a run and at the end of the sweep; the memo is extended, not
// rewritten.
void TMainForm::AppendNewLines() {
  for (const std::string& line : FReport.NewLines(*FBenchmark->Controller().Result())) {
    Memo1->appendPlainText(QString::fromStdString(line));
  }
}

void TMainForm::ShowChart() {
  Chart->Show(*FBenchmark->Controller().Result());
}

// The failure message comes last, so that the report and the history are already up to date when
// it appears.
void TMainForm::SweepEnded() {
  AppendNewLines();
  // A failed sweep is passed on as well; `Keep` itself decides by whether anything was measured.
  History->Keep(*FBenchmark->Controller().Result());
  if (const TRunResult* failure = FBenchmark->Controller().Result()->Failure()) {
    FMessages.Show(FailureCaption(failure->Status), failure->Message);
  }
}

// The controls aren't switched here: `SetMeasuring` does it when the controller signals the
// change.
void TMainForm::Button2Click() {
  FBenchmark->Controller().Stop();
}

// Locks what a sweep depends on while it runs, and brings back the custom field only if "Custom"
// is selected.
void TMainForm::SetMeasuring(bool measuring) {
  // No Start once a lost device could not be replaced.
  Button1->setEnabled(!measuring && FBenchmark->HasDevice());
  Button2->setEnabled(measuring);
  ComboBox1->setEnabled(!measuring);
  CustomSize->setEnabled(!measuring && ComboBox1->currentIndex() == kCustomSizeIndex);
  // Changing the adapter would destroy the benchmark in the middle of its sweep.
  AdapterChooser->setEnabled(!measuring);
  CopyButton->setEnabled(!measuring);
  SaveButton->setEnabled(!measuring);
  setWindowTitle(measuring ? kMeasuringCaption : kIdleCaption);
}

// When the controller can't let the window go yet, the close is ignored; its `CloseReady` signal
// calls `close` again, which comes back through here.
void TMainForm::closeEvent(QCloseEvent* event) {
  if (FBenchmark->Controller().RequestClose()) {
    event->accept();
  } else {
    event->ignore();
  }
}
