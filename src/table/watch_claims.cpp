#include "table/watch_claims.h"

#include "sound/voice.h"
#include "state/client.h"
#include "table/claim_drawing.h"
#include "table/geometry.h"
#include "table/seat_bubble.h"
#include "table/sprites.h"

namespace qimbo::table {

namespace {

constexpr double kAnnounceSeconds = 2;
constexpr int kKongRaise = 18;  // the fourth tile lies this much above the middle tile of its kong
constexpr int kSideRaise = 17;  // at the side seats it sits one tile step up the slant instead

// The claim word and the voice line of each kind.
struct Announcement {
  int kind, word;
  const char* line;
};
constexpr Announcement kAnnouncements[] = {
    {model::kClaimChow, 0, "01"},
    {model::kClaimPung, 1, "02"},
    {model::kClaimKongWithDiscard, 2, "03"},
    {model::kClaimConcealedKong, 3, "06"},
    {model::kClaimAddedKong, 6, "03"},
    {model::kClaimWin, 7, "09"},
};

}  // namespace

int WatchedMeldTakes(int kind, const model::ClaimTiles& tiles) {
  switch (kind) {
    case model::kClaimChow:
    case model::kClaimPung:
      return 2;
    case model::kClaimKongWithDiscard:
      return 3;
    case model::kClaimConcealedKong:
      return model::IsThreeDragons(tiles) ? 3 : 4;
    case model::kClaimAddedKong:
      return 1;
    default:
      return 0;
  }
}

namespace {

model::TileSlot& SlotAt(model::PositionRecord& r, int i) {
  return r.slots[static_cast<std::size_t>(i)];
}

void Announce(Client& c, int kind, int p) {
  for (const Announcement& a : kAnnouncements) {
    if (a.kind != kind) continue;
    scene::Control& word = ShowSeatBubble(c, p, TopBubble::AtAvatarCorner);
    ShowWord(c, word, c.pictures.ClaimWordPictures[static_cast<std::size_t>(a.word)]);
    if (c.sound.SoundOn) sound::PlayVoiceLine(c, p, a.line);
    c.platform.clock.WaitSeconds(kAnnounceSeconds);
    c.scene.SetVisible(c.scene.At("Speak", p - 1), false);
    c.scene.SetVisible(word, false);
    return;
  }
}

// The claimed discard leaves its pen: the pen's cursor goes back to where the discard was laid.
void ReturnClaimedDiscard(Client& c) {
  const int d = c.table.LastDiscarderPosition;
  if (!model::ValidPosition(d)) return;
  model::PositionRecord& r = c.table.custom[static_cast<std::size_t>(d)];
  r.discardX = c.view.SavedDiscardX;
  r.discardY = c.view.SavedDiscardY;
  if (d == 3 && c.view.RightDiscardCount > 0) --c.view.RightDiscardCount;
  std::vector<std::int16_t>& pen = c.view.PenSprites[static_cast<std::size_t>(d)];
  if (!pen.empty() && pen.back() == c.table.LastDiscardSprite) pen.pop_back();
}

void Kong(Client& c, int kind, int p, const model::ClaimTiles& tiles) {
  model::TableState& t = c.table;
  model::PositionRecord& r = t.custom[static_cast<std::size_t>(p)];
  const int tile = tiles[2] & 0xFF;
  t.FrontDraw = 0;  // the replacement tile comes from the back end of the wall
  const int meldEnd = r.meldEnd, start = r.handStart;
  const std::array<model::TileSlot, 3> moved{SlotAt(r, start), SlotAt(r, start + 1), SlotAt(r, start + 2)};
  const bool concealed = kind == model::kClaimConcealedKong;
  // The three dragons are a set of three different tiles laid face up, with no fourth tile.
  const bool dragons = concealed && model::IsThreeDragons(tiles);
  for (int k = 0; k < 3; ++k) {
    model::TileSlot& slot = SlotAt(r, meldEnd - k);
    slot = moved[static_cast<std::size_t>(k)];
    slot.state = concealed ? model::kSlotConcealedKong : model::kSlotKongFromDiscard;
    slot.tile = static_cast<std::int16_t>(dragons ? tiles[static_cast<std::size_t>(2 - k)] & 0xFF : tile);
  }
  if (concealed && !dragons) t.LastDiscardSprite = SlotAt(r, start + r.handCount - 1).sprite;
  r.handCount = static_cast<std::int16_t>(r.handCount - 3);
  r.handStart = static_cast<std::int16_t>(start + 3);
  for (int slot = meldEnd - 2; slot <= meldEnd; ++slot) {
    const int sprite = SlotAt(r, slot).sprite;
    if (!model::ValidSprite(sprite)) continue;
    if (concealed && !dragons) {
      ShowTilePicture(c, sprite, 36 * p + kLyingBack);
    } else {
      ShowTileFace(c, sprite, p, SlotAt(r, slot).tile);
    }
    PlaceMeldSprite(c, p, sprite, slot);
  }
  r.meldEnd = static_cast<std::int16_t>(meldEnd + 3);
  if (dragons) return;
  const int fourth = t.LastDiscardSprite;
  if (model::ValidSprite(fourth)) {
    // At the other seats a concealed kong shows no face at all; the watched seat's shows its tile on top.
    if (concealed && p != 0) {
      ShowTilePicture(c, fourth, 36 * p + kLyingBack);
    } else {
      ShowTileFace(c, fourth, p, tile);
    }
    const Point at = MeldPlace(c, p, meldEnd - 1);
    const auto pi = static_cast<std::size_t>(p);
    scene::Control& s = Sprite(c, fourth);
    c.scene.Move(s, at.x, at.y - SY(c, kKongRaise), t.TileWidths[pi], t.TileHeights[pi]);
    c.scene.BringToFront(s);
  }
  if (concealed) r.handCount = static_cast<std::int16_t>(r.handCount - 1);
}

void AddedKong(Client& c, int p, int tile) {
  model::TableState& t = c.table;
  model::PositionRecord& r = t.custom[static_cast<std::size_t>(p)];
  t.FrontDraw = 0;
  model::TileSlot& fourth = SlotAt(r, r.meldEnd - 2);
  fourth = SlotAt(r, r.handStart + r.handCount - 1);
  fourth.state = model::kSlotAddedKong;
  fourth.tile = static_cast<std::int16_t>(tile);
  r.handCount = static_cast<std::int16_t>(r.handCount - 1);
  const int sprite = fourth.sprite;
  if (!model::ValidSprite(sprite)) return;
  // The pung it joins: the first earlier meld of that tile; the fourth tile lies over its middle tile.
  for (int i = p == 0 ? 1 : 2; i <= r.meldEnd - 5; i += 3) {
    const model::TileSlot& first = SlotAt(r, i);
    if (first.tile != tile || first.state != model::kSlotPung) continue;
    const int m = i + 1;
    const Point middle = MeldPlace(c, p, m);
    double y = middle.y - SY(c, kKongRaise);
    if (p == 1 || p == 3) y = middle.y - SY(c, kSideRaise);
    const auto pi = static_cast<std::size_t>(p);
    scene::Control& s = Sprite(c, sprite);
    ShowTileFace(c, sprite, p, tile);
    c.scene.Move(s, middle.x, y, t.TileWidths[pi], t.TileHeights[pi]);
    c.scene.BringToFront(s);
    return;
  }
}

}  // namespace

bool WatchMeldFits(const Client& c, int kind, int p, const model::ClaimTiles& tiles) {
  if (!model::ValidPosition(p)) return false;
  return model::RecordFits(c.table.custom[static_cast<std::size_t>(p)], kind, WatchedMeldTakes(kind, tiles));
}

void LayWatchedMeld(Client& c, int kind, int p, const model::ClaimTiles& tiles) {
  if (!WatchMeldFits(c, kind, p, tiles)) return;
  SetTileSizes(c, kWatchMeldSizes);
  switch (kind) {
    case model::kClaimChow:
    case model::kClaimPung:
      model::TakeChowOrPung(c, kind, p, tiles);
      break;
    case model::kClaimKongWithDiscard:
    case model::kClaimConcealedKong:
      Kong(c, kind, p, tiles);
      break;
    case model::kClaimAddedKong:
      AddedKong(c, p, tiles[2] & 0xFF);
      break;
    default:
      return;
  }
  RestackSideHand(c, 1);
  RestackSideHand(c, 3);
  if (kind == model::kClaimAddedKong) {
    RestackAsideRows(c, 1);
    RestackAsideRows(c, 3);
  }
}

void WatchClaim(Client& c, int kind, std::uint8_t seat, const model::ClaimTiles& tiles) {
  model::TableState& t = c.table;
  if (!model::ValidSeatBit(seat) || !model::DrawnClaim(kind)) return;
  const int p = model::PositionOfSeat(t, seat);
  if (!WatchMeldFits(c, kind, p, tiles)) return;

  if (p != 0 && c.view.SnapshotDone != 0) Announce(c, kind, p);
  SetTileSizes(c, kWatchMeldSizes);
  if (kind == model::kClaimWin) {
    if (t.WinnerPosition < 0) {
      t.WinnerPosition = static_cast<std::int16_t>(p);
      ShowWinnerNames(c, p);
    }
    RestackSideHand(c, 1);
    RestackSideHand(c, 3);
    return;
  }
  // A chow, a pung or a kong with the discard takes the last discard out of its pen.
  if (kind == model::kClaimChow || kind == model::kClaimPung || kind == model::kClaimKongWithDiscard) {
    ReturnClaimedDiscard(c);
  }
  LayWatchedMeld(c, kind, p, tiles);
}

}  // namespace qimbo::table
