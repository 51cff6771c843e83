#pragma once

#include "platform/process.h"

namespace qimbo::desktop {

// The primary screen's size in pixels (1024 x 768 when Qt knows no screen).
class QtScreen : public platform::Screen {
 public:
  int WidthPx() const override;
  int HeightPx() const override;
};

}  // namespace qimbo::desktop
