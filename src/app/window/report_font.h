// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QFont>

// The window's fonts, in pixels so the design's sizes hold.
QFont PixelFont(const QString& family, QFont::StyleHint hint);

// The report's font: its columns line up only in a fixed-pitch font.
QFont ReportFont();
