#include "shell/input.h"

#include "actions/claim_buttons.h"
#include "actions/key_play.h"
#include "actions/tile_select.h"
#include "aids/aids.h"
#include "chat/chat_display.h"
#include "chat/chat_input.h"
#include "chat/phrases.h"
#include "items/item_flow.h"
#include "results/boards.h"
#include "results/hero_board.h"
#include "shell/chrome.h"
#include "shell/exit_dialogs.h"
#include "shell/session.h"
#include "sound/sound_settings.h"
#include "state/client.h"
#include "table/player_panels.h"

namespace qimbo::shell {

namespace {

// The four controls of a seat's player panel; the index is the table position.
bool IsPlayerPanel(std::string_view name) {
  return name == "Tou" || name == "Nid" || name == "Cash" || name == "Level";
}

// Indexes into the "AnNiu" control array. OnControlClick tells the main buttons apart by these
// alone, so they must match the indexes the array is created with.
constexpr int kSendButton = 0;
constexpr int kChatButton = 1;
constexpr int kStartButton = 2;
constexpr int kSoundButton = 3;
constexpr int kHideButton = 4;
constexpr int kRecordButton = 5;
constexpr int kHistoryButton = 6;
constexpr int kRulesButton = 7;
constexpr int kExitButton = 8;

// The surfaces of the table itself: the table picture, the small background beside it and the ticker lines.
bool IsTableSurface(std::string_view name) {
  return name == "Pic1" || name == "Pic2" || name == "Sysmsg";
}

bool IsHeroList(std::string_view name) {
  return name == "Num" || name == "Grade";
}

// The player's aids follow whatever an input event changed on the table.
struct RefreshAidsAfter {
  Client& c;
  ~RefreshAidsAfter() {
    if (!c.ended) aids::RefreshAids(c);
  }
};

constexpr int kKeyC = 'C';
constexpr int kKeyDigitOne = '1';
constexpr int kKeyDigitNine = '9';

// Keyboard play on the table, for a player without a mouse: every key that acts is the click it stands for,
// sent through the click entry point, so the table cannot tell a key from the click. Answers whether the key
// was one of the game's.
bool PlayKey(Client& c, int key) {
  if (key == kKeyLeft || key == kKeyRight) {
    actions::MoveTileSelection(c, key == kKeyLeft ? -1 : 1);
    return true;
  }
  if (key == kKeyTab) {
    actions::MoveButtonSelection(c);
    return true;
  }
  if (key == kKeyReturn) {
    // A button Tab highlighted first, then the start button between hands (no tile may go then), then the
    // raised tile.
    if (const int b = actions::SelectedMainButton(c); b >= 0) {
      OnControlClick(c, "AnNiu", b);
    } else if (actions::StartButtonWaits(c)) {
      OnControlClick(c, "AnNiu", kStartButton);
    } else if (const int tile = actions::SelectedTile(c); tile >= 0) {
      OnControlClick(c, "MJ_Image", tile);
    }
    return true;
  }
  if (key == kKeySpace) {
    if (const int tile = actions::SelectedTile(c); tile >= 0) OnControlClick(c, "MJ_Image", tile);
    return true;
  }
  if (key >= kKeyDigitOne && key <= kKeyDigitNine) {
    std::string_view name;
    int index = -1;
    if (actions::ChoiceOfNumber(c, key - kKeyDigitOne + 1, name, index)) OnControlClick(c, name, index);
    return true;
  }
  const int button = actions::ClaimButtonOfKey(key);
  if (button < 0) return false;
  if (actions::ClaimButtonTakesKey(c, button)) OnControlClick(c, "Operation", button);
  return true;
}

}  // namespace

// The right button reacts to its press: on the bare table it is the quick pass.
void OnControlPress(Client& c, std::string_view name, int index, MouseButton button) {
  RefreshAidsAfter refresh{c};
  if (button == MouseButton::kRight && name == "Pic1") actions::OnTableRightPress(c);
  if (index == 0 && (name == kMinimiseButton || name == kCloseButton)) OnTitleButtonDown(c, name);
  if (name == kDragStrip) OnDragStripPress(c, button);
  actions::ShowKeyHints(c);
}

void OnControlRelease(Client& c, std::string_view name, int index, MouseButton) {
  RefreshAidsAfter refresh{c};
  if (index == 0 && (name == kMinimiseButton || name == kCloseButton)) OnTitleButtonUp(c, name);
}

void OnControlClick(Client& c, std::string_view name, int index) {
  RefreshAidsAfter refresh{c};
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
  } else if (name == "AnNiu" && index == kSoundButton) {
    sound::ToggleSoundSettings(c);
  } else if (name == aids::kAidsButton || name == aids::kWallCount) {
    aids::ToggleAidsWindow(c);
  } else if (name == "AnNiu" && index == kRecordButton) {
    results::ToggleScoreBoard(c);
  } else if (name == "AnNiu" && index == kHistoryButton) {
    results::ToggleHeroBoard(c);
  } else if (name == "AnNiu" && index == kHideButton) {
    HideTable(c);
  } else if (name == "AnNiu" && index == kExitButton) {
    ToggleExitDialog(c, ExitOpener::kCloseButton);
  } else if (name == "AnNiu" && index == kRulesButton) {
    OpenGameInformation(c);
  } else if (name == kCloseButton && index == 0) {
    OnCloseButtonClick(c);
  } else if (name == kMinimiseButton && index == 0) {
    OnMinimiseButtonClick(c);
  } else if (name == "AnNiu" && index == kSendButton) {
    chat::SendChat(c, true);
  } else if ((name == "AnNiu" && index == kChatButton) || name == "Lbchat") {
    chat::ToggleChatLog(c);
  } else if (name == "Tou") {
    if (c.shell.TableActive) chat::ChooseWhisperTarget(c, index);
  } else if (name == "imgword1") {
    chat::OnPhraseTabClick(c, 1);
  } else if (name == "imgword2") {
    chat::OnPhraseTabClick(c, 2);
  } else if (name == "Bank") {
    items::OnBankClick(c);
  } else if (name == "ImgProp") {
    items::OnChestClick(c, index);
  }
  actions::ShowKeyHints(c);
}

void OnWindowClick(Client& c, std::string_view window, std::string_view name, int line) {
  RefreshAidsAfter refresh{c};
  // A greyed-out button does nothing.
  const scene::Control* control = c.scene.Find(name, -1, window);
  if (control != nullptr && control->kind == scene::ControlKind::Button && !control->enabled) return;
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
  } else if (name == "Label1" && window == "Talk") {
    chat::HideChatLog(c);
  } else if (name == "Label1" && window == "huifu") {
    chat::HidePhraseWindow(c);
  } else if (window == "huifu" && (name == "List1" || name == "List2")) {
    c.scene.SelectLine(c.scene.At(name, -1, window), line);
  } else if (window == results::kHeroBoard) {
    if (IsHeroList(name)) {
      results::OnHeroListClick(c, line);
    } else if (name == "Image1") {
      results::HideBoard(c, results::kHeroBoard);
    }
  } else if (window == results::kScoreBoard && name == "Image1") {
    results::HideBoard(c, results::kScoreBoard);
  } else if (window == aids::kAidsWindow) {
    aids::OnAidsWindowClick(c, name, line);
  } else if (window == sound::kSoundSettings) {
    if (name == "Command2") {
      sound::OnSwitchClick(c, line);
    } else if (name == "Command1" && line == 0) {
      sound::ConfirmSoundSettings(c);
    } else if (name == "Command1" && line == 1) {
      sound::CancelSoundSettings(c);
    }
  }
  actions::ShowKeyHints(c);
}

void OnWindowDoubleClick(Client& c, std::string_view window, std::string_view name, int line) {
  if (window == results::kHeroBoard && IsHeroList(name)) {
    results::OnHeroListDoubleClick(c, line);
    return;
  }
  if (window != "huifu" || (name != "List1" && name != "List2") || line < 0) return;
  scene::Control& list = c.scene.At(name, -1, window);
  if (line >= static_cast<int>(list.lines.size())) return;
  // SendPhrase is told only which list, 1 or 2, so the line must be selected before the call.
  c.scene.SelectLine(list, line);
  chat::SendPhrase(c, name == "List1" ? 1 : 2);
}

void OnListScrolled(Client& c, std::string_view window, std::string_view name, int topRow) {
  scene::Control* list = c.scene.Find(name, -1, window);
  if (list == nullptr || list->kind != scene::ControlKind::List) return;
  c.scene.ScrollTop(*list, topRow);
}

// Edits in a box other than "Chat" are dropped.
void OnTextEdited(Client& c, std::string_view name, std::string_view text, std::size_t caret) {
  if (name == "Chat") chat::OnChatEdited(c, text, caret);
}

void OnFocusChange(Client& c, std::string_view name, bool hasFocus) {
  if (name == "Chat") chat::OnChatFocus(c, hasFocus);
}

void OnControlHover(Client& c, std::string_view name, int index, double x, double y) {
  RefreshAidsAfter refresh{c};
  aids::NoteTileHover(c, name == "MJ_Image" ? index : -1);
  // Only a tile that may be discarded shows the pointing hand; the tile rule decides that itself.
  if (name != "MJ_Image") c.actions.PointerHand = false;
  if (name == kMinimiseButton || name == kCloseButton) {
    c.actions.PointerHand = true;
    if (index == 0) OnTitleButtonHover(c, name);
  } else if (name == scene::kMainForm || name == kDragStrip) {
    OnChromeSurfaceHover(c);
  } else if (IsPlayerPanel(name)) {
    table::OnPlayerPanelHover(c, index);
  } else if (name == "Pic1") {
    // The bare table: raised tiles the pointer left go down, highlighted buttons and the information pop-up
    // go back.
    actions::OnTableHover(c, x, y);
    OnChromeSurfaceHover(c);
    items::OnBankLeft(c);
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
    chat::RestorePhraseTabs(c);
    items::OnBankLeft(c);
  } else if (name == "Bank") {
    items::OnBankHover(c);
  } else if (name == "imgword1") {
    chat::OnPhraseTabHover(c, 1);
  } else if (name == "imgword2") {
    chat::OnPhraseTabHover(c, 2);
  }
}

void OnKey(Client& c, int key, std::string_view controlName, int) {
  RefreshAidsAfter refresh{c};
  const bool onTable = IsTableSurface(controlName);
  // The table window sees every key of its controls first: F1-F6 are the item component's keys whichever
  // control has the keyboard (F2-F6 stay with the chat input while a line is typed).
  TellItemsOfKey(c, key, controlName == "Chat");
  if (onTable && key == kKeyEscape) {
    ToggleExitDialog(c, ExitOpener::kEscapeKey);
    return;
  }
  if (key == kBossKey) {
    // On the table itself the boss key hides everything and lets the game play itself; elsewhere it is the
    // window's own, which leaves the turn time alone. The component has heard of the key already.
    ApplyBossKey(c, onTable, false);
    return;
  }
  // The game's keys on the table and the window around it; never while the chat input has the keyboard,
  // where they are text, nor as the C of Alt and C, which opens the chat log.
  const bool playable = (IsTableSurface(controlName) || controlName == scene::kMainForm) &&
                        !c.chat.chatHasFocus && !(c.chat.altPending && key == kKeyC);
  if (controlName == "Chat") chat::OnChatKey(c, key);
  chat::OnChatShortcutKey(c, key, controlName);
  if (playable && PlayKey(c, key)) {
    actions::ShowKeyHints(c);
    return;
  }
}

bool PointerIsHand(const Client& c) {
  return c.actions.PointerHand;
}

}  // namespace qimbo::shell
