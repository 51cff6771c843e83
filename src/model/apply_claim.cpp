#include "model/apply_claim.h"

#include <algorithm>
#include <string>
#include <vector>

#include "model/hand_order.h"
#include "sound/voice.h"
#include "state/client.h"
#include "table/claim_drawing.h"
#include "table/geometry.h"
#include "table/seat_bubble.h"
#include "table/sprites.h"

namespace qimbo::model {

namespace {

constexpr int kOwnFirstMeldSlot = 1;    // the own melds start at slot 1
constexpr int kOtherFirstMeldSlot = 2;  // the other seats' at slot 2
constexpr int kKongRaise = 18;          // the fourth tile of a kong lies this much above the middle tile
constexpr int kSetWordPicture = 447;    // 风头杠: the word of an opening set

int Low(int v) {
  return v & 0xFF;
}
int RankOf(int v) {
  return v & 0xF;
}
int SuitNibbleOf(int v) {
  return (v >> 4) & 0xF;
}

TileSlot& SlotAt(PositionRecord& r, int i) {
  return r.slots[static_cast<std::size_t>(i)];
}

// Copies a slot inside one record; an index outside 0-18 is never read or written.
void CopySlot(PositionRecord& r, int to, int from) {
  if (ValidSlot(to) && ValidSlot(from)) SlotAt(r, to) = SlotAt(r, from);
}

// An opening set (four winds, three dragons) rather than four equal tiles: its tiles differ.
bool IsSet(const ClaimTiles& tiles) {
  return RankOf(tiles[0]) != RankOf(tiles[1]);
}

}  // namespace

bool IsThreeDragons(const ClaimTiles& tiles) {
  return IsSet(tiles) && RankOf(tiles[0]) > 4;
}

namespace {

bool SetChoicePending(const TableState& t) {
  return t.WindSetChoice != -1 || t.DragonSetChoice != -1;
}

// The own concealed kong is laid out from an opening set choice rather than four equal tiles.
bool OwnSetKong(const TableState& t, const ClaimTiles& tiles) {
  return SetChoicePending(t) && IsSet(tiles);
}

// Concealed tiles a claim takes out of the claimer's run (an added kong one, the three dragons three).
int TilesTaken(const TableState& t, int code, int p, const ClaimTiles& tiles) {
  switch (code) {
    case kClaimChow:
    case kClaimPung:
      return 2;
    case kClaimKongWithDiscard:
      return 3;
    case kClaimConcealedKong:
      return IsThreeDragons(tiles) && (p != 0 || OwnSetKong(t, tiles)) ? 3 : 4;
    case kClaimAddedKong:
      return 1;
    default:
      return 0;
  }
}

bool InRun(const PositionRecord& r, int slot) {
  return slot >= r.handStart && slot < r.handStart + r.handCount;
}

// The own choice slots the confirmation reads must still point into the concealed run.
bool OwnChoicesFit(const TableState& t, int code, const ClaimTiles& tiles) {
  const PositionRecord& r = t.custom[0];
  const int a = t.KongChoices[0];
  switch (code) {
    case kClaimChow:
      return InRun(r, t.ChowChoices[0]) && InRun(r, t.ChowChoices[1]) && t.ChowChoices[0] < t.ChowChoices[1];
    case kClaimKongWithDiscard:
      return InRun(r, a) && InRun(r, a + 2);
    case kClaimConcealedKong: {
      if (!OwnSetKong(t, tiles)) return InRun(r, a) && InRun(r, a + 3);
      std::vector<int> set;
      if (IsThreeDragons(tiles)) {
        set.assign(t.DragonSetSlots.begin(), t.DragonSetSlots.end());
      } else {
        set.assign(t.WindSetSlots.begin(), t.WindSetSlots.end());
      }
      for (const int slot : set) {
        if (!InRun(r, slot)) return false;
      }
      std::sort(set.begin(), set.end());
      return std::adjacent_find(set.begin(), set.end()) == set.end();
    }
    case kClaimAddedKong:
      return InRun(r, a);
    default:
      return true;
  }
}

// The own meld places lie left of the hand, each tile overlapping the one before by two pixels.
double OwnMeldX(const Client& c, int slot) {
  return c.table.custom[0].handX + (slot + 1) * (c.table.TileWidths[0] - table::SX(c, 2));
}

// The own concealed tiles stand one hand tile apart.
double OwnHandX(const Client& c, int slot) {
  return c.table.custom[0].handX + table::RoundX(c, 48) * slot;
}

// Moves an own run slot and puts its sprite at the new slot's place in the row.
void ShiftOwnSlot(Client& c, int to, int from) {
  PositionRecord& r = c.table.custom[0];
  if (!ValidSlot(to) || !ValidSlot(from)) return;
  SlotAt(r, to) = SlotAt(r, from);
  const int sprite = SlotAt(r, to).sprite;
  if (!ValidSprite(sprite)) return;
  scene::Control& s = table::Sprite(c, sprite);
  c.scene.Move(s, OwnHandX(c, to), s.y);
}

// A sprite of an own meld at the place of meld slot `slot`: face up with `tile`, or lying face down.
void PlaceOwnMeldSprite(Client& c, int sprite, int slot, int tile, bool faceUp) {
  if (!ValidSprite(sprite)) return;
  if (faceUp) {
    table::ShowTileFace(c, sprite, 0, tile);
  } else {
    table::ShowTilePicture(c, sprite, table::kLyingBack);
  }
  const TableState& t = c.table;
  scene::Control& s = table::Sprite(c, sprite);
  c.scene.Move(s, OwnMeldX(c, slot), t.custom[0].handY, t.TileWidths[0], t.TileHeights[0]);
  c.scene.BringToFront(s);
}

// The three staged meld slots of the own seat drawn at their places.
void DrawOwnMeld(Client& c, const ClaimTiles& tiles, bool faceUp) {
  PositionRecord& r = c.table.custom[0];
  for (int k = 0; k < 3; ++k) {
    const int slot = r.meldEnd - 2 + k;
    if (!ValidSlot(slot)) continue;
    PlaceOwnMeldSprite(c, SlotAt(r, slot).sprite, slot, tiles[static_cast<std::size_t>(k)], faceUp);
  }
}

// The fourth tile of a kong of position p, face up over meld slot `slot`.
void LayFourthTile(Client& c, int p, int sprite, int slot, int tile) {
  if (!ValidSprite(sprite) || !ValidPosition(p)) return;
  const TableState& t = c.table;
  const auto pi = static_cast<std::size_t>(p);
  const table::Point at = p == 0 ? table::Point{OwnMeldX(c, slot), static_cast<double>(t.custom[0].handY)}
                                 : table::MeldPlace(c, p, slot);
  scene::Control& s = table::Sprite(c, sprite);
  table::ShowTileFace(c, sprite, p, tile);
  c.scene.Move(s, at.x, at.y - table::SY(c, kKongRaise), t.TileWidths[pi], t.TileHeights[pi]);
  c.scene.BringToFront(s);
}

// Writes the own run again without the slots of an opening set, starting three slots higher; each sprite
// goes to its new place.
void RebuildOwnRunWithout(Client& c, const std::vector<int>& removed) {
  PositionRecord& r = c.table.custom[0];
  std::vector<TileSlot> kept;
  for (int i = r.handStart; i < r.handStart + r.handCount && ValidSlot(i); ++i) {
    if (std::find(removed.begin(), removed.end(), i) == removed.end()) kept.push_back(SlotAt(r, i));
  }
  int to = r.handStart + 3;
  for (const TileSlot& slot : kept) {
    if (!ValidSlot(to)) break;
    SlotAt(r, to) = slot;
    if (ValidSprite(slot.sprite)) {
      scene::Control& s = table::Sprite(c, slot.sprite);
      c.scene.Move(s, OwnHandX(c, to), s.y);
    }
    ++to;
  }
}

void RecordKong(TableState& t, int countRow, int p, int rank, int suit) {
  std::int16_t& count = t.KongRecords[static_cast<std::size_t>(countRow)][static_cast<std::size_t>(p)];
  if (count < 0 || count >= kMaxKongsOfAKind) return;  // four kongs of a kind fill the rows
  ++count;
  t.KongRecords[static_cast<std::size_t>(countRow + 2 * count - 1)][static_cast<std::size_t>(p)] =
      static_cast<std::int16_t>(rank);
  t.KongRecords[static_cast<std::size_t>(countRow + 2 * count)][static_cast<std::size_t>(p)] =
      static_cast<std::int16_t>(suit);
}

bool WildTileKong(const TableState& t, const ClaimTiles& tiles) {
  return ValidTile(Low(tiles[1])) && Low(t.WildTile) == Low(tiles[1]);
}

// Kong records for the hand-pattern lines; every second kong of the hand the back end of the wall steps on.
void RecordKongAndShiftWall(Client& c, int code, int p, const ClaimTiles& tiles) {
  TableState& t = c.table;
  const int r1 = RankOf(tiles[1]), s1 = SuitNibbleOf(tiles[1]);
  switch (code) {
    case kClaimKongWithDiscard:
      RecordKong(t, kKongsFromDiscardRow, p, r1, s1);
      break;
    case kClaimConcealedKong: {
      int suit = s1;
      if (r1 != RankOf(tiles[2])) suit = r1 > 4 ? kThreeDragonsSuit : kFourWindsSuit;
      RecordKong(t, kConcealedKongsRow, p, r1, suit);
      break;
    }
    case kClaimAddedKong:
      RecordKong(t, kAddedKongsRow, p, RankOf(tiles[2]), SuitNibbleOf(tiles[2]));
      break;
    default:
      return;
  }
  if (t.KongCount % 2 != 0) {
    const int cursor = WallSlot(t.TailShiftCursor);
    ShiftWallTiles(c, cursor / 34, 2, cursor);
    t.TailShiftCursor = WallSlot(cursor - 2);
  }
  ++t.KongCount;
}

// Another seat's claim: its bubble with the claim word, and its voice.
void AnnounceClaim(Client& c, int code, int p, const ClaimTiles& tiles) {
  scene::Control& word = table::ShowSeatBubble(c, DrawnClaim(code) ? p : 0, table::TopBubble::UnderAvatar);
  if (!DrawnClaim(code)) return;
  const auto& words = c.pictures.ClaimWordPictures;
  const char* line = "";  // the voice line of the claim word; none for the win
  int picture = 0;
  switch (code) {
    case kClaimChow:
      picture = words[0], line = "01";
      break;
    case kClaimPung:
      picture = words[1], line = "02";
      break;
    case kClaimKongWithDiscard:
      picture = words[2], line = "03";
      break;
    case kClaimConcealedKong:
      picture = IsSet(tiles) ? kSetWordPicture : words[3];
      line = WildTileKong(c.table, tiles) ? "38" : "03";
      break;
    case kClaimAddedKong:
      picture = words[6], line = "03";
      break;
    default:  // the win: the word, and the server's spoken announcement follows
      picture = words[7];
      break;
  }
  table::ShowWord(c, word, picture);
  if (c.sound.SoundOn && *line != 0) sound::PlayVoiceLine(c, p, line);
  table::MarkBubbleShown(c, p);
}

}  // namespace

void TakeChowOrPung(Client& c, int code, int p, const ClaimTiles& tiles) {
  if (!ValidPosition(p)) return;
  TableState& t = c.table;
  PositionRecord& r = t.custom[static_cast<std::size_t>(p)];
  if (!RecordFits(r, code, 2)) return;
  const int meldEnd = r.meldEnd, start = r.handStart;
  CopySlot(r, meldEnd - 2, start);
  CopySlot(r, meldEnd - 1, start + 1);
  SlotAt(r, meldEnd).sprite = t.LastDiscardSprite;
  for (int k = 0; k < 3; ++k) {
    TileSlot& slot = SlotAt(r, meldEnd - 2 + k);
    slot.state = code == kClaimPung ? kSlotPung : kSlotChow;
    slot.tile = static_cast<std::int16_t>(Low(tiles[static_cast<std::size_t>(k)]));
  }
  CopySlot(r, start + r.handCount, start + 2);
  r.handCount = static_cast<std::int16_t>(r.handCount - 2);
  r.handStart = static_cast<std::int16_t>(start + 3);
  for (int k = 0; k < 3; ++k) {
    const int sprite = SlotAt(r, meldEnd - 2 + k).sprite;
    if (!ValidSprite(sprite)) continue;
    table::ShowTileFace(c, sprite, p, tiles[static_cast<std::size_t>(k)]);
    table::PlaceMeldSprite(c, p, sprite, meldEnd - 2 + k);
  }
  r.meldEnd = static_cast<std::int16_t>(meldEnd + 3);
  table::SetApartClaimerTile(c, p);
}

namespace {

// A kong with the discard or a concealed kong of another seat; its fourth tile lies over the middle one.
void OtherKong(Client& c, int code, int p, const ClaimTiles& tiles) {
  TableState& t = c.table;
  PositionRecord& r = t.custom[static_cast<std::size_t>(p)];
  const int meldEnd = r.meldEnd, start = r.handStart;
  const std::array<TileSlot, 3> moved{SlotAt(r, start), SlotAt(r, start + 1), SlotAt(r, start + 2)};
  for (int k = 0; k < 3; ++k) {
    TileSlot& slot = SlotAt(r, meldEnd - k);
    slot = moved[static_cast<std::size_t>(k)];
    slot.state = code == kClaimKongWithDiscard ? kSlotKongFromDiscard : kSlotConcealedKong;
    slot.tile = static_cast<std::int16_t>(Low(tiles[static_cast<std::size_t>(2 - k)]));
  }
  if (code == kClaimConcealedKong) t.LastDiscardSprite = SlotAt(r, start + r.handCount - 1).sprite;
  r.handCount = static_cast<std::int16_t>(r.handCount - 3);
  r.handStart = static_cast<std::int16_t>(start + 3);
  const bool dragons = code == kClaimConcealedKong && IsThreeDragons(tiles);
  for (int k = 0; k < 3; ++k) {
    const int slot = meldEnd - 2 + k;
    const int sprite = SlotAt(r, slot).sprite;
    if (!ValidSprite(sprite)) continue;
    if (code == kClaimKongWithDiscard || dragons) {
      table::ShowTileFace(c, sprite, p, tiles[static_cast<std::size_t>(k)]);
    } else {
      table::ShowTilePicture(c, sprite, 36 * p + table::kLyingBack);
    }
    table::PlaceMeldSprite(c, p, sprite, slot);
  }
  r.meldEnd = static_cast<std::int16_t>(meldEnd + 3);
  if (dragons) {
    // Three tiles and no fourth: the tile the seat took for it is no discard waiting for the pen.
    t.DiscardClaimed = kFalse;
    c.view.laidDiscardSprite = t.LastDiscardSprite;
    return;
  }
  LayFourthTile(c, p, t.LastDiscardSprite, meldEnd - 1, tiles[2]);
  if (code == kClaimConcealedKong) r.handCount = static_cast<std::int16_t>(r.handCount - 1);
}

// The fourth tile of an added kong over the pung it joins: over the pung's middle tile.
void LayAddedTile(Client& c, int p, const ClaimTiles& tiles) {
  PositionRecord& r = c.table.custom[static_cast<std::size_t>(p)];
  const int sprite = SlotAt(r, r.meldEnd - 2).sprite;
  const int tile = Low(tiles[2]);
  const auto pung = [&](int slot) {
    return ValidSlot(slot) && SlotAt(r, slot).tile == tile && SlotAt(r, slot).state == kSlotPung;
  };
  for (int m = p == 0 ? kOwnFirstMeldSlot : kOtherFirstMeldSlot; m <= r.meldEnd - 3; ++m) {
    if (!pung(m)) continue;
    LayFourthTile(c, p, sprite, pung(m + 1) ? m + 1 : m, tile);
    return;
  }
}

void MarkWinner(Client& c, int p) {
  TableState& t = c.table;
  if (t.WinnerPosition == -1) {
    table::ShowWinnerNames(c, p);
    t.WinnerPosition = static_cast<std::int16_t>(p);
  }
  const PositionRecord& r = t.custom[0];
  if (p != 0 || ((r.handCount - 2) % 3 + 3) % 3 == 0) return;  // won on the own draw: the tile is in hand
  // Won on another seat's discard: the discard joins the end of the own row.
  const int last = r.handStart + r.handCount - 1;
  if (!ValidSlot(last) || !ValidSprite(t.LastDiscardSprite)) return;
  const int lastSprite = r.slots[static_cast<std::size_t>(last)].sprite;
  if (!ValidSprite(lastSprite)) return;
  const double x = table::Sprite(c, lastSprite).x + t.TileWidths[0];
  table::ShowTileFace(c, t.LastDiscardSprite, 0, t.LastDiscardTile);
  c.scene.Move(table::Sprite(c, t.LastDiscardSprite), x, r.handY, table::RoundX(c, 48), table::RoundY(c, 78));
}

void Own(Client& c, int code, const ClaimTiles& tiles) {
  TableState& t = c.table;
  PositionRecord& r = t.custom[0];
  const auto close = [&](int taken) {
    r.handCount = static_cast<std::int16_t>(r.handCount - taken);
    r.handStart = static_cast<std::int16_t>(r.handStart + 3);
    r.meldEnd = static_cast<std::int16_t>(r.meldEnd + 3);
  };
  switch (code) {
    case kClaimChow:
      ApplyOwnChow(c, t.ChowChoices[0], t.ChowChoices[1], tiles);
      close(2);
      break;
    case kClaimPung:
      ApplyOwnPung(c, tiles);
      close(2);
      break;
    case kClaimKongWithDiscard:
      ApplyOwnKongWithDiscard(c, t.KongChoices[0], tiles);
      close(3);
      break;
    case kClaimConcealedKong:
      ApplyOwnConcealedKong(c, t.KongChoices[0], tiles);
      t.WindSetChoice = t.DragonSetChoice = -1;
      close(4);
      break;
    default:
      break;
  }
}

}  // namespace

bool DrawnClaim(int code) {
  switch (code) {
    case kClaimChow:
    case kClaimPung:
    case kClaimKongWithDiscard:
    case kClaimConcealedKong:
    case kClaimAddedKong:
    case kClaimWin:
      return true;
    default:
      return false;
  }
}

bool RecordFits(const PositionRecord& r, int code, int taken) {
  if (taken <= 0) return true;
  // The run, and the slot just past it that a chow or pung writes, stay inside the record.
  if (r.handStart < 1 || r.handCount < taken || r.handStart + r.handCount > kSlotCount - 1) return false;
  if (r.meldEnd - 2 < 1 || r.meldEnd > kSlotCount - 1) return false;
  if (code == kClaimAddedKong) return true;
  // A new meld: it and the run after it must still fit.
  return r.meldEnd + 3 <= kSlotCount - 1 && r.handStart + 3 <= kSlotCount - 1;
}

bool ClaimFits(const TableState& t, int code, int p, const ClaimTiles& tiles) {
  if (!ValidPosition(p)) return false;
  const PositionRecord& r = t.custom[static_cast<std::size_t>(p)];
  if (!RecordFits(r, code, TilesTaken(t, code, p, tiles))) return false;
  return p != 0 || OwnChoicesFit(t, code, tiles);
}

void ApplyClaim(Client& c, int code, std::uint8_t seat, const ClaimTiles& tiles) {
  TableState& t = c.table;
  if (!ValidSeatBit(seat)) return;
  const int p = PositionOfSeat(t, seat);
  if (!ClaimFits(t, code, p, tiles)) return;
  table::SetTileSizes(c, table::kMeldSizes);
  RecordKongAndShiftWall(c, code, p, tiles);
  if (p != 0) AnnounceClaim(c, code, p, tiles);
  if (!DrawnClaim(code)) return;

  PositionRecord& r = t.custom[static_cast<std::size_t>(p)];
  switch (code) {
    case kClaimChow:
    case kClaimPung:
      if (p == 0) {
        Own(c, code, tiles);
      } else {
        TakeChowOrPung(c, code, p, tiles);
      }
      break;
    case kClaimKongWithDiscard:
    case kClaimConcealedKong:
      t.FrontDraw = 0;  // the replacement tile comes from the back end of the wall
      t.DiscardClaimed = kTrue;
      if (p == 0) {
        Own(c, code, tiles);
      } else {
        OtherKong(c, code, p, tiles);
      }
      break;
    case kClaimAddedKong: {
      t.FrontDraw = 0;
      t.DiscardClaimed = kTrue;
      if (p == 0) {
        ApplyOwnAddedKong(c, t.KongChoices[0]);
      } else {
        TileSlot& fourth = SlotAt(r, r.meldEnd - 2);
        fourth = SlotAt(r, r.handStart + r.handCount - 1);
        fourth.state = kSlotAddedKong;
        fourth.tile = static_cast<std::int16_t>(Low(tiles[2]));
        t.LastDiscardSprite = fourth.sprite;
        t.LastDiscardTile = static_cast<std::int16_t>(Low(tiles[2]));
      }
      r.handCount = static_cast<std::int16_t>(r.handCount - 1);
      LayAddedTile(c, p, tiles);
      break;
    }
    default:
      MarkWinner(c, p);
      break;
  }
  table::RestackSideHand(c, p);
  if (p == 1 && code == kClaimAddedKong) table::RestackAsideRows(c, 1);
}

void ApplyOwnChow(Client& c, int a, int b, const ClaimTiles& tiles) {
  const PositionRecord& r = c.table.custom[0];
  const int start = r.handStart, end = r.handStart + r.handCount - 1;
  DrawOwnMeld(c, tiles, true);
  for (int i = b; i >= a + 2; --i) ShiftOwnSlot(c, i, i - 1);
  for (int i = a + 1; i >= start + 2; --i) ShiftOwnSlot(c, i, i - 2);
  for (int i = end + 1; i >= start + 3; --i) ShiftOwnSlot(c, i, i - 1);
}

void ApplyOwnPung(Client& c, const ClaimTiles& tiles) {
  const PositionRecord& r = c.table.custom[0];
  const int start = r.handStart, end = r.handStart + r.handCount - 1;
  DrawOwnMeld(c, tiles, true);
  int pair = 0;
  for (int i = std::max(start, 0); i < end && ValidSlot(i + 1); ++i) {
    const int tile = r.slots[static_cast<std::size_t>(i)].tile;
    if (Low(tile) == Low(tiles[0]) && r.slots[static_cast<std::size_t>(i + 1)].tile == tile) {
      pair = i;
      break;
    }
  }
  for (int i = pair + 1; i >= start + 2; --i) ShiftOwnSlot(c, i, i - 2);
  for (int i = end + 1; i >= start + 3; --i) ShiftOwnSlot(c, i, i - 1);
}

void ApplyOwnKongWithDiscard(Client& c, int a, const ClaimTiles& tiles) {
  const TableState& t = c.table;
  const PositionRecord& r = t.custom[0];
  const int start = r.handStart;
  DrawOwnMeld(c, {tiles[2], tiles[2], tiles[2]}, true);
  LayFourthTile(c, 0, t.LastDiscardSprite, r.meldEnd - 1, tiles[2]);
  for (int i = a + 2; i >= start + 3; --i) ShiftOwnSlot(c, i, i - 3);
}

void ApplyOwnConcealedKong(Client& c, int a, const ClaimTiles& tiles) {
  TableState& t = c.table;
  PositionRecord& r = t.custom[0];
  const int start = r.handStart, end = r.handStart + r.handCount - 1;
  const auto spriteOf = [&](int slot) { return ValidSlot(slot) ? SlotAt(r, slot).sprite : std::int16_t{-1}; };
  const auto tileOf = [&](int slot) { return ValidSlot(slot) ? SlotAt(r, slot).tile : std::int16_t{0}; };

  if (!OwnSetKong(t, tiles)) {
    DrawOwnMeld(c, tiles, false);
    t.LastDiscardSprite = spriteOf(a + 3);
    LayFourthTile(c, 0, t.LastDiscardSprite, r.meldEnd - 1, tileOf(a + 3));
    for (int i = a + 3; i >= start + 4; --i) ShiftOwnSlot(c, i, i - 4);
    for (int i = start + 3; i <= end - 1; ++i) ShiftOwnSlot(c, i, i + 1);
    return;
  }
  if (IsThreeDragons(tiles)) {
    for (int k = 0; k < 3; ++k) {
      const int slot = t.DragonSetSlots[static_cast<std::size_t>(k)];
      PlaceOwnMeldSprite(c, spriteOf(slot), r.meldEnd - 2 + k, tileOf(slot), true);
    }
    t.LastDiscardSprite = spriteOf(t.DragonSetSlots[2]);
    RebuildOwnRunWithout(c, {t.DragonSetSlots.begin(), t.DragonSetSlots.end()});
    r.handCount = static_cast<std::int16_t>(r.handCount + 1);  // the caller takes four, the set is three
    // No fourth tile: the sprite named as the last discard lies in the meld and must never go to a pen.
    t.DiscardClaimed = kFalse;
    c.view.laidDiscardSprite = t.LastDiscardSprite;
    return;
  }
  for (int k = 0; k < 3; ++k) {
    const int slot = t.WindSetSlots[static_cast<std::size_t>(k)];
    PlaceOwnMeldSprite(c, spriteOf(slot), r.meldEnd - 2 + k, tileOf(slot), false);
  }
  const int north = t.WindSetSlots[3];
  t.LastDiscardSprite = spriteOf(north);
  LayFourthTile(c, 0, t.LastDiscardSprite, r.meldEnd - 1, tileOf(north));
  RebuildOwnRunWithout(c, {t.WindSetSlots.begin(), t.WindSetSlots.end()});
}

void ApplyOwnAddedKong(Client& c, int a) {
  TableState& t = c.table;
  const PositionRecord& r = t.custom[0];
  const int end = r.handStart + r.handCount - 1;
  if (ValidSlot(r.meldEnd - 2)) t.LastDiscardSprite = r.slots[static_cast<std::size_t>(r.meldEnd - 2)].sprite;
  if (ValidSlot(a))
    t.LastDiscardTile = static_cast<std::int16_t>(Low(r.slots[static_cast<std::size_t>(a)].tile));
  for (int i = a; i <= end - 1; ++i) ShiftOwnSlot(c, i, i + 1);
}

}  // namespace qimbo::model
