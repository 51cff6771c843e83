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
#include "table/sprites.h"
#include "table/table_reset.h"
#include "table/watch_claims.h"
#include "table/watch_drawing.h"

namespace qimbo::commands {

// A watcher joining a hand in progress: the table snapshot.
//
// Frame layouts (received):
// clang-format off
//   41 WatchStart    Seat = the dealer; value[0], value[1] the totals of the hand's first and second throws;
//                    value[2] the tile kind of set-aside row B; value[3] the tile turned up in the wall
//   40 SeatSnapshot  Seat = the seat described; detail = the tiles in its pen; value[1] the tiles the hand
//                    has drawn from the front of the wall; value[3] 135 less the wall slots the back end has
//                    given (kong replacements); bytes 16-63 24 pairs (kind, tile): kind 0x1x a concealed
//                    tile, 0x2x a meld tile whose low nibble is the meld's slot state (2 chow, 3 pung, 4 kong
//                    with the discard, 5 concealed kong or opening set, 6 added kong; 0 says nothing, and a
//                    red dragon or a tile of the row-B kind is then set aside); other kinds are skipped;
//                    bytes 64-87 the tiles of the pen in the order they were thrown (0 where not named: those
//                    lie face down)
// clang-format on

namespace {

constexpr std::size_t kPairsAt = 16;
constexpr std::size_t kPairs = 24;
constexpr std::size_t kPenTilesAt = 64;
constexpr int kKindConcealed = 0x10;
constexpr int kKindMeld = 0x20;
constexpr int kRedDragon = 0x15;
constexpr int kAsideRow = 4;  // a kind has four copies: a set-aside row holds at most four

using Seat = GameState::SeatSnapshot;

int TileAt(const Seat& s, int i) {
  return s.meldTiles[static_cast<std::size_t>(i)];
}

// The claim a meld's slot state stands for; 0 when the state says nothing.
int ClaimOfState(int state) {
  switch (state) {
    case model::kSlotChow:
      return model::kClaimChow;
    case model::kSlotPung:
      return model::kClaimPung;
    case model::kSlotKongFromDiscard:
      return model::kClaimKongWithDiscard;
    case model::kSlotConcealedKong:
      return model::kClaimConcealedKong;
    case model::kSlotAddedKong:
      return model::kClaimAddedKong;
    default:
      return 0;
  }
}

bool Equal(const std::vector<int>& tiles, std::size_t at, std::size_t n) {
  if (at + n > tiles.size()) return false;
  for (std::size_t k = 1; k < n; ++k) {
    if (tiles[at + k] != tiles[at]) return false;
  }
  return true;
}

// The n tiles from `at` are exactly the tiles first .. first + n - 1, in any order.
bool IsRun(const std::vector<int>& tiles, std::size_t at, std::size_t n, int first) {
  if (at + n > tiles.size()) return false;
  std::vector<int> part(tiles.begin() + static_cast<std::ptrdiff_t>(at),
                        tiles.begin() + static_cast<std::ptrdiff_t>(at + n));
  std::sort(part.begin(), part.end());
  for (std::size_t k = 0; k < n; ++k) {
    if (part[k] != first + static_cast<int>(k)) return false;
  }
  return true;
}

struct Meld {
  int kind;
  model::ClaimTiles tiles;
};

// The meld tiles of a seat in the order the server lists them, cut into melds: three tiles, four for a kong
// and for the four winds, three for the three dragons. A meld that says its kind keeps it; otherwise four
// equal tiles are a kong with the discard, the winds and dragons an opening set, three equal tiles a pung
// and anything else a chow. Melds keep their own order (a chow stays as claimed), which sorting would lose.
std::vector<Meld> CutMelds(const std::vector<int>& tiles, const std::vector<int>& states) {
  std::vector<Meld> melds;
  std::size_t i = 0;
  while (i + 3 <= tiles.size()) {
    int kind = ClaimOfState(states[i]);
    const bool winds = IsRun(tiles, i, 4, 0x11);
    const bool dragons = IsRun(tiles, i, 3, kRedDragon);
    if (kind == 0) {
      if (Equal(tiles, i, 4)) {
        kind = model::kClaimKongWithDiscard;
      } else if (winds || dragons) {
        kind = model::kClaimConcealedKong;
      } else {
        kind = Equal(tiles, i, 3) ? model::kClaimPung : model::kClaimChow;
      }
    }
    std::size_t size = 3;
    if (kind == model::kClaimKongWithDiscard || kind == model::kClaimAddedKong ||
        (kind == model::kClaimConcealedKong && !dragons)) {
      size = 4;
    }
    if (i + size > tiles.size()) break;
    Meld m{kind, {}};
    for (std::size_t k = 0; k < 3; ++k) m.tiles[k] = static_cast<std::int16_t>(tiles[i + k]);
    // A kong of four equal tiles travels as its tile three times, as the claim would.
    if (size == 4 && !winds) m.tiles.fill(static_cast<std::int16_t>(tiles[i + 3]));
    melds.push_back(m);
    i += size;
  }
  return melds;
}

// Puts n sprites into the (empty) run of position p as a claim would find them there. False when the wall
// has no more sprites for them.
bool StageRun(Client& c, int p, int n, table::SnapshotSprites& sprites) {
  model::PositionRecord& r = c.table.custom[static_cast<std::size_t>(p)];
  for (int k = 0; k < n; ++k) {
    const int slot = r.handStart + r.handCount;
    const int sprite = sprites.Next();
    if (!model::ValidSlot(slot) || sprite < 0) return false;
    r.slots[static_cast<std::size_t>(slot)] = {model::kSlotConcealed, 0, static_cast<std::int16_t>(sprite)};
    ++r.handCount;
  }
  return true;
}

// One meld laid out as the claim laid it at a table that saw it: the concealed tiles it took and the discard
// it took come from the wall in the order the hand took them, and the claim's own layout places them.
void LayMeld(Client& c, int p, int kind, const model::ClaimTiles& tiles, table::SnapshotSprites& sprites) {
  model::TableState& t = c.table;
  model::PositionRecord& r = t.custom[static_cast<std::size_t>(p)];
  const int takes = table::WatchedMeldTakes(kind, tiles);
  model::PositionRecord trial = r;
  trial.handCount = static_cast<std::int16_t>(trial.handCount + takes);
  if (!model::RecordFits(trial, kind, takes)) return;  // a fifth meld has no place
  const int run = r.handCount;
  if (!StageRun(c, p, takes, sprites)) {
    for (int s = r.handStart + run; s < r.handStart + r.handCount && model::ValidSlot(s); ++s)
      r.slots[static_cast<std::size_t>(s)] = {};
    r.handCount = static_cast<std::int16_t>(run);
    return;
  }
  if (kind == model::kClaimChow || kind == model::kClaimPung || kind == model::kClaimKongWithDiscard) {
    t.LastDiscardSprite = static_cast<std::int16_t>(sprites.Next());
  }
  table::LayWatchedMeld(c, kind, p, tiles);
}

// A red dragon or a tile of the row-B kind set aside beside the hand, stacked above its start.
void SetAside(Client& c, int p, int tile, table::SnapshotSprites& sprites) {
  model::PositionRecord& r = c.table.custom[static_cast<std::size_t>(p)];
  const bool rowA = tile == kRedDragon;
  std::int16_t& count = rowA ? r.asideRedCount : r.asideSpecialCount;
  if (count < 0 || count >= kAsideRow) return;
  const int sprite = sprites.Next();
  if (sprite < 0) return;
  table::SetTileSizes(c, table::kWatchMeldSizes);
  const auto pi = static_cast<std::size_t>(p);
  const double w = c.table.TileWidths[pi], h = c.table.TileHeights[pi];
  const double up = 18.0 * count;  // the rows' offsets are plain pixels at any scale
  double x = r.handX, y = r.handY - up;
  bool front = true;
  if (rowA) {
    if (p == 1) front = count > 0;
    if (p == 3) x = r.handX - 10;
  } else {
    switch (p) {
      case 0:
        x = r.handX + w - 2;
        break;
      case 1:
        x = r.handX - 5;
        y = r.handY + h - up - 17;
        front = false;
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
  if (front) {
    c.scene.BringToFront(s);
  } else {
    c.scene.SendToBack(s);
  }
  c.view.AsideSprites[pi][static_cast<std::size_t>(rowA ? count : kAsideRow + count)] =
      static_cast<std::int16_t>(sprite);
  ++count;
}

// One seat of the snapshot: its set-aside tiles, its melds, then its concealed backs.
void LaySeat(Client& c, int p, table::SnapshotSprites& sprites) {
  const Seat& seat = c.game.snapshotSeats[static_cast<std::size_t>(p)];
  std::vector<int> tiles, states;
  for (int i = 0; i < seat.meldCount; ++i) {
    const int tile = TileAt(seat, i);
    const int state = seat.meldKinds[static_cast<std::size_t>(i)] & 0x0F;
    if (!model::ValidTile(tile)) continue;
    if (state == 0 && (tile == kRedDragon || tile == c.table.RepaintAll)) {
      SetAside(c, p, tile, sprites);
      continue;
    }
    tiles.push_back(tile);
    states.push_back(state);
  }
  for (const Meld& m : CutMelds(tiles, states)) {
    if (m.kind == model::kClaimAddedKong) {
      // The pung it was, then the tile added to it.
      LayMeld(c, p, model::kClaimPung, m.tiles, sprites);
      LayMeld(c, p, model::kClaimAddedKong, {0, 0, m.tiles[2]}, sprites);
    } else {
      LayMeld(c, p, m.kind, m.tiles, sprites);
    }
  }
  const model::PositionRecord& r = c.table.custom[static_cast<std::size_t>(p)];
  for (int i = 0; i < seat.concealedCount; ++i) {
    if (!model::ValidSlot(r.handStart + r.handCount)) break;  // past the last slot: no place
    const int sprite = sprites.Next();
    if (sprite < 0) break;
    const int tile = seat.concealed[static_cast<std::size_t>(i)];
    table::AddWatchedHandTile(c, p, sprite, model::ValidTile(tile) ? tile : 0);
  }
  table::RestackAsideRows(c, p);
}

void ShowWallBack(Client& c, int sprite) {
  table::ShowTilePicture(c, sprite, 36 * (sprite / 34) + table::kLyingBack);
}

// After the fourth snapshot: the wall as far as the hand has left it, then every seat's melds, hands and pens
// from the sprites the hand has taken out of it.
void LayOutSnapshot(Client& c) {
  GameState& g = c.game;
  model::TableState& t = c.table;
  ShowWildTilePanel(c);

  const int front = std::clamp<int>(g.SnapshotFrontCount, 0, model::kSpriteCount);
  const int tail = std::max<int>(g.SnapshotTailCount, 0);
  table::SnapshotSprites sprites;
  sprites.front = t.SpriteCursor;
  sprites.frontCount = front;
  sprites.back = t.ReplacementCursor;
  sprites.backCount = std::clamp(135 - tail, 0, model::kSpriteCount - front);

  t.ReplacementCursor = model::WallSlot(tail + t.ReplacementCursor + 3 - 2 * (tail & 1));
  const int u = model::WallSlot(t.SpriteCursor + front);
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

  for (int p = 0; p < model::kPositionCount; ++p) LaySeat(c, p, sprites);
  std::array<int, 4> discards{};
  table::SnapshotDiscardTiles pens{};
  for (std::size_t p = 0; p < 4; ++p) {
    discards[p] = g.SnapshotDiscards[p];
    pens[p] = g.snapshotSeats[p].discards;
  }
  table::WatchRebuildDiscards(c, discards, pens, sprites);

  g.SnapshotTaken = static_cast<std::int16_t>(sprites.taken);
  c.view.SnapshotDone = model::kTrue;
  t.SpriteCursor = model::WallSlot(t.SpriteCursor + front);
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

void HandleSeatSnapshot(Client& c, net::CommandRecord& info) {
  GameState& g = c.game;
  const std::uint8_t seat = info.Seat & 0x0F;
  if (!model::ValidSeatBit(seat)) return;  // a frame that names no single seat describes nobody
  const int p = model::PositionOfSeat(c.table, seat);
  const auto pi = static_cast<std::size_t>(p);
  info.Seat = static_cast<std::uint8_t>(p);
  g.SnapshotDiscards[pi] = info.detail;
  if (g.FrameGroupCount++ <= 0) {
    g.SnapshotFrontCount = info.value[1];
    g.SnapshotTailCount = info.value[3];
  }
  g.SnapshotFrontCount = std::max(g.SnapshotFrontCount, info.value[1]);
  g.SnapshotTailCount = std::min(g.SnapshotTailCount, info.value[3]);

  const net::CommandFrame& msg = c.link.Msg;
  Seat& s = g.snapshotSeats[pi];
  s = {};
  for (std::size_t k = 0; k < kPairs; ++k) {
    const int kind = msg[kPairsAt + 2 * k];
    const std::uint8_t tile = msg[kPairsAt + 2 * k + 1];
    if ((kind & 0xF0) == kKindMeld && s.meldCount < static_cast<int>(s.meldTiles.size())) {
      s.meldTiles[static_cast<std::size_t>(s.meldCount)] = tile;
      s.meldKinds[static_cast<std::size_t>(s.meldCount)] = static_cast<std::uint8_t>(kind);
      ++s.meldCount;
    } else if ((kind & 0xF0) == kKindConcealed && s.concealedCount < static_cast<int>(s.concealed.size())) {
      s.concealed[static_cast<std::size_t>(s.concealedCount++)] = tile;  // a fifteenth has no place
    }
  }
  for (std::size_t k = 0; k < s.discards.size(); ++k) s.discards[k] = msg[kPenTilesAt + k];

  if (g.FrameGroupCount < 4) return;
  g.FrameGroupCount = 0;
  LayOutSnapshot(c);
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
  s.SetVisible(s.At("Host"), true);
  s.SetVisible(s.At("Zhuang"), true);
  s.BringToFront(s.At("Zhuang"));

  g.DealerSeat = info.Seat;
  t.RepaintAll = info.value[2];
  t.IndicatorTile = info.value[3];
  g.SnapshotDice = {info.value[0], info.value[1]};
  // A new join starts its own count of the seats described and of the sprites handed out.
  g.SnapshotDiscards.fill(0);
  g.snapshotSeats = {};
  g.SnapshotTaken = 0;
}

}  // namespace qimbo::commands
