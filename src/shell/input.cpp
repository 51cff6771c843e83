#include "shell/input.h"

#include "shell/client.h"
#include "table/player_panels.h"

namespace qimbo::shell {

namespace {

// The four controls of a seat's player panel; the index is the table position.
bool IsPlayerPanel(std::string_view name) {
  return name == "Tou" || name == "Nid" || name == "Cash" || name == "Level";
}

}  // namespace

// The table's reactions to clicks and keys come with the player's actions; until then the table only watches.
void OnControlPress(Client&, std::string_view, int, MouseButton) {}

void OnControlClick(Client&, std::string_view, int) {}

void OnControlDoubleClick(Client&, std::string_view, int) {}

void OnControlHover(Client& c, std::string_view name, int index, double, double) {
  if (IsPlayerPanel(name)) {
    table::OnPlayerPanelHover(c, index);
  } else if (name == "Pic1" || name == "AnNiu") {
    // The pointer has left the player's panel for the bare table or a main button: the information pop-up
    // goes. Other controls (tiles, claim buttons) leave it open; the pointer crosses the bare table to reach
    // them anyway.
    table::HidePlayerInfo(c);
  }
}

void OnKey(Client&, int, std::string_view, int) {}

bool PointerIsHand(const Client& c) {
  return c.actions.PointerHand;
}

}  // namespace qimbo::shell
