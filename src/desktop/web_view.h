#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace qimbo::desktop {

// A web-page view from the web view module, a library of its own (libqimbo_webview.so beside the program).
// The web engine is large: the program loads the module, and with it the engine, only when a panel first has
// a page to show, so a table without advertisements never pays for it.
class WebView {
 public:
  virtual ~WebView() = default;
  // The view's widget, a child of the parent it was made with.
  virtual QWidget* Widget() = 0;
  // Loads an http or https page; `finished` (given at making) hears whether it came. Any other address, and
  // any later navigation of the page to one, is refused.
  virtual void Load(const QString& address) = 0;
};

// The module's one entry point, looked up by the name kMakeWebView. Without `onGraphicsCard` the pages are
// drawn in software (the first view made decides for the run).
using MakeWebViewFunction = WebView* (*)(QWidget* parent, bool onGraphicsCard,
                                         std::function<void(bool loaded)> finished);
inline constexpr const char* kMakeWebView = "qimbo_make_web_view";

}  // namespace qimbo::desktop
