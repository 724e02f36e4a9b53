// SPDX-License-Identifier: Apache-2.0
// Tables as CSV, as RFC 4180 writes them, for spreadsheets and notebooks: one writer for
// every table the terminal and the web server export.
#pragma once

#include <optional>
#include <string>
#include <vector>

using TCsvRows = std::vector<std::vector<std::string>>;

// `rows` as CSV: each row a line ending in CRLF; a field that holds a comma, a quote, a
// line break or a space at either end is quoted, its quotes doubled.
std::string CsvText(const TCsvRows& rows);

// The shortest text that reads back as `value`, with '.' whatever the locale; empty for
// none.
std::string CsvNumber(const std::optional<double>& value);
