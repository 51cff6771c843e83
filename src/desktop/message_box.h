#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/dialogs.h"

namespace qimbo::desktop {

// The game's warnings ("警告") as a modal message box over the table window. In headless mode the box is one
// line "message: <title>: <text>" on standard error and counts as answered at once.
class DesktopMessageBox : public platform::MessageBox {
 public:
  void SetParent(QWidget* parent) { parent_ = parent; }
  void Show(const std::string& title, const std::string& text) override;

 private:
  QPointer<QWidget> parent_;
};

}  // namespace qimbo::desktop
