// SPDX-License-Identifier: Apache-2.0
#include "elided_label.h"

#include <QPainter>
#include <QStyle>

// Draws a label's text elided to whatever width the layout leaves it. The ignored horizontal
// policy and the zero minimum width let the layout shrink it, and each repaint cuts the stored
// text afresh, so widening brings the words back.
TElidedLabel::TElidedLabel(QWidget* parent) : QLabel(parent) {
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void TElidedLabel::SetText(const QString& text) {
  setText(text);
  setToolTip(text);
}

QSize TElidedLabel::minimumSizeHint() const {
  return {0, QLabel::minimumSizeHint().height()};
}

void TElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect room = contentsRect();
  style()->drawItemText(&painter, room, static_cast<int>(alignment()), palette(), isEnabled(),
                        fontMetrics().elidedText(text(), Qt::ElideRight, room.width()),
                        foregroundRole());
}
