#include "server/game/interim_rules.h"

#include <algorithm>

namespace qimbo::game {

namespace {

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

// Sets and one pair from `c` (kinds from `from` on), with `wilds` standing in for missing tiles.
bool Complete(Counts& c, int wilds, bool pairTaken, int from) {
  int k = from;
  while (k < kKinds && c[static_cast<std::size_t>(k)] == 0) ++k;
  if (k == kKinds) {
    // Leftover wilds make sets of their own (three) or the pair (two).
    return pairTaken ? wilds % 3 == 0 : wilds >= 2 && (wilds - 2) % 3 == 0;
  }
  auto& n = c[static_cast<std::size_t>(k)];
  // A triplet, with wilds filling what is missing.
  for (int real = std::min(n, 3); real >= 1; --real) {
    const int need = 3 - real;
    if (need > wilds) continue;
    n -= real;
    const bool ok = Complete(c, wilds - need, pairTaken, k);
    n += real;
    if (ok) return true;
  }
  // The pair.
  if (!pairTaken) {
    for (int real = std::min(n, 2); real >= 1; --real) {
      const int need = 2 - real;
      if (need > wilds) continue;
      n -= real;
      const bool ok = Complete(c, wilds - need, true, k);
      n += real;
      if (ok) return true;
    }
  }
  // A run holding this tile: the places below it (none of them left in the hand, this being the lowest
  // tile) and any missing place above it are filled by wilds.
  if (Numbered(k)) {
    const int suit = k < 16 ? 1 : (k < 25 ? 2 : 3);
    const int rank = k - kSuitFirstKind[static_cast<std::size_t>(suit)] + 1;
    for (int start = rank; start >= rank - 2; --start) {
      if (start < 1 || start + 2 > 9) continue;
      int need = rank - start;
      std::array<bool, 3> took{};
      for (int r = rank + 1; r <= start + 2; ++r) {
        auto& m = c[static_cast<std::size_t>(k + r - rank)];
        if (m > 0) {
          --m;
          took[static_cast<std::size_t>(r - start)] = true;
        } else {
          ++need;
        }
      }
      bool ok = false;
      if (need <= wilds) {
        --n;
        ok = Complete(c, wilds - need, pairTaken, k);
        ++n;
      }
      for (int r = rank + 1; r <= start + 2; ++r) {
        if (took[static_cast<std::size_t>(r - start)]) ++c[static_cast<std::size_t>(k + r - rank)];
      }
      if (ok) return true;
    }
  }
  return false;
}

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
  return kSuitFirstKind[static_cast<std::size_t>(s)] + rank - 1;
}

Tile TileOfKind(int kind) {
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
  if (s > 0) return (t & 0xF0) | (rank % 9 + 1);
  if (rank <= 4) return (t & 0xF0) | (rank % 4 + 1);
  return (t & 0xF0) | ((rank - 5 + 1) % 3 + 5);
}

Wall::Wall(std::uint64_t seed) {
  for (int k = 0; k < kKinds; ++k) {
    for (int i = 0; i < 4; ++i) tiles_.push_back(TileOfKind(k));
  }
  std::uint64_t state = seed;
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
  if (concealed.size() % 3 != 2) return false;
  int wilds = 0;
  std::vector<Tile> rest;
  for (Tile t : concealed) {
    if (t == wild) {
      ++wilds;
    } else {
      rest.push_back(t);
    }
  }
  Counts c = CountHand(rest);
  return Complete(c, wilds, false, 0);
}

int DiscardOptions(const std::vector<Tile>& hand, Tile discard, Tile wild) {
  int flags = 0;
  const auto same = std::count(hand.begin(), hand.end(), discard);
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

Settlement Settle(int winner, int discarder, int dealer, int kongs, std::int64_t baseStake) {
  Settlement s;
  s.winner = winner;
  if (winner < 0) return s;
  s.points = 1 + kongs;
  const bool selfDrawn = discarder < 0 || discarder == winner;
  s.payer = selfDrawn ? -1 : discarder;
  for (int seat = 0; seat < 4; ++seat) {
    if (seat == winner) continue;
    if (!selfDrawn && seat != discarder) continue;
    // The dealer pays and is paid double; a self-drawn win doubles again.
    std::int64_t amount = baseStake * s.points * (selfDrawn ? 2 : 1);
    if (seat == dealer || winner == dealer) amount *= 2;
    s.change[static_cast<std::size_t>(seat)] -= amount;
    s.change[static_cast<std::size_t>(winner)] += amount;
  }
  return s;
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
      const int rank = t & 0x0F;
      if (rank > 1) score += 2 * c[static_cast<std::size_t>(k - 1)];
      if (rank < 9) score += 2 * c[static_cast<std::size_t>(k + 1)];
      if (rank > 2) score += c[static_cast<std::size_t>(k - 2)];
      if (rank < 8) score += c[static_cast<std::size_t>(k + 2)];
      score += 1;  // a numbered tile keeps more chances than a lone honour
    }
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
