// SPDX-License-Identifier: Apache-2.0
#include "web_server.h"

#include <QFile>
#include <QJsonDocument>
#include <cstdio>

#include "csv_endpoints.h"
#include "json_endpoints.h"
#include "pages.h"

namespace {

// Scripts, styles, images and fetches from this server only; nothing inline, no frames,
// no plugins, forms sent only here.
constexpr const char* kContentSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
    "connect-src 'self'; form-action 'self'; base-uri 'none'; frame-ancestors 'none'";

// "nosniff" keeps a browser from taking an answer for another type than the one declared, and
// "no-referrer" keeps page addresses, with their queries, from being sent along when a link is
// followed.
THttpHeaders SecurityHeaders() {
  return {{"Content-Security-Policy", kContentSecurityPolicy},
          {"X-Content-Type-Options", "nosniff"},
          {"Referrer-Policy", "no-referrer"}};
}

THttpResponse HtmlResponse(const std::string& html, int status) {
  return {status, "text/html; charset=utf-8", html, {}};
}

THttpResponse JsonResponse(const QJsonObject& json, int status) {
  return {status,
          "application/json",
          QJsonDocument(json).toJson(QJsonDocument::Compact).toStdString(),
          {}};
}

// For requests refused before a route runs: there is no JSON or CSV address to link to, so both
// are left empty.
THttpResponse ProblemResponse(const TPageProblem& problem) {
  return HtmlResponse(Document(ProblemHtml(problem), "problem", "", ""), problem.Status);
}

// Saved as a file by the browser, named by the address's last part ("sweep.csv").
THttpResponse CsvResponse(std::string csv) {
  return {200, "text/csv; charset=utf-8", std::move(csv), {{"Content-Disposition", "attachment"}}};
}

// The query, as the page's links give it again: "?id=12", or nothing.
std::string QueryText(const QUrlQuery& query) {
  // Stays encoded because the text goes back into an address: a form's "a+b", turned into "a%20b"
  // by FormQuery, is linked as "a%20b".
  const QString encoded = query.query(QUrl::FullyEncoded);
  return encoded.isEmpty() ? "" : "?" + encoded.toStdString();
}

// A form sends a space as "+", which a URL's query does not mean.
QUrlQuery FormQuery(std::string_view query) {
  // Replaced before anything is decoded, so a plus sign the user typed, sent as "%2B", stays a
  // plus sign.
  return QUrlQuery(
      QString::fromUtf8(query.data(), static_cast<qsizetype>(query.size())).replace('+', "%20"));
}

std::string Resource(const char* path) {
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  return file.readAll().toStdString();
}

}  // namespace

// The order of the members matters: Handlers() makes one handler per element of FViews, so the
// views must exist before FServer is built. FRoutes is still empty at that point, which is fine
// because handlers look into it only when a request comes. The body then fills it, and nothing
// changes it afterwards, which lookups from several workers at once rely on.
TWebServer::TWebServer(const TViewFactory& makeView, std::vector<std::string> hostNames)
    : FViews([&makeView] {
        std::vector<std::unique_ptr<TResultsView>> views;
        views.reserve(kWebWorkers);
        for (int i = 0; i < kWebWorkers; ++i) {
          views.push_back(makeView());
        }
        return views;
      }()),
      FServer(Handlers(), std::move(hostNames), SecurityHeaders()) {
  AddPage("/", "/api/sweeps", "/sweeps.csv", "sweeps", LoadSweepList, SweepListHtml, SweepListJson,
          SweepListCsv);
  AddPage("/sweep", "/api/sweep", "/sweep.csv", "sweep", LoadSweepPage, SweepPageHtml,
          SweepPageJson, SweepPageCsv);
  AddPage("/compare", "/api/compare", "/compare.csv", "compare", LoadComparison, ComparisonHtml,
          ComparisonJson, ComparisonPageCsv);
  AddPage("/leaderboard", "/api/leaderboard", "/leaderboard.csv", "leaderboard", LoadLeaderboard,
          LeaderboardHtml, LeaderboardJson, LeaderboardPageCsv);
  // TTrend is named because the compiler cannot deduce the type from a null function pointer.
  AddPage<TTrend>("/trend", "/api/trend", nullptr, "trend", LoadTrend, TrendHtml, TrendJson,
                  nullptr);
  // Read once here and kept in the route, so requests for it do not read the resource again.
  AddStatic("/static/taluvic-charts.js", "text/javascript", Resource(":/web/taluvic-charts.js"));
  AddStatic("/static/taluvic-web.js", "text/javascript", Resource(":/web/taluvic-web.js"));
  AddStatic("/static/taluvic-web.css", "text/css", Resource(":/web/taluvic-web.css"));
}

uint16_t TWebServer::Listen(const TListenAddress& address, std::string& error) {
  // The address goes on as text without brackets: "[::1]:8765" arrives here as "::1" and 8765.
  return FServer.Listen(address.Address.toString().toStdString(), address.Port, error);
}

// Each handler keeps `this` and a reference to its own view, so the server object must stay where
// it was built. FServer is declared last and therefore destroyed first, before the views and
// routes its handlers use.
std::vector<THttpHandler> TWebServer::Handlers() {
  std::vector<THttpHandler> handlers;
  for (const std::unique_ptr<TResultsView>& view : FViews) {
    handlers.push_back(
        [this, &view = *view](const THttpRequest& request) { return Answer(view, request); });
  }
  return handlers;
}

THttpResponse TWebServer::Answer(TResultsView& view, const THttpRequest& request) const {
  const std::string_view target = request.Target;
  const size_t question = target.find('?');
  // "/sweep?id=12" gives the path "/sweep"; without a question mark, `question` is npos and the
  // whole target is the path.
  const std::string_view path = target.substr(0, question);
  // The HTTP server sends a HEAD's answer without its body.
  if (request.Method != "GET" && request.Method != "HEAD") {
    // Decided before the path is looked up, so a POST to an unknown address gets 405 and not 404.
    THttpResponse response = ProblemResponse({405, "this server only reads: GET and HEAD only"});
    response.Headers.emplace_back("Allow", "GET, HEAD");
    return response;
  }
  // Paths must match exactly; the map's std::less<> lets a string_view be looked up without making
  // a string of it.
  const auto route = FRoutes.find(path);
  if (route == FRoutes.end()) {
    return ProblemResponse({404, "no page is at this address"});
  }
  return route->second(
      view, FormQuery(question == std::string_view::npos ? "" : target.substr(question + 1)));
}

// Registers two or three routes that share one loader, each loading afresh through the view of the
// worker that answers. The lambdas copy the pointers and not the text, so the paths and `kind`
// must outlive the server, as string literals do. emplace keeps the route already at a path, so a
// path must be given only once.
template <typename TData>
void TWebServer::AddPage(const char* path, const char* jsonPath, const char* csvPath,
                         const char* kind, TLoaded<TData> (*load)(TResultsView&, const QUrlQuery&),
                         THtmlPage (*html)(const TData&), QJsonObject (*json)(const TData&),
                         TLoaded<std::string> (*csv)(const TData&)) {
  // The data of a request, or why there is none; a store that cannot be read is the
  // server's fault and told only in its log.
  const auto loaded = [load](TResultsView& view, const QUrlQuery& query) -> TLoaded<TData> {
    // Only TStoreError becomes a problem here; another exception passes on to the caller of the
    // route. What the loader itself finds wrong comes back as a TPageProblem with its own status.
    try {
      return load(view, query);
    } catch (const TStoreError& error) {
      std::fprintf(stderr, "taluvic-web: cannot read the results store: %s\n", error.what());
      return TPageProblem{500, "the results store cannot be read; see the server's log"};
    }
  };
  FRoutes.emplace(path, [=](TResultsView& view, const QUrlQuery& query) {
    // The links repeat the request's query, so "/sweep?id=12" offers "/api/sweep?id=12" and
    // "/sweep.csv?id=12", which load the same selection.
    const std::string jsonUrl = jsonPath + QueryText(query);
    const std::string csvUrl = csvPath ? csvPath + QueryText(query) : "";
    const TLoaded<TData> data = loaded(view, query);
    if (const auto* problem = std::get_if<TPageProblem>(&data)) {
      // The JSON address is still given, as it answers with the same problem, but no CSV address
      // is.
      return HtmlResponse(Document(ProblemHtml(*problem), "problem", jsonUrl, ""), problem->Status);
    }
    return HtmlResponse(Document(html(std::get<TData>(data)), kind, jsonUrl, csvUrl), 200);
  });
  FRoutes.emplace(jsonPath, [=](TResultsView& view, const QUrlQuery& query) {
    const TLoaded<TData> data = loaded(view, query);
    if (const auto* problem = std::get_if<TPageProblem>(&data)) {
      return JsonResponse(ProblemJson(*problem), problem->Status);
    }
    return JsonResponse(json(std::get<TData>(data)), 200);
  });
  // With no CSV route registered, an address such as "/trend.csv" gets the 404 of Answer.
  if (!csvPath) {
    return;
  }
  FRoutes.emplace(csvPath, [=](TResultsView& view, const QUrlQuery& query) {
    const TLoaded<TData> data = loaded(view, query);
    // Both the loading and the making of the table can fail; a loading problem is carried over
    // into the table's type so that one check below covers both.
    const TLoaded<std::string> table = std::holds_alternative<TData>(data)
                                           ? csv(std::get<TData>(data))
                                           : TLoaded<std::string>(std::get<TPageProblem>(data));
    if (const auto* problem = std::get_if<TPageProblem>(&table)) {
      return PlainResponse(problem->Status, problem->Message);
    }
    return CsvResponse(std::get<std::string>(table));
  });
}

// The route owns the content and copies it into each answer. It ignores the view and the query, so
// these answers never touch the store.
void TWebServer::AddStatic(const char* path, const char* mimeType, std::string content) {
  FRoutes.emplace(path, [mimeType, content = std::move(content)](TResultsView&, const QUrlQuery&) {
    return THttpResponse{200, mimeType, content, {}};
  });
}
