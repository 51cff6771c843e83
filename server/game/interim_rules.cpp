/*
 * Works with tiles in two forms: the wire code, and a kind from 0 to 33 that can index an array of
 * counts. KindOf and TileOfKind convert between them, and the totals from CountHand feed the
 * concealed-kong test and the robot's discard. Wall shuffles once when built, then deals by moving
 * a front and a back index towards each other. Win detection goes to the rules library after a
 * check of the hand's size.
 */
#include "server/game/interim_rules.h"

#include <algorithm>

#include "server/rules/hand.h"

namespace qimbo::game {

namespace {

// These three tables share one index and must change together: each first kind is the previous one
// plus that suit's ranks, so 0 + 7 = 7, 7 + 9 = 16 and 16 + 9 = 25.
constexpr std::array<int, 4> kSuitBits{1, 2, 4, 8};
constexpr std::array<int, 4> kSuitFirstKind{0, 7, 16, 25};
constexpr std::array<int, 4> kSuitRanks{7, 9, 9, 9};

int SuitIndex(Tile t) {
  const int bits = (t >> 4) & 0x0F;
  for (std::size_t i = 0; i < kSuitBits.size(); ++i) {
    if (bits == kSuitBits[i]) return static_cast<int>(i);
  }
  return -1;
}

bool Numbered(int kind) {
  return kind >= 7;
}

// The state is advanced through the reference, so repeated calls walk one fixed sequence for a
// given seed.
std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace

int KindOf(Tile t) {
  const int s = SuitIndex(t);
  const int rank = t & 0x0F;
  if (s < 0 || rank < 1 || rank > kSuitRanks[static_cast<std::size_t>(s)]) return -1;
  // Tile 0x25 has suit index 1 and rank 5, giving kind 7 + 5 - 1 = 11.
  return kSuitFirstKind[static_cast<std::size_t>(s)] + rank - 1;
}

Tile TileOfKind(int kind) {
  // Starting from the highest suit makes the first range that begins at or below the kind the
  // right one. Kind 11 fails 25 and 16, matches 7 and becomes 0x25. No upper limit is tested, so
  // callers must stay at 33 or below.
  for (int s = 3; s >= 0; --s) {
    const int first = kSuitFirstKind[static_cast<std::size_t>(s)];
    if (kind >= first) return (kSuitBits[static_cast<std::size_t>(s)] << 4) | (kind - first + 1);
  }
  return 0;
}

Tile NextInCycle(Tile t) {
  const int s = SuitIndex(t);
  const int rank = t & 0x0F;
  if (s < 0) return t;
  // The modulo wraps the last rank to the first: 0x29 gives 0x21, north 0x14 gives east 0x11, and
  // white 0x17 gives red 0x15.
  if (s > 0) return (t & 0xF0) | (rank % 9 + 1);
  if (rank <= 4) return (t & 0xF0) | (rank % 4 + 1);
  return (t & 0xF0) | ((rank - 5 + 1) % 3 + 5);
}

Wall::Wall(std::uint64_t seed) {
  for (int k = 0; k < kKinds; ++k) {
    for (int i = 0; i < 4; ++i) tiles_.push_back(TileOfKind(k));
  }
  std::uint64_t state = seed;
  // A Fisher-Yates shuffle: each slot from the end swaps with one at or before it. Changing the
  // loop or the generator changes the wall every seed produces.
  for (std::size_t i = tiles_.size() - 1; i > 0; --i) {
    const std::size_t j = SplitMix(state) % (i + 1);
    std::swap(tiles_[i], tiles_[j]);
  }
  back_ = tiles_.size();
}

Tile Wall::DrawFront() {
  if (front_ >= back_) return 0;
  return tiles_[front_++];
}

Tile Wall::DrawBack() {
  if (front_ >= back_) return 0;
  return tiles_[--back_];
}

Tile Wall::Peek(int fromBack) const {
  // Reaching past the vector's start wraps to a huge unsigned index, which the size test rejects;
  // the front_ test rejects tiles already drawn.
  const std::size_t at = back_ - 1 - static_cast<std::size_t>(fromBack);
  return at < tiles_.size() && at >= front_ ? tiles_[at] : 0;
}

Counts CountHand(const std::vector<Tile>& hand) {
  Counts c{};
  for (Tile t : hand) {
    const int k = KindOf(t);
    if (k >= 0) ++c[static_cast<std::size_t>(k)];
  }
  return c;
}

bool IsWinningHand(const std::vector<Tile>& concealed, Tile wild) {
  if (concealed.size() % 3 != 2 || concealed.size() > 14) return false;
  std::vector<rules::Tile> tiles;
  for (Tile t : concealed) tiles.push_back(static_cast<rules::Tile>(t));
  // Melds on the table are inferred from the missing tiles: 14 concealed means 0 laid, 8 means 2,
  // and 2 means 4.
  const int laid = 4 - static_cast<int>((concealed.size() - 2) / 3);
  return rules::IsWinningHand(tiles, laid, static_cast<rules::Tile>(wild));
}

int DiscardOptions(const std::vector<Tile>& hand, Tile discard, Tile wild) {
  int flags = 0;
  const auto same = std::count(hand.begin(), hand.end(), discard);
  // Three copies in hand set both claim bits, 0x18. A discarded wild tile cannot be claimed for a
  // meld, yet it is still tried for a win below.
  if (discard != wild && same >= 2) flags |= 0x08;
  if (discard != wild && same >= 3) flags |= 0x10;
  std::vector<Tile> with = hand;
  with.push_back(discard);
  if (IsWinningHand(with, wild)) flags |= 0x80;
  return flags;
}

std::optional<Tile> ConcealedKongTile(const std::vector<Tile>& hand, Tile wanted) {
  const Counts c = CountHand(hand);
  for (int k = 0; k < kKinds; ++k) {
    const Tile t = TileOfKind(k);
    if (c[static_cast<std::size_t>(k)] >= 4 && (wanted == 0 || wanted == t)) return t;
  }
  return std::nullopt;
}

std::optional<Tile> AddedKongTile(const std::vector<Tile>& hand, const std::vector<Meld>& melds,
                                  Tile wanted) {
  for (const Meld& m : melds) {
    if (m.kind != 8) continue;
    if (wanted != 0 && wanted != m.tile) continue;
    if (std::find(hand.begin(), hand.end(), m.tile) != hand.end()) return m.tile;
  }
  return std::nullopt;
}

int SelfOptions(const std::vector<Tile>& hand, const std::vector<Meld>& melds, Tile wild) {
  int flags = 0;
  if (ConcealedKongTile(hand)) flags |= 0x20;
  if (AddedKongTile(hand, melds)) flags |= 0x40;
  if (IsWinningHand(hand, wild)) flags |= 0x80;
  return flags;
}

Tile RobotDiscard(const std::vector<Tile>& hand, Tile wild) {
  // The tile with the fewest companions (same tile counts most, then neighbours); never the wild tile while
  // anything else is held.
  const Counts c = CountHand(hand);
  Tile chosen = hand.empty() ? 0 : hand.back();
  int best = 1 << 30;
  for (Tile t : hand) {
    if (t == wild) continue;
    const int k = KindOf(t);
    if (k < 0) return t;
    int score = 4 * (c[static_cast<std::size_t>(k)] - 1);
    if (Numbered(k)) {
      // The rank tests keep neighbours inside the suit: below kind 7 lies an honour, and above
      // kind 33 the array ends. A lone 5 beside a single 6 scores 0 + 2 + 1 = 3, a lone honour 0.
      const int rank = t & 0x0F;
      if (rank > 1) score += 2 * c[static_cast<std::size_t>(k - 1)];
      if (rank < 9) score += 2 * c[static_cast<std::size_t>(k + 1)];
      if (rank > 2) score += c[static_cast<std::size_t>(k - 2)];
      if (rank < 8) score += c[static_cast<std::size_t>(k + 2)];
      score += 1;  // a numbered tile keeps more chances than a lone honour
    }
    // The strict comparison lets the earliest tile in the hand win a tie.
    if (score < best) {
      best = score;
      chosen = t;
    }
  }
  return chosen;
}

bool RobotWantsPung(const std::vector<Tile>& hand, Tile discard, Tile wild) {
  if (discard == wild) return false;
  return std::count(hand.begin(), hand.end(), discard) >= 2;
}

}  // namespace qimbo::game
