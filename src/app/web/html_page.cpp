// SPDX-License-Identifier: Apache-2.0
#include "html_page.h"

#include <QByteArray>

#include "html_escape.h"

// Builds HTML by joining strings, escaping plain text where it enters the markup. Document wraps a
// page's body in the shared head, navigation and links to its JSON and CSV; the other functions
// make pieces for such a body. The body and MarkupTable's cells go in unchanged, so whoever makes
// them must have escaped their text. The CSV link sits inside the JSON paragraph, so an empty
// jsonUrl drops both.
std::string Document(const THtmlPage& page, const std::string& kind, const std::string& jsonUrl,
                     const std::string& csvUrl) {
  // The scripts are files of this server's own: the policy sent with every page allows no
  // inline script, so that a name that slipped past escaping still could not run.
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         Escaped(page.Title) +
         " - taluvic</title>\n"
         "<link rel=\"stylesheet\" href=\"/static/taluvic-web.css\">\n"
         "<link rel=\"icon\" href=\"data:,\">\n"
         "<script src=\"/static/taluvic-charts.js\" defer></script>\n"
         "<script src=\"/static/taluvic-web.js\" defer></script>\n</head>\n<body>\n"
         "<header><nav><a href=\"/\">Sweeps</a> <a href=\"/leaderboard\">Leaderboard</a> "
         "<a href=\"/compare\">Compare</a></nav></header>\n"
         "<main data-page=\"" +
         Escaped(kind) + "\"" + (jsonUrl.empty() ? "" : " data-json=\"" + Escaped(jsonUrl) + "\"") +
         ">\n<h1>" + Escaped(page.Title) + "</h1>\n" + page.Body +
         (jsonUrl.empty()
              ? ""
              : "<p class=\"json\">" + Link(jsonUrl, "This page as JSON") +
                    (csvUrl.empty() ? "" : " " + Link(csvUrl, "Its table as CSV")) + "</p>\n") +
         "</main>\n</body>\n</html>\n";
}

// Escapes the URL itself, so callers pass it with a bare "&", as UrlWith returns it.
std::string Link(const std::string& url, const std::string& text) {
  return "<a href=\"" + Escaped(url) + "\">" + Escaped(text) + "</a>";
}

// Only values are encoded: path and names are copied as they are and must already suit a URL.
std::string UrlWith(const std::string& path,
                    const std::vector<std::pair<std::string, std::string>>& parameters) {
  std::string url = path;
  char separator = '?';
  for (const auto& [name, value] : parameters) {
    if (!value.empty()) {
      url += separator + name + "=" +
             QByteArray::fromStdString(value).toPercentEncoding().toStdString();
      // Changes only after a parameter is written, so skipped ones leave no stray separator: "/p"
      // with a empty, b 1 and c 2 gives "/p?b=1&c=2".
      separator = '&';
    }
  }
  return url;
}

// Escapes the body cells and leaves the rest to MarkupTable. The heading is passed on as plain
// text, since MarkupTable escapes it and a second pass would show the character references.
std::string Table(const std::vector<std::string>& heading,
                  const std::vector<std::vector<std::string>>& rows, const std::vector<bool>& right,
                  const std::string& htmlClass) {
  std::vector<std::vector<std::string>> cells;
  cells.reserve(rows.size());
  for (const std::vector<std::string>& row : rows) {
    std::vector<std::string>& escaped = cells.emplace_back();
    for (const std::string& cell : row) {
      escaped.push_back(Escaped(cell));
    }
  }
  return MarkupTable(heading, cells, right, htmlClass);
}

std::string MarkupTable(const std::vector<std::string>& heading,
                        const std::vector<std::vector<std::string>>& rows,
                        const std::vector<bool>& right, const std::string& htmlClass) {
  const auto cell = [&](const char* tag, size_t column, const std::string& markup) {
    // `right` may be shorter than the row: columns past its end count as text.
    const bool number = column < right.size() && right[column];
    return std::string("<") + tag + (number ? " class=\"number\">" : ">") + markup + "</" + tag +
           ">";
  };
  std::string html = "<table" + (htmlClass.empty() ? "" : " class=\"" + Escaped(htmlClass) + "\"") +
                     ">\n<thead><tr>";
  for (size_t c = 0; c < heading.size(); ++c) {
    html += cell("th", c, Escaped(heading[c]));
  }
  html += "</tr></thead>\n<tbody>\n";
  for (const std::vector<std::string>& row : rows) {
    html += "<tr>";
    for (size_t c = 0; c < row.size(); ++c) {
      html += cell("td", c, row[c]);
    }
    html += "</tr>\n";
  }
  return html + "</tbody>\n</table>\n";
}
