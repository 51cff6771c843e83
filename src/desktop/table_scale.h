#pragma once

#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QSize>

#include "scene/control.h"

namespace qimbo::desktop {

// How much larger than designed the table is drawn on a screen with room for more. The core places every
// control in design pixels; only the desktop multiplies them, so what the player sees grows while every
// rule that reads a place stays as it is.
//
// `percent` is the player's choice: 0 for as large as fits, else 100, 125, 150 or 200. A choice larger than
// fits is brought down to what fits, since a window past the screen's edge would hide the table's own
// controls; the table is never drawn smaller than designed (small screens have their own smaller table)
// nor more than three times larger.
double ChosenScale(int percent, QSize available, QSize window);

inline constexpr double kLargestScale = 3.0;

// A point on a scaled surface, in the surface's design pixels.
QPointF ToDesign(QPointF point, double scale);
// A design rectangle on the scaled surface: every pixel it touches, whole.
QRect ToScreen(const QRect& design, double scale);
QRegion ToScreen(const QRegion& design, double scale);
// What a scaled region covers in design pixels, whole.
QRegion ToDesign(const QRegion& screen, double scale);
// Where a window (or a child surface) the core placed at `design` (pixels, as exact as placed) stands on the
// screen at `scale`: edges rounded. At scale 1 exactly the rounding of PixelRect.
QRect ScaledPlace(const QRectF& design, double scale);
// A control's place in pixels, unrounded; `unit` as for PixelRect.
QRectF DesignPlace(const scene::Control& c, double unit);

}  // namespace qimbo::desktop
