// SPDX-License-Identifier: Apache-2.0
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

#include "results_path.h"
#include "store_view.h"
#include "web_options.h"
#include "web_server.h"

namespace {

constexpr int kExitFailed = 1;

// Debian's copy (libjs-chart.js), kept up to date with the system's.
constexpr const char* kChartScriptPath = "/usr/share/javascript/chart.js/chart.min.js";

}  // namespace

int main(int argc, char** argv) {
  const QCoreApplication app(argc, argv);
  const TWebCommandLine commandLine = ParseWebCommandLine(QCoreApplication::arguments());
  if (!commandLine.Options) {
    std::fputs(commandLine.Output.c_str(), commandLine.ExitStatus == 0 ? stdout : stderr);
    return commandLine.ExitStatus;
  }
  const TWebOptions& options = *commandLine.Options;
  const std::string path = options.ResultsDb.empty() ? DefaultResultsPath() : options.ResultsDb;
  if (path.empty()) {
    std::fputs("taluvic-web: no data directory: set XDG_DATA_HOME or HOME, or give --results-db\n",
               stderr);
    return kExitFailed;
  }
  QFile chartScript(kChartScriptPath);
  if (!chartScript.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "taluvic-web: cannot read Chart.js at '%s': %s (install libjs-chart.js)\n",
                 kChartScriptPath, qPrintable(chartScript.errorString()));
    return kExitFailed;
  }
  try {
    TStoreView view(path);
    TWebServer server(view, chartScript.readAll());
    QString error;
    const uint16_t port = server.Listen(options.Listen, error);
    if (port == 0) {
      std::fprintf(stderr, "taluvic-web: --listen: cannot listen on %s port %u: %s\n",
                   qPrintable(options.Listen.Address.toString()), options.Listen.Port,
                   qPrintable(error));
      return kExitFailed;
    }
    QString host = options.Listen.Address.toString();
    if (options.Listen.Address.protocol() == QAbstractSocket::IPv6Protocol) {
      host = "[" + host + "]";
    }
    // Tests and scripts that start the server on port 0 read the address from this line.
    std::printf("taluvic-web: serving '%s' at http://%s:%u/\n", path.c_str(), qPrintable(host),
                port);
    std::fflush(stdout);
    return QCoreApplication::exec();
  } catch (const TStoreError& error) {
    std::fprintf(stderr, "taluvic-web: cannot open the results store '%s': %s\n", path.c_str(),
                 error.what());
    return kExitFailed;
  }
}
