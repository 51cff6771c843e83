#include "shell/input.h"

#include "actions/claim_buttons.h"
#include "actions/tile_select.h"
#include "shell/client.h"
#include "shell/exit_dialogs.h"
#include "shell/session.h"
#include "table/player_panels.h"

namespace qimbo::shell {

namespace {

// The four controls of a seat's player panel; the index is the table position.
bool IsPlayerPanel(std::string_view name) {
  return name == "Tou" || name == "Nid" || name == "Cash" || name == "Level";
}

constexpr int kStartButton = 2;
constexpr int kHideButton = 4;
constexpr int kExitButton = 8;

// The surfaces of the table itself: the table picture, the small background beside it and the ticker lines.
bool IsTableSurface(std::string_view name) {
  return name == "Pic1" || name == "Pic2" || name == "Sysmsg";
}

}  // namespace

// The right button reacts to its press: on the bare table it is the quick pass.
void OnControlPress(Client& c, std::string_view name, int, MouseButton button) {
  if (button == MouseButton::kRight && name == "Pic1") actions::OnTableRightPress(c);
}

void OnControlClick(Client& c, std::string_view name, int index) {
  if (name == "MJ_Image") {
    actions::DiscardSprite(c, index);
  } else if (name == "Operation") {
    actions::OnOperationClick(c, index);
  } else if (name == "Chi") {
    actions::OnChowChoiceClick(c, index);
  } else if (name == "Gang") {
    actions::OnKongChoiceClick(c, index);
  } else if (name == "operZ") {
    actions::OnChallengeOptionClick(c, index);
  } else if (name == "imgHuangGang") {
    actions::OnVoteClick(c, 1);
  } else if (name == "imgBuHuangGang") {
    actions::OnVoteClick(c, 2);
  } else if (name == "AnNiu" && index == kStartButton) {
    actions::OnStartClick(c);
  } else if (name == "AnNiu" && index == kHideButton) {
    HideTable(c);
  } else if (name == "AnNiu" && index == kExitButton) {
    ToggleExitDialog(c, ExitOpener::kCloseButton);
  }
}

void OnPopupClick(Client& c, std::string_view window, std::string_view name, int) {
  if (window == kExitDialog) {
    if (name == "pbCloseMe") {
      ConfirmExit(c);
    } else if (name == "pbCancel") {
      CancelExit(c);
    }
  } else if (window == kOtherExitDialog) {
    if (name == "imgOK") {
      ConfirmOtherExit(c);
    } else if (name == "imgCancel") {
      CancelOtherExit(c);
    }
  }
}

void OnControlDoubleClick(Client&, std::string_view, int) {}

void OnControlHover(Client& c, std::string_view name, int index, double x, double y) {
  // Only a tile that may be discarded shows the pointing hand; the tile rule decides that itself.
  if (name != "MJ_Image") c.actions.PointerHand = false;
  if (IsPlayerPanel(name)) {
    table::OnPlayerPanelHover(c, index);
  } else if (name == "Pic1") {
    // The bare table: raised tiles the pointer left go down, highlighted buttons and the information pop-up
    // go back.
    actions::OnTableHover(c, x, y);
  } else if (name == "AnNiu") {
    // The pointer has left the player's panel for a main button: the information pop-up goes. Other controls
    // (tiles, claim buttons) leave it open; the pointer crosses the bare table to reach them anyway.
    table::HidePlayerInfo(c);
    actions::OnMainButtonHover(c, index);
  } else if (name == "MJ_Image") {
    actions::OnTileHover(c, index);
  } else if (name == "operZ") {
    actions::OnOptionHover(c, index);
  } else if (name == "imgHuangGang") {
    actions::OnVoteHover(c, 1);
  } else if (name == "imgBuHuangGang") {
    actions::OnVoteHover(c, 2);
  } else if (name == "imgLocation") {
    actions::OnLocationHover(c);
  }
}

void OnKey(Client& c, int key, std::string_view controlName, int) {
  if (IsTableSurface(controlName)) {
    if (key == kKeyEscape) {
      ToggleExitDialog(c, ExitOpener::kEscapeKey);
    } else if (key == kBossKey) {
      ApplyBossKey(c, true);
    }
    return;
  }
  // Everything else reaches the table window's own key handler.
  OnMainWindowKey(c, key, controlName == "Chat");
}

bool PointerIsHand(const Client& c) {
  return c.actions.PointerHand;
}

}  // namespace qimbo::shell
