#pragma once

#include <string>

namespace qimbo {
struct Client;
}

namespace qimbo::shell {

// The two advertisement panels on the table: WebBrowser1 beside the bird at the bottom right shows the
// operator's page named at login, WebBrowser2 under the seat-change banner its ".gamead" page while seats are
// changed at random. The table decides where and when they show; a page that cannot be had hides its panel,
// the first one for the rest of the run.

inline constexpr int kAdPanel = 1;          // WebBrowser1
inline constexpr int kSeatChangePanel = 2;  // WebBrowser2

// Listens to both panels' events. Part of start-up.
void ConnectWebPanels(Client& c);

// Loads a page into a panel. An address that is not of the web is refused at once, as a failed load, without
// troubling the web view.
void NavigateWebPanel(Client& c, int panel, const std::string& address);

// The panels' events.
void OnWebPageComplete(Client& c, int panel);
void OnWebNavigationError(Client& c, int panel);

}  // namespace qimbo::shell
