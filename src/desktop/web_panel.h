#pragma once

#include <QPointer>
#include <QString>
#include <memory>

#include "desktop/core_events.h"
#include "desktop/web_view.h"
#include "platform/web.h"
#include "scene/control.h"

class QWidget;

namespace qimbo::desktop {

// The table window sees the game's function keys first: F1 (the boss key) and F2-F6 (the item keys) pressed
// while `view`, or anything inside it, has the keyboard go to `table` as if pressed there, and never to the
// view: a page cannot keep them from the table, nor hear them and hand them on a second time. Every other
// key stays the view's. Lasts as long as `view`.
void SendTableKeysFirst(QWidget* view, QWidget* table);

// One advertisement panel of the table on a web view made by the web view module. Nothing of the web engine
// is loaded until the first page: a table whose panels never have one costs no memory and no start-up time.
// Where the view stands and whether it shows follow the panel's control in the scene.
class QtWebPanel : public platform::WebPanel {
 public:
  // `modulePath`: the web view module's file.
  QtWebPanel(const CoreEvents& events, QString modulePath);
  ~QtWebPanel() override;

  // The table picture the view is placed in; set before the core shows any page.
  void SetHost(QWidget* table) { host_ = table; }
  // Brings the view (if there is one) to its control's place and visibility.
  void Follow(const scene::Control& control, double scale = 1.0);
  // Whether the web view has been made (the engine is loaded).
  bool Made() const { return view_ != nullptr; }
  QWidget* View() const;

  void Navigate(const std::string& address) override;
  void SetHandlers(Handler pageComplete, Handler navigationError) override;

 private:
  // Answers the core later, from the event loop, like a real load.
  void Report(bool loaded);

  const CoreEvents& events_;
  QString modulePath_;
  QPointer<QWidget> host_;
  std::unique_ptr<WebView> view_;
  Handler pageComplete_, navigationError_;
  bool moduleFailed_ = false;
};

// The web view module's file: in the module folder (beside the program, or where it was installed), or where
// QIMBO_WEBVIEW_MODULE names it.
QString WebViewModulePath();

// Whether the operator asked for the panels' pages to be drawn on the graphics card (QIMBO_WEB_GPU=1). By
// default they are drawn in software: an advertisement is a still page, and the graphics card's contexts
// would cost every run their memory and start-up time, panels or not.
bool WebPanelsOnGraphicsCard();

}  // namespace qimbo::desktop
