#pragma once

#include <QPointF>
#include <string_view>

#include "scene/scene.h"

namespace qimbo::desktop {

// The control a pointer at `pixel` is over: the topmost visible control of `window` placed in `parent`, or
// none. `unit` as for PixelRect. Controls without a size are never under the pointer.
const scene::Control* HitTest(const scene::Scene& s, std::string_view parent, QPointF pixel, double unit,
                              std::string_view window = scene::kMainForm);

}  // namespace qimbo::desktop
