#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

#include "main_form.h"
#include "message_box_messages.h"
#include "report_format.h"

namespace {

constexpr int kExitBadCommandLine = 2;

}  // namespace

int main(int argc, char** argv) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Measures the NL-means kernel sweep on a graphics adapter, in a window.");
  const QCommandLineOption help({"h", "help"}, "show this help and exit");
  const QCommandLineOption version("version", "show the version and exit");
  parser.addOptions({help, version});
  // Qt's own options are single-dash words (-platformtheme is not -p -l ... -h ...).
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  {
    // --help and --version are answered before the window connects to a display,
    // so they work without one.
    const QCoreApplication console(argc, argv);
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

  QApplication app(argc, argv);
  // Only now are Qt's own options (-platform, -style, ...) taken out of the arguments.
  if (!parser.parse(QCoreApplication::arguments())) {
    std::fprintf(stderr, "taluvic: %s\nTry 'taluvic --help'.\n", qPrintable(parser.errorText()));
    return kExitBadCommandLine;
  }
  QGuiApplication::setDesktopFileName("taluvic");
  QCoreApplication::setOrganizationName("taluvic");
  QCoreApplication::setApplicationName("taluvic");
  TMessageBoxMessages messages;
  TMainForm form(messages, ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION)),
                 D3DADAPTER_DEFAULT, {.DecimalSeparator = SystemDecimalSeparator()});
  form.show();
  return app.exec();
}
