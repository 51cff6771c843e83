#include "model/hand_reveal.h"

#include "model/hand_order.h"
#include "state/client.h"
#include "table/geometry.h"
#include "table/sprites.h"

namespace qimbo::model {

namespace {

// Open hands, in design pixels: the own hand upright and smaller than while it was played, the side seats
// lying, the top seat upright.
constexpr table::SizeTable kOpenHandSizes{{{48, 60}, {45, 35}, {36, 39}, {45, 35}}};
constexpr int kRevealRowsSearched = 14;  // a hand never has more than 14 concealed tiles

bool OneSeatBit(std::uint8_t seat) {
  return seat == 1 || seat == 2 || seat == 4 || seat == 8;
}

std::size_t Column(int position) {
  return static_cast<std::size_t>(position - 1);
}

// Number of tiles revealed for position p (1-3): a 0 entry ends the column.
int RevealedCount(const TableState& t, int p) {
  int n = 0;
  while (n < kRevealRowsSearched && t.RevealedTiles[static_cast<std::size_t>(n)][Column(p)] != 0) ++n;
  return n;
}

void StoreRevealed(TableState& t, int p, const std::array<std::int16_t, 4>& values) {
  PositionRecord& r = t.custom[static_cast<std::size_t>(p)];
  int j = RevealedCount(t, p);
  for (int k = 3; k >= 0 && r.handCount > 0; --k) {
    const std::int16_t tile = static_cast<std::int16_t>(values[static_cast<std::size_t>(k)] & 0xFF);
    if (tile == 0) continue;  // no tile in this value
    const int slot = r.handStart + j;
    if (j >= kSlotCount || !ValidSlot(slot)) return;
    t.RevealedTiles[static_cast<std::size_t>(j)][Column(p)] = tile;
    r.slots[static_cast<std::size_t>(slot)].tile = tile;
    --r.handCount;
    ++j;
  }
}

void Resize(Client& c, int sprite, int p) {
  if (!ValidSprite(sprite)) return;
  scene::Control& s = table::Sprite(c, sprite);
  const table::TileSize size = kOpenHandSizes[static_cast<std::size_t>(p)];
  c.scene.Move(s, s.x, s.y, table::SX(c, size.w), table::SY(c, size.h));
}

void OpenOwnHand(Client& c) {
  TableState& t = c.table;
  PositionRecord& r = t.custom[0];
  if (c.shell.WatchMode) SortHand(c, 0, r.handCount);
  for (int i = r.handStart; i < r.handStart + r.handCount && ValidSlot(i); ++i) {
    const TileSlot& slot = r.slots[static_cast<std::size_t>(i)];
    if (!ValidSprite(slot.sprite)) continue;
    // The watcher's own run was shown as backs: every tile turns now, not only those the sort moved.
    table::ShowTileFace(c, slot.sprite, c.shell.WatchMode ? table::kOwnHandSet : 0, slot.tile);
    Resize(c, slot.sprite, 0);
  }
}

// The winning discard lies after the winner's last revealed tile.
void LayWinningDiscard(Client& c, int p, int lastSprite) {
  TableState& t = c.table;
  if (!ValidSprite(t.LastDiscardSprite) || !ValidSprite(lastSprite)) return;
  const scene::Control& last = table::Sprite(c, lastSprite);
  scene::Control& won = table::Sprite(c, t.LastDiscardSprite);
  table::ShowTileFace(c, t.LastDiscardSprite, p, t.LastDiscardTile & 0xFF);
  const table::TileSize size = kOpenHandSizes[static_cast<std::size_t>(p)];
  const double w = table::SX(c, size.w);
  const double h = table::SY(c, size.h);
  switch (p) {
    case 1:
      c.scene.Move(won, last.x - table::SX(c, 5), last.y + last.h + table::SY(c, 13), w, h);
      c.scene.BringToFront(won);
      break;
    case 2:
      c.scene.Move(won, last.x - last.w, last.y, w, h);  // the top hand runs right to left
      break;
    default:
      c.scene.Move(won, last.x - table::SX(c, 5), last.y - table::SY(c, 13) - h, w, h);
      c.scene.SendToBack(won);
      break;
  }
}

void OpenOtherHand(Client& c, int p) {
  TableState& t = c.table;
  PositionRecord& r = t.custom[static_cast<std::size_t>(p)];
  const int n = RevealedCount(t, p);
  if (n == 0) return;
  const int lastSlot = r.handStart + n - 1;
  if (!ValidSlot(r.handStart) || !ValidSlot(lastSlot)) return;
  const int lastSprite = r.slots[static_cast<std::size_t>(lastSlot)].sprite;
  if (p == t.WinnerPosition) {
    if (ValidSprite(lastSprite))
      table::ShowTileFace(c, lastSprite, p, r.slots[static_cast<std::size_t>(lastSlot)].tile);
    SortHand(c, p, n - 1);
  } else {
    SortHand(c, p, n);
  }
  for (int i = r.handStart; i <= lastSlot; ++i) Resize(c, r.slots[static_cast<std::size_t>(i)].sprite, p);
  // Won on another seat's discard: the hand holds 3k + 1 tiles and the discard belongs beside it.
  if (p == t.WinnerPosition && n % 3 != 2) LayWinningDiscard(c, p, lastSprite);
}

}  // namespace

void RevealHand(Client& c, std::uint8_t seat, const std::array<std::int16_t, 4>& values) {
  if (!OneSeatBit(seat)) return;
  TableState& t = c.table;
  const int p = PositionOfSeat(t, seat);
  if (!ValidPosition(p)) return;
  if (p != 0) StoreRevealed(t, p, values);  // the own hand is known already
  for (int q = 1; q < kPositionCount; ++q) {
    if (t.custom[static_cast<std::size_t>(q)].handCount > 0) return;  // more frames follow
  }
  OpenOwnHand(c);
  for (int q = 1; q < kPositionCount; ++q) OpenOtherHand(c, q);
}

}  // namespace qimbo::model
