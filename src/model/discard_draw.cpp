#include "model/discard_draw.h"

#include "model/hand_order.h"
#include "sound/voice.h"
#include "state/client.h"
#include "table/discard_pen.h"
#include "table/geometry.h"
#include "table/sprites.h"

namespace qimbo::model {

namespace {

constexpr std::int16_t kChanBubbleTicks = 40;  // two seconds of the 铲 bubble

// The previous discard goes into its owner's pen once the next tile is drawn: nobody claimed it. The own
// discard waits for the right-hand seat, the next in turn; any other drawer means somebody claimed it.
void LayPreviousDiscard(Client& c, int drawer, int n) {
  TableState& t = c.table;
  const int sprite = t.LastDiscardSprite;
  if (t.DiscardClaimed != kFalse || !ValidSprite(sprite) || sprite == c.view.laidDiscardSprite) return;
  if (n == 1) c.platform.clock.SleepSeconds(0.4);
  const int owner = t.LastDiscarderPosition;
  if (owner == 0 && drawer != 3) return;
  table::LayDiscard(c, owner, sprite);
  c.view.laidDiscardSprite = static_cast<std::int16_t>(sprite);
  c.loop.blinkPeriodsLeft = 3;  // hidden, shown, hidden, shown: the tile just laid catches the eye
}

void ShowInHand(Client& c, int p, int slot, int sprite, int tile) {
  if (p == 0) {
    table::ShowTileFace(c, sprite, table::kOwnHandSet, tile);
  } else {
    table::ShowTilePicture(c, sprite, 36 * p + table::kStandingBack);
  }
  const table::Point at = table::HandPlace(c, p, slot);
  const auto pi = static_cast<std::size_t>(p);
  scene::Control& s = table::Sprite(c, sprite);
  c.scene.Move(s, at.x, at.y, c.table.TileWidths[pi], c.table.TileHeights[pi]);
  table::StackInHand(c, p, s);
}

void PutInSlot(Client& c, int p, int slot, int sprite, int tile) {
  TileSlot& s = c.table.custom[static_cast<std::size_t>(p)].slots[static_cast<std::size_t>(slot)];
  s.state = kSlotConcealed;
  s.sprite = static_cast<std::int16_t>(sprite);
  if (p == 0) s.tile = static_cast<std::int16_t>(tile & 0xFF);  // other seats' tiles are never sent
}

void Deal(Client& c, int p, const std::array<std::int16_t, 4>& tiles) {
  TableState& t = c.table;
  PositionRecord& r = t.custom[static_cast<std::size_t>(p)];
  const int first = r.handStart + r.handCount;
  for (int k = 0; k < 4; ++k) {
    const int slot = first + k;
    if (!ValidSlot(slot)) break;
    const int sprite = WallSlot(t.SpriteCursor);
    PutInSlot(c, p, slot, sprite, tiles[static_cast<std::size_t>(k)]);
    ++r.handCount;
    ShowInHand(c, p, slot, sprite, tiles[static_cast<std::size_t>(k)]);
    t.SpriteCursor = WallSlot(sprite + 1);
  }
}

void SetApart(Client& c, int p, scene::Control& sprite) {
  switch (p) {
    case 0:
      c.scene.Move(sprite, sprite.x + c.table.TileWidths[0] / 2.0, sprite.y);
      break;
    case 1:
      c.scene.Move(sprite, sprite.x, sprite.y + table::SY(c, 10));
      break;
    case 2:
      c.scene.Move(sprite, sprite.x - table::SX(c, 10), sprite.y);
      break;
    default:
      c.scene.Move(sprite, sprite.x, sprite.y - table::SY(c, 10));
      break;
  }
}

void Draw(Client& c, int p, int tile) {
  TableState& t = c.table;
  PositionRecord& r = t.custom[static_cast<std::size_t>(p)];
  const int slot = r.handStart + r.handCount;
  if (!ValidSlot(slot)) return;
  if (p == 0 && t.RepaintAll > 0) {
    // After the opening a raised tile comes back down before the new tile arrives.
    for (int i = r.handStart; i < slot; ++i) {
      const int sprite = r.slots[static_cast<std::size_t>(i)].sprite;
      if (!ValidSprite(sprite)) continue;
      const table::Point at = table::HandPlace(c, 0, i);
      c.scene.Move(table::Sprite(c, sprite), at.x, at.y);
    }
  }
  const bool fromBack = t.FrontDraw == 0;
  int sprite = 0;
  if (fromBack) {
    sprite = WallSlot(t.ReplacementCursor);
    AdvanceReplacementCursor(c);
  } else {
    sprite = WallSlot(t.SpriteCursor);
    t.SpriteCursor = WallSlot(sprite + 1);
  }
  PutInSlot(c, p, slot, sprite, tile);
  ++r.handCount;
  ShowInHand(c, p, slot, sprite, tile);
  if (fromBack || t.RepaintAll > 0 || (p != 0 && t.RepaintAll < 1 && r.handCount == 14)) {
    SetApart(c, p, table::Sprite(c, sprite));
  }
  if (p != 0) return;
  if (fromBack) SortHand(c, 0, r.handCount - 1);
  const bool fullHand = r.handCount == 14 || (r.handCount == 13 && r.isDealer == kFalse);
  if (t.RepaintAll < 0 && fullHand) {
    // The opening hand is complete: a moment of backs, then the hand in order.
    for (int i = r.handStart; i < r.handStart + r.handCount && ValidSlot(i); ++i) {
      table::ShowTilePicture(c, r.slots[static_cast<std::size_t>(i)].sprite, table::kStandingBack);
    }
    c.platform.clock.SleepSeconds(1);
    SortHand(c, 0, r.handCount);
  }
}

}  // namespace

void ApplyDiscard(Client& c, std::uint8_t seat, int tile) {
  TableState& t = c.table;
  const int d = PositionOfSeat(t, seat);
  t.LastDiscardTile = static_cast<std::int16_t>(tile & 0xFF);
  t.LastDiscarderPosition = static_cast<std::uint8_t>(d);
  if (c.sound.SoundOn) {
    if (t.FirstDiscardMark[0] != kFalse) {
      t.FirstDiscardMark[0] = kFalse;
      sound::PlayVoiceLine(c, d, "37");
      if (d != 0) {
        c.loop.bubbleTicks[static_cast<std::size_t>(d - 1)] = kChanBubbleTicks;
        scene::Control& bubble = c.scene.At("Speak", d + 2);
        table::LoadGifPicture(c, c.pictures.BubblePictures[static_cast<std::size_t>(d + 8)], bubble);
        c.scene.SetVisible(bubble, true);
        c.scene.BringToFront(bubble);
      }
    } else {
      sound::PlayVoiceLine(c, d, sound::TileNameCode(tile & 0xFF));
    }
  }
  if (d == 0) return;  // the own click has put the tile in the middle already

  PositionRecord& r = t.custom[static_cast<std::size_t>(d)];
  const int last = r.handStart + r.handCount - 1;
  if (r.handCount < 1 || !ValidSlot(last)) return;
  const int sprite = r.slots[static_cast<std::size_t>(last)].sprite;
  if (!ValidSprite(sprite)) return;
  t.LastDiscardSprite = static_cast<std::int16_t>(sprite);
  table::ShowTileFace(c, sprite, d, tile & 0xFF);
  scene::Control& s = table::Sprite(c, sprite);
  // Centred by its hand size, then shrunk to the discard size in the same move: it sits a little up and left.
  // The discard size is the position's current tile size from now on (a stage tile laid with this discard
  // takes it too).
  const auto di = static_cast<std::size_t>(d);
  t.TileWidths[di] = table::RoundX(c, table::kDiscardSizes[di].w);
  t.TileHeights[di] = table::RoundY(c, table::kDiscardSizes[di].h);
  c.scene.Move(s, (table::TableWidthPx(c) - s.w) / 2, (table::TableHeightPx(c) - s.h) / 2, t.TileWidths[di],
               t.TileHeights[di]);
  if (d == 3) {
    c.scene.SendToBack(s);
  } else {
    c.scene.BringToFront(s);
  }
  --r.handCount;
}

void GiveTiles(Client& c, std::uint8_t seat, int n, const std::array<std::int16_t, 4>& tiles) {
  TableState& t = c.table;
  const int p = PositionOfSeat(t, seat);
  LayPreviousDiscard(c, p, n);
  t.DiscardClaimed = kFalse;
  table::SetTileSizes(c, table::kHandSizes);
  if (n == 4) {
    Deal(c, p, tiles);
  } else if (n == 1) {
    Draw(c, p, tiles[3]);
    if (t.SingleDraws++ == 4) t.RepaintAll = 1;
  }
  t.FrontDraw = -1;
}

}  // namespace qimbo::model
