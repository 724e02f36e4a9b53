// SPDX-License-Identifier: Apache-2.0
#include "report_format.h"

#include <QLocale>
#include <charconv>
#include <cstdio>
#include <limits>

#include "score_rules.h"

namespace {

// Builds the report's lines as strings without line ends. Rates go through FixedNumber, FormatRate
// and PadColumn in turn, while scores are rounded by RoundScore and printed as integers. Table
// columns line up because row labels take 11 characters with single-digit radii, cells are padded
// to 11, and a comma precedes each cell but the first.
template <typename... Args>
std::string Format(const char* format, Args... args) {
  // The first call only measures. The second needs room for the terminating null too, hence size +
  // 1; it lands on the string's own terminator.
  const int length = std::snprintf(nullptr, 0, format, args...);
  std::string text(static_cast<size_t>(length), '\0');
  std::snprintf(text.data(), text.size() + 1, format, args...);
  return text;
}

std::string Columns(const std::vector<std::string>& cells) {
  std::string row;
  for (size_t k = 0; k < cells.size(); ++k) {
    row += (k == 0 ? "" : ",") + PadColumn(cells[k]);
  }
  return row;
}

}  // namespace

std::string SystemDecimalSeparator() {
  return QLocale::system().decimalPoint().toStdString();
}

// to_chars ignores the C locale (which Qt sets from the environment), so the only separator
// in the text is a point.
std::string FixedNumber(double value, int decimals) {
  // Room for the sign, every digit of the largest double, the point and the decimals; an
  // infinity or NaN needs less.
  std::string text(static_cast<size_t>(std::numeric_limits<double>::max_exponent10 + 3 + decimals),
                   '\0');
  // The longest finite value, 309 digits with sign, point and decimals, just fits the buffer, so
  // the conversion's error code need not be read.
  const auto end = std::to_chars(text.data(), text.data() + text.size(), value,
                                 std::chars_format::fixed, decimals)
                       .ptr;
  // Drops the unused tail, which would otherwise stay in the text as null characters.
  text.resize(static_cast<size_t>(end - text.data()));
  return text;
}

std::string FormatRate(double fps, const std::string& decimalSeparator) {
  std::string text = FixedNumber(fps, 2);
  // An infinity or NaN has no point and keeps its text unchanged.
  const size_t point = text.find('.');
  if (point != std::string::npos) {
    text.replace(point, 1, decimalSeparator);
  }
  return text + "fps";
}

// Right-aligns to 11: "59.94fps" has 8 characters and gets 3 spaces. Longer text is kept whole and
// pushes the rest of its row right. Length is counted in bytes, so a multi-byte decimal separator
// takes more than one place.
std::string PadColumn(const std::string& text) {
  return text.size() >= 11 ? text : std::string(11 - text.size(), ' ') + text;
}

std::string StartLine(const std::string& testName, bool firstTest) {
  return testName + (firstTest ? " Start" : " Start ");
}

std::string RadiusLine(int radius, int temporal, double fps, const std::string& decimalSeparator) {
  return Format("Radius(%d,%d)", radius, temporal) + PadColumn(FormatRate(fps, decimalSeparator));
}

std::string BlockRule() {
  return std::string(33, '-');
}

std::string ScoreLine(double blockScore) {
  // The cast matches %lld, since int64_t is plain long on some platforms.
  return Format("Score: %lld", static_cast<long long>(RoundScore(blockScore)));
}

std::string TotalScoreLine(const std::string& testName, const std::string& sizeText, double total) {
  return "[" + testName + "  " + sizeText +
         Format("] TotalScore: %lld", static_cast<long long>(RoundScore(total)));
}

std::string AdapterLine(const std::string& description, const std::string& sizeText) {
  return "[" + description + "  " + sizeText + "]";
}

std::string TableRow(int radius, int temporal, const std::vector<double>& fps,
                     const std::string& decimalSeparator) {
  std::vector<std::string> cells;
  cells.reserve(fps.size());
  for (double rate : fps) {
    cells.push_back(FormatRate(rate, decimalSeparator));
  }
  return Format("Radius(%d,%d)", radius, temporal) + Columns(cells);
}

std::string TableRule(int columns) {
  // Eleven dashes for the label and 12 for each column, a cell with its comma: 3 columns give 47.
  return std::string(11, '-') + std::string(12 * static_cast<size_t>(columns), '-');
}

std::string TotalsRow(const std::vector<double>& totals) {
  std::vector<std::string> cells;
  cells.reserve(totals.size());
  for (double total : totals) {
    cells.push_back(Format("%lld", static_cast<long long>(RoundScore(total))));
  }
  // The trailing space brings the label to 11 characters, the width of "Radius(1,0)", so totals
  // stand under their rates.
  return "TotalScore " + Columns(cells);
}
