/*
 * Passes a window move to the window manager and a web address to the desktop's browser.
 */
#include "desktop/window_system.h"

#include <QDesktopServices>
#include <QUrl>
#include <QWindow>
#include <cstdio>

#include "desktop/headless.h"
#include "shell/web_address.h"

namespace qimbo::desktop {

void DesktopWindowSystem::StartSystemMove() {
  if (!window_) return;
  // The fallback starts first, and does so even when the widget has no native window handle yet.
  if (follow_) follow_();
  if (QWindow* handle = window_->windowHandle()) handle->startSystemMove();
}

void DesktopWindowSystem::OpenWebAddress(const std::string& address) {
  if (!shell::IsWebAddress(address)) return;
  if (HeadlessMode()) {
    std::fprintf(stderr, "open: %s\n", address.c_str());
    return;
  }
  QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}

}  // namespace qimbo::desktop
