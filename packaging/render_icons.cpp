// SPDX-License-Identifier: Apache-2.0
// render_icons DIR SIZE...: writes the application's icon as DIR/<N>x<N>/apps/taluvic.png
// for each size and as DIR/scalable/apps/taluvic.svg, the layout of the hicolor icon
// theme. Runs at build time, without a display.
#include <QDir>
#include <QString>
#include <QSvgGenerator>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "application_icon.h"

namespace {

// The SVG's user units are the pixels of a 256 pixel icon; the picture scales from there.
bool WriteScalableIcon(const QString& root) {
  const QString folder = root + "/scalable/apps";
  const QString file = folder + "/taluvic.svg";
  constexpr int kSize = 256;
  QSvgGenerator svg;
  svg.setFileName(file);
  svg.setSize(QSize(kSize, kSize));
  svg.setViewBox(QRect(0, 0, kSize, kSize));
  svg.setTitle(QStringLiteral("Taluvic"));
  QPainter painter;
  const bool drawn = QDir().mkpath(folder) && painter.begin(&svg);
  if (drawn) {
    PaintApplicationIcon(painter, kSize);
  }
  if (!drawn || !painter.end()) {
    std::fprintf(stderr, "render_icons: cannot write %s\n", qPrintable(file));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: render_icons DIR SIZE...\n", stderr);
    return 2;
  }
  const QString root = QString::fromLocal8Bit(argv[1]);
  for (int k = 2; k < argc; ++k) {
    const std::string_view text = argv[k];
    int size = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (error != std::errc() || end != text.data() + text.size() || size < 1) {
      std::fprintf(stderr, "render_icons: '%s' is not a size in pixels\n", argv[k]);
      return 2;
    }
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
    const QString file = folder + "/taluvic.png";
    if (!QDir().mkpath(folder) || !DrawApplicationIcon(size).save(file)) {
      std::fprintf(stderr, "render_icons: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return WriteScalableIcon(root) ? 0 : 1;
}
