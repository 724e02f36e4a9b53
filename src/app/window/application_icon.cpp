// SPDX-License-Identifier: Apache-2.0
#include "application_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

// Draws the icon in fractions of its side, so one routine serves every size: the tile, the jagged
// trace, then the smooth curve on top. DrawApplicationIcon runs it on a transparent image, and
// ApplicationIcon gathers three of those into a QIcon.
void PaintApplicationIcon(QPainter& painter, qreal s) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x1f, 0x2a, 0x44));
  painter.drawRoundedRect(QRectF(0, 0, s, s), s * 0.18, s * 0.18);

  // The noisy samples...
  const qreal noisy[] = {0.62, 0.38, 0.70, 0.30, 0.58, 0.42, 0.66, 0.36, 0.55};
  QPainterPath trace;
  for (int k = 0; k < 9; ++k) {
    // Nine points run from 0.12 to 0.12 + 0.095 * 8 = 0.88 of the width, the ends of the smooth
    // curve too.
    const QPointF point(s * (0.12 + 0.095 * k), s * noisy[k]);
    k == 0 ? trace.moveTo(point) : trace.lineTo(point);
  }
  painter.setPen(QPen(QColor(0x8f, 0xa3, 0xc8), s / 16.0));
  // drawPath also fills open paths: with the tile's brush the smooth curve would cover parts of
  // the trace.
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(trace);

  // ...and the denoised line through them.
  QPainterPath smooth;
  smooth.moveTo(s * 0.12, s * 0.52);
  smooth.cubicTo(s * 0.40, s * 0.44, s * 0.60, s * 0.56, s * 0.88, s * 0.48);
  painter.setPen(QPen(QColor(0xff, 0xb3, 0x2e), s / 9.0, Qt::SolidLine, Qt::RoundCap));
  painter.drawPath(smooth);
}

QImage DrawApplicationIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  PaintApplicationIcon(painter, size);
  painter.end();
  return image;
}

QIcon ApplicationIcon() {
  QIcon icon;
  for (int size : {16, 32, 48}) {
    icon.addPixmap(QPixmap::fromImage(DrawApplicationIcon(size)));
  }
  return icon;
}
