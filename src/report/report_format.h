// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The text of the report lines. Rates carry the decimal separator of the
// user's locale, given as `decimalSeparator`.

// The decimal separator of the user's numeric locale (LC_ALL, LC_NUMERIC, LANG).
std::string SystemDecimalSeparator();

// `value` with `decimals` digits after a point, whatever the locale, however large:
// "1234.50".
std::string FixedNumber(double value, int decimals);

// "%.2ffps" with the locale's separator.
std::string FormatRate(double fps, const std::string& decimalSeparator);

// "%11s": right-aligned in 11 characters, never cut.
std::string PadColumn(const std::string& text);

std::string StartLine(const std::string& testName, bool firstTest);
std::string RadiusLine(int radius, int temporal, double fps, const std::string& decimalSeparator);
std::string BlockRule();
std::string ScoreLine(double blockScore);
std::string TotalScoreLine(const std::string& testName, const std::string& sizeText, double total);
std::string AdapterLine(const std::string& description, const std::string& sizeText);
// One row of the final table: a rate column per test position.
std::string TableRow(int radius, int temporal, const std::vector<double>& fps,
                     const std::string& decimalSeparator);
std::string TableRule(int columns);
std::string TotalsRow(const std::vector<double>& totals);
