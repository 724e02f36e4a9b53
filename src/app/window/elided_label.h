// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QLabel>

// A one-line label that never widens its window: a text longer than the label is drawn cut
// short with an ellipsis, and the whole text is its tooltip. text() stays the whole text.
class TElidedLabel : public QLabel {
 public:
  explicit TElidedLabel(QWidget* parent = nullptr);

  void SetText(const QString& text);
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
