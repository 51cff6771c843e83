#pragma once

#include <string>

namespace qimbo::platform {

// Modal message box with one OK button; returns once the player has answered.
class MessageBox {
 public:
  virtual ~MessageBox() = default;
  virtual void Show(const std::string& title, const std::string& text) = 0;
};

}  // namespace qimbo::platform
