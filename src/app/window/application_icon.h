#pragma once

#include <QIcon>

// The program's icon at 16, 32 and 48 pixels: a dark tile with a noisy trace
// and its smoothed line, drawn here rather than shipped as image files.
QIcon ApplicationIcon();
