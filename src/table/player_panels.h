#pragma once

#include <string>

namespace qimbo {
struct Client;
}

namespace qimbo::table {

// A number of a profile as the panels show it: without a fraction when whole.
std::string FormatNumber(double v);

// Hovering over a seated player's avatar, name, coins or level: the information pop-up with that player's
// profile, placed over the seat's part of the table. Nothing while the pop-up is open already (it must be
// hidden first) or for an empty seat.
void ShowPlayerInfo(Client& c, int p);
void OnPlayerPanelHover(Client& c, int p);
// The pointer has moved on over the table.
void HidePlayerInfo(Client& c);

}  // namespace qimbo::table
