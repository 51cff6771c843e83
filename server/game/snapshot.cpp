#include "server/game/snapshot.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace qimbo::game {

namespace {

constexpr std::size_t kPairsAt = 16, kPairs = 24;
constexpr int kConcealed = 0x10, kMeld = 0x20;

char MeldLetter(rules::MeldKind kind) {
  switch (kind) {
    case rules::MeldKind::Chow:
      return 'C';
    case rules::MeldKind::Pung:
      return 'P';
    case rules::MeldKind::KongWithDiscard:
      return 'K';
    case rules::MeldKind::ConcealedKong:
      return 'X';
    case rules::MeldKind::AddedKong:
      return 'A';
    case rules::MeldKind::WindSet:
      return 'W';
    case rules::MeldKind::DragonSet:
      return 'D';
  }
  return '?';
}

// The tiles of a meld (the watcher sorts them itself).
std::vector<rules::Tile> MeldTiles(const rules::Meld& m) {
  switch (m.kind) {
    case rules::MeldKind::WindSet:
      return {rules::kEast, rules::kSouth, rules::kWest, rules::kNorth};
    case rules::MeldKind::DragonSet:
      return {rules::kRed, rules::kGreen, rules::kWhite};
    case rules::MeldKind::Chow:
      return {m.tile, static_cast<rules::Tile>(m.tile + 1), static_cast<rules::Tile>(m.tile + 2)};
    default:
      return std::vector<rules::Tile>(static_cast<std::size_t>(rules::MeldTileCount(m.kind)), m.tile);
  }
}

std::string Hex(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02x", v & 0xFF);
  return b;
}

// How many wall slots the back end has given, the indicator it stepped over included.
int BackSteps(const rules::Wall& wall) {
  int slot = wall.Break().replacementCursor, steps = 0;
  while (slot != wall.ReplacementCursor() && steps < rules::kWallSize) {
    slot = rules::NextReplacementSlot(slot);
    ++steps;
  }
  return steps;
}

}  // namespace

std::int64_t UserNumber(int table, int seat) {
  return 1000LL * (table + 1) + seat + 1;
}

// Every tile the hand has taken from the wall so far, from the front or the back end: in hands, in melds and
// in the pens.
int TilesOutOfTheWall(const rules::HandEngine& engine) {
  std::size_t out = 0;
  for (int seat = 0; seat < 4; ++seat) {
    const rules::SeatHand& h = engine.Hand(seat);
    for (const rules::Meld& m : h.melds) out += MeldTiles(m).size();
    out += h.concealed.size() + engine.Discards(seat).size();
  }
  return static_cast<int>(out);
}

net::CommandFrame SeatSnapshot(const rules::HandEngine& engine, int seat) {
  const rules::Wall& wall = engine.GetWall();
  const std::vector<rules::Tile>& pen = engine.Discards(seat);
  net::CommandRecord r;
  r.command = 40;
  r.Seat = static_cast<std::uint8_t>(1 << (seat & 3));
  r.detail = static_cast<std::uint8_t>(std::min<std::size_t>(pen.size(), 255));
  // A watcher hands out the sprites of every tile taken, kong replacements too, from the wall's front on,
  // skips one, and lays the pens behind them; the wall it shows starts after them. So the front count
  // covers all of them: the next tile drawn comes from the wall, never out of a pen.
  r.value[1] = static_cast<std::int16_t>(TilesOutOfTheWall(engine) + 1);
  r.value[3] = static_cast<std::int16_t>(rules::kWallSize - 1 - BackSteps(wall));
  net::CommandFrame f{};
  net::EncodeHeader(r, f);

  std::size_t pair = 0;
  const auto add = [&](int kind, rules::Tile t) {
    if (pair >= kPairs) return;
    f[kPairsAt + 2 * pair] = static_cast<std::uint8_t>(kind);
    f[kPairsAt + 2 * pair + 1] = t;
    ++pair;
  };
  const rules::SeatHand& h = engine.Hand(seat);
  for (const rules::Meld& m : h.melds) {
    for (rules::Tile t : MeldTiles(m)) add(kMeld, t);
  }
  for (rules::Tile t : h.concealed) add(kConcealed, t);
  return f;
}

std::string DescribeHand(const rules::HandEngine& engine) {
  const rules::Wall& wall = engine.GetWall();
  // The tile turned up is never drawn: it stands in the wall to the end of the hand.
  std::string line = "wall " + std::to_string(wall.Remaining() + 1);
  for (int seat = 0; seat < 4; ++seat) {
    const rules::SeatHand& h = engine.Hand(seat);
    line += " | seat " + std::to_string(seat) + " hand " + std::to_string(h.concealed.size()) + " melds ";
    if (h.melds.empty()) line += "-";
    for (std::size_t i = 0; i < h.melds.size(); ++i) {
      if (i > 0) line += ",";
      line += MeldLetter(h.melds[i].kind) + Hex(h.melds[i].tile);
    }
    line += " pen ";
    const std::vector<rules::Tile>& pen = engine.Discards(seat);
    if (pen.empty()) line += "-";
    for (std::size_t i = 0; i < pen.size(); ++i) line.append(i > 0 ? "," : "").append(Hex(pen[i]));
    line += " tiles ";
    if (h.concealed.empty()) line += "-";
    for (std::size_t i = 0; i < h.concealed.size(); ++i)
      line.append(i > 0 ? "," : "").append(Hex(h.concealed[i]));
  }
  // What the front can still give, and the tile turned up.
  line += " | front " + std::to_string(wall.FrontRemaining()) + " indicator " + Hex(wall.IndicatorTile());
  return line;
}

}  // namespace qimbo::game
