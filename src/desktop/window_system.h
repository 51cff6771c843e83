#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/web.h"

namespace qimbo::desktop {

// The desktop's move loop for the table window, and its browser for the operator's pages.
class DesktopWindowSystem : public platform::WindowSystem {
 public:
  void SetWindow(QWidget* window) { window_ = window; }
  void StartSystemMove() override;
  // Only web addresses are handed on; in headless mode nothing is opened.
  void OpenWebAddress(const std::string& address) override;

 private:
  QPointer<QWidget> window_;
};

}  // namespace qimbo::desktop
