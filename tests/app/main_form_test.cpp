// SPDX-License-Identifier: Apache-2.0
// The window under Qt Test on the offscreen platform, measuring on the test
// adapter with the validation layer on.
#include "main_form.h"

#include "adapter_chooser.h"
#include "comparison_chart.h"
#include "elided_label.h"
#include "history_view.h"
#include "sweep_chart.h"
#include "sweep_progress.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QXYSeries>

#include <fstream>
#include <map>
#include <sstream>

#include "fleet_store.h"
#include "fleet_test.h"
#include "recorded_messages.h"
#include "report_actions.h"
#include "results_store.h"
#include "sqlite_database.h"
#include "stored_comparison.h"
#include "sweep_id.h"
#include "sweep_report.h"
#include "validation.h"

namespace {

constexpr int kTimeoutMs = 120'000;

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A complete sweep of one test on 16x8 frames, as a store would give it back.
TSweepResult StoredSweep(double rate) {
  TSweepResult sweep(TSweepPlan({1}), 16, 8);
  sweep.Adapter.Name = "Stored adapter";
  for (TRunResult& run : sweep.Runs) {
    run.Status = TRunStatus::Measured;
    run.Rate = rate;
    run.Samples.fill({static_cast<int32_t>(rate++), 1.0});
    run.SamplesDone = kSamplesPerRun;
    run.Calibration = TCalibration{1e9, 2, 0.03};
  }
  sweep.Status = TSweepStatus::Complete;
  return sweep;
}

// A results store in a directory of its own that holds sweeps 1 and 2 of 16x8 frames, of
// rates from 100 and from 200.
class TTestStore {
 public:
  TTestStore() {
    TResultsStore store(Path());
    store.Add(StoredSweep(100));
    store.Add(StoredSweep(200));
  }
  std::string Path() const { return FDirectory.filePath("results.sqlite").toStdString(); }
  TSweepResult Load(const std::string& id) const {
    return TLocalView(Path(), TStoreAccess::Read).Sweep(id).value().Result;
  }

 private:
  QTemporaryDir FDirectory;
};

class MainFormTest : public ::testing::Test {
 protected:
  void SetUp() override { Open({.SampleSeconds = 0.05}); }
  void Open(TSweepOptions options, std::optional<std::string> storePath = std::nullopt,
            UINT (*chooseAdapter)(IDirect3D9&) = ChooseTestAdapter) {
    QSettings().clear();
    auto d3d = CreateValidatedDirect3D9(Validation);
    ASSERT_TRUE(d3d);
    const UINT adapter = chooseAdapter(*d3d);
    Form = std::make_unique<TMainForm>(Messages, std::move(d3d), adapter, std::move(options),
                                       storePath);
    Form->show();
  }
  ~MainFormTest() override {
    Form.reset();
    ExpectNoValidationMessages(Validation);
    for (const auto& [caption, text] : Messages.Shown) {
      ADD_FAILURE() << caption << ": " << text;
    }
  }

  bool Idle() const { return Form->Button1->isEnabled() && !Form->Button2->isEnabled(); }

  ValidationRecorder Validation;
  TRecordedMessages Messages;
  std::unique_ptr<TMainForm> Form;
};

TEST_F(MainFormTest, StartLocksTheControlsAndStopReturnsToIdle) {
  EXPECT_EQ(Form->windowTitle(), "Taluvic");
  EXPECT_TRUE(Idle()) << "Stop is offered before any sweep";
  EXPECT_EQ(Form->ComboBox1->currentText(), "720x480");
  // The report's columns line up only in a fixed-pitch font.
  const QFontMetrics metrics(Form->Memo1->font());
  EXPECT_EQ(metrics.horizontalAdvance("iiii"), metrics.horizontalAdvance("MMMM"))
      << QFontInfo(Form->Memo1->font()).family().toStdString();
  QTest::mouseClick(Form->Button1, Qt::LeftButton);
  EXPECT_EQ(Form->windowTitle(), "Taluvic[計測中]");
  EXPECT_FALSE(Form->Button1->isEnabled());
  EXPECT_TRUE(Form->Button2->isEnabled());
  EXPECT_FALSE(Form->ComboBox1->isEnabled());
  EXPECT_EQ(Form->Memo1->toPlainText(), "Test2 Ver.110227A Start");

  // The first run's line arrives, then Stop.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Form->Memo1->blockCount() >= 2; }, kTimeoutMs));
  QTest::mouseClick(Form->Button2, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Idle(); }, kTimeoutMs));
  EXPECT_EQ(Form->windowTitle(), "Taluvic");
  EXPECT_TRUE(Form->ComboBox1->isEnabled());
  EXPECT_TRUE(Form->Memo1->toPlainText().startsWith("Test2 Ver.110227A Start\nRadius(1,0)"));
}

TEST_F(MainFormTest, TheSecondSizeMeasuresLargeFrames) {
  Form->ComboBox1->setCurrentIndex(1);
  QTest::mouseClick(Form->Button1, Qt::LeftButton);
  EXPECT_EQ(Form->Benchmark().KernelPass().Staging(0)->Width(), 4320);
  QTest::mouseClick(Form->Button2, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Idle(); }, kTimeoutMs));
}

// A run whose output is wrong (here: stage 0 wraps where it must clamp) ends the sweep
// with its own message, and no rate is shown for it.
TEST_F(MainFormTest, WrongOutputEndsTheSweepWithItsOwnMessage) {
  Form->Benchmark().D3D9().Device()->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  QTest::mouseClick(Form->Button1, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Idle(); }, kTimeoutMs));
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].first, "Wrong output");
  EXPECT_TRUE(Messages.Shown[0].second.starts_with("PS2T0 (r=1, t=0) gives wrong output: "))
      << Messages.Shown[0].second;
  EXPECT_EQ(Form->Memo1->toPlainText(), "Test2 Ver.110227A Start");
  Messages.Shown.clear();
}

TEST_F(MainFormTest, ACloseDuringARunWaitsForTheWorkerThenCloses) {
  QTest::mouseClick(Form->Button1, Qt::LeftButton);
  EXPECT_FALSE(Form->close());
  EXPECT_TRUE(Form->isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Form->isVisible(); }, kTimeoutMs));
  EXPECT_FALSE(Form->Benchmark().Controller().Measuring());
}

// A whole sweep of one test, quickly: tiny frames, short samples.
class QuickSweepTest : public MainFormTest {
 protected:
  void SetUp() override {
    Open({.Schedule = {1}, .SampleSeconds = 0.001});
    Form->ComboBox1->setCurrentIndex(2);
    Form->CustomSize->setText("16x8");
  }
  void RunSweep() {
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Idle(); }, kTimeoutMs));
  }
};

TEST_F(QuickSweepTest, ProgressCountsTheRunsUpToNOfN) {
  TRunController& controller = Form->Benchmark().Controller();
  std::vector<QString> shown;  // as each run starts
  QObject::connect(&controller, &TRunController::RunStarted,
                   [&] { shown.push_back(Form->Progress->Text->text()); });
  RunSweep();
  ASSERT_EQ(shown.size(), 12u);
  const QString test = QString::fromStdString(controller.Plan().Test(0).Name);
  for (int k = 0; k < 12; ++k) {
    const QString run = QString("%1  t=%2  r=%3  ·  run %4 of 12  ·  ")
                            .arg(test)
                            .arg(k / 4)
                            .arg(k % 4 + 1)
                            .arg(k + 1);
    EXPECT_TRUE(shown[k].startsWith(run)) << shown[k].toStdString();
    EXPECT_EQ(shown[k].contains("left"), k > 0) << shown[k].toStdString();
  }
  const QString ended = Form->Progress->Text->text();
  EXPECT_TRUE(ended.startsWith("Complete: run 12 of 12, ")) << ended.toStdString();
  EXPECT_TRUE(ended.contains("  ·  largest spread between a run's best and worst sample: "))
      << ended.toStdString();
  EXPECT_TRUE(ended.contains("  ·  where the time goes: filter ")) << ended.toStdString();
  EXPECT_TRUE(ended.contains("  ·  steady: every rate within ±") ||
              ended.contains("  ·  unsteady: rates within ±") ||
              ended.contains("  ·  the machine was busy during "))
      << ended.toStdString();
  EXPECT_EQ(Form->Progress->Bar->value(), Form->Progress->Bar->maximum());
}

// The message at the end of a sweep is longer than the window is wide: it is cut short, the
// whole of it in its tooltip, and the window keeps its width. Stop is offered only while
// the sweep runs.
TEST_F(QuickSweepTest, ALongMessageLeavesTheWindowAsWideAsItWas) {
  QApplication::processEvents();
  const int width = Form->width();
  EXPECT_FALSE(Form->Button2->isEnabled());
  QTest::mouseClick(Form->Button1, Qt::LeftButton);
  EXPECT_TRUE(Form->Button2->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return Idle(); }, kTimeoutMs));
  // The window lays itself out anew when a tab comes to the front.
  for (int tab = 0; tab < Form->Tabs->count(); ++tab) {
    Form->Tabs->setCurrentIndex(tab);
    QApplication::processEvents();
  }
  const QString message = Form->Progress->Text->text();
  ASSERT_GE(message.size(), 300) << message.toStdString();
  EXPECT_GT(Form->Progress->Text->fontMetrics().horizontalAdvance(message), width);
  EXPECT_EQ(Form->Progress->Text->toolTip(), message);
  EXPECT_EQ(Form->width(), width);
  EXPECT_GE(Form->Button2->geometry().right(), width - 10);
  EXPECT_LE(Form->Button2->geometry().right(), width);
  EXPECT_LE(Form->Progress->Bar->geometry().right(), width);
}

// The points of a chart's lines (the measured runs) or of its marks named `marks`.
QList<QPointF> ChartPoints(QChart* chart, const QString& marks = {}) {
  QList<QPointF> points;
  for (QAbstractSeries* series : chart->series()) {
    const bool line = series->name().startsWith("t=");
    if (marks.isEmpty() ? line : !line && series->name() == marks) {
      points += static_cast<QXYSeries*>(series)->points();
    }
  }
  return points;
}

// A run that loses the device is a mark at its radius, and the runs after it, measured on a
// new device, are points again; the window tells the loss once, when the sweep has ended,
// and can start the next sweep.
TEST_F(QuickSweepTest, TheChartHasAPointPerMeasuredRunAndMarksALostOne) {
  RunSweep();
  ASSERT_EQ(Form->Chart->Charts().size(), 1u);
  EXPECT_EQ(ChartPoints(Form->Chart->Charts()[0]).size(), 12);
  EXPECT_EQ(Form->Chart->Charts()[0]->series().size(), 3 + 12);  // t = 0, 1, 2, 12 intervals

  TRunController& controller = Form->Benchmark().Controller();
  const QMetaObject::Connection fault =
      QObject::connect(&controller, &TRunController::RunEnded, [&](int run) {
        if (run == 0) {
          Form->Benchmark().D3D9().Device()->InjectFault(D3DCALL::DrawPrimitive, 1,
                                                         D3DERR_DEVICELOST);
        }
      });
  RunSweep();
  QObject::disconnect(fault);
  EXPECT_EQ(controller.Result()->Status, TSweepStatus::Failed);
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].first, "D3DError");
  EXPECT_TRUE(
      Messages.Shown[0].second.starts_with("device lost: D3DERR_DEVICELOST in DrawPrimitive"))
      << Messages.Shown[0].second;
  Messages.Shown.clear();
  QChart* chart = Form->Chart->Charts()[0];
  const double rate = controller.Result()->Runs[0].Rate;
  const QList<QPointF> points = ChartPoints(chart);
  EXPECT_EQ(points.size(), 11);
  EXPECT_TRUE(points.contains(QPointF(1, rate)));
  const QList<QPointF> failed = ChartPoints(chart, "failed");
  ASSERT_EQ(failed.size(), 1);
  EXPECT_EQ(failed[0].x(), 2);

  // Candidate samples per second: 3 samples a pixel of 16x8 frames, 9 candidates at r = 1.
  Form->Chart->Measure->setCurrentIndex(1);
  EXPECT_TRUE(ChartPoints(Form->Chart->Charts()[0]).contains(QPointF(1, rate * 3 * 16 * 8 * 9)));

  RunSweep();
  EXPECT_EQ(controller.Result()->Status, TSweepStatus::Complete);
}

TEST_F(QuickSweepTest, AnEndedSweepIsKeptInTheHistory) {
  TTestStore history;
  Form.reset();
  Open({.Schedule = {1}, .SampleSeconds = 0.001}, history.Path());
  Form->ComboBox1->setCurrentIndex(2);
  Form->CustomSize->setText("16x8");
  RunSweep();
  const TSweepResult added = history.Load("3");
  EXPECT_EQ(added.Program, "taluvic");
  EXPECT_EQ(added.Status, TSweepStatus::Complete);
  EXPECT_EQ(added.FrameWidth, 16);
  ASSERT_EQ(Form->History->List->topLevelItemCount(), 3);
  EXPECT_EQ(Form->History->List->topLevelItem(0)->text(0), "3");
  Form.reset();  // before the history goes
}

// Through the results store the terminal uses: a sweep that ends is kept, and choosing it
// shows the report the window showed; two sweeps compare; the stored sweep saved as JSON
// is the window's own Save JSON, byte for byte.
TEST_F(QuickSweepTest, TheResultsStoreKeepsTheSweepAndGivesItsReportBack) {
  const QTemporaryDir directory;
  const std::string path = directory.filePath("results.sqlite").toStdString();
  Form.reset();
  Open({.Schedule = {1}, .SampleSeconds = 0.001}, path);
  Form->ComboBox1->setCurrentIndex(2);
  Form->CustomSize->setText("16x8");
  RunSweep();
  RunSweep();
  QTreeWidget* list = Form->History->List;
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->topLevelItem(0)->text(3), "16x8");
  list->setCurrentItem(list->topLevelItem(0));
  EXPECT_EQ(Form->History->Report->toPlainText(), Form->Memo1->toPlainText());
  Form->History->Baseline->setCurrentIndex(2);  // the first sweep
  EXPECT_TRUE(Form->History->Comparison->toPlainText().contains("sweep 1"))
      << Form->History->Comparison->toPlainText().toStdString();
  const std::string measured = directory.filePath("measured.json").toStdString();
  const std::string stored = directory.filePath("stored.json").toStdString();
  ASSERT_EQ(SaveJson(measured, *Form->Benchmark().Controller().Result()), "");
  ASSERT_EQ(SaveJson(stored, TLocalView(path).Sweep("2").value().Result), "");
  EXPECT_EQ(FileText(stored), FileText(measured));
  Form.reset();  // before the store goes
}

// Closes the window when the worker has posted the nth run's result, before the
// controller has handled it. (The controller's tests take the last run of a sweep;
// here a run of 720x480 frames on a processor is too slow for a whole test.)
class TCloseOnQueuedFinish : public QObject {
 public:
  TCloseOnQueuedFinish(TMainForm& form, int nth) : FForm(form), FNth(nth) {
    form.Benchmark().Controller().installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == static_cast<QEvent::Type>(WM_RUNFINISHED) && ++FSeen == FNth) {
      FForm.close();
    }
    return false;
  }

 private:
  TMainForm& FForm;
  int FNth;
  int FSeen = 0;
};

TEST(MainFormClose, ACloseWhileAResultIsQueuedClosesAndIsNotRemembered) {
  ValidationRecorder validation;
  TRecordedMessages messages;
  auto d3d = CreateValidatedDirect3D9(validation);
  ASSERT_TRUE(d3d);
  const UINT adapter = ChooseTestAdapter(*d3d);
  TMainForm form(messages, std::move(d3d), adapter,
                 TSweepOptions{.Schedule = {1}, .SampleSeconds = 0.001});
  form.ComboBox1->setCurrentIndex(0);
  form.show();
  {
    TCloseOnQueuedFinish closer(form, 1);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, kTimeoutMs));
  }
  EXPECT_FALSE(form.Benchmark().Controller().Measuring());
  EXPECT_TRUE(form.Memo1->toPlainText().contains("Radius(1,0)"));

  // The close was answered: a later sweep's Stop leaves the window open.
  form.show();
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  QTest::mouseClick(form.Button2, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Button1->isEnabled(); }, kTimeoutMs));
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(messages.Shown.empty());
  ExpectNoValidationMessages(validation);
}

// The last run's result is queued when the close comes: the sweep completes with it, its
// report, chart and progress are whole, and then the window closes.
TEST_F(QuickSweepTest, ACloseWhileTheLastResultIsQueuedCompletesTheSweepThenCloses) {
  {
    TCloseOnQueuedFinish closer(*Form, 12);
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Form->isVisible(); }, kTimeoutMs));
  }
  const TRunController& controller = Form->Benchmark().Controller();
  EXPECT_FALSE(controller.Measuring());
  EXPECT_EQ(controller.Result()->Status, TSweepStatus::Complete);
  EXPECT_TRUE(Form->Memo1->toPlainText().contains("TotalScore"));
  EXPECT_EQ(ChartPoints(Form->Chart->Charts()[0]).size(), 12);
  EXPECT_TRUE(Form->Progress->Text->text().startsWith("Complete: run 12 of 12"));
}

TEST_F(MainFormTest, AFailedRunIsShownOnceInAMessageBox) {
  Form->Benchmark().D3D9().Device()->InjectFault(D3DCALL::DrawPrimitive, 2, D3DERR_INVALIDCALL);
  QTest::mouseClick(Form->Button1, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Idle(); }, kTimeoutMs));
  // The draw that fails may be the output check of the run's setup or a timed one.
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].first, "D3DError");
  EXPECT_TRUE(Messages.Shown[0].second.starts_with(
      "D3DERR_INVALIDCALL in DrawPrimitive: the device refused the call"))
      << Messages.Shown[0].second;
  EXPECT_EQ(Form->Memo1->toPlainText(), "Test2 Ver.110227A Start");
  Messages.Shown.clear();
}

TEST_F(MainFormTest, AnIdleCloseClosesAtOnce) {
  EXPECT_TRUE(Form->close());
}

// The design's row keeps its geometry in the wider window; the report takes the room
// below it.
TEST_F(MainFormTest, ResizingKeepsTheButtonsAtTheRightEdge) {
  for (const int width : {1000, 900, 1366}) {
    Form->resize(width, 600);
    QApplication::processEvents();
    EXPECT_EQ(Form->Button1->geometry(), QRect(width - 160, 4, 75, 25));
    EXPECT_EQ(Form->Button2->geometry(), QRect(width - 80, 4, 75, 25));
    EXPECT_EQ(Form->ComboBox1->geometry(), QRect(4, 4, 145, 21));
    EXPECT_GE(Form->Memo1->mapTo(Form.get(), QPoint(0, 0)).y(), 30);
    EXPECT_GT(Form->Memo1->width(), width - 40);
  }
}

// The test adapter twice, under two names and kinds: the window must measure on the one
// the user chose.
class TTwoAdapters final : public IDirect3D9 {
 public:
  TTwoAdapters(ComPtr<IDirect3D9> real, UINT adapter) : FReal(std::move(real)), FAdapter(adapter) {}

  UINT AddRef() override { return ++FReferences; }
  UINT Release() override {
    const UINT left = --FReferences;
    if (left == 0) {
      delete this;
    }
    return left;
  }
  UINT GetAdapterCount() override { return 2; }
  HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags,
                               D3DADAPTER_IDENTIFIER9* identifier) override {
    if (adapter > 1) {
      return D3DERR_INVALIDCALL;
    }
    const HRESULT result = FReal->GetAdapterIdentifier(FAdapter, flags, identifier);
    identifier->Description = adapter == 0 ? "First adapter" : "Second adapter";
    identifier->Kind = adapter == 0 ? D3DADAPTERKIND::Discrete : D3DADAPTERKIND::Cpu;
    identifier->DeviceIdentifier[15] = static_cast<std::uint8_t>(adapter);
    return result;
  }
  std::vector<D3DLEFTOUTADAPTER> GetLeftOutAdapters() override { return {}; }
  HRESULT CreateDevice(UINT, D3DDEVTYPE type, HWND window, DWORD flags,
                       D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override {
    return FReal->CreateDevice(FAdapter, type, window, flags, parameters, device);
  }

 private:
  ComPtr<IDirect3D9> FReal;
  UINT FAdapter;
  UINT FReferences = 1;
};

TEST(MainFormAdapters, ChoosingAnAdapterRunsTheSweepOnItAndIsRemembered) {
  QSettings().clear();
  ValidationRecorder validation;
  TRecordedMessages messages;
  auto real = CreateValidatedDirect3D9(validation);
  ASSERT_TRUE(real);
  const UINT adapter = ChooseTestAdapter(*real);
  const auto d3d = ComPtr<IDirect3D9>::Adopt(new TTwoAdapters(real, adapter));
  const TSweepOptions quick{.Schedule = {1}, .SampleSeconds = 0.001};
  {
    TMainForm form(messages, d3d, D3DADAPTER_DEFAULT, quick);
    ASSERT_EQ(form.AdapterChooser->count(), 2);
    EXPECT_EQ(form.AdapterChooser->itemText(0), "First adapter (discrete GPU)");
    EXPECT_EQ(form.AdapterChooser->currentIndex(), 0);
    EXPECT_TRUE(form.Note->isHidden());

    form.AdapterChooser->setCurrentIndex(1);
    EXPECT_EQ(form.AdapterChooser->itemText(1), "Second adapter (CPU Vulkan implementation)");
    EXPECT_FALSE(form.Note->isHidden());
    EXPECT_TRUE(form.Note->text().startsWith("Second adapter is a CPU implementation of Vulkan"));
    form.ComboBox1->setCurrentIndex(2);
    form.CustomSize->setText("16x8");
    form.show();
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.Button1->isEnabled(); }, kTimeoutMs));
    const TSweepResult& result = *form.Benchmark().Controller().Result();
    EXPECT_EQ(result.Status, TSweepStatus::Complete);
    EXPECT_EQ(result.Adapter.Name, "Second adapter");
    EXPECT_TRUE(form.Memo1->toPlainText().contains("[Second adapter  16x8]"));
  }
  // The next window opens with the last choices.
  TMainForm form(messages, d3d, D3DADAPTER_DEFAULT, quick);
  EXPECT_EQ(form.AdapterChooser->currentIndex(), 1);
  EXPECT_EQ(form.ComboBox1->currentText(), "Custom");
  EXPECT_EQ(form.CustomSize->text(), "16x8");
  EXPECT_EQ(form.Benchmark().KernelPass().Adapter().Name, "Second adapter");
  EXPECT_TRUE(messages.Shown.empty());
  ExpectNoValidationMessages(validation);
}

// A size that is no size or that the adapter cannot take is explained before Start, and
// Start says so again and measures nothing.
TEST_F(MainFormTest, ARefusedSizeNeverStarts) {
  const struct {
    QString Text;
    std::string Refusal;
  } cases[] = {
      {"16x", "'16x' is not a frame size: give the width and height as WxH, e.g. 1280x720"},
      {"90000x8", "90000x8 is too large for this adapter: the largest frames are "},
  };
  Form->ComboBox1->setCurrentIndex(2);
  for (const auto& c : cases) {
    Form->CustomSize->setText(c.Text);
    EXPECT_TRUE(Form->Note->text().contains(QString::fromStdString(c.Refusal)))
        << Form->Note->text().toStdString();
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    ASSERT_EQ(Messages.Shown.size(), 1u);
    EXPECT_EQ(Messages.Shown[0].first, "Frame size");
    EXPECT_EQ(Messages.Shown[0].second.rfind(c.Refusal, 0), 0u) << Messages.Shown[0].second;
    Messages.Shown.clear();
    EXPECT_FALSE(Form->Benchmark().Controller().Measuring());
    EXPECT_EQ(Form->Benchmark().Controller().Result(), nullptr);
    EXPECT_EQ(Form->windowTitle(), "Taluvic");
  }
}

TEST(HistoryView, ChoosingAnEntryShowsItsReportChartAndComparison) {
  TRecordedMessages messages;
  TTestStore history;
  THistoryView view(messages, history.Path(), ",");
  ASSERT_EQ(view.List->topLevelItemCount(), 2);
  EXPECT_EQ(view.List->topLevelItem(0)->text(0), "2");
  // The newest is shown at once.
  EXPECT_EQ(view.List->currentItem(), view.List->topLevelItem(0));
  EXPECT_FALSE(view.Report->toPlainText().isEmpty());

  view.List->setCurrentItem(view.List->topLevelItem(1));
  QStringList report;
  for (const std::string& line : ReportLines(history.Load("1"), ",")) {
    report << QString::fromStdString(line);
  }
  EXPECT_EQ(view.Report->toPlainText(), report.join('\n'));
  EXPECT_TRUE(view.Report->toPlainText().contains("100,00fps"));
  ASSERT_EQ(view.Chart->Charts().size(), 1u);
  EXPECT_EQ(ChartPoints(view.Chart->Charts()[0]).size(), 12);
  EXPECT_TRUE(view.SaveButton->isEnabled());

  view.Baseline->setCurrentIndex(1);  // after "no baseline": sweep 2
  TLocalView stored(history.Path(), TStoreAccess::Read);
  QStringList comparison;
  for (const std::string& line :
       CompareStored(stored, history.Load("2"), "sweep 2", history.Load("1"), "sweep 1", "1")
           .Lines) {
    comparison << QString::fromStdString(line);
  }
  EXPECT_EQ(view.Comparison->toPlainText(), comparison.join('\n'));
  EXPECT_TRUE(messages.Shown.empty());
}

// The comparison drawn: a mark per run measured in both, top to bottom as the table lists
// them, at its ratio and with its interval's ends, the slower ones marked so and told so
// in their tooltips; the geometric mean and its interval at the foot.
TEST(HistoryView, TheComparisonIsDrawnRunByRunWithTheSlowerMarked) {
  QTemporaryDir directory;
  const std::string path = directory.filePath("results.sqlite").toStdString();
  const TSweepResult baseline = StoredSweep(100);
  TSweepResult current = StoredSweep(100);
  for (size_t k = 0; k < 4; ++k) {
    for (TSample& sample : current.Runs[k].Samples) {
      sample.Frames /= 2;
    }
    current.Runs[k].Rate = current.Runs[k].Samples[0].Rate();
  }
  current.Runs[5] = TRunResult{};  // not measured: no row
  current.Status = TSweepStatus::Stopped;
  {
    TResultsStore store(path);
    store.Add(baseline);
    store.Add(current);
  }
  TRecordedMessages messages;
  THistoryView view(messages, path, ".");
  ASSERT_EQ(view.List->topLevelItemCount(), 2) << view.State->text().toStdString();
  view.Baseline->setCurrentIndex(2);  // sweep 1, against the newest
  TLocalView stored(path, TStoreAccess::Read);
  const TComparison expected =
      CompareStored(stored, baseline, "sweep 1", current, "sweep 2", "2").Comparison.value();

  // Marks and bars by row, from the top.
  std::map<double, std::pair<QString, QPointF>, std::greater<>> marks;
  std::map<double, QPointF, std::greater<>> intervals;
  for (QAbstractSeries* series : view.ComparisonChart->chart()->series()) {
    const auto* points = dynamic_cast<QXYSeries*>(series);
    if (series->type() == QAbstractSeries::SeriesTypeScatter) {
      for (const QPointF& point : points->points()) {
        EXPECT_TRUE(marks.emplace(point.y(), std::pair(series->name(), point)).second);
      }
    } else if (series->name() == "interval") {
      intervals[points->at(0).y()] = {points->at(0).x(), points->at(1).x()};
    }
  }
  ASSERT_EQ(marks.size(), expected.Runs.size() - 1 + 1);  // the one not measured; the mean
  ASSERT_EQ(intervals.size(), marks.size());
  auto mark = marks.begin();
  auto interval = intervals.begin();
  int32_t slower = 0;
  for (const TRunComparison& run : expected.Runs) {
    if (!run.Ratio) {
      continue;
    }
    SCOPED_TRACE(run.R + 10 * run.T);
    const TRunVerdict& verdict = run.Verdict.value();
    EXPECT_EQ(mark->second.first, OutcomeName(verdict.Outcome));
    EXPECT_DOUBLE_EQ(mark->second.second.x(), *run.Ratio);
    EXPECT_EQ(interval->first, mark->first);
    EXPECT_DOUBLE_EQ(interval->second.x(), verdict.RatioInterval.Low);
    EXPECT_DOUBLE_EQ(interval->second.y(), verdict.RatioInterval.High);
    const QString words = view.ComparisonChart->Words(mark->first);
    EXPECT_TRUE(words.endsWith(QString::fromStdString(RunVerdictText(verdict))))
        << words.toStdString();
    slower += verdict.Outcome == TOutcome::Slower;
    ++mark;
    ++interval;
  }
  EXPECT_EQ(slower, 4);
  EXPECT_EQ(mark->second.first, "geometric mean");
  EXPECT_DOUBLE_EQ(mark->second.second.x(), expected.GeometricMean.value());
  EXPECT_DOUBLE_EQ(interval->second.x(), expected.Sweep.value().Interval.Low);
  EXPECT_DOUBLE_EQ(interval->second.y(), expected.Sweep.value().Interval.High);
  EXPECT_TRUE(view.Comparison->toPlainText().contains("slower"));

  view.Baseline->setCurrentIndex(0);  // no baseline: nothing drawn
  EXPECT_TRUE(view.ComparisonChart->chart()->series().isEmpty());
  EXPECT_TRUE(messages.Shown.empty());
}

// Another program storing a sweep holds the store's write lock: the History reads on, and
// the sweep stored meanwhile is there at the next refresh.
TEST(HistoryView, ReadsWhileAnotherProgramWritesTheStore) {
  TRecordedMessages messages;
  TTestStore history;
  TSqliteDatabase writer(history.Path());
  writer.Execute("BEGIN EXCLUSIVE");
  THistoryView view(messages, history.Path(), ".");
  EXPECT_EQ(view.List->topLevelItemCount(), 2);
  writer.Execute("COMMIT");
  TResultsStore(history.Path()).Add(StoredSweep(3));
  view.Refresh();
  EXPECT_EQ(view.List->topLevelItemCount(), 3);
  EXPECT_TRUE(messages.Shown.empty());
}

TEST(HistoryView, AnUnavailableStoreIsToldOnceInAMessageBox) {
  TRecordedMessages messages;
  QTemporaryDir directory;
  const std::string path = directory.filePath("results.sqlite").toStdString();
  {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));  // no database of any program
  }
  const std::string unavailable =
      "cannot read the results store '" + path + "': file is not a database";
  THistoryView view(messages, path, ".");
  view.Refresh();
  view.Keep(StoredSweep(1));
  EXPECT_EQ(messages.Shown,
            (std::vector<std::pair<std::string, std::string>>{{"Results store", unavailable}}));
  EXPECT_FALSE(view.State->isHidden());
  EXPECT_TRUE(view.State->text().contains(QString::fromStdString(path)));
  EXPECT_EQ(view.List->topLevelItemCount(), 0);
}

// A failed sweep kept in the store is listed as failed and shown with its error, as the
// window told it when the sweep ended.
TEST(StoreHistory, AStoredFailedSweepIsShownWithItsError) {
  QTemporaryDir directory;
  const std::string path = directory.filePath("results.sqlite").toStdString();
  TSweepResult failed = StoredSweep(100);
  failed.Status = TSweepStatus::Failed;
  failed.Runs[1] = FailedRun(CheckCall(D3DERR_DEVICELOST, "DrawPrimitive"));
  for (size_t k = 2; k < failed.Runs.size(); ++k) {
    failed.Runs[k] = TRunResult{};
  }
  ASSERT_EQ(TResultsStore(path).Add(failed), 1);
  TRecordedMessages messages;
  THistoryView view(messages, path, ".");
  ASSERT_EQ(view.List->topLevelItemCount(), 1);
  EXPECT_EQ(view.List->topLevelItem(0)->text(4), "failed");
  const QStringList report = view.Report->toPlainText().split('\n');
  EXPECT_EQ(report.front(), "Test2 Ver.110227A Start");
  EXPECT_EQ(report.back(),
            "D3DError: device lost: D3DERR_DEVICELOST in DrawPrimitive: the device was lost");
  EXPECT_TRUE(messages.Shown.empty());
}

TEST(StoreHistory, AStoreThatCannotBeOpenedIsToldInTheTerminalsWords) {
  QTemporaryDir directory;
  QFile(directory.filePath("file")).open(QIODevice::WriteOnly);
  const std::string path = directory.filePath("file/results.sqlite").toStdString();
  TRecordedMessages messages;
  THistoryView view(messages, path, ".");
  ASSERT_EQ(messages.Shown.size(), 1u);
  EXPECT_EQ(messages.Shown[0].first, "Results store");
  EXPECT_EQ(messages.Shown[0].second.rfind("cannot read the results store '" + path + "': ", 0), 0u)
      << messages.Shown[0].second;
}

// The fleet's sweeps beside this machine's: the switch shows the server's, each with the
// host that pushed it; a fleet that cannot be reached is told in the tab, in one line.
class FleetHistoryView : public TFleetTest {};

TEST_F(FleetHistoryView, ShowsTheFleetsSweepsWithTheirHostsOrWhyItCannot) {
  TSweepResult pushed = StoredSweep(300);
  pushed.Adapter.Name = "<b>Pushed</b> adapter";
  pushed.Id = StableSweepId(pushed);
  TFleetStore(Url, {std::chrono::seconds(10)}).Add(pushed, "bench-07");

  TRecordedMessages messages;
  TTestStore local;
  const std::string unreachable = "postgresql://fleet@127.0.0.1:1/" + Database;
  for (const std::string& shown : {Url, unreachable}) {
    THistoryView view(messages, local.Path(), ".", shown);
    EXPECT_FALSE(view.Source->isHidden());
    EXPECT_EQ(view.List->topLevelItemCount(), 2);
    view.Source->setCurrentIndex(1);
    if (shown == Url) {
      ASSERT_EQ(view.List->topLevelItemCount(), 1);
      const QTreeWidgetItem* item = view.List->topLevelItem(0);
      EXPECT_EQ(item->text(0).toStdString(), pushed.Id.substr(0, 8));
      EXPECT_EQ(item->text(2).toStdString(), pushed.Adapter.Name);
      EXPECT_EQ(item->text(5), "bench-07");
      EXPECT_TRUE(view.State->isHidden());
      EXPECT_TRUE(view.Report->toPlainText().contains("300.00fps"));
      view.Baseline->setCurrentIndex(1);  // the same sweep
      EXPECT_TRUE(view.Comparison->toPlainText().contains(
          "sweep " + QString::fromStdString(pushed.Id.substr(0, 8))))
          << view.Comparison->toPlainText().toStdString();
    } else {
      EXPECT_EQ(view.List->topLevelItemCount(), 0);
      EXPECT_FALSE(view.State->isHidden());
      EXPECT_TRUE(view.State->text().startsWith(
          "The fleet is unavailable: cannot read the fleet server postgresql://"))
          << view.State->text().toStdString();
      EXPECT_FALSE(view.State->text().contains('\n'));
    }
    view.Source->setCurrentIndex(0);
    EXPECT_EQ(view.List->topLevelItemCount(), 2);
    EXPECT_TRUE(view.State->isHidden());
  }
  EXPECT_TRUE(messages.Shown.empty());
}

// The whole sweep at 720x480 on the CPU device, from Start to the final table.
class CpuDeviceMainFormTest : public MainFormTest {
 protected:
  void SetUp() override { Open({.SampleSeconds = 0.01}, std::nullopt, CpuDeviceAdapter); }
};

TEST_F(CpuDeviceMainFormTest, StartRunsTheWholeSweep) {
  EXPECT_TRUE(Form->AdapterChooser->currentText().endsWith(" (CPU device)"))
      << Form->AdapterChooser->currentText().toStdString();
  QTest::mouseClick(Form->Button1, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Idle(); }, 10 * kTimeoutMs));
  const QString report = Form->Memo1->toPlainText();
  EXPECT_EQ(report.count("Radius("), 36 + 12);
  EXPECT_TRUE(report.contains(" threads, ")) << report.toStdString();
  EXPECT_TRUE(report.contains("TotalScore")) << report.toStdString();
}

TEST(MainFormWithoutDevice, SaysWhyAndOffersNoStart) {
  TRecordedMessages messages;
  TMainForm form(messages, ComPtr<IDirect3D9>(), D3DADAPTER_DEFAULT, {});
  ASSERT_EQ(messages.Shown.size(), 1u);
  EXPECT_NE(messages.Shown[0].second.find("could not be started"), std::string::npos)
      << messages.Shown[0].second;
  EXPECT_FALSE(form.Button1->isEnabled());
  EXPECT_TRUE(form.close());
}

// Without the Vulkan loader, or with it but without a driver, the CPU device is the one
// adapter, ready to start, and the note says why there is no other.
TEST(MainFormWithoutVulkan, ListsTheCpuDeviceAndSaysWhy) {
  const QTemporaryDir noDrivers;
  const QByteArray emptyFolder = noDrivers.path().toLocal8Bit();
  const struct {
    const char* Case;
    std::map<const char*, QByteArray> Environment;
    QString Reason;
  } cases[] = {
      {"no loader",
       {{"TALUVIC_TEST_VULKAN_LOADER", "/nonexistent/libvulkan.so.1"}},
       "the Vulkan loader cannot be opened"},
      {"no driver",
       {{"VK_DRIVER_FILES", emptyFolder}, {"VK_ICD_FILENAMES", emptyFolder}},
       "no Vulkan driver makes an instance"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    QSettings().clear();
    for (const auto& [name, value] : c.Environment) {
      qputenv(name, value);
    }
    // Without validation: no Vulkan device is touched, and the loader would pass its own
    // word on the missing driver to the validation sink.
    auto d3d = ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
    for (const auto& [name, value] : c.Environment) {
      qunsetenv(name);
    }
    ASSERT_TRUE(d3d);
    TRecordedMessages messages;
    TMainForm form(messages, std::move(d3d), D3DADAPTER_DEFAULT, {});
    ASSERT_EQ(form.AdapterChooser->count(), 1);
    EXPECT_TRUE(form.AdapterChooser->itemText(0).endsWith(" (CPU device)"))
        << form.AdapterChooser->itemText(0).toStdString();
    EXPECT_TRUE(form.Button1->isEnabled());
    EXPECT_FALSE(form.Note->isHidden());
    EXPECT_TRUE(form.Note->text().startsWith("no Vulkan adapters: " + c.Reason))
        << form.Note->text().toStdString();
    EXPECT_TRUE(messages.Shown.empty());
  }
}

}  // namespace

int main(int argc, char** argv) {
  // No display is needed, also when the test runner lists the tests.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  // The window remembers its choices: here, never in the user's own settings.
  const QTemporaryDir settings;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
  QCoreApplication::setOrganizationName("taluvic-tests");
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
