#pragma once

#include <QSize>

class QWidget;

// The share a window must shrink by so that it, with its frame, fits the available
// area: 1 when it fits already.
double FitScale(const QSize& window, const QSize& frame, const QSize& available);

// Scales a window and every control in it: places, fixed sizes and fonts, so that
// the designed arrangement is kept at a smaller size. Controls a layout manages only
// get their fonts scaled; the layout places them.
void ScaleWidgetTree(QWidget* window, double factor);

// Makes a top-level window fit the available area of its screen (scaled down whole
// when it is larger), then centres it on the window it belongs to, or on the
// screen, fully visible.
void FitWindowToScreen(QWidget* window);
