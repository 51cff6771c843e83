#include <algorithm>
#include <vector>

#include "commands/handlers.h"
#include "commands/new_hand.h"
#include "commands/profile.h"
#include "commands/seating.h"
#include "model/apply_claim.h"
#include "state/client.h"
#include "table/claim_drawing.h"
#include "table/geometry.h"
#include "table/layout.h"
#include "table/sprites.h"
#include "table/table_reset.h"
#include "table/watch_drawing.h"

namespace qimbo::commands {

// A watcher joining a hand in progress: the table snapshot.
//
// Frame layouts (received):
// clang-format off
//   41 WatchStart    Seat = the dealer; value[0], value[1] the totals of the hand's first and second throws;
//                    value[2] the tile kind of set-aside row B; value[3] the tile turned up in the wall
//   40 SeatSnapshot  Seat = the seat described; detail = its discards so far; value[1] the tiles taken from
//                    the front of the wall (the largest of the four frames counts); value[3] the tail count
//                    for the wall's back end (the smallest counts); bytes 16-63 24 pairs (kind, tile):
//                    kind AND 0xF0 = 0x20 a meld tile, 0x10 a concealed tile, any other kind is skipped
// clang-format on

namespace {

constexpr std::size_t kPairsAt = 16;
constexpr std::size_t kPairs = 24;
constexpr std::size_t kConcealedMax = 14;  // a hand never holds more; later concealed pairs have no place
constexpr int kKindConcealed = 0x10;
constexpr int kKindMeld = 0x20;
constexpr int kRedDragon = 0x15;
constexpr int kAsideRow = 4;  // a kind has four copies: a set-aside row holds at most four
// The last slot a snapshot's meld tile may take: the meld area's end never passes slot 18.
constexpr int kLastMeldSlot = model::kSlotCount - 2;

// Meld sizes of a watched table, and where a snapshot puts things. Plain pixel offsets (18, 17, 15, 10, 5,
// 2) are the same at any scale; the tile sizes are scaled.
using table::kWatchMeldSizes;

// The next sprite the snapshot hands out: the wall's sprites from the front cursor on, in order. -1 once all
// 136 have been handed out (a frame that claims more tiles than the table has).
int NextSnapshotSprite(const Client& c) {
  if (c.game.SnapshotTaken < 0 || c.game.SnapshotTaken >= model::kSpriteCount) return -1;
  return model::WallSlot(c.table.SpriteCursor + c.game.SnapshotTaken);
}

void Stack(Client& c, scene::Control& s, int how) {
  if (how > 0) c.scene.BringToFront(s);
  if (how < 0) c.scene.SendToBack(s);
}

// Red dragons to row A, tiles of the row-B kind to row B, each row stacked up above the hand's start; they
// leave the meld list.
void SetAsideRows(Client& c, int p, std::vector<int>& melds) {
  model::PositionRecord& r = c.table.custom[static_cast<std::size_t>(p)];
  const auto pi = static_cast<std::size_t>(p);
  const double w = c.table.TileWidths[pi], h = c.table.TileHeights[pi];
  for (std::size_t i = 0; i < melds.size();) {
    const int tile = melds[i];
    const bool rowA = tile == kRedDragon;
    if (!rowA && tile != c.table.RepaintAll) {
      ++i;
      continue;
    }
    melds.erase(melds.begin() + static_cast<std::ptrdiff_t>(i));
    std::int16_t& count = rowA ? r.asideRedCount : r.asideSpecialCount;
    const int sprite = NextSnapshotSprite(c);
    if (count < 0 || count >= kAsideRow || sprite < 0) continue;  // a fifth copy has no place
    const double up = 18.0 * count;
    double x = r.handX, y = r.handY - up;
    int stacking = 1;
    if (rowA) {
      if (p == 1 && count == 0) stacking = -1;
      if (p == 3) x = r.handX - 10;
    } else {
      switch (p) {
        case 0:
          x = r.handX + w - 2;
          break;
        case 1:
          x = r.handX - 5;
          y = r.handY + h - up - 17;
          stacking = -1;
          break;
        case 2:
          x = r.handX - w;
          break;
        default:
          x = r.handX - 15;
          y = r.handY - h - up + 17;
          break;
      }
    }
    table::ShowTileFace(c, sprite, p, tile);
    scene::Control& s = table::Sprite(c, sprite);
    c.scene.Move(s, x, y, w, h);
    Stack(c, s, stacking);
    c.view.AsideSprites[pi][static_cast<std::size_t>(rowA ? count : kAsideRow + count)] =
        static_cast<std::int16_t>(sprite);
    ++count;
    ++c.game.SnapshotTaken;
  }
}

// The meld tiles left, one slot each from meldEnd on, faces up; the fourth of four equal tiles lies on the
// middle one of the three before it and takes no slot of its own.
void LayMeldTiles(Client& c, int p, std::vector<int>& melds) {
  model::PositionRecord& r = c.table.custom[static_cast<std::size_t>(p)];
  const auto pi = static_cast<std::size_t>(p);
  const double w = c.table.TileWidths[pi], h = c.table.TileHeights[pi];
  const int n = static_cast<int>(melds.size());
  r.handStart = static_cast<std::int16_t>(std::min(r.handStart + n, model::kSlotCount - 1));
  SortMeldTiles(melds, n);
  const auto slot = [&](int i) -> model::TileSlot* {
    return model::ValidSlot(i) ? &r.slots[static_cast<std::size_t>(i)] : nullptr;
  };
  for (int i = 0; i + 2 < n; ++i) {
    if (melds[static_cast<std::size_t>(i)] != melds[static_cast<std::size_t>(i + 1)] ||
        melds[static_cast<std::size_t>(i)] != melds[static_cast<std::size_t>(i + 2)])
      continue;
    for (int k = 0; k < 3; ++k) {
      if (model::TileSlot* s = slot(r.meldEnd + i + k)) s->state = model::kSlotPung;
    }
  }
  for (int j = 0; j < n; ++j) {
    const int m = r.meldEnd;
    const int sprite = NextSnapshotSprite(c);
    if (m < 0 || m > kLastMeldSlot || sprite < 0) return;
    const int tile = melds[static_cast<std::size_t>(j)];
    model::TileSlot& s = r.slots[static_cast<std::size_t>(m)];
    s.sprite = static_cast<std::int16_t>(sprite);
    s.tile = static_cast<std::int16_t>(tile);
    table::ShowTileFace(c, sprite, p, tile);
    scene::Control& control = table::Sprite(c, sprite);
    if (j > 2 && tile == melds[static_cast<std::size_t>(j - 3)]) {
      const scene::Control& middle = table::Sprite(c, model::WallSlot(sprite - 2));
      c.scene.Move(control, middle.x, middle.y - 17, w, h);
      c.scene.BringToFront(control);
    } else {
      switch (p) {
        case 0:
          c.scene.Move(control, r.handX + (m - 2) * (w - 2), r.handY, w, h);
          c.scene.BringToFront(control);
          break;
        case 1:
          c.scene.Move(control, r.handX - 5 * m + 10, r.handY + (m - 2) * (h - 17), w, h);
          c.scene.BringToFront(control);
          break;
        case 2:
          c.scene.Move(control, r.handX - (m - 2) * w, r.handY, w, h);
          break;
        default:
          c.scene.Move(control, r.handX - 5 * m, r.handY - (m - 2) * (h - 17), w, h);
          c.scene.SendToBack(control);
          break;
      }
      r.meldEnd = static_cast<std::int16_t>(m + 1);
    }
    ++c.game.SnapshotTaken;
  }
}

// The concealed tiles, as standing backs from handStart on. Their slots' states stay as they were.
void LayConcealedTiles(Client& c, int p, const std::vector<int>& hand) {
  model::PositionRecord& r = c.table.custom[static_cast<std::size_t>(p)];
  table::SetTileSizes(c, table::kHandSizes);
  const auto pi = static_cast<std::size_t>(p);
  const double w = c.table.TileWidths[pi], h = c.table.TileHeights[pi];
  for (const int tile : hand) {
    const int s = r.handStart + r.handCount;
    const int sprite = NextSnapshotSprite(c);
    if (!model::ValidSlot(s) || sprite < 0) return;
    ++r.handCount;
    model::TileSlot& slot = r.slots[static_cast<std::size_t>(s)];
    slot.sprite = static_cast<std::int16_t>(sprite);
    slot.tile = static_cast<std::int16_t>(tile);
    table::ShowTilePicture(c, sprite, 36 * p + table::kStandingBack);
    scene::Control& control = table::Sprite(c, sprite);
    switch (p) {
      case 0:
        c.scene.Move(control, r.handX + s * w, r.handY, w, h);
        break;
      case 1:
        c.scene.Move(control, r.handX - 5 * s, r.handY + s * w / 2, w, h);
        c.scene.BringToFront(control);
        break;
      case 2:
        c.scene.Move(control, r.handX - s * w, r.handY, w, h);
        break;
      default:
        c.scene.Move(control, r.handX - 5 * (s + 1), r.handY - (s + 1) * w / 2, w, h);
        c.scene.SendToBack(control);
        break;
    }
    ++c.game.SnapshotTaken;
  }
}

void AsideToFront(Client& c, int p, int entry) {
  const int sprite = c.view.AsideSprites[static_cast<std::size_t>(p)][static_cast<std::size_t>(entry)];
  if (model::ValidSprite(sprite)) c.scene.BringToFront(table::Sprite(c, sprite));
}

// The side seats' hands overlap their set-aside rows: the left hand comes to the front over them, the right
// hand goes behind them.
void TidyStacking(Client& c, int p) {
  if (p == 1) {
    table::RestackSideHand(c, 1);
    table::RestackAsideRows(c, 1);
  } else if (p == 3) {
    table::RestackSideHand(c, 3);
    const model::PositionRecord& r = c.table.custom[3];
    for (int i = 0; i < std::min<int>(r.asideSpecialCount, kAsideRow); ++i) AsideToFront(c, 3, kAsideRow + i);
    for (int i = 0; i < std::min<int>(r.asideRedCount, kAsideRow); ++i) AsideToFront(c, 3, i);
  }
}

// One seat's snapshot: its set-aside rows, its melds, then its concealed backs.
void LaySeat(Client& c, int p, std::vector<int> melds, const std::vector<int>& hand) {
  table::SetTileSizes(c, kWatchMeldSizes);
  SetAsideRows(c, p, melds);
  LayMeldTiles(c, p, melds);
  LayConcealedTiles(c, p, hand);
  TidyStacking(c, p);
}

void ShowWallBack(Client& c, int sprite) {
  table::ShowTilePicture(c, sprite, 36 * (sprite / 34) + table::kLyingBack);
}

// After the fourth snapshot: the wall still standing between the front and the back end, then the discards.
void FinishSnapshot(Client& c) {
  GameState& g = c.game;
  model::TableState& t = c.table;
  ShowWildTilePanel(c);
  const int tail = g.SnapshotTailCount;
  t.ReplacementCursor = model::WallSlot(tail + t.ReplacementCursor + 3 - 2 * (tail & 1));
  const int u = model::WallSlot(t.SpriteCursor + g.SnapshotFrontCount);
  const int r = t.ReplacementCursor;
  for (int n = u, k = 0; k < model::kSpriteCount; n = model::WallSlot(n + 1), ++k) {
    ShowWallBack(c, n);
    if (n == r) break;
  }
  if ((tail & 1) != 0) {
    ShowWallBack(c, model::WallSlot(r + 1));  // the stack at the back end is whole
  } else {
    c.scene.SetVisible(table::Sprite(c, model::WallSlot(r - 1)), false);  // its upper tile has gone
  }
  ++g.SnapshotTaken;
  table::WatchRebuildDiscards(c);
  c.view.SnapshotDone = model::kTrue;
  t.SpriteCursor = model::WallSlot(t.SpriteCursor + g.SnapshotFrontCount);
  // No discard of the hand is known to be waiting for a claim; the next draw comes from the front.
  t.LastDiscardSprite = -1;
  t.FrontDraw = -1;
  t.HandOnRecords = model::kTrue;
  table::SetTileSizes(c, table::kHandSizes);
}

// The avatar of a rebuilt seat: the digit after the set letter, less one, and the second set five on.
int RebuildAvatar(const std::string& code) {
  int n = code.size() >= 2 && code[1] >= '0' && code[1] <= '9' ? code[1] - '0' - 1 : 0;
  if (!code.empty() && code[0] == 'w') n += 5;
  return n;
}

}  // namespace

void RebuildWatchedSeats(Client& c) {
  GameState& g = c.game;
  model::TableState& t = c.table;
  std::array<model::PlayerProfile, 4> stored;
  for (std::size_t s = 0; s < stored.size(); ++s) ParseProfile(stored[s], g.WatchProfileFrames[s]);

  int watched = -1;
  for (std::size_t s = 0; s < stored.size(); ++s) {
    if (stored[s].userId == t.profiles[0].userId) {
      watched = static_cast<int>(s);
      break;
    }
  }
  // The watched player must sit on one seat; otherwise nobody moves.
  const std::uint8_t own =
      watched >= 0 ? g.WatchProfileFrames[static_cast<std::size_t>(watched)][6] & 0x0F : 0;
  if (model::ValidSeatBit(own)) {
    const auto w = static_cast<std::size_t>(watched);
    t.custom[0].Seat = own;
    t.custom[0].accountName = stored[w].accountName;
    ShowCompass(c);
    t.profiles[0] = stored[w];
    for (std::size_t j = 0; j < stored.size(); ++j) {
      net::CommandFrame& frame = g.WatchProfileFrames[j];
      const std::uint8_t b = frame[6] & 0x0F;
      frame[6] = b;
      if (!model::ValidSeatBit(b) || b == own) continue;
      const auto q = static_cast<std::size_t>(model::PositionOf(own, b));
      t.custom[q].Seat = b;
      t.custom[q].accountName = stored[j].accountName;
      t.profiles[q] = stored[j];
    }
  }

  if (model::ValidSeatBit(g.DealerSeat)) {
    for (int i = 0; i < model::kPositionCount; ++i) {
      model::PositionRecord& r = t.custom[static_cast<std::size_t>(i)];
      if (r.Seat != g.DealerSeat) continue;
      r.isDealer = model::kTrue;
      BreakWall(c, i, g.SnapshotDice[0], g.SnapshotDice[0] + g.SnapshotDice[1]);
      break;
    }
  }
  for (int j = 0; j < model::kPositionCount; ++j) {
    ShowPlayerPanel(c, j, RebuildAvatar(t.profiles[static_cast<std::size_t>(j)].avatarCode));
  }
}

void SortMeldTiles(std::vector<int>& tiles, int n) {
  n = std::clamp(n, 0, static_cast<int>(tiles.size()));
  // Dots first, then characters, bamboo and honours, each in rising rank.
  const auto before = [](int b, int a) {
    const int sb = (b >> 4) & 0xF, sa = (a >> 4) & 0xF;
    return sb > sa || (sb == sa && (b & 0xF) < (a & 0xF));
  };
  for (int a = 0; a + 1 < n; ++a) {
    for (int b = a + 1; b < n; ++b) {
      if (before(tiles[static_cast<std::size_t>(b)], tiles[static_cast<std::size_t>(a)]))
        std::swap(tiles[static_cast<std::size_t>(a)], tiles[static_cast<std::size_t>(b)]);
    }
  }
}

void HandleSeatSnapshot(Client& c, net::CommandRecord& info) {
  GameState& g = c.game;
  const std::uint8_t seat = info.Seat & 0x0F;
  if (!model::ValidSeatBit(seat)) return;  // a frame that names no single seat describes nobody
  const int p = model::PositionOfSeat(c.table, seat);
  info.Seat = static_cast<std::uint8_t>(p);
  g.SnapshotDiscards[static_cast<std::size_t>(p)] = info.detail;
  if (g.FrameGroupCount++ <= 0) {
    g.SnapshotFrontCount = info.value[1];
    g.SnapshotTailCount = info.value[3];
  }
  g.SnapshotFrontCount = std::max(g.SnapshotFrontCount, info.value[1]);
  g.SnapshotTailCount = std::min(g.SnapshotTailCount, info.value[3]);

  const net::CommandFrame& msg = c.link.Msg;
  std::vector<int> melds, hand;
  for (std::size_t k = 0; k < kPairs; ++k) {
    const int kind = msg[kPairsAt + 2 * k] & 0xF0;
    const int tile = msg[kPairsAt + 2 * k + 1];
    if (kind == kKindMeld) {
      melds.push_back(tile);
    } else if (kind == kKindConcealed && hand.size() < kConcealedMax) {
      hand.push_back(tile);
    }
  }
  LaySeat(c, p, std::move(melds), hand);

  if (g.FrameGroupCount < 4) return;
  g.FrameGroupCount = 0;
  FinishSnapshot(c);
}

void HandleWatchStart(Client& c, net::CommandRecord& info) {
  GameState& g = c.game;
  model::TableState& t = c.table;
  scene::Scene& s = c.scene;
  for (int i = 0; i < 3; ++i) c.view.ButtonLocked[static_cast<std::size_t>(i)] = -1;
  table::ResetTable(c);
  t.TableResetDone = model::kTrue;

  info.Seat &= 0x0F;
  for (int i = 0; i < 3; ++i) {
    scene::Control& button = s.At("AnNiu", i);
    s.SetEnabled(button, false);
    table::LoadGifPicture(c, c.pictures.ButtonPictures[static_cast<std::size_t>(2 * i + 1)], button);
  }
  s.SetText(s.At("Zhuang"), DealerWindName(info.Seat));
  table::PlaceDealerBadge(c, model::PositionOfSeat(t, info.Seat));
  s.SetVisible(s.At("Host"), true);
  s.SetVisible(s.At("Zhuang"), true);
  s.BringToFront(s.At("Zhuang"));

  g.DealerSeat = info.Seat;
  t.RepaintAll = info.value[2];
  t.IndicatorTile = info.value[3];
  // The join comes after this hand's command 14: where its indicator stands in the wall is not known.
  t.IndicatorSlotKnown = false;
  g.SnapshotDice = {info.value[0], info.value[1]};
  // A new join starts its own count of the seats described and of the sprites handed out.
  g.SnapshotDiscards.fill(0);
  g.SnapshotTaken = 0;
}

}  // namespace qimbo::commands
