// SPDX-License-Identifier: Apache-2.0
// The frame every page shares, and the pieces pages are built of. Every text goes in
// through Escaped: the functions here take plain text, never markup, unless they say so.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct THtmlPage {
  std::string Title;  // text
  std::string Body;   // markup
};

// The whole document. `kind` names the page for its script ("sweep", "trend", ...), which
// draws the charts from the page's JSON at `jsonUrl` (none when empty); `csvUrl`: its table
// as CSV, linked beside the JSON (none when empty).
std::string Document(const THtmlPage& page, const std::string& kind, const std::string& jsonUrl,
                     const std::string& csvUrl);

std::string Link(const std::string& url, const std::string& text);
// `path` with the parameters whose value is not empty, percent-encoded: "/trend?host=A%20B".
std::string UrlWith(const std::string& path,
                    const std::vector<std::pair<std::string, std::string>>& parameters);
// A table of text cells; `right` marks the columns of numbers.
std::string Table(const std::vector<std::string>& heading,
                  const std::vector<std::vector<std::string>>& rows, const std::vector<bool>& right,
                  const std::string& htmlClass = "");
// A table whose cells are markup already.
std::string MarkupTable(const std::vector<std::string>& heading,
                        const std::vector<std::vector<std::string>>& rows,
                        const std::vector<bool>& right, const std::string& htmlClass = "");
