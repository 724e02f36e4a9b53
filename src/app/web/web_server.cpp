// SPDX-License-Identifier: Apache-2.0
#include "web_server.h"

#include <QFile>
#include <QJsonDocument>
#include <QTcpServer>
#include <cstdio>

#include "json_endpoints.h"
#include "pages.h"

namespace {

using TStatus = QHttpServerResponder::StatusCode;

// Scripts, styles, images and fetches from this server only; nothing inline, no frames,
// no plugins, forms sent only here.
constexpr const char* kContentSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
    "connect-src 'self'; form-action 'self'; base-uri 'none'; frame-ancestors 'none'";

// Applied to the responses of the routes by the afterRequest hook, and by hand in the missing
// handler. "nosniff" makes the declared content type binding, so the types set here must be right.
void Secure(QHttpServerResponse& response) {
  response.setHeader("Content-Security-Policy", kContentSecurityPolicy);
  response.setHeader("X-Content-Type-Options", "nosniff");
  response.setHeader("Referrer-Policy", "no-referrer");
}

QHttpServerResponse HtmlResponse(const std::string& html, int status) {
  return {"text/html; charset=utf-8", QByteArray::fromStdString(html),
          static_cast<TStatus>(status)};
}

QHttpServerResponse JsonResponse(const QJsonObject& json, int status) {
  return {"application/json", QJsonDocument(json).toJson(QJsonDocument::Compact),
          static_cast<TStatus>(status)};
}

// A form sends a space as "+", which a URL's query does not mean.
QUrlQuery FormQuery(const QUrl& url) {
  // The replacement is made on the encoded text, where a typed plus is "%2B" and so is left alone:
  // "a+b%2Bc" becomes "a%20b%2Bc" and reads as "a b+c". After decoding the two could not be told
  // apart.
  return QUrlQuery(url.query(QUrl::FullyEncoded).replace('+', "%20"));
}

// Reads the file whole. The constructor calls it once for each resource, so requests are answered
// from memory.
QByteArray Resource(const char* path) {
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

}  // namespace

// Each page is one loader with two renderers, HTML and JSON, under two addresses. The view is held
// by reference and used on each request, so it must outlive the server.
TWebServer::TWebServer(TResultsView& view, const QByteArray& chartScript) : FView(view) {
  AddPage("/", "/api/sweeps", "sweeps", LoadSweepList, SweepListHtml, SweepListJson);
  AddPage("/sweep", "/api/sweep", "sweep", LoadSweepPage, SweepPageHtml, SweepPageJson);
  AddPage("/compare", "/api/compare", "compare", LoadComparison, ComparisonHtml, ComparisonJson);
  AddPage("/leaderboard", "/api/leaderboard", "leaderboard", LoadLeaderboard, LeaderboardHtml,
          LeaderboardJson);
  AddPage("/trend", "/api/trend", "trend", LoadTrend, TrendHtml, TrendJson);
  AddStatic("/static/chart.js", "text/javascript", chartScript);
  AddStatic("/static/taluvic-web.js", "text/javascript", Resource(":/web/taluvic-web.js"));
  AddStatic("/static/taluvic-web.css", "text/css", Resource(":/web/taluvic-web.css"));

  FServer.afterRequest([](QHttpServerResponse&& response) {
    Secure(response);
    return std::move(response);
  });
  // Requests that match no route end here. The routes take GET alone, so a POST to "/sweep"
  // arrives here too and gets 405 rather than 404.
  FServer.setMissingHandler(
      [](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        const bool get = request.method() == QHttpServerRequest::Method::Get;
        const TPageProblem problem = get ? TPageProblem{404, "no page is at this address"}
                                         : TPageProblem{405, "this server only reads: GET only"};
        QHttpServerResponse response =
            HtmlResponse(Document(ProblemHtml(problem), "problem", ""), problem.Status);
        // This handler writes through the responder itself instead of returning a response, so the
        // hook above does not add the headers for it.
        Secure(response);
        if (!get) {
          // HTTP requires a 405 response to list the methods allowed.
          response.setHeader("Allow", "GET");
        }
        response.write(std::move(responder));
      });
}

// Returns the port really bound, which matters when port 0 asked for any free one. A return of 0
// means failure, and only then is the error set.
uint16_t TWebServer::Listen(const TListenAddress& address, QString& error) {
  auto* listener = new QTcpServer(&FServer);
  if (!listener->listen(address.Address, address.Port)) {
    // The text is taken before the listener that holds it is deleted.
    error = listener->errorString();
    delete listener;
    return 0;
  }
  FServer.bind(listener);
  return listener->serverPort();
}

// Registers the two GET routes of a page. TData is deduced from the three functions, so a loader
// cannot be paired with a renderer of other data.
template <typename TData>
void TWebServer::AddPage(const char* path, const char* jsonPath, const char* kind,
                         TLoaded<TData> (*load)(TResultsView&, const QUrlQuery&),
                         THtmlPage (*html)(const TData&), QJsonObject (*json)(const TData&)) {
  // The data of a request, or why there is none; a store that cannot be read is the
  // server's fault and told only in its log.
  const auto loaded = [this, load](const QUrlQuery& query) -> TLoaded<TData> {
    // Only a store's failure becomes a 500 page; any other exception passes through. The details
    // go to standard error and the browser gets a general message.
    try {
      return load(FView, query);
    } catch (const TStoreError& error) {
      std::fprintf(stderr, "taluvic-web: cannot read the results store: %s\n", error.what());
      return TPageProblem{500, "the results store cannot be read; see the server's log"};
    }
  };
  // The handler outlives this call, so it captures by copy. Of the paths and kind only the
  // pointers are copied, so these must be literals.
  FServer.route(path, QHttpServerRequest::Method::Get, [=](const QHttpServerRequest& request) {
    const QUrlQuery query = FormQuery(request.url());
    // The page is told the address of its own data with the same parameters: "/sweep?id=7" gets
    // "/api/sweep?id=7". The query is encoded again after the form's pluses were resolved, and the
    // "?" is left out when it is empty.
    const QString encoded = query.query(QUrl::FullyEncoded);
    const std::string jsonUrl = jsonPath + (encoded.isEmpty() ? "" : "?" + encoded.toStdString());
    const TLoaded<TData> data = loaded(query);
    if (const auto* problem = std::get_if<TPageProblem>(&data)) {
      return HtmlResponse(Document(ProblemHtml(*problem), "problem", jsonUrl), problem->Status);
    }
    return HtmlResponse(Document(html(std::get<TData>(data)), kind, jsonUrl), 200);
  });
  // Runs the loader anew for each request, and a problem keeps the status that the HTML page would
  // have.
  FServer.route(jsonPath, QHttpServerRequest::Method::Get, [=](const QHttpServerRequest& request) {
    const TLoaded<TData> data = loaded(FormQuery(request.url()));
    if (const auto* problem = std::get_if<TPageProblem>(&data)) {
      return JsonResponse(ProblemJson(*problem), problem->Status);
    }
    return JsonResponse(json(std::get<TData>(data)), 200);
  });
}

// The handler keeps its own QByteArray, which shares the bytes rather than copying them, so the
// caller's may go. The type is kept as a pointer and must be a literal.
void TWebServer::AddStatic(const char* path, const char* mimeType, const QByteArray& content) {
  FServer.route(path, QHttpServerRequest::Method::Get,
                [mimeType, content]() { return QHttpServerResponse(mimeType, content); });
}
