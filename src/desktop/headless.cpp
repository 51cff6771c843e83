/*
 * Checks the environment variable first, so "1" means headless whatever platform Qt runs on.
 */
#include "desktop/headless.h"

#include <QGuiApplication>

namespace qimbo::desktop {

bool HeadlessMode() {
  if (qEnvironmentVariable("QIMBO_HEADLESS") == QLatin1String("1")) return true;
  return QGuiApplication::platformName() == QLatin1String("offscreen");
}

}  // namespace qimbo::desktop
