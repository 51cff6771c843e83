/*
 * Asks Qt for the primary screen on each call and caches nothing, so a changed resolution shows at
 * the next call.
 */
#include "desktop/qt_screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace qimbo::desktop {

namespace {

QSize PrimarySize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->size() : QSize(1024, 768);
}

}  // namespace

int QtScreen::WidthPx() const {
  return PrimarySize().width();
}

int QtScreen::HeightPx() const {
  return PrimarySize().height();
}

}  // namespace qimbo::desktop
