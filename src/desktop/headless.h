#pragma once

namespace qimbo::desktop {

// Headless mode: QIMBO_HEADLESS=1 or Qt running on its offscreen platform. Message boxes then go to standard
// error and are answered at once; everything else works as on a screen.
bool HeadlessMode();

}  // namespace qimbo::desktop
