#pragma once

#include <functional>
#include <string>

namespace qimbo::platform {

// One embedded web-page view on the table (the operator's advertisement panels). Where it stands and whether
// it shows follow its control in the scene; this is only the page inside it.
class WebPanel {
 public:
  using Handler = std::function<void()>;
  virtual ~WebPanel() = default;
  // Starts loading a page. The panel answers later with the page-complete event, or with the
  // navigation-error event when the page cannot be had (also for any address that is not http or https).
  virtual void Navigate(const std::string& address) = 0;
  virtual void SetHandlers(Handler pageComplete, Handler navigationError) = 0;
};

// What the table window asks of the desktop it runs on.
class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  // The desktop's own move loop drags the table window with the pointer while the button is held.
  virtual void StartSystemMove() = 0;
  // Hands a web address to the desktop's browser, which opens it in a window of its own.
  virtual void OpenWebAddress(const std::string& address) = 0;
};

}  // namespace qimbo::platform
