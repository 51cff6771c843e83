#include "shell/web_panels.h"

#include "shell/web_address.h"
#include "state/client.h"

namespace qimbo::shell {

namespace {

const char* PanelName(int panel) {
  return panel == kAdPanel ? "WebBrowser1" : "WebBrowser2";
}

platform::WebPanel& Panel(Client& c, int panel) {
  return panel == kAdPanel ? c.platform.webPanel1 : c.platform.webPanel2;
}

}  // namespace

void ConnectWebPanels(Client& c) {
  for (int panel : {kAdPanel, kSeatChangePanel}) {
    Panel(c, panel).SetHandlers([&c, panel] { OnWebPageComplete(c, panel); },
                                [&c, panel] { OnWebNavigationError(c, panel); });
  }
}

void NavigateWebPanel(Client& c, int panel, const std::string& address) {
  if (panel != kAdPanel && panel != kSeatChangePanel) return;
  if (!IsWebAddress(address)) {
    OnWebNavigationError(c, panel);
    return;
  }
  Panel(c, panel).Navigate(address);
}

void OnWebPageComplete(Client& c, int panel) {
  // The seat-change panel is placed and shown by the seat change itself.
  if (panel != kAdPanel || c.shell.AdPanelFailed || c.ended) return;
  scene::Scene& s = c.scene;
  const scene::Control& bird = s.At("Bird");
  scene::Control& web = s.At(PanelName(kAdPanel));
  // Two pixels inside the bird's corner at any table scale; the size stays the layout's.
  s.Move(web, bird.x + 2, bird.y + 2);
  s.BringToFront(web);
  s.SetVisible(web, true);
}

void OnWebNavigationError(Client& c, int panel) {
  if (panel != kAdPanel && panel != kSeatChangePanel) return;
  if (c.ended) return;
  c.scene.SetVisible(c.scene.At(PanelName(panel)), false);
  if (panel == kAdPanel) c.shell.AdPanelFailed = true;
}

}  // namespace qimbo::shell
