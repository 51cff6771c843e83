#include "model/hand_solver.h"

#include <algorithm>
#include <bitset>

namespace qimbo::model {

int KindIndex(TileCode tile) {
  const int r = Rank(tile);
  switch (SuitNibble(tile)) {
    case 1:
      return (r >= 1 && r <= 7) ? r - 1 : -1;
    case 2:
      return (r >= 1 && r <= 9) ? 6 + r : -1;
    case 4:
      return (r >= 1 && r <= 9) ? 15 + r : -1;
    case 8:
      return (r >= 1 && r <= 9) ? 24 + r : -1;
    default:
      return -1;
  }
}

TileCode KindTile(int index) {
  if (index < 0 || index >= kTileKinds) return 0;
  if (index < 7) return static_cast<TileCode>(0x10 + index + 1);
  if (index < 16) return static_cast<TileCode>(0x20 + index - 6);
  if (index < 25) return static_cast<TileCode>(0x40 + index - 15);
  return static_cast<TileCode>(0x80 + index - 24);
}

namespace {

bool IsSuitedKind(int k) {
  return k >= 7;
}
int RankOfKind(int k) {
  return k < 7 ? k + 1 : (k - 7) % 9 + 1;
}

// Depth-first search for readings of `counts` (natural tiles, the wild tiles taken out) plus `wilds` wild
// tiles as `melds` melds and `pairs` (0 or 1) pair. The lowest kind still held always opens the next group,
// so every reading is met once per way of filling places with wild tiles. `emit` returns true to stop.
template <typename Emit>
class ReadingSearch {
 public:
  ReadingSearch(TileCode wild, Emit& emit) : wild_(wild), emit_(emit) {}

  bool Run(KindCounts& counts, int wilds, int melds, int pairs) {
    int k = 0;
    while (k < kTileKinds && counts[static_cast<std::size_t>(k)] == 0) ++k;
    if (k == kTileKinds) {
      // Only wild tiles are left: they make the remaining groups by themselves, standing for the wild tile.
      if (wilds != 3 * melds + 2 * pairs) return false;
      const TileCode stand = IsTileKind(wild_) ? wild_ : KindTile(0);
      const std::size_t before = groups_.size();
      if (pairs) groups_.push_back({WinGroup::Pair, stand, 0b11, false});
      for (int i = 0; i < melds; ++i) groups_.push_back({WinGroup::Pung, stand, 0b111, false});
      const bool stop = emit_(groups_);
      groups_.resize(before);
      return stop;
    }
    const TileCode t = KindTile(k);
    auto& c = counts[static_cast<std::size_t>(k)];
    if (pairs) {
      for (int nat = 2; nat >= 1; --nat) {
        const int w = 2 - nat;
        if (c < nat || wilds < w) continue;
        c = static_cast<std::uint8_t>(c - nat);
        groups_.push_back({WinGroup::Pair, t, static_cast<std::uint8_t>(nat == 2 ? 0 : 0b10), false});
        const bool stop = Run(counts, wilds - w, melds, 0);
        groups_.pop_back();
        c = static_cast<std::uint8_t>(c + nat);
        if (stop) return true;
      }
    }
    if (melds == 0) return false;
    for (int nat = 3; nat >= 1; --nat) {
      const int w = 3 - nat;
      if (c < nat || wilds < w) continue;
      c = static_cast<std::uint8_t>(c - nat);
      const auto mask = static_cast<std::uint8_t>(0b111 & ~((1 << nat) - 1));
      groups_.push_back({WinGroup::Pung, t, mask, false});
      const bool stop = Run(counts, wilds - w, melds - 1, pairs);
      groups_.pop_back();
      c = static_cast<std::uint8_t>(c + nat);
      if (stop) return true;
    }
    // A run with this tile as its lowest natural tile: the places below it are wild, the places above it
    // natural when held, or wild.
    if (IsSuitedKind(k)) {
      const int r = RankOfKind(k);
      for (int place = 0; place < 3; ++place) {
        const int start = r - place;
        if (start < 1 || start + 2 > 9 || wilds < place) continue;
        const int after = 2 - place;
        for (int combo = 0; combo < (1 << after); ++combo) {
          auto mask = static_cast<std::uint8_t>((1 << place) - 1);
          int w = place;
          bool ok = true;
          for (int j = 0; j < after; ++j) {
            const bool natural = ((combo >> j) & 1) == 0;
            if (natural) {
              if (counts[static_cast<std::size_t>(k + 1 + j)] == 0) ok = false;
            } else {
              mask = static_cast<std::uint8_t>(mask | (1 << (place + 1 + j)));
              ++w;
            }
          }
          if (!ok || w > wilds) continue;
          c = static_cast<std::uint8_t>(c - 1);
          for (int j = 0; j < after; ++j)
            if (!((mask >> (place + 1 + j)) & 1)) --counts[static_cast<std::size_t>(k + 1 + j)];
          groups_.push_back({WinGroup::Chow, static_cast<TileCode>(t - place), mask, false});
          const bool stop = Run(counts, wilds - w, melds - 1, pairs);
          groups_.pop_back();
          for (int j = 0; j < after; ++j)
            if (!((mask >> (place + 1 + j)) & 1)) ++counts[static_cast<std::size_t>(k + 1 + j)];
          c = static_cast<std::uint8_t>(c + 1);
          if (stop) return true;
        }
      }
    }
    return false;
  }

 private:
  TileCode wild_;
  Emit& emit_;
  std::vector<WinGroup> groups_;
};

struct Split {
  KindCounts counts{};
  int wilds = 0;
  bool ok = true;
};

Split SplitWilds(const std::vector<TileCode>& tiles, TileCode wild) {
  Split s;
  const bool hasWild = IsTileKind(wild);
  for (TileCode t : tiles) {
    if (hasWild && t == wild) {
      ++s.wilds;
    } else if (const int k = KindIndex(t); k >= 0) {
      ++s.counts[static_cast<std::size_t>(k)];
    } else {
      s.ok = false;
    }
  }
  return s;
}

bool ShapeFits(std::size_t tiles, int meldsLaid) {
  return meldsLaid >= 0 && meldsLaid <= 4 && static_cast<int>(tiles) == 3 * (4 - meldsLaid) + 2;
}

bool SevenPairsOf(const Split& s) {
  int singles = 0;
  for (auto c : s.counts) singles += c % 2;
  return singles <= s.wilds && (s.wilds - singles) % 2 == 0;
}

bool AnyReading(Split& s, TileCode wild, int melds, int pairs) {
  auto stopAtFirst = [](const std::vector<WinGroup>&) { return true; };
  ReadingSearch<decltype(stopAtFirst)> search(wild, stopAtFirst);
  return search.Run(s.counts, s.wilds, melds, pairs);
}

bool Wins(Split s, int meldsLaid, TileCode wild, std::size_t tiles) {
  if (!s.ok || !ShapeFits(tiles, meldsLaid)) return false;
  if (meldsLaid == 0 && SevenPairsOf(s)) return true;
  return AnyReading(s, wild, 4 - meldsLaid, 1);
}

}  // namespace

bool IsSevenPairs(const std::vector<TileCode>& concealed, TileCode wild) {
  if (concealed.size() != 14) return false;
  const Split s = SplitWilds(concealed, wild);
  return s.ok && SevenPairsOf(s);
}

bool IsWinningHand(const std::vector<TileCode>& concealed, int meldsLaid, TileCode wild) {
  return Wins(SplitWilds(concealed, wild), meldsLaid, wild, concealed.size());
}

bool FormsMelds(const std::vector<TileCode>& tiles, int melds, TileCode wild) {
  if (melds < 0 || static_cast<int>(tiles.size()) != 3 * melds) return false;
  Split s = SplitWilds(tiles, wild);
  return s.ok && AnyReading(s, wild, melds, 0);
}

std::vector<WinReading> WinningReadings(const std::vector<TileCode>& concealed, int meldsLaid,
                                        TileCode wild) {
  std::vector<WinReading> out;
  if (!ShapeFits(concealed.size(), meldsLaid)) return out;
  Split s = SplitWilds(concealed, wild);
  if (!s.ok) return out;
  if (meldsLaid == 0 && SevenPairsOf(s)) {
    WinReading r;
    r.sevenPairs = true;
    int spare = s.wilds;
    for (int k = 0; k < kTileKinds; ++k) {
      int c = s.counts[static_cast<std::size_t>(k)];
      for (; c >= 2; c -= 2) r.groups.push_back({WinGroup::Pair, KindTile(k), 0, false});
      if (c == 1) r.groups.push_back({WinGroup::Pair, KindTile(k), 0b10, false}), --spare;
    }
    for (; spare >= 2; spare -= 2) r.groups.push_back({WinGroup::Pair, wild, 0b11, false});
    out.push_back(std::move(r));
  }
  auto collect = [&out](const std::vector<WinGroup>& groups) {
    WinReading r;
    r.groups = groups;
    std::stable_partition(r.groups.begin(), r.groups.end(),
                          [](const WinGroup& g) { return g.kind == WinGroup::Pair; });
    out.push_back(std::move(r));
    return out.size() >= 512;  // enough readings to choose the best patterns from
  };
  ReadingSearch<decltype(collect)> search(wild, collect);
  search.Run(s.counts, s.wilds, 4 - meldsLaid, 1);
  return out;
}

std::vector<TileCode> WaitingTiles(const std::vector<TileCode>& concealed, int meldsLaid, TileCode wild) {
  std::vector<TileCode> out;
  if (meldsLaid < 0 || meldsLaid > 4 || static_cast<int>(concealed.size()) != 3 * (4 - meldsLaid) + 1)
    return out;
  const Split hand = SplitWilds(concealed, wild);
  if (!hand.ok) return out;
  const int wildKind = KindIndex(wild);
  // The tile that completes the hand joins a group with a tile already held (a pair or pung of a held kind,
  // or a run with a tile of its suit at most two ranks away: the "near" kinds) or with wild tiles only. A
  // kind that is not near can only do the latter, and then any other such kind would do the same, so one of
  // them answers for all.
  std::bitset<kTileKinds> near;
  for (int k = 0; k < kTileKinds; ++k) {
    if (hand.counts[static_cast<std::size_t>(k)] == 0) continue;
    near.set(static_cast<std::size_t>(k));
    if (!IsSuitedKind(k)) continue;
    const int first = k - (RankOfKind(k) - 1);  // the suit's 1
    for (int d = -2; d <= 2; ++d) {
      const int r = RankOfKind(k) + d;
      if (r >= 1 && r <= 9) near.set(static_cast<std::size_t>(first + r - 1));
    }
  }
  const std::size_t tiles = concealed.size() + 1;
  const auto naturalWin = [&](int k) {
    Split with = hand;
    ++with.counts[static_cast<std::size_t>(k)];
    return Wins(with, meldsLaid, wild, tiles);
  };
  int farAnswer = hand.wilds > 0 ? -1 : 0;  // without wild tiles a far kind never completes the hand
  for (int k = 0; k < kTileKinds; ++k) {
    if (k == wildKind) continue;
    bool wins;
    if (near.test(static_cast<std::size_t>(k))) {
      wins = naturalWin(k);
    } else {
      if (farAnswer < 0) farAnswer = naturalWin(k) ? 1 : 0;
      wins = farAnswer == 1;
    }
    if (wins) out.push_back(KindTile(k));
  }
  // A drawn wild tile stands for whatever completes the hand, so it is a wait whenever a natural tile is (and
  // also when only the wild kind itself would do, which no natural tile can be).
  if (wildKind >= 0) {
    Split with = hand;
    ++with.wilds;
    if (!out.empty() || Wins(with, meldsLaid, wild, tiles)) {
      out.insert(std::upper_bound(out.begin(), out.end(), wild,
                                  [](TileCode a, TileCode b) { return KindIndex(a) < KindIndex(b); }),
                 wild);
    }
  }
  return out;
}

bool IsReady(const std::vector<TileCode>& concealed, int meldsLaid, TileCode wild) {
  return !WaitingTiles(concealed, meldsLaid, wild).empty();
}

std::vector<DiscardHint> DiscardHints(const std::vector<TileCode>& concealed, int meldsLaid, TileCode wild) {
  std::vector<DiscardHint> out;
  if (!ShapeFits(concealed.size(), meldsLaid)) return out;
  std::bitset<256> tried;
  std::vector<TileCode> rest;
  rest.reserve(concealed.size());
  for (std::size_t i = 0; i < concealed.size(); ++i) {
    const TileCode t = concealed[i];
    if (tried.test(t)) continue;
    tried.set(t);
    rest.assign(concealed.begin(), concealed.end());
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
    auto waits = WaitingTiles(rest, meldsLaid, wild);
    if (!waits.empty()) out.push_back({t, std::move(waits)});
  }
  return out;
}

KindCounts UnseenCopies(const std::vector<TileCode>& seen) {
  KindCounts left;
  left.fill(4);
  for (TileCode t : seen) {
    const int k = KindIndex(t);
    if (k >= 0 && left[static_cast<std::size_t>(k)] > 0) --left[static_cast<std::size_t>(k)];
  }
  return left;
}

}  // namespace qimbo::model
