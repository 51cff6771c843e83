#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qimbo::platform {

// The link to the game hall's window, found by its title. Messages carry a number and two parameters.
class HallLink {
 public:
  using MessageHandler =
      std::function<void(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)>;

  virtual ~HallLink() = default;
  // True when the hall window with this title exists (the link is held or can be made now).
  virtual bool Find(const std::string& title) = 0;
  // Posts one message to the hall window; false when it cannot be found.
  virtual bool Post(const std::string& title, std::uint32_t message, std::uint32_t wParam,
                    std::uint32_t lParam) = 0;
  // Messages the hall sends to the table window.
  virtual void SetMessageHandler(MessageHandler handler) = 0;
  // The link to the hall was closed from the hall's side: its window has gone away.
  using ClosedHandler = std::function<void()>;
  virtual void SetClosedHandler(ClosedHandler) {}
  // Why the hall window can never be found, when that is a fault of the set-up rather than a hall that has
  // gone away (for example a title that is not valid text); empty otherwise.
  virtual std::string SetupFault() const { return {}; }
};

// Window-system command numbers of the hall link.
inline constexpr std::uint32_t kSysCommand = 274;
inline constexpr std::uint32_t kScRestore = 61728;
inline constexpr std::uint32_t kScMinimize = 61472;

}  // namespace qimbo::platform
