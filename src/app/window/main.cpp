// SPDX-License-Identifier: Apache-2.0
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QLineEdit>
#include <cstdio>
#include <optional>

#include "fleet_config.h"
#include "frame_limits.h"
#include "main_form.h"
#include "message_box_messages.h"
#include "report_format.h"
#include "results_path.h"
#include "sweep_screenshots.h"

namespace {

// Turns the command line into a running window. The arguments are parsed twice: first under a
// short-lived console application that answers --help and --version, then under the real one,
// where errors count. Option values are checked before the form is built, and the frame size is
// applied to it afterwards, over the size remembered from the last session. The event loop then
// runs until the window closes.
constexpr int kExitBadCommandLine = 2;

// Returns the exit code as well as printing, so that `main` can report and leave in one statement.
int BadValue(const char* option, const QString& value, const char* expected) {
  std::fprintf(stderr, "taluvic: %s: bad value '%s' (expected %s); see taluvic --help\n", option,
               qPrintable(value), expected);
  return kExitBadCommandLine;
}

}  // namespace

int main(int argc, char** argv) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Measures the NL-means kernel sweep on a graphics adapter, in a window.");
  const QCommandLineOption size("size", "frame size to start with: 720x480, 1440x1080 or any WxH",
                                "WxH");
  const QCommandLineOption sampleSeconds(
      "sample-seconds",
      "length of each of a run's four samples (default 1; shorter for a quick look)", "S");
  const QCommandLineOption screenshots(
      "screenshots",
      "measure two sweeps at once; when they end, save pictures of the window in DIR "
      "(report.png, chart.png, phases.png, history.png: the second sweep against the first) "
      "and quit",
      "DIR");
  const QCommandLineOption help({"h", "help"}, "show this help and exit");
  const QCommandLineOption version("version", "show the version and exit");
  parser.addOptions({size, sampleSeconds, screenshots, help, version});
  // Qt's own options are single-dash words (-platformtheme is not -p -l ... -h ...).
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  {
    // --help and --version are answered before the window connects to a display,
    // so they work without one.
    const QCoreApplication console(argc, argv);
    // The result is ignored on purpose: Qt's own options are still among the arguments and unknown
    // to this parser. Real mistakes are reported by the second parse.
    parser.parse(QCoreApplication::arguments());
    if (parser.isSet(help)) {
      std::fputs(qPrintable(parser.helpText()), stdout);
      return 0;
    }
    if (parser.isSet(version)) {
      std::printf("taluvic %s\n", TALUVIC_VERSION);
      return 0;
    }
  }

  // Only one application object may exist at a time, so the console one has to end with its block
  // before this line.
  QApplication app(argc, argv);
  // Only now are Qt's own options (-platform, -style, ...) taken out of the arguments.
  if (!parser.parse(QCoreApplication::arguments())) {
    std::fprintf(stderr, "taluvic: %s\nTry 'taluvic --help'.\n", qPrintable(parser.errorText()));
    return kExitBadCommandLine;
  }
  TSweepOptions options{.DecimalSeparator = SystemDecimalSeparator()};
  if (parser.isSet(sampleSeconds)) {
    bool ok = false;
    options.SampleSeconds = parser.value(sampleSeconds).toDouble(&ok);
    if (!ok || !(options.SampleSeconds > 0.0 && options.SampleSeconds <= kMaxSampleSeconds)) {
      return BadValue("--sample-seconds", parser.value(sampleSeconds),
                      "seconds above 0, at most 3600");
    }
  }
  int32_t width = 0;
  int32_t height = 0;
  // Only validates: width and height aren't used further, and the form parses the text again.
  if (parser.isSet(size) && !ParseFrameSize(parser.value(size).toStdString(), width, height)) {
    return BadValue("--size", parser.value(size), "WxH");
  }
  QGuiApplication::setDesktopFileName("taluvic");
  QCoreApplication::setOrganizationName("taluvic");
  QCoreApplication::setApplicationName("taluvic");
  TMessageBoxMessages messages;
  // A fleet.conf that cannot be read is the terminal's to tell (--push says why); the
  // window shows this machine's sweeps only.
  const TFleetConfigRead fleetConfig = ReadFleetConfig(FleetConfigPath());
  std::optional<std::string> fleetUrl;
  // An empty URL counts as no fleet, and the History tab then offers no choice of source.
  if (fleetConfig.Config && !fleetConfig.Config->Url.empty()) {
    fleetUrl = fleetConfig.Config->Url;
  }
  // `Direct3DCreate9` returns null when it fails; the form then lists no adapters.
  TMainForm form(messages, ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION)),
                 D3DADAPTER_DEFAULT, options, DefaultResultsPath(), fleetUrl);
  if (parser.isSet(size)) {
    // A size that matches a preset's text selects it; another goes into the custom field and
    // selects the last entry, "Custom". The form's signals are already connected, so this choice
    // is also remembered for the next session.
    const int preset = form.ComboBox1->findText(parser.value(size));
    if (preset < 0) {
      form.CustomSize->setText(parser.value(size));
    }
    form.ComboBox1->setCurrentIndex(preset >= 0 ? preset : form.ComboBox1->count() - 1);
  }
  form.show();
  if (parser.isSet(screenshots)) {
    SaveScreenshotsAfterSweeps(form, parser.value(screenshots));
  }
  return app.exec();
}
