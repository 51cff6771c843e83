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
  c.view.thrownDiscardSprite = c.view.laidDiscardSprite;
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

// The server's echo of the own discard. It names the tile the player laid out, unless the server played for
// the player instead (it refused the staged move, a 上台 say, or the answer came too late) and threw a tile
// of its own choosing. The server's table is the game: the laid-out tile goes back into the hand and the
// server's tile comes out.
void FollowOwnDiscard(Client& c, int tile) {
  TableState& t = c.table;
  const TileSlot laid = t.ownLaidOut;
  t.ownLaidOut = TileSlot{};
  const bool laidOut = ValidSprite(laid.sprite);
  if (laidOut && (laid.tile & 0xFF) == tile) return;
  PositionRecord& own = t.custom[0];
  // Nothing laid out and no tile owed: the hand agrees with the server already.
  if (!laidOut && own.handCount % 3 != 2) return;
  int thrown = -1;
  for (int i = own.handStart; i < own.handStart + own.handCount && ValidSlot(i); ++i) {
    if ((own.slots[static_cast<std::size_t>(i)].tile & 0xFF) == tile) {
      thrown = i;
      break;
    }
  }
  // A tile the hand does not hold cannot come out of it: the hand stays as it is.
  if (thrown < 0) return;
  if (laidOut) {
    const int back = own.handStart + own.handCount;
    if (!ValidSlot(back)) return;
    TileSlot& s = own.slots[static_cast<std::size_t>(back)];
    s = laid;
    s.state = kSlotConcealed;
    ++own.handCount;
    ShowInHand(c, 0, back, laid.sprite, laid.tile & 0xFF);
  }
  const TileSlot out = TakeOutOwnTile(c, thrown, true);
  t.LastDiscardSprite = out.sprite;
  c.view.thrownDiscardSprite = out.sprite;
  // The turn is over: the clock and the discard click go.
  t.OwnMayDiscard = kFalse;
  c.loop.turnCountdown.Disarm();
  c.scene.SetVisible(c.scene.At("Time_Img"), false);
  c.scene.SetVisible(c.scene.At("Number"), false);
}

}  // namespace

TileSlot TakeOutOwnTile(Client& c, int slot, bool fromHandSize) {
  TableState& t = c.table;
  PositionRecord& own = t.custom[0];
  const int last = own.handStart + own.handCount - 1;
  if (slot < own.handStart || slot > last || !ValidSlot(slot) || !ValidSlot(last)) return {};
  const TileSlot out = own.slots[static_cast<std::size_t>(slot)];

  t.TileWidths[0] = table::RoundX(c, table::kDiscardSizes[0].w);
  t.TileHeights[0] = table::RoundY(c, table::kDiscardSizes[0].h);
  if (ValidSprite(out.sprite)) {
    t.LastDiscarderPosition = 0;
    table::ShowTileFace(c, out.sprite, 0, out.tile & 0xFF);
    scene::Control& sprite = table::Sprite(c, out.sprite);
    const double w = fromHandSize ? sprite.w : t.TileWidths[0];
    const double h = fromHandSize ? sprite.h : t.TileHeights[0];
    c.scene.Move(sprite, (table::TableWidthPx(c) - w) / 2, (table::TableHeightPx(c) - h) / 2, t.TileWidths[0],
                 t.TileHeights[0]);
    c.scene.SendToBack(sprite);
  }
  t.TileWidths[0] = table::RoundX(c, table::kHandSizes[0].w);
  t.TileHeights[0] = table::RoundY(c, table::kHandSizes[0].h);

  // The tiles after it close the gap, each on its new slot's place in the row.
  for (int i = slot; i < last; ++i) {
    TileSlot& s = own.slots[static_cast<std::size_t>(i)];
    s = own.slots[static_cast<std::size_t>(i + 1)];
    if (!ValidSprite(s.sprite)) continue;
    const table::Point at = table::HandPlace(c, 0, i);
    c.scene.Move(table::Sprite(c, s.sprite), at.x, at.y);
  }
  own.slots[static_cast<std::size_t>(last)] = TileSlot{};
  SortHand(c, 0, own.handCount - 1);
  --own.handCount;
  return out;
}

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
  if (d == 0) {
    // The own click has put the tile in the middle already, unless the server threw another.
    FollowOwnDiscard(c, tile & 0xFF);
    return;
  }

  PositionRecord& r = t.custom[static_cast<std::size_t>(d)];
  const int last = r.handStart + r.handCount - 1;
  if (r.handCount < 1 || !ValidSlot(last)) return;
  const int sprite = r.slots[static_cast<std::size_t>(last)].sprite;
  if (!ValidSprite(sprite)) return;
  t.LastDiscardSprite = static_cast<std::int16_t>(sprite);
  c.view.thrownDiscardSprite = t.LastDiscardSprite;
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
