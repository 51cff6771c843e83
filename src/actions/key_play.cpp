/*
 * Turns key presses into picks among the own tiles, the main buttons, the claim buttons and the
 * chow or kong pictures; throwing and claiming are left to the caller. Tiles and main buttons are
 * picked in two stages: a Move function marks the next one on screen, and the matching Selected
 * function reads the pick back and checks it against the present table. KeyTile and KeyButton are
 * the keys' own memory and may be out of date until checked. Which tiles may go is decided by
 * MayDiscard, so keys and pointer obey the same rule.
 */
#include "actions/key_play.h"

#include <string>

#include "actions/claim_buttons.h"
#include "actions/tile_select.h"
#include "state/client.h"
#include "state/table_state.h"

namespace qimbo::actions {

namespace {

constexpr std::int16_t kOffered = 2;
constexpr int kStartButton = 2;
constexpr int kMainButtons = 9;
constexpr int kChowPictures = 6;
constexpr int kKongPictures = 5;
constexpr std::uint32_t kHintColour = 0xFFFF00;

bool Shown(const scene::Control* c) {
  return c != nullptr && c->visible && c->enabled;
}

bool Raised(const Client& c, int sprite) {
  const scene::Control* tile = c.scene.Find("MJ_Image", sprite);
  return tile != nullptr && tile->y == c.table.custom[0].handY - kRaise;
}

// The picked tile is one of the own run and may still go.
bool StillPickable(const Client& c, int sprite) {
  // KeyTile can name a sprite that has since left the hand, so a pick is tested afresh whenever it
  // is read.
  return model::ValidSprite(sprite) && SlotOfSprite(c, sprite) >= 0 && MayDiscard(c, sprite);
}

int SpriteOfSlot(const Client& c, int slot) {
  return model::ValidSlot(slot) ? c.table.custom[0].slots[static_cast<std::size_t>(slot)].sprite : -1;
}

}  // namespace

int ClaimButtonOfKey(int key) {
  for (int i = 0; i < kClaimButtonCount; ++i) {
    if (key == kClaimKeys[i]) return i;
  }
  return -1;
}

bool ClaimButtonTakesKey(const Client& c, int index) {
  if (!PlayerActs(c) || index < 0 || index >= kClaimButtonCount) return false;
  return Shown(c.scene.Find("Operation", index)) &&
         c.table.ActionArmed[static_cast<std::size_t>(index)] == kOffered && c.table.ClaimUiState == 0;
}

void MoveTileSelection(Client& c, int step) {
  ClearButtonSelection(c);
  const model::PositionRecord& own = c.table.custom[0];
  if (!PlayerActs(c) || c.view.ButtonLocked[2] == 0 || own.handCount <= 0) return;
  const int first = own.handStart;
  const int count = own.handCount;
  const int picked = SelectedTile(c);
  // With nothing picked the walk starts just outside the run: for slots 5 to 7, a right step goes
  // from 4 to 5 and a left step from 8 to 7.
  int at = picked >= 0 ? SlotOfSprite(c, picked) : (step > 0 ? first - 1 : first + count);
  // The last of the count steps comes back to the picked tile, so a lone discardable tile keeps
  // its pick, and a hand with none leaves the loop unchanged.
  for (int tried = 0; tried < count; ++tried) {
    at += step;
    if (at < first) at = first + count - 1;
    if (at >= first + count) at = first;
    const int sprite = SpriteOfSlot(c, at);
    if (!StillPickable(c, sprite)) continue;
    c.actions.KeyTile = static_cast<std::int16_t>(sprite);
    if (c.table.BlastPending == model::kFalse) {
      // The pointer's own rise, so that keys and pointer never disagree on the tile that stands up; the
      // pointer's shape stays what the pointer last set.
      const bool hand = c.actions.PointerHand;
      OnTileHover(c, sprite);
      c.actions.PointerHand = hand;
    }
    return;
  }
}

int SelectedTile(const Client& c) {
  if (!PlayerActs(c)) return -1;
  // While BlastPending is set several tiles may stand raised, so height cannot tell the pick and
  // KeyTile decides.
  if (c.table.BlastPending != model::kFalse) {
    const int picked = c.actions.KeyTile;
    return StillPickable(c, picked) ? picked : -1;
  }
  const model::PositionRecord& own = c.table.custom[0];
  for (int i = own.handStart; i < own.handStart + own.handCount && model::ValidSlot(i); ++i) {
    const int sprite = SpriteOfSlot(c, i);
    if (StillPickable(c, sprite) && Raised(c, sprite)) return sprite;
  }
  return -1;
}

void MoveButtonSelection(Client& c) {
  const int from = SelectedMainButton(c);
  for (int k = 1; k <= kMainButtons; ++k) {
    // After button 8 comes (8 + 1) % 9 = 0; with none highlighted the sum starts from -1, so
    // button 0 is tried first.
    const int i = ((from < 0 ? -1 : from) + k) % kMainButtons;
    if (!Shown(c.scene.Find("AnNiu", i))) continue;
    RestoreMainButtons(c);
    OnMainButtonHover(c, i);
    c.actions.KeyButton = static_cast<std::int16_t>(i);
    return;
  }
}

int SelectedMainButton(const Client& c) {
  // OnTableHover restores the main buttons without resetting KeyButton itself, so the hover flag
  // must confirm that the highlight still stands.
  const int i = c.actions.KeyButton;
  if (i < 0 || i >= kMainButtons || !c.view.buttonHover[static_cast<std::size_t>(i)]) return -1;
  return Shown(c.scene.Find("AnNiu", i)) ? i : -1;
}

void ClearButtonSelection(Client& c) {
  // Without a button picked by key nothing is restored, which leaves a highlight made by the
  // pointer alone.
  if (c.actions.KeyButton < 0) return;
  c.actions.KeyButton = -1;
  RestoreMainButtons(c);
}

bool StartButtonWaits(const Client& c) {
  if (!Shown(c.scene.Find("AnNiu", kStartButton))) return false;
  return c.shell.GameOverFlag || (PlayerActs(c) && c.view.ButtonLocked[kStartButton] == 0);
}

bool ChoiceOfNumber(const Client& c, int n, std::string_view& name, int& index) {
  if (n < 1 || !PlayerActs(c)) return false;
  // A chow choice is a pair of pictures; its first picture stands for it.
  if (2 * n <= kChowPictures && Shown(c.scene.Find("Chi", 2 * (n - 1)))) {
    name = "Chi";
    index = 2 * (n - 1);
    return true;
  }
  // Number 3 looks at Chi(4), but 4 would need eight chow pictures and can only mean Gang(3).
  // Where both kinds are shown, the chow wins.
  if (n <= kKongPictures && Shown(c.scene.Find("Gang", n - 1))) {
    name = "Gang";
    index = n - 1;
    return true;
  }
  return false;
}

void ShowKeyHints(Client& c) {
  scene::Scene& s = c.scene;
  for (int i = 0; i < kClaimButtonCount; ++i) {
    scene::Control* hint = s.Find("KeyHint", i);
    if (hint == nullptr) continue;
    const bool show = ClaimButtonTakesKey(c, i);
    if (show) {
      const std::string letter(1, kClaimKeys[i]);
      if (hint->text != letter) s.SetText(*hint, letter);
      if (hint->color != kHintColour) s.SetColor(*hint, kHintColour);
      // Must run before SetVisible below, while the flag still tells whether the hint was hidden.
      if (!hint->visible) s.BringToFront(*hint);
    }
    s.SetVisible(*hint, show);
  }
}

}  // namespace qimbo::actions
