/*
 * Converts between the design pixels in which the core places things and the pixels of a scaled
 * surface. Regions to repaint are rounded outwards so that no touched pixel is lost, while the
 * places of windows are rounded to the nearest edge.
 */
#include "desktop/table_scale.h"

#include <algorithm>
#include <cmath>

namespace qimbo::desktop {

double ChosenScale(int percent, QSize available, QSize window) {
  if (window.isEmpty() || available.isEmpty()) return 1.0;
  const double fits = std::min(static_cast<double>(available.width()) / window.width(),
                               static_cast<double>(available.height()) / window.height());
  // With 1920x1080 available and an 800x600 window, fits is the smaller of 2.4 and 1.8. Then 0 and
  // 200 percent both give 1.8, and 125 gives 1.25.
  const double wanted = percent > 0 ? percent / 100.0 : fits;
  return std::clamp(std::min(wanted, fits), 1.0, kLargestScale);
}

QPointF ToDesign(QPointF point, double scale) {
  return point / scale;
}

QRect ToScreen(const QRect& design, double scale) {
  if (design.isEmpty()) return {};
  if (scale == 1.0) return design;
  const int left = static_cast<int>(std::floor(design.left() * scale));
  const int top = static_cast<int>(std::floor(design.top() * scale));
  // QRect's right() is the last pixel inside, hence the +1. Pixels 1 to 3 at scale 1.5 run from 1
  // to 6, a width of 5.
  const int right = static_cast<int>(std::ceil((design.right() + 1) * scale));
  const int bottom = static_cast<int>(std::ceil((design.bottom() + 1) * scale));
  return {left, top, right - left, bottom - top};
}

QRegion ToScreen(const QRegion& design, double scale) {
  if (scale == 1.0) return design;
  QRegion screen;
  for (const QRect& r : design) screen += ToScreen(r, scale);
  return screen;
}

QRegion ToDesign(const QRegion& screen, double scale) {
  if (scale == 1.0) return screen;
  QRegion design;
  for (const QRect& r : screen) {
    const int left = static_cast<int>(std::floor(r.left() / scale));
    const int top = static_cast<int>(std::floor(r.top() / scale));
    const int right = static_cast<int>(std::ceil((r.right() + 1) / scale));
    const int bottom = static_cast<int>(std::ceil((r.bottom() + 1) / scale));
    design += QRect(left, top, right - left, bottom - top);
  }
  return design;
}

QRect ScaledPlace(const QRectF& design, double scale) {
  const auto at = [scale](double v) { return static_cast<int>(std::lround(v * scale)); };
  const int left = at(design.left()), top = at(design.top());
  // The width comes from two rounded edges, so neighbours sharing an edge stay joined: left 10.4
  // and width 10.4 at scale 1 give 10 to 21, a width of 11.
  return {left, top, at(design.left() + design.width()) - left, at(design.top() + design.height()) - top};
}

QRectF DesignPlace(const scene::Control& c, double unit) {
  return {c.x / unit, c.y / unit, c.w / unit, c.h / unit};
}

}  // namespace qimbo::desktop
