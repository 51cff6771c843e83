#pragma once

#include <string_view>

namespace qimbo {
struct Client;
}

namespace qimbo::actions {

// The letter key of each claim button Operation(0..6): 吃 C, 碰 P, 杠 K, 胡 H, 过 G, 上台 S, 独暴 B. Key
// codes are the capitals' codes.
inline constexpr char kClaimKeys[] = {'C', 'P', 'K', 'H', 'G', 'S', 'B'};

// The claim button whose letter this key is, -1 none.
int ClaimButtonOfKey(int key);
// Whether the claim button would take a click now: shown, offered, enabled and not answered yet.
bool ClaimButtonTakesKey(const Client& c, int index);

// The arrow keys move the pick over the own tiles that may be discarded (`step` -1 left, +1 right, going
// round at the ends). The picked tile rises as it does under the pointer; while the 独暴 tiles stand raised
// the pick moves among them without moving any.
void MoveTileSelection(Client& c, int step);
// The own tile sprite Enter or Space throws: the tile standing raised (by the keys or the pointer), or the
// 独暴 tile picked; -1 none.
int SelectedTile(const Client& c);

// Tab highlights the next shown main button AnNiu(i) as the pointer would; the pointer moving over the table
// takes the highlight away again.
void MoveButtonSelection(Client& c);
// The main button Enter presses: the one Tab highlighted while it still shows highlighted, -1 none.
int SelectedMainButton(const Client& c);
// Forgets the main button Tab highlighted and gives it its plain picture back.
void ClearButtonSelection(Client& c);

// Whether the start button waits for the player between hands (or for the way back to the hall).
bool StartButtonWaits(const Client& c);

// Number key n (1-9) on the chow or kong choices shown: the choice picture it clicks (name "Chi" or "Gang"
// and its index), or false when no such choice is shown.
bool ChoiceOfNumber(const Client& c, int n, std::string_view& name, int& index);

// Shows the small letter KeyHint(i) (placed by the table's layout just above the button's corner) on every
// claim button that would take its key, and hides the others. Called after every input and every main-loop
// tick.
void ShowKeyHints(Client& c);

}  // namespace qimbo::actions
