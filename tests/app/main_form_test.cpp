// The window under Qt Test on the offscreen platform, measuring on the test
// adapter with the validation layer on.
#include "main_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "recorded_messages.h"
#include "validation.h"

namespace {

constexpr int kTimeoutMs = 120'000;

class MainFormTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeForm(ChooseTestAdapter, 0.05); }
  void MakeForm(UINT (*chooseAdapter)(IDirect3D9&), double sampleSeconds) {
    auto d3d = CreateValidatedDirect3D9(Validation);
    ASSERT_TRUE(d3d);
    const UINT adapter = chooseAdapter(*d3d);
    Form = std::make_unique<TMainForm>(Messages, std::move(d3d), adapter,
                                       TSweepOptions{.SampleSeconds = sampleSeconds});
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

TEST_F(MainFormTest, AFailedRunIsShownOnceInAMessageBox) {
  Form->Benchmark().D3D9().Device()->InjectFault(D3DCALL::DrawPrimitive, 2, D3DERR_DEVICELOST);
  QTest::mouseClick(Form->Button1, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Idle(); }, kTimeoutMs));
  // The draw that fails may be the output check of the run's setup or a timed one.
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].first, "D3DError");
  EXPECT_TRUE(Messages.Shown[0].second.starts_with(
      "D3DERR_DEVICELOST in DrawPrimitive: the device was lost"))
      << Messages.Shown[0].second;
  EXPECT_EQ(Form->Memo1->toPlainText(), "Test2 Ver.110227A Start");
  Messages.Shown.clear();
}

TEST_F(MainFormTest, AnIdleCloseClosesAtOnce) {
  EXPECT_TRUE(Form->close());
}

TEST_F(MainFormTest, ResizingKeepsTheButtonsAtTheRightEdge) {
  EXPECT_EQ(Form->Button2->geometry(), QRect(556, 4, 75, 25));
  Form->resize(900, 500);
  EXPECT_EQ(Form->Button1->geometry(), QRect(900 - 160, 4, 75, 25));
  EXPECT_EQ(Form->Button2->geometry(), QRect(900 - 80, 4, 75, 25));
  EXPECT_EQ(Form->Memo1->geometry(), QRect(0, 30, 900, 470));
  EXPECT_EQ(Form->ComboBox1->geometry(), QRect(4, 4, 145, 21));
}

// The whole sweep at 720x480 on the CPU device, from Start to the final table.
class CpuDeviceMainFormTest : public MainFormTest {
 protected:
  void SetUp() override { MakeForm(CpuDeviceAdapter, 0.01); }
};

TEST_F(CpuDeviceMainFormTest, StartRunsTheWholeSweep) {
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
  EXPECT_NE(messages.Shown[0].second.find("Vulkan"), std::string::npos) << messages.Shown[0].second;
  EXPECT_FALSE(form.Button1->isEnabled());
  EXPECT_TRUE(form.close());
}

}  // namespace

int main(int argc, char** argv) {
  // No display is needed, also when the test runner lists the tests.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
