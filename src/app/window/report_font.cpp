// SPDX-License-Identifier: Apache-2.0
#include "report_font.h"

// Builds fonts 11 pixels high; the style hint guides Qt's substitute when the family is not
// installed.
QFont PixelFont(const QString& family, QFont::StyleHint hint) {
  QFont font(family);
  font.setStyleHint(hint);
  font.setPixelSize(11);
  return font;
}

QFont ReportFont() {
  QFont font = PixelFont("Courier New", QFont::Monospace);
  font.setFixedPitch(true);
  return font;
}
