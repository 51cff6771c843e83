/*
 * Finds the control under the pointer by walking the paint order backwards, so the last drawn
 * wins.
 */
#include "desktop/hit_test.h"

#include <cmath>

#include "desktop/scene_painter.h"

namespace qimbo::desktop {

const scene::Control* HitTest(const scene::Scene& s, std::string_view parent, QPointF pixel, double unit,
                              std::string_view window) {
  const std::vector<const scene::Control*> order = s.InPaintOrder(window);
  // Floor keeps -0.5 at pixel -1; a bare cast would give 0, inside a control starting there.
  const QPoint point(static_cast<int>(std::floor(pixel.x())), static_cast<int>(std::floor(pixel.y())));
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const scene::Control& c = **it;
    if (!c.visible || c.passesPointer || c.parent != parent || c.kind == scene::ControlKind::Window) continue;
    if (PixelRect(c, unit).contains(point)) return &c;
  }
  return nullptr;
}

}  // namespace qimbo::desktop
