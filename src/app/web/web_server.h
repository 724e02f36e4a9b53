// SPDX-License-Identifier: Apache-2.0
// The routes: every page at its address and its JSON under /api/, the page script and
// style, and the system's Chart.js. GET only; every answer carries a content security
// policy that lets a page run only this server's script files.
#pragma once

#include <QByteArray>
#include <QHttpServer>
#include <QJsonObject>
#include <QString>
#include <cstdint>

#include "html_page.h"
#include "page_data.h"
#include "results_view.h"
#include "web_options.h"

class TWebServer {
 public:
  // `chartScript`: Chart.js, served as /static/chart.js.
  TWebServer(TResultsView& view, const QByteArray& chartScript);

  // The port now listened on, or 0 with `error` saying why.
  uint16_t Listen(const TListenAddress& address, QString& error);

 private:
  template <typename TData>
  void AddPage(const char* path, const char* jsonPath, const char* kind,
               TLoaded<TData> (*load)(TResultsView&, const QUrlQuery&),
               THtmlPage (*html)(const TData&), QJsonObject (*json)(const TData&));
  void AddStatic(const char* path, const char* mimeType, const QByteArray& content);

  QHttpServer FServer;
  TResultsView& FView;
};
