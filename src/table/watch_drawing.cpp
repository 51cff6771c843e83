#include "table/watch_drawing.h"

#include "model/hand_order.h"
#include "sound/voice.h"
#include "state/client.h"
#include "table/discard_pen.h"
#include "table/geometry.h"
#include "table/sprites.h"

namespace qimbo::table {

namespace {

void PlaceWatchedTile(Client& c, int p, int slot, int sprite, bool fromBack, bool single) {
  const model::TableState& t = c.table;
  const auto pi = static_cast<std::size_t>(p);
  const double w = t.TileWidths[pi];
  const double h = t.TileHeights[pi];
  ShowTilePicture(c, sprite, 36 * p + kStandingBack);
  scene::Control& s = Sprite(c, sprite);
  Point at = HandPlace(c, p, slot);
  if (p == 3 && fromBack) at = HandPlace(c, p, slot - 1);  // a replacement tile stands half a tile lower
  if (p == 0 && single && (fromBack || t.RepaintAll > 0)) at.x += w / 2;
  c.scene.Move(s, at.x, at.y, w, h);
  StackInHand(c, p, s);
}

// A sprite from the wall into the next free slot of position p's run. Only the watched seat's tile codes are
// known; the other seats' stay hidden (0).
void PutInHand(Client& c, int p, int sprite, int tile, bool fromBack, bool single) {
  model::PositionRecord& r = c.table.custom[static_cast<std::size_t>(p)];
  const int slot = r.handStart + r.handCount;
  model::TileSlot& s = r.slots[static_cast<std::size_t>(slot)];
  s.state = model::kSlotConcealed;
  s.sprite = static_cast<std::int16_t>(sprite);
  if (p == 0) s.tile = static_cast<std::int16_t>(tile & 0xFF);
  ++r.handCount;
  PlaceWatchedTile(c, p, slot, sprite, fromBack, single);
}

}  // namespace

int SnapshotSprites::Next() {
  if (taken >= model::kSpriteCount) return -1;
  int sprite = -1;
  if (taken < frontCount) {
    sprite = model::WallSlot(front + taken);
  } else if (taken - frontCount < backCount) {
    if (taken == frontCount) nextBack = model::WallSlot(back);
    sprite = nextBack;
    nextBack = model::NextBackSlot(nextBack);
  } else {
    return -1;
  }
  ++taken;
  return sprite;
}

bool AddWatchedHandTile(Client& c, int p, int sprite, int tile) {
  if (!model::ValidPosition(p) || !model::ValidSprite(sprite)) return false;
  const model::PositionRecord& r = c.table.custom[static_cast<std::size_t>(p)];
  if (r.handStart < 1 || r.handCount < 0 || !model::ValidSlot(r.handStart + r.handCount)) return false;
  SetTileSizes(c, kHandSizes);
  PutInHand(c, p, sprite, tile, false, false);
  return true;
}

void WatchGiveTiles(Client& c, std::uint8_t seat, int count, const std::array<std::int16_t, 4>& tiles) {
  model::TableState& t = c.table;
  const int p = model::PositionOfSeat(t, seat);
  model::PositionRecord& r = t.custom[static_cast<std::size_t>(p)];
  SetTileSizes(c, kHandSizes);
  const int first = r.handStart + r.handCount;
  const bool single = count == 1;
  if (single && p == 0 && t.RepaintAll > 0) {
    for (int i = r.handStart; i < first && model::ValidSlot(i); ++i) {
      const int sprite = r.slots[static_cast<std::size_t>(i)].sprite;
      if (!model::ValidSprite(sprite)) continue;
      const Point at = HandPlace(c, 0, i);
      c.scene.Move(Sprite(c, sprite), at.x, at.y);
    }
  }
  for (int k = 0; k < count && k < 4; ++k) {
    const int slot = first + k;
    if (!model::ValidSlot(slot)) break;
    const bool fromBack = single && t.FrontDraw != -1;
    int sprite = 0;
    if (fromBack) {
      sprite = model::WallSlot(t.ReplacementCursor);
      // The same walk as at a player's table, so the turned-up indicator is never taken into a hand.
      model::AdvanceReplacementCursor(c);
    } else {
      sprite = model::WallSlot(t.SpriteCursor);
      t.SpriteCursor = model::WallSlot(sprite + 1);
    }
    PutInHand(c, p, sprite, tiles[single ? 3 : static_cast<std::size_t>(k)], fromBack, single);
  }
  if (single && p == 1) {
    // The left hand has grown over the own set-aside row B: bring that row back up.
    const model::PositionRecord& own = t.custom[0];
    for (int i = 0; i < own.asideSpecialCount && i < 4; ++i) {
      const int sprite = c.view.AsideSprites[0][static_cast<std::size_t>(4 + i)];
      if (model::ValidSprite(sprite)) c.scene.BringToFront(Sprite(c, sprite));
    }
  }
  t.FrontDraw = -1;
}

void WatchDiscard(Client& c, std::uint8_t seat, int tile, int) {
  model::TableState& t = c.table;
  const int p = model::PositionOfSeat(t, seat);
  if (c.sound.SoundOn) sound::PlayVoiceLine(c, p, sound::TileNameCode(tile & 0xFF));
  t.LastDiscarderPosition = static_cast<std::uint8_t>(p);
  model::PositionRecord& r = t.custom[static_cast<std::size_t>(p)];
  const int last = r.handStart + r.handCount - 1;
  if (r.handCount < 1 || !model::ValidSlot(last)) return;
  const int sprite = r.slots[static_cast<std::size_t>(last)].sprite;
  if (!model::ValidSprite(sprite)) return;
  t.LastDiscardSprite = static_cast<std::int16_t>(sprite);
  t.LastDiscardTile = static_cast<std::int16_t>(tile & 0xFF);
  ShowTileFace(c, sprite, p, tile & 0xFF);
  scene::Control& s = Sprite(c, sprite);
  if (c.view.SnapshotDone != 0) {
    const TileSize size = kDiscardSizes[static_cast<std::size_t>(p)];
    const double w = 1.2 * RoundX(c, size.w);
    const double h = 1.2 * RoundY(c, size.h);
    c.scene.Move(s, (TableWidthPx(c) - w) / 2, (TableHeightPx(c) - h) / 2, w, h);
    if (p == 0 || p == 3) {
      c.scene.SendToBack(s);
    } else {
      c.scene.BringToFront(s);
    }
    c.platform.clock.SleepSeconds(1);
  }
  LayDiscard(c, p, sprite);
  --r.handCount;
  SetTileSizes(c, kHandSizes);
}

void WatchRebuildDiscards(Client& c, const std::array<int, 4>& discards, const SnapshotDiscardTiles& tiles,
                          SnapshotSprites& sprites) {
  for (int p = 0; p < 4; ++p) {
    const auto pi = static_cast<std::size_t>(p);
    for (int k = 0; k < discards[pi]; ++k) {
      const int sprite = sprites.Next();
      if (sprite < 0) return;  // the hand took no more tiles from the wall
      const int tile = k < static_cast<int>(tiles[pi].size()) ? tiles[pi][static_cast<std::size_t>(k)] : 0;
      if (model::ValidTile(tile)) {
        ShowTileFace(c, sprite, p, tile);
      } else {
        ShowTilePicture(c, sprite, 36 * p + kLyingBack);
      }
      LayDiscard(c, p, sprite);
    }
  }
}

}  // namespace qimbo::table
