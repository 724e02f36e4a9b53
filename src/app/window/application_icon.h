// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QIcon>
#include <QImage>
#include <QPainter>

// The program's icon: a dark tile with a noisy trace and its smoothed line, drawn
// here rather than kept as image files. The installed icon files are rendered from it.
// PaintApplicationIcon draws it on any device, in a square of `size` from the origin.
void PaintApplicationIcon(QPainter& painter, qreal size);
QImage DrawApplicationIcon(int size);

// The icon at 16, 32 and 48 pixels, for the window.
QIcon ApplicationIcon();
