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
  // A single drawn tile stands half a tile width apart from the own hand, so a width of 40 moves
  // it 20 to the right.
  if (p == 0 && single && (fromBack || t.RepaintAll > 0)) at.x += w / 2;
  c.scene.Move(s, at.x, at.y, w, h);
  StackInHand(c, p, s);
}

// A sprite from the wall into the next free slot of position p's run. Only the watched seat's tile codes are
// known; the other seats' stay hidden (0).
void PutInHand(Client& c, int p, int sprite, int tile, bool fromBack, bool single) {
  model::PositionRecord& r = c.table.custom[static_cast<std::size_t>(p)];
  // The slot is not checked here, so callers must make sure it is valid first. With handStart 4
  // and handCount 10 the tile goes into slot 14.
  const int slot = r.handStart + r.handCount;
  model::TileSlot& s = r.slots[static_cast<std::size_t>(slot)];
  s.state = model::kSlotConcealed;
  s.sprite = static_cast<std::int16_t>(sprite);
  if (p == 0) s.tile = static_cast<std::int16_t>(tile & 0xFF);
  ++r.handCount;
  PlaceWatchedTile(c, p, slot, sprite, fromBack, single);
}

}  // namespace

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
      if (t.IndicatorSlotKnown) {
        // The same walk as at a player's table, so the turned-up indicator is never taken into a hand.
        model::AdvanceReplacementCursor(c);
      } else {
        // Joined after the hand's command 14: no slot is known to hold the indicator, so there is none to
        // step over or to carry; the back end simply runs upper tile, lower tile, then the stack before.
        t.ReplacementCursor = static_cast<std::int16_t>(model::NextBackSlot(t.ReplacementCursor));
      }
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
  c.view.thrownDiscardSprite = t.LastDiscardSprite;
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

void WatchRebuildDiscards(Client& c) {
  commands::GameState& g = c.game;
  for (int p = 0; p < model::kPositionCount; ++p) {
    for (int k = 0; k < g.SnapshotDiscards[static_cast<std::size_t>(p)]; ++k) {
      // The snapshot says how many tiles the hand took from the wall's front; no more sprites than that, and
      // never one sprite twice.
      if (g.SnapshotTaken > g.SnapshotFrontCount || g.SnapshotTaken >= model::kSpriteCount) return;
      const int sprite = model::WallSlot(c.table.SpriteCursor + g.SnapshotTaken);
      ShowTilePicture(c, sprite, 36 * p + kLyingBack);
      LayDiscard(c, p, sprite);
      ++g.SnapshotTaken;
    }
  }
}

}  // namespace qimbo::table
