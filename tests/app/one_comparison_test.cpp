// SPDX-License-Identifier: Apache-2.0
// One stored pair of sweeps through every front end: the terminal's --compare A --against
// B, the window's History with A as its baseline and B chosen, and the web page's
// /compare?baseline=A&current=B, over this machine's store and over a fleet's server, with
// and without enough stored sweeps to learn the noise from. All three must say the same.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "fixtures.h"
#include "fleet_test.h"
#include "fleet_view.h"
#include "history_view.h"
#include "local_view.h"
#include "page_data.h"
#include "recorded_messages.h"
#include "results_store.h"

namespace {

constexpr int kTimeoutMs = 120'000;

// `count` sweeps of one configuration, each run with four samples that scatter a little
// about a rate that differs a little from sweep to sweep: noise there is to learn.
std::vector<TSweepResult> NoisySweeps(int count) {
  std::vector<TSweepResult> sweeps = FixtureSweeps("complete.json", count);
  for (size_t k = 0; k < sweeps.size(); ++k) {
    const double drift = 1.0 + 0.02 * static_cast<double>((k * 7) % 5) - 0.04;
    for (TRunResult& run : sweeps[k].Runs) {
      if (run.Status != TRunStatus::Measured) {
        continue;
      }
      const auto frames = static_cast<int32_t>(run.Rate);
      run.SamplesDone = 4;
      run.Samples = {TSample{frames, drift}, TSample{frames, drift * 1.01},
                     TSample{frames, drift * 0.99}, TSample{frames, drift * 1.02}};
      run.Rate = run.Samples[2].Rate();
    }
  }
  return sweeps;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string NoiseLine(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (line.rfind("Noise of this configuration", 0) == 0) {
      return line;
    }
  }
  return "";
}

class OneComparison : public TFleetTest {
 protected:
  void SetUp() override {
    TFleetTest::SetUp();
    QDir(FDirectory.path()).mkpath("config/taluvic");
  }

  std::string StorePath() const {
    return FDirectory.filePath("data/taluvic/results.sqlite").toStdString();
  }

  // taluvic-cli with this machine's store and, with `url`, its fleet.conf naming it.
  std::string Terminal(const QStringList& args, const std::string& url = "") {
    std::ofstream(FDirectory.filePath("config/taluvic/fleet.conf").toStdString())
        << "url = " << url << "\nhost = bench-a\n";
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", FDirectory.filePath("data"));
    env.insert("XDG_CONFIG_HOME", FDirectory.filePath("config"));
    env.insert("LC_ALL", "C");
    process.setProcessEnvironment(env);
    process.start(TALUVIC_CLI, args);
    EXPECT_TRUE(process.waitForFinished(kTimeoutMs));
    EXPECT_NE(process.exitCode(), 2) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().toStdString();
  }

  QTemporaryDir FDirectory;
};

TEST_F(OneComparison, TheTerminalTheWindowAndTheWebPageSayTheSame) {
  const struct {
    bool Fleet;
    int Sweeps;
    const char* Noise;  // how the noise line says where the noise came from
  } cases[] = {
      {false, 3, "(5 stored sweeps of it are needed to learn it, 2 are stored)"},
      {false, 9, "learned from 8 stored sweeps"},
      {true, 3, "(5 stored sweeps of it are needed to learn it, 2 are stored)"},
      {true, 9, "learned from 8 stored sweeps"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.Fleet ? "fleet, " : "local, ") + std::to_string(c.Sweeps) + " sweeps");
    std::filesystem::remove(StorePath());
    const std::string url =
        c.Fleet ? Server()->NewDatabase(Database + "_" + std::to_string(c.Sweeps)) : "";
    {
      TResultsStore store(StorePath());
      for (const TSweepResult& sweep : NoisySweeps(c.Sweeps)) {
        store.Add(sweep);
      }
    }
    std::unique_ptr<TResultsView> view;
    if (c.Fleet) {
      Terminal({"--push"}, url);
      view = std::make_unique<TFleetView>(url, std::chrono::seconds(10));
    } else {
      view = std::make_unique<TLocalView>(StorePath());
    }
    // The newest sweep against the one before it: the one measured second to last.
    const std::vector<TSweepLine> newest = view->Page({}, 0, 2);
    ASSERT_EQ(newest.size(), 2u);
    const std::string baseline = newest[1].Id;
    const std::string current = newest[0].Id;

    QStringList args{"--compare", QString::fromStdString(baseline), "--against",
                     QString::fromStdString(current)};
    if (c.Fleet) {
      args << "--fleet";
    }
    const std::vector<std::string> terminal = Lines(Terminal(args, url));

    TRecordedMessages messages;
    THistoryView window(messages, StorePath(), ".", c.Fleet ? std::optional(url) : std::nullopt);
    window.Source->setCurrentIndex(c.Fleet ? 1 : 0);
    for (int k = 0; k < window.List->topLevelItemCount(); ++k) {
      QTreeWidgetItem* item = window.List->topLevelItem(k);
      if (item->data(0, Qt::UserRole).toString().toStdString() == current) {
        window.List->setCurrentItem(item);
      }
    }
    window.Baseline->setCurrentIndex(window.Baseline->findData(QString::fromStdString(baseline)));
    const std::vector<std::string> shown = Lines(window.Comparison->toPlainText().toStdString());
    EXPECT_TRUE(messages.Shown.empty());

    const TLoaded<TComparisonPage> page = LoadComparison(
        *view, QUrlQuery(QString::fromStdString("baseline=" + baseline + "&current=" + current)));
    ASSERT_TRUE(std::holds_alternative<TComparisonPage>(page));
    std::vector<std::string> web = std::get<TComparisonPage>(page).Lines;
    // After the comparison the page says what was found slower, as the terminal does on
    // its standard error.
    if (web.size() > terminal.size()) {
      web.resize(terminal.size());
    }

    ASSERT_FALSE(terminal.empty());
    EXPECT_EQ(shown, terminal);
    EXPECT_EQ(web, terminal);
    EXPECT_NE(NoiseLine(terminal).find(c.Noise), std::string::npos) << NoiseLine(terminal);
    const std::string baselineName =
        c.Fleet ? "fleet sweep " + baseline.substr(0, 8) : "sweep " + baseline;
    bool named = false;
    for (const std::string& line : terminal) {
      named = named || line.find(baselineName) != std::string::npos;
    }
    EXPECT_TRUE(named) << baselineName;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
