// SPDX-License-Identifier: Apache-2.0
#include "web_options.h"

#include <QCommandLineParser>
#include <charconv>

#include "host_check.h"

namespace {

// Turns the arguments of taluvic-web into either options to serve with or a text and an exit
// status, and leaves the printing and exiting to its caller. ParseWebCommandLine lets the parser
// split the arguments, answers help and version, and then checks the values one after another, so
// the first bad one decides the message. The value of --listen, given or default, goes through
// ParseListen. Options are filled in only when every check has passed.
constexpr int kExitBadCommandLine = 2;

}  // namespace

// Splits at the last colon because an IPv6 address has colons of its own: "[::1]:8765" gives the
// host "[::1]" and the port "8765".
std::optional<TListenAddress> ParseListen(std::string_view text) {
  // QHostAddress would trim the blanks away.
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || text.find_first_of(" \t\n") != std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view host = text.substr(0, colon);
  const std::string_view port = text.substr(colon + 1);
  const bool bracketed = host.size() >= 2 && host.front() == '[' && host.back() == ']';
  if (bracketed) {
    host = host.substr(1, host.size() - 2);
  }
  QHostAddress address;
  if (!address.setAddress(QString::fromUtf8(host.data(), static_cast<qsizetype>(host.size()))) ||
      (address.protocol() == QAbstractSocket::IPv6Protocol) != bracketed) {
    return std::nullopt;
  }
  uint16_t number = 0;
  const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
  // The whole port must be digits that fit 16 bits: "65536" is out of range, "-1" does not start
  // with a digit, and "80x" stops before the end.
  if (port.empty() || error != std::errc() || end != port.data() + port.size()) {
    return std::nullopt;
  }
  return TListenAddress{address, number};
}

TWebCommandLine ParseWebCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Serves the stored sweeps to a browser, read only: the sweeps, each sweep's report and "
      "charts, comparisons, a leaderboard per adapter and trends, each also as JSON.");
  const QCommandLineOption listen(
      "listen",
      QString("address and port to serve on (default %1; 0.0.0.0:PORT opens it to every "
              "network this machine is on)")
          .arg(kDefaultListen),
      "ADDR:PORT");
  const QCommandLineOption resultsDb(
      "results-db", "the results store to serve (default ~/.local/share/taluvic/results.sqlite)",
      "FILE");
  // Declared without a value name, so the parser takes no value for it: a URL after it arrives as
  // a positional argument, which is what lets it be left out.
  const QCommandLineOption fleet(
      "fleet",
      "serve the fleet's PostgreSQL server instead, read only: at URL when given after it, "
      "else at the url of $XDG_CONFIG_HOME/taluvic/fleet.conf; the password comes from "
      "libpq's password file, service file or environment");
  const QCommandLineOption hostName(
      "host-name",
      "a name this server is reached by, such as the machine's name on the lab's network; a "
      "request naming another host than these or the address served on is refused (give it "
      "again for each name)",
      "NAME");
  const QCommandLineOption help({"h", "help"}, "show this help and exit");
  const QCommandLineOption version("version", "show the version and exit");
  parser.addOptions({listen, resultsDb, fleet, hostName, help, version});
  parser.addPositionalArgument("[URL]", "with --fleet: the fleet server's URL");
  // parse() reports an error by returning false, where process() would print it and end the
  // program itself.
  if (!parser.parse(arguments)) {
    return {std::nullopt, kExitBadCommandLine,
            "taluvic-web: " + parser.errorText().toStdString() + "\nTry 'taluvic-web --help'.\n"};
  }
  // Comes before the checks on values, so help is shown even beside a bad --listen; an unknown
  // option has already failed above.
  if (parser.isSet(help)) {
    return {std::nullopt, 0, parser.helpText().toStdString()};
  }
  if (parser.isSet(version)) {
    return {std::nullopt, 0, std::string("taluvic-web ") + TALUVIC_VERSION + "\n"};
  }
  const QStringList positional = parser.positionalArguments();
  if (positional.size() > (parser.isSet(fleet) ? 1 : 0)) {
    return {std::nullopt, kExitBadCommandLine,
            "taluvic-web: unexpected argument '" + positional.back().toStdString() +
                "'\nTry 'taluvic-web --help'.\n"};
  }
  if (parser.isSet(fleet) && parser.isSet(resultsDb)) {
    return {std::nullopt, kExitBadCommandLine,
            "taluvic-web: --fleet and --results-db: give one store to serve\n"
            "Try 'taluvic-web --help'.\n"};
  }
  const QString listenText = parser.isSet(listen) ? parser.value(listen) : kDefaultListen;
  const std::optional<TListenAddress> address = ParseListen(listenText.toStdString());
  if (!address) {
    return {std::nullopt, kExitBadCommandLine,
            "taluvic-web: --listen: bad value '" + listenText.toStdString() +
                "' (expected ADDR:PORT, such as 127.0.0.1:8765 or [::1]:8765)\n"};
  }
  std::vector<std::string> hostNames;
  for (const QString& name : parser.values(hostName)) {
    if (!IsHostName(name.toStdString())) {
      return {std::nullopt, kExitBadCommandLine,
              "taluvic-web: --host-name: bad name '" + name.toStdString() +
                  "' (expected a host name such as bench-lab.example, without a port)\n"};
    }
    hostNames.push_back(name.toStdString());
  }
  // The check on positional arguments lets one through only with --fleet, so FleetUrl is never set
  // without Fleet.
  return {
      TWebOptions{*address, parser.value(resultsDb).toStdString(), parser.isSet(fleet),
                  positional.isEmpty() ? "" : positional[0].toStdString(), std::move(hostNames)},
      0, ""};
}
