#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "platform/web.h"

namespace qimbo::desktop {

// The desktop's move loop for the table window, and its browser for the operator's pages.
class DesktopWindowSystem : public platform::WindowSystem {
 public:
  void SetWindow(QWidget* window) { window_ = window; }
  // Called with every system move: the window follows the pointer itself while the left button is held, in
  // case the window manager does not take the move over (it then gets no pointer events meanwhile).
  void SetMoveFallback(std::function<void()> follow) { follow_ = std::move(follow); }
  void StartSystemMove() override;
  // Only web addresses are handed on; in headless mode nothing is opened.
  void OpenWebAddress(const std::string& address) override;

 private:
  QPointer<QWidget> window_;
  std::function<void()> follow_;
};

}  // namespace qimbo::desktop
