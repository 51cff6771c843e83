/*
 * Decides which own tile may leave the hand, raises and lowers tiles under the pointer, and
 * carries out the discard. OnTileHover lifts a tile and OnTableHover drops it; DiscardSprite
 * checks the turn, closes it to further clicks and passes the slot to LayOutOwnTile, which queues
 * the message and takes the tile out of the run. No field records which tile is raised: its height
 * is the record, so whatever moves own tiles must keep to handY and handY - kRaise. While
 * BlastPending is set, hovering moves no tiles and only the listed ones may go.
 */
#include "actions/tile_select.h"

#include <algorithm>

#include "actions/claim_buttons.h"
#include "model/discard_draw.h"
#include "model/hand_order.h"
#include "state/client.h"
#include "state/table_state.h"
#include "table/geometry.h"
#include "table/player_panels.h"
#include "table/sprites.h"

namespace qimbo::actions {

namespace {

constexpr int kDiscardCommand = 2;
constexpr int kTimeUp = 3;              // ClaimUiState once the countdown has run out
constexpr int kBlastDeclaration = 2;    // the discard that declares 独暴
constexpr int kHighlightedStore = 451;  // the store button under the pointer
constexpr int kPlainStore = 450;

// Melds take tiles from the concealed run in threes, so the remainder tells whose move it is: 14 %
// 3 and, after a pung, 11 % 3 give 2, a tile too many, while a waiting hand of 13 gives 1.
bool MustDiscard(const Client& c) {
  return c.table.custom[0].handCount % 3 == 2;
}

// Exact comparison of the heights works because SetTop is given this same expression; changing
// handY without moving the tiles would make a raised one go unrecognised.
bool Raised(const Client& c, const scene::Control& sprite) {
  return sprite.y == c.table.custom[0].handY - kRaise;
}

// The sprites of the own concealed run, in slot order (invalid sprites left out).
template <typename F>
void ForEachOwnSprite(Client& c, F&& f) {
  // The callback returns true to go on and false to stop the walk.
  const model::PositionRecord& own = c.table.custom[0];
  for (int i = own.handStart; i < own.handStart + own.handCount && model::ValidSlot(i); ++i) {
    const int sprite = own.slots[static_cast<std::size_t>(i)].sprite;
    if (model::ValidSprite(sprite) && !f(table::Sprite(c, sprite))) return;
  }
}

bool IsBlastTile(const model::TableState& t, int tile) {
  // Entry 0 holds the number of listed tiles and the tiles follow from entry 1, so the count is
  // capped at the array size less one.
  const int listed = std::min<int>(t.BlastTiles[0], static_cast<int>(t.BlastTiles.size()) - 1);
  for (int k = 1; k <= listed; ++k) {
    if (t.BlastTiles[static_cast<std::size_t>(k)] == (tile & 0xFF)) return true;
  }
  return false;
}

// Raising and lowering move only the tile's top, so a tile keeps its place in the row.
void SetTop(Client& c, scene::Control& sprite, double top) {
  if (sprite.y != top) c.scene.Move(sprite, sprite.x, top);
}

}  // namespace

int SlotOfSprite(const Client& c, int sprite) {
  const model::PositionRecord& own = c.table.custom[0];
  for (int i = own.handStart; i < own.handStart + own.handCount && model::ValidSlot(i); ++i) {
    if (own.slots[static_cast<std::size_t>(i)].sprite == sprite) return i;
  }
  return -1;
}

bool MayDiscard(const Client& c, int sprite) {
  const model::TableState& t = c.table;
  const model::PositionRecord& own = t.custom[0];
  if (t.HandLocked != model::kFalse) {
    // After 上台 the hand stands: only the tile just drawn may go.
    const int last = own.handStart + own.handCount - 1;
    // The drawn tile is taken to be the last of the run, which holds only while the hand has its
    // extra tile; hence the MustDiscard test.
    if (!MustDiscard(c) || !model::ValidSlot(last) ||
        own.slots[static_cast<std::size_t>(last)].sprite != sprite)
      return false;
  }
  const int slot = SlotOfSprite(c, sprite);
  if (slot < 0) return false;
  if (t.BlastPending == model::kFalse) return true;
  // Reached after the HandLocked test too, so with both states set a tile must be the last one and
  // also listed.
  return IsBlastTile(t, own.slots[static_cast<std::size_t>(slot)].tile);
}

void OnTileHover(Client& c, int sprite) {
  model::TableState& t = c.table;
  if (!model::ValidSprite(sprite) || t.BlastPending != model::kFalse)
    return;  // the listed tiles stand raised
  scene::Control& tile = table::Sprite(c, sprite);
  const double handY = t.custom[0].handY;
  // A tile already raised passes this test and keeps the hand pointer, but only one resting at
  // handY is moved below.
  if (tile.y >= handY - kRaise && PlayerActs(c) && c.view.ButtonLocked[2] != 0 && MayDiscard(c, sprite)) {
    c.actions.PointerHand = true;
    if (tile.y == handY) {
      // Lowering comes before the new rise: in the other order this walk would find the new tile
      // raised and drop it again.
      ForEachOwnSprite(c, [&](scene::Control& other) {
        if (Raised(c, other)) SetTop(c, other, handY);
        return true;
      });
      SetTop(c, tile, handY - kRaise);
    }
  } else {
    c.actions.PointerHand = false;
  }
  RestoreOptionButton(c);
}

void OnTableHover(Client& c, double x, double y) {
  model::TableState& t = c.table;
  c.actions.PointerHand = false;
  RestoreMainButtons(c);
  if (c.view.ButtonLocked[2] != 0 && PlayerActs(c) && t.BlastPending == model::kFalse) {
    model::PositionRecord& own = t.custom[0];
    // Trims the run to end at slot 17 at the latest: from slot 4, 15 tiles would reach slot 18, so
    // the count becomes 14.
    if (own.handStart + own.handCount - 1 > 17)
      own.handCount = static_cast<std::int16_t>(std::max(0, 18 - own.handStart));
    // The pointer has left the raised tile (or the gap it rose from): it goes down again.
    ForEachOwnSprite(c, [&](scene::Control& sprite) {
      if (!Raised(c, sprite)) return true;
      // The area reaches kRaise below the raised tile. With a height of 80 and a top raised from
      // 500 to 490, it runs to 580, not 570; otherwise a pointer on the lowest strip would drop
      // the tile, lift it again and make it flicker.
      const bool inside =
          x >= sprite.x && x < sprite.x + sprite.w && y >= sprite.y && y < sprite.y + sprite.h + kRaise;
      if (inside) return true;
      SetTop(c, sprite, own.handY);
      // One lowered tile is enough, as OnTileHover leaves no more than one standing.
      return false;
    });
  }
  table::HidePlayerInfo(c);
  scene::Control& store = c.scene.At("Bank");
  if (store.picture == kHighlightedStore) table::LoadGifPicture(c, kPlainStore, store);
  RestoreOptionButton(c);
  RestoreVotePictures(c);
}

void DiscardSprite(Client& c, int sprite) {
  model::TableState& t = c.table;
  HideChatWindows(c);
  if (!PlayerActs(c) || !model::ValidSprite(sprite)) return;
  if (t.ClaimUiState == kTimeUp || !c.shell.TableActive || !MustDiscard(c) || !MayDiscard(c, sprite) ||
      t.OwnMayDiscard == model::kFalse)
    return;
  // Reset only after all checks have passed, so a refused click does not count as the player being
  // back.
  c.loop.ConsecutiveTimeouts = 0;
  // Any value but 0 also makes ClaimButtonTakesKey refuse the claim keys, and clearing
  // OwnMayDiscard stops a second click at the check above.
  t.ClaimUiState = 2;
  t.OwnMayDiscard = model::kFalse;
  StopTurnCountdown(c);
  // A discard also declines any claim still open.
  if (t.ResponseSent == model::kFalse) SendPass(c);
  CloseClaimButtons(c);
  LayOutOwnTile(c, SlotOfSprite(c, sprite), t.BlastPending != model::kFalse ? kBlastDeclaration : 0);
  // Cleared only now, because MayDiscard and the declaration passed above both depend on it.
  // Zeroing the list also sets its count in entry 0 to none.
  t.BlastPending = model::kFalse;
  t.BlastTiles.fill(0);
  CountDownFirstTurns(c);
}

void LayOutOwnTile(Client& c, int slot, int declaration, TablePlace place) {
  model::TableState& t = c.table;
  model::PositionRecord& own = t.custom[0];
  const int last = own.handStart + own.handCount - 1;
  // A slot outside the run ends here, before anything is queued or the hand is changed.
  if (slot < own.handStart || slot > last || !model::ValidSlot(slot) || !model::ValidSlot(last)) return;
  // Copied before TakeOutOwnTile closes the gap, after which this slot may hold another tile.
  const model::TileSlot out = own.slots[static_cast<std::size_t>(slot)];

  // Only the low 12 bits of the code are kept before the flag is added: 0x1025 goes out as 0x025
  // plus the flag.
  QueuePlayerFrame(c, kDiscardCommand,
                   {0, static_cast<std::int16_t>(declaration), 0,
                    static_cast<std::int16_t>((out.tile & 0x0FFF) | model::kDiscardTileFlag)});

  // Face up in the middle of the table until the server lays it into the pen; the server's echo names it.
  const model::TileSlot laid = model::TakeOutOwnTile(c, slot, place == TablePlace::kFromHand);
  t.ownLaidOut = laid;
  if (model::ValidSprite(laid.sprite)) {
    t.LastDiscardSprite = laid.sprite;
    c.view.thrownDiscardSprite = laid.sprite;
  }
}

int StageTileSlot(const Client& c) {
  const model::TableState& t = c.table;
  const model::PositionRecord& own = t.custom[0];
  for (int i = own.handStart; i < own.handStart + own.handCount && model::ValidSlot(i); ++i) {
    const int tile = own.slots[static_cast<std::size_t>(i)].tile;
    // Neither kind is preferred; the order of the run decides which is laid out.
    if (tile == t.IndicatorTile || (tile & 0xFF) == t.WildTile) return i;
  }
  return -1;
}

}  // namespace qimbo::actions
