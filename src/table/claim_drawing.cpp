/*
 * Places and restacks tile sprites after a claim, and recolours the score-board names once a hand
 * has a winner. Positions come from the table records (hand origin, slots, counts), while sizes
 * come from the shared TileWidths and TileHeights, which must already hold the meld sizes when a
 * meld sprite is placed. Depth is set by calling BringToFront or SendToBack tile by tile, so the
 * order of the calls decides which tile covers which.
 */
#include "table/claim_drawing.h"

#include <algorithm>

#include "results/boards.h"
#include "state/client.h"
#include "table/sprites.h"

namespace qimbo::table {

namespace {

constexpr int kAsideRow = 4;  // row A in entries 0-3, row B in entries 4-7

// Gives null for a slot index outside 0-18 or a slot without a sprite (-1), so callers can pass a
// computed index such as the end of the run and test the result.
scene::Control* SlotSprite(Client& c, int p, int slot) {
  if (!model::ValidPosition(p) || !model::ValidSlot(slot)) return nullptr;
  const int sprite = c.table.custom[static_cast<std::size_t>(p)].slots[static_cast<std::size_t>(slot)].sprite;
  return model::ValidSprite(sprite) ? &Sprite(c, sprite) : nullptr;
}

void AsideFront(Client& c, int p, int entry, bool front) {
  if (entry < 0 || entry >= 2 * kAsideRow) return;
  const int sprite = c.view.AsideSprites[static_cast<std::size_t>(p)][static_cast<std::size_t>(entry)];
  if (!model::ValidSprite(sprite)) return;
  if (front) {
    c.scene.BringToFront(Sprite(c, sprite));
  } else {
    c.scene.SendToBack(Sprite(c, sprite));
  }
}

}  // namespace

Point MeldPlace(const Client& c, int p, int slot) {
  const model::PositionRecord& r = c.table.custom[static_cast<std::size_t>(p & 3)];
  switch (p) {
    case 0:
      return {r.handX + SX(c, 43) * slot, static_cast<double>(r.handY)};
    case 1:
      return {r.handX - SX(c, 5) * slot, r.handY + SY(c, 18) * slot};
    case 2:
      return {r.handX - SX(c, 34) * slot, static_cast<double>(r.handY)};
    default:
      return {r.handX - SX(c, 5) * slot - SX(c, 10), r.handY - SY(c, 18) * slot};
  }
}

// The size is whatever was last stored for p. Laying a discard overwrites it with the pen size, so
// the meld sizes must be stored again before the next meld is placed.
void PlaceMeldSprite(Client& c, int p, int sprite, int slot) {
  if (!model::ValidPosition(p) || !model::ValidSprite(sprite)) return;
  const Point at = MeldPlace(c, p, slot);
  const auto pi = static_cast<std::size_t>(p);
  scene::Control& s = Sprite(c, sprite);
  c.scene.Move(s, at.x, at.y, c.table.TileWidths[pi], c.table.TileHeights[pi]);
  // Position 2 keeps its depth: its melds step by 34 design pixels and are 34 wide, so neighbours
  // do not cover each other.
  if (p == 0 || p == 1) c.scene.BringToFront(s);
  if (p == 3) c.scene.SendToBack(s);
}

void SetApartClaimerTile(Client& c, int p) {
  if (p < 1 || p > 3) return;
  const model::PositionRecord& r = c.table.custom[static_cast<std::size_t>(p)];
  const int last = r.handStart + r.handCount - 1;
  scene::Control* tile = SlotSprite(c, p, last);
  if (tile == nullptr) return;
  if (p == 2) {
    // Measured from handX and not from the tile's present x, so a second call gives the same
    // place. At scale 1 with handX 1000 and last 16, x is 1000 - 34 * 17.3 = 411.8.
    c.scene.Move(*tile, r.handX - SX(c, 34) * (last + 1.3), tile->y);
    return;
  }
  // With a single concealed tile, slot last - 1 would belong to a meld or be empty, so the tile
  // stays where it is.
  const scene::Control* before = r.handCount >= 2 ? SlotSprite(c, p, last - 1) : nullptr;
  if (before == nullptr) return;
  const double dy = SY(c, 0.65 * 45);
  c.scene.Move(*tile, before->x - SX(c, 5), p == 1 ? before->y + dy : before->y - dy);
}

void RestackSideHand(Client& c, int p) {
  if (p != 1 && p != 3) return;
  const model::PositionRecord& r = c.table.custom[static_cast<std::size_t>(p)];
  for (int i = r.handStart; i < r.handStart + r.handCount; ++i) {
    scene::Control* tile = SlotSprite(c, p, i);
    if (tile == nullptr) continue;
    if (p == 1) {
      c.scene.BringToFront(*tile);
    } else {
      c.scene.SendToBack(*tile);
    }
  }
}

void RestackAsideRows(Client& c, int p) {
  if (p != 1 && p != 3) return;
  const model::PositionRecord& r = c.table.custom[static_cast<std::size_t>(p)];
  // Each row has four entries; without the cap a fifth row A tile would be read from row B.
  const int red = std::min<int>(r.asideRedCount, kAsideRow);
  const int special = std::min<int>(r.asideSpecialCount, kAsideRow);
  if (p == 3) {
    for (int i = 0; i < special; ++i) AsideFront(c, p, kAsideRow + i, false);
    for (int i = 0; i < red; ++i) AsideFront(c, p, i, false);
    return;
  }
  // The order in which a watcher's snapshot stacked the left seat's rows: its first meld tile under them,
  // row B over the hand, and row A under everything except the tiles that reach past row B.
  if (scene::Control* first = SlotSprite(c, 1, 1)) c.scene.SendToBack(*first);
  // Starts at 1, so the first tile of row B keeps the depth it has.
  for (int i = 1; i < special; ++i) AsideFront(c, p, kAsideRow + i, true);
  if (SlotSprite(c, 1, 0) != nullptr) {
    for (int i = 0; i < red; ++i) AsideFront(c, p, i, false);
    // With red 4 and special 2, the loop above sends entries 0-3 back and this one brings 2 and 3
    // forward again. With special at or above red it does nothing.
    for (int i = special; i < red; ++i) AsideFront(c, p, i, true);
  }
}

void ShowWinnerNames(Client& c, int winner) {
  for (int i = 0; i < model::kPositionCount; ++i) {
    // The score board may not have been built yet; then there is nothing to colour.
    if (scene::Control* name = c.scene.Find("ID", i, results::kScoreBoard)) {
      c.scene.SetColor(*name, i == winner ? scene::kRed : scene::kGreen);
    }
  }
}

}  // namespace qimbo::table
