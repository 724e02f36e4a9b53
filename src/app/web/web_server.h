// SPDX-License-Identifier: Apache-2.0
// The routes: every page at its address, its JSON under /api/ and its table as CSV beside
// it ("/sweep.csv?id=12"), the page scripts and style, served by
// our HTTP server (http/http_server.h). GET and HEAD only; every answer carries a content
// security policy that lets a page run only this server's script files. Each worker reads
// the store through a view of its own, so that a request waiting on the store holds no
// other.
#pragma once

#include <QJsonObject>
#include <QUrlQuery>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "html_page.h"
#include "http_server.h"
#include "page_data.h"
#include "results_view.h"
#include "web_options.h"

// Requests answered at once; more wait for a worker.
inline constexpr int kWebWorkers = 4;

using TViewFactory = std::function<std::unique_ptr<TResultsView>()>;

class TWebServer {
 public:
  // `makeView` is called once per worker, here; what it throws goes on. `hostNames`: what
  // a request's Host may name besides the address listened on.
  TWebServer(const TViewFactory& makeView, std::vector<std::string> hostNames);

  // The port now listened on, or 0 with `error` saying why.
  uint16_t Listen(const TListenAddress& address, std::string& error);
  [[noreturn]] void Run() { FServer.Run(); }

 private:
  using TRoute = std::function<THttpResponse(TResultsView&, const QUrlQuery&)>;

  THttpResponse Answer(TResultsView& view, const THttpRequest& request) const;
  std::vector<THttpHandler> Handlers();
  // The page at `path`, its JSON at `jsonPath` and, unless null, its table as CSV at
  // `csvPath`, all answering the same query.
  template <typename TData>
  void AddPage(const char* path, const char* jsonPath, const char* csvPath, const char* kind,
               TLoaded<TData> (*load)(TResultsView&, const QUrlQuery&),
               THtmlPage (*html)(const TData&), QJsonObject (*json)(const TData&),
               TLoaded<std::string> (*csv)(const TData&));
  void AddStatic(const char* path, const char* mimeType, std::string content);

  std::vector<std::unique_ptr<TResultsView>> FViews;   // one per worker
  std::map<std::string, TRoute, std::less<>> FRoutes;  // by path
  THttpServer FServer;
};
