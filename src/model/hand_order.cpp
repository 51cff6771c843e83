#include "model/hand_order.h"

#include <algorithm>

#include "state/client.h"
#include "table/geometry.h"
#include "table/sprites.h"

namespace qimbo::model {

namespace {

int SuitOf(int tile) {
  return (tile >> 4) & 0xF;
}

// Whether the tile at j belongs before the tile at i: a higher suit nibble (dots 8 first), or the same suit
// and a lower rank.
bool Before(int j, int i) {
  return SuitOf(j) > SuitOf(i) ||
         (SuitOf(j) == SuitOf(i) && Rank(static_cast<TileCode>(j)) < Rank(static_cast<TileCode>(i)));
}

// Moves the copies of `tile` (there are `count`, found first at k) to the front of the run from `from` on.
void MoveToFront(PositionRecord& r, int from, int e, int tile, int count, bool lowByte) {
  if (count <= 0) return;
  int k = -1;
  for (int i = from; i <= e; ++i) {
    const int t = lowByte ? (r.slots[static_cast<std::size_t>(i)].tile & 0xFF)
                          : r.slots[static_cast<std::size_t>(i)].tile;
    if (t == tile) {
      k = i;
      break;
    }
  }
  if (k < 0) return;
  for (int i = k - 1; i >= from; --i) {
    if (i + count <= e)
      r.slots[static_cast<std::size_t>(i + count)].tile = r.slots[static_cast<std::size_t>(i)].tile;
  }
  for (int i = from; i < from + count && i <= e; ++i)
    r.slots[static_cast<std::size_t>(i)].tile = static_cast<std::int16_t>(tile);
}

}  // namespace

void SortHand(Client& c, int p, int n) {
  if (!ValidPosition(p) || n <= 0) return;
  TableState& t = c.table;
  PositionRecord& r = t.custom[static_cast<std::size_t>(p)];
  const int s = r.handStart;
  const int e = std::min(s + n - 1, kSlotCount - 1);
  if (!ValidSlot(s) || e < s) return;

  std::array<std::int16_t, kSlotCount> old{};
  for (int i = s; i <= e; ++i) old[static_cast<std::size_t>(i)] = r.slots[static_cast<std::size_t>(i)].tile;

  int wild = 0, indicator = 0;
  for (int i = s; i <= e; ++i) {
    const int tile = r.slots[static_cast<std::size_t>(i)].tile;
    if ((tile & 0xFF) == t.WildTile) ++wild;
    if (tile == t.IndicatorTile) ++indicator;
  }
  r.wildCount = static_cast<std::int16_t>(wild);
  r.indicatorCount = static_cast<std::int16_t>(indicator);

  for (int i = s; i < e; ++i) {
    for (int j = i + 1; j <= e; ++j) {
      std::int16_t& a = r.slots[static_cast<std::size_t>(i)].tile;
      std::int16_t& b = r.slots[static_cast<std::size_t>(j)].tile;
      if (Before(b, a)) std::swap(a, b);
    }
  }

  MoveToFront(r, s, e, t.IndicatorTile, indicator, false);
  // A wild tile equal to the indicator was moved with the indicator copies already; moving it again would
  // write wild tiles over other tiles of the hand.
  if (t.WildTile != t.IndicatorTile) MoveToFront(r, s + indicator, e, t.WildTile, wild, true);

  for (int i = s; i <= e; ++i) {
    const TileSlot& slot = r.slots[static_cast<std::size_t>(i)];
    if (!ValidSprite(slot.sprite)) continue;
    if (p != 0) {
      table::ShowTileFace(c, slot.sprite, p, slot.tile);
      continue;
    }
    c.scene.BringToFront(table::Sprite(c, slot.sprite));
    if (t.RepaintAll < 1 || slot.tile != old[static_cast<std::size_t>(i)]) {
      table::ShowTileFace(c, slot.sprite, table::kOwnHandSet, slot.tile);
    }
  }
}

void ShowTurnedUpTile(Client& c) {
  const int slot = WallSlot(c.table.IndicatorSlot);
  table::ShowTileFace(c, slot, slot / 34, c.table.IndicatorTile);
}

void PlaceIndicatorOnTail(Client& c) {
  static constexpr double kRaise[4] = {22, 20, 16, 20};  // pixels, whatever the table's scale
  const int cursor = WallSlot(c.table.ReplacementCursor);
  const int side = cursor / 34;
  const int indicator = WallSlot(c.table.IndicatorSlot);
  const scene::Control& under = table::Sprite(c, cursor);
  scene::Control& sprite = table::Sprite(c, indicator);
  const table::TileSize size = table::kWallSizes[static_cast<std::size_t>(side)];
  c.scene.Move(sprite, under.x, under.y - kRaise[side], table::RoundX(c, size.w), table::RoundY(c, size.h));
  table::ShowTileFace(c, indicator, side, c.table.IndicatorTile);
  c.scene.BringToFront(sprite);
}

void ShiftWallTiles(Client& c, int side, int n, int from) {
  if (side < 0 || side > 3 || n <= 0) return;
  n = std::min(n, kSpriteCount);
  scene::Scene& s = c.scene;
  for (int k = 0; k < n; ++k) {
    const int i = WallSlot(from - k);
    scene::Control& sprite = table::Sprite(c, i);
    switch (side) {
      case 0:
      case 2: {
        const double dx = 2 * sprite.w;
        s.Move(sprite, side == 0 ? sprite.x - dx : sprite.x + dx, sprite.y);
        // Upper tiles (even slots) stay over their lower tiles.
        if (i % 2 == 0) {
          s.BringToFront(sprite);
        } else {
          s.SendToBack(sprite);
        }
        break;
      }
      case 1:
        s.Move(sprite, sprite.x + table::SX(c, 8), sprite.y - table::SY(c, 30));
        break;
      default:
        s.Move(sprite, sprite.x + table::SX(c, 8), sprite.y + table::SY(c, 30));
        break;
    }
  }
  if (side == 1) {
    // The left wall runs away from the player: the moved tiles come to the front one layer after the other,
    // then every second tile of the rest of the side down to its near end.
    for (int k = 0; k < n; k += 2) s.BringToFront(table::Sprite(c, WallSlot(from - k)));
    for (int k = 1; k < n; k += 2) s.BringToFront(table::Sprite(c, WallSlot(from - k)));
    for (int i = from - n - 1; i >= 34; i -= 2) s.BringToFront(table::Sprite(c, WallSlot(i)));
  } else if (side == 3) {
    const int cursor = WallSlot(c.table.ReplacementCursor);
    for (int i = 103; i <= cursor + 1 && i < kSpriteCount; i += 2) s.BringToFront(table::Sprite(c, i));
    for (int i = 102; i <= cursor && i < kSpriteCount; i += 2) s.BringToFront(table::Sprite(c, i));
  }
}

int NextBackSlot(int slot) {
  const int s = WallSlot(slot);
  return WallSlot(s % 2 == 0 ? s + 1 : s + 133);
}

void AdvanceReplacementCursor(Client& c) {
  TableState& t = c.table;
  const auto step = [](int cursor) { return static_cast<std::int16_t>(NextBackSlot(cursor)); };
  t.ReplacementCursor = step(t.ReplacementCursor);
  if (t.ReplacementCursor == WallSlot(t.IndicatorSlot)) {
    // The indicator itself is never drawn: jump over it and carry it on the new back end.
    t.IndicatorLifted = kTrue;
    t.ReplacementCursor = step(t.ReplacementCursor);
    PlaceIndicatorOnTail(c);
  } else if (t.IndicatorLifted != kFalse) {
    PlaceIndicatorOnTail(c);
  }
}

}  // namespace qimbo::model
