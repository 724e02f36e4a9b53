#include "main_form.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QPlainTextEdit>
#include <QPushButton>

#include "application_icon.h"

namespace {

// The design, in pixels at 96 dots per inch.
constexpr int kClientWidth = 636;
constexpr int kClientHeight = 406;
constexpr int kMemoTop = 30;
constexpr int kButtonTop = 4;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kButton1Right = kClientWidth - 476;  // left edge's distance from the right
constexpr int kButton2Right = kClientWidth - 556;

const QString kIdleCaption = "Taluvic";
const QString kMeasuringCaption = "Taluvic[計測中]";

QFont PixelFont(const QString& family, QFont::StyleHint hint) {
  QFont font(family);
  font.setStyleHint(hint);
  font.setPixelSize(11);
  return font;
}

}  // namespace

TMainForm::TMainForm(TUserMessages& messages, ComPtr<IDirect3D9> d3d, UINT adapter,
                     TSweepOptions options, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      Memo1(new QPlainTextEdit(this)),
      ComboBox1(new QComboBox(this)),
      Button1(new QPushButton("Start", this)),
      Button2(new QPushButton("Stop", this)),
      FMessages(messages),
      FReport(options.DecimalSeparator) {
  setWindowTitle(kIdleCaption);
  setWindowIcon(ApplicationIcon());
  setFont(PixelFont("Tahoma", QFont::SansSerif));
  move(0, 0);
  resize(kClientWidth, kClientHeight);

  // The report's columns line up only in a fixed-pitch font.
  QFont memoFont = PixelFont("Courier New", QFont::Monospace);
  memoFont.setFixedPitch(true);
  Memo1->setFont(memoFont);
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ComboBox1->addItems({"720x480", "1440x1080"});
  ComboBox1->setCurrentIndex(0);
  ComboBox1->setGeometry(4, 4, 145, 21);
  setTabOrder(Memo1, ComboBox1);
  setTabOrder(ComboBox1, Button1);
  setTabOrder(Button1, Button2);

  FBenchmark = std::make_unique<TBenchmark>(messages, std::move(d3d), adapter, std::move(options));
  Button1->setEnabled(FBenchmark->HasDevice());

  TRunController& controller = FBenchmark->Controller();
  connect(&controller, &TRunController::Cleared, this, [this] {
    Memo1->clear();
    FReport.Reset();
  });
  connect(&controller, &TRunController::RunStarted, this, &TMainForm::AppendNewLines);
  connect(&controller, &TRunController::RunEnded, this, &TMainForm::AppendNewLines);
  connect(&controller, &TRunController::MeasuringChanged, this, &TMainForm::SetMeasuring);
  connect(&controller, &TRunController::SweepEnded, this, &TMainForm::SweepEnded);
  connect(&controller, &TRunController::CloseReady, this, &QWidget::close);
  connect(Button1, &QPushButton::clicked, this, &TMainForm::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TMainForm::Button2Click);
}

void TMainForm::Button1Click() {
  const bool small = ComboBox1->currentIndex() == 0;
  const std::string refusal = FBenchmark->Controller().Start(
      small ? 720 : 1440, small ? 480 : 1080, ComboBox1->currentText().toStdString());
  if (!refusal.empty()) {
    FMessages.Show("Frame size", refusal);
  }
}

void TMainForm::AppendNewLines() {
  for (const std::string& line : FReport.NewLines(*FBenchmark->Controller().Result())) {
    Memo1->appendPlainText(QString::fromStdString(line));
  }
}

void TMainForm::SweepEnded() {
  AppendNewLines();
  if (const TRunResult* failure = FBenchmark->Controller().Result()->Failure()) {
    FMessages.Show(FailureCaption(failure->Status), failure->Message);
  }
}

void TMainForm::Button2Click() {
  FBenchmark->Controller().Stop();
}

void TMainForm::SetMeasuring(bool measuring) {
  Button1->setEnabled(!measuring);
  Button2->setEnabled(measuring);
  ComboBox1->setEnabled(!measuring);
  setWindowTitle(measuring ? kMeasuringCaption : kIdleCaption);
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (FBenchmark->Controller().RequestClose()) {
    event->accept();
  } else {
    event->ignore();
  }
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Memo1 follows every edge; the buttons keep their distance from the right.
  Memo1->setGeometry(0, kMemoTop, width(), height() - kMemoTop);
  Button1->setGeometry(width() - kButton1Right, kButtonTop, kButtonWidth, kButtonHeight);
  Button2->setGeometry(width() - kButton2Right, kButtonTop, kButtonWidth, kButtonHeight);
}
