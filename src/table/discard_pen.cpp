/*
 * Lays discards into the four pens and keeps the cursor for the next tile. LayDiscard sizes and
 * moves the sprite, saves the cursor, advances it and records the sprite; for position 3 it then
 * restacks the pen from that record. The cursor lives in the position record as 16-bit whole
 * pixels, and lines turn after eight tiles by comparing it with the start of the line.
 */
#include "table/discard_pen.h"

#include "state/client.h"
#include "table/geometry.h"
#include "table/sprites.h"

namespace qimbo::table {

namespace {

constexpr int kLine = 8;  // tiles per row or column of a pen

// Within each column of eight of the right-hand pen the earlier tiles lie in front of the later ones.
void RestackRightPen(Client& c) {
  ViewState& v = c.view;
  const int count = v.RightDiscardCount;
  const auto front = [&](int i) {
    const int sprite = v.RightDiscardSprites[static_cast<std::size_t>(i)];
    if (model::ValidSprite(sprite)) c.scene.BringToFront(Sprite(c, sprite));
  };
  // Runs from newest to oldest, so the oldest tile of a column is raised last and ends on top.
  // With 20 tiles, 15 down to 8 are raised, then 19 down to 16, which leaves the third column over
  // the second.
  if (count <= 8) {
    for (int i = count - 1; i >= 0; --i) front(i);
  } else if (count <= 16) {
    for (int i = count - 1; i >= 8; --i) front(i);
  } else {
    for (int i = 15; i >= 8; --i) front(i);
    for (int i = count - 1; i >= 16; --i) front(i);
  }
}

}  // namespace

void AdvanceDiscardCursor(Client& c, int p) {
  if (!model::ValidPosition(p)) return;
  model::PositionRecord& r = c.table.custom[static_cast<std::size_t>(p)];
  switch (p) {
    case 0: {
      const int step = RoundX(c, 36);
      r.discardX = static_cast<std::int16_t>(r.discardX + step);
      // The step is rounded before use, so the distance from the row start stays a whole multiple
      // of it. At scale 1 with a row start of 300, the eighth tile brings x to 588, 288 / 36 is 8,
      // and the cursor returns to 300, 32 pixels higher. The test for step > 0 prevents a division
      // by zero at a tiny scale.
      if (step > 0 && (r.discardX - r.discardRowX) / step == kLine) {
        r.discardX = r.discardRowX;
        r.discardY = static_cast<std::int16_t>(r.discardY - RoundY(c, 50 - 18));
      }
      break;
    }
    case 1: {
      const int step = RoundY(c, 35 - 17);
      r.discardY = static_cast<std::int16_t>(r.discardY + step);
      r.discardX = static_cast<std::int16_t>(r.discardX - 5);  // the column slants, the same at any scale
      if (step > 0 && (r.discardY - r.discardFirstRowY) / step == kLine) {
        r.discardY = r.discardFirstRowY;
        // The 40 undoes the slant of eight tiles at 5 pixels each. At scale 1 a column begun at x
        // 500 has reached 460, and the next begins at 460 + 48 + 40 - 5 = 543.
        r.discardX = static_cast<std::int16_t>(r.discardX + RoundX(c, 48) + 40 - 5);
      }
      break;
    }
    case 2: {
      const int step = RoundX(c, 30);
      r.discardX = static_cast<std::int16_t>(r.discardX - step);
      if (step > 0 && (r.discardRowX - r.discardX) / step == kLine) {
        r.discardX = r.discardRowX;
        r.discardY = static_cast<std::int16_t>(r.discardY + RoundY(c, 36 - 14));
      }
      break;
    }
    default: {
      const int step = RoundY(c, 35 - 17);
      r.discardY = static_cast<std::int16_t>(r.discardY - step);
      r.discardX = static_cast<std::int16_t>(r.discardX - 5);
      if (step > 0 && (r.discardFirstRowY - r.discardY) / step == kLine) {
        r.discardY = r.discardFirstRowY;
        // Mirror of the left pen: after the 40 pixels of slant are undone, the next column begins
        // 43 pixels further left at scale 1.
        r.discardX = static_cast<std::int16_t>(r.discardX + 40 - RoundX(c, 48) + 5);
      }
      break;
    }
  }
}

void LayDiscard(Client& c, int p, int sprite) {
  if (!model::ValidPosition(p) || !model::ValidSprite(sprite)) return;
  model::TableState& t = c.table;
  model::PositionRecord& r = t.custom[static_cast<std::size_t>(p)];
  const auto pi = static_cast<std::size_t>(p);
  t.TileWidths[pi] = RoundX(c, kDiscardSizes[pi].w);
  t.TileHeights[pi] = RoundY(c, kDiscardSizes[pi].h);
  scene::Control& s = Sprite(c, sprite);
  c.scene.Move(s, r.discardX, r.discardY, t.TileWidths[pi], t.TileHeights[pi]);
  // The own and the right-hand pens lie under the tiles drawn later, the left and top pens over them.
  if (p == 0 || p == 3) {
    c.scene.SendToBack(s);
  } else {
    c.scene.BringToFront(s);
  }
  // Saved before the advance, because stepping back by one tile would not undo a turn of the line,
  // which changes both coordinates.
  c.view.SavedDiscardX = r.discardX;
  c.view.SavedDiscardY = r.discardY;
  AdvanceDiscardCursor(c, p);
  c.view.PenSprites[pi].push_back(static_cast<std::int16_t>(sprite));
  if (p == 3) {
    ViewState& v = c.view;
    // The record holds 24 sprites, three columns of eight. A later tile is still placed and added
    // to PenSprites, but takes no part in the restacking.
    if (v.RightDiscardCount >= 0 && v.RightDiscardCount < static_cast<int>(v.RightDiscardSprites.size())) {
      v.RightDiscardSprites[static_cast<std::size_t>(v.RightDiscardCount)] =
          static_cast<std::int16_t>(sprite);
      ++v.RightDiscardCount;
    }
    RestackRightPen(c);
  }
}

}  // namespace qimbo::table
