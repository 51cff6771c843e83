/*
 * Tests whether concealed tiles win, are ready or form melds, with wild tiles filling any place.
 * SplitWilds first turns the tile list into counts by kind and a number of wild tiles;
 * ReadingSearch then tries by backtracking to use them all up as melds and a pair. IsWinningHand
 * and FormsMelds stop at the first reading found, while WinningReadings collects them. Seven pairs
 * do not fit that search and are tested apart. WaitingTiles puts each kind in turn into the hand
 * and asks IsWinningHand, and IsReady rests on that.
 */
#include "server/rules/hand.h"

#include <algorithm>

namespace qimbo::rules {

bool IsKong(MeldKind kind) {
  return kind != MeldKind::Chow && kind != MeldKind::Pung;
}
int MeldTileCount(MeldKind kind) {
  switch (kind) {
    case MeldKind::Chow:
    case MeldKind::Pung:
    case MeldKind::DragonSet:
      return 3;
    default:
      return 4;
  }
}

bool RemoveTile(std::vector<Tile>& tiles, Tile t) {
  auto it = std::find(tiles.begin(), tiles.end(), t);
  if (it == tiles.end()) return false;
  tiles.erase(it);
  return true;
}

int CountOf(const std::vector<Tile>& tiles, Tile t) {
  return static_cast<int>(std::count(tiles.begin(), tiles.end(), t));
}

namespace {

// Depth-first search for readings of `counts` (natural tiles, the wild tiles removed) plus `wilds` wild tiles
// as `melds` melds and `pairs` (0 or 1) pair. `emit` returns true to stop the search.
class ReadingSearch {
 public:
  // The callback is a plain function pointer, so a lambda passed here cannot capture; what it
  // needs comes through ctx.
  ReadingSearch(Tile wild, bool (*emit)(const std::vector<Group>&, void*), void* ctx)
      : wild_(wild), emit_(emit), ctx_(ctx) {}

  // Each call settles one group and recurses for the rest. Whatever it takes from counts and adds
  // to groups_ is put back before it returns, also when the search is stopped, so the caller finds
  // both unchanged.
  bool Run(TileCounts& counts, int wilds, int melds, int pairs) {
    // The lowest kind still present must belong to some group, so it is enough to try every group
    // that can contain it.
    int k = 0;
    while (k < kKinds && counts[static_cast<std::size_t>(k)] == 0) ++k;
    if (k == kKinds) {
      // Only wild tiles are left: they make the remaining groups by themselves, standing for the wild tile.
      if (wilds != 3 * melds + 2 * pairs) return false;
      const Tile stand = IsValidTile(wild_) ? wild_ : KindTile(0);
      std::size_t added = 0;
      if (pairs) groups_.push_back({Group::Pair, stand, 0b11, false}), ++added;
      for (int i = 0; i < melds; ++i) groups_.push_back({Group::Pung, stand, 0b111, false}), ++added;
      const bool stop = emit_(groups_, ctx_);
      // The groups are valid only during the callback, so it has to copy what it wants to keep.
      groups_.resize(groups_.size() - added);
      return stop;
    }
    const Tile t = KindTile(k);
    auto& c = counts[static_cast<std::size_t>(k)];
    // The pair containing this tile.
    if (pairs) {
      // Two natural tiles first, then one natural tile with a wild one in place 1 (mask 0b10).
      for (int nat = 2; nat >= 1; --nat) {
        const int w = 2 - nat;
        if (c < nat || wilds < w) continue;
        c = static_cast<std::uint8_t>(c - nat);
        groups_.push_back({Group::Pair, t, static_cast<std::uint8_t>(nat == 2 ? 0 : 0b10), false});
        const bool stop = Run(counts, wilds - w, melds, 0);
        groups_.pop_back();
        c = static_cast<std::uint8_t>(c + nat);
        if (stop) return true;
      }
    }
    // This tile is in no pair and no meld is left to take it, so this branch has failed.
    if (melds == 0) return false;
    // A pung of this tile.
    for (int nat = 3; nat >= 1; --nat) {
      const int w = 3 - nat;
      if (c < nat || wilds < w) continue;
      c = static_cast<std::uint8_t>(c - nat);
      // Natural tiles fill the low places and wild ones the rest: one natural tile gives 0b110,
      // two give 0b100, three give 0.
      const std::uint8_t mask = static_cast<std::uint8_t>(((1 << 3) - 1) & ~((1 << nat) - 1));
      groups_.push_back({Group::Pung, t, mask, false});
      const bool stop = Run(counts, wilds - w, melds - 1, pairs);
      groups_.pop_back();
      c = static_cast<std::uint8_t>(c + nat);
      if (stop) return true;
    }
    // A chow with this tile as its lowest natural tile: places below it are wild.
    if (IsSuited(t)) {
      const int r = Rank(t);
      for (int place = 0; place < 3; ++place) {
        // The run must stay within ranks 1 to 9. Rank 2 in place 1 starts at 1 and is allowed; in
        // place 2 it would start at 0 and is skipped.
        const int start = r - place;
        if (start < 1 || start + 2 > 9) continue;
        if (wilds < place) continue;
        // Places after `place`: natural when held, or wild; try every combination.
        for (int combo = 0; combo < 4; ++combo) {
          // With 2, 1 or 0 places after this tile there are 4, 2 or 1 combinations; a set bit in
          // combo makes that place wild.
          const int after = 2 - place;
          if (combo >= (1 << after)) break;
          std::uint8_t mask = static_cast<std::uint8_t>((1 << place) - 1);
          int w = place;
          bool ok = true;
          for (int j = 0; j < after; ++j) {
            const int pl = place + 1 + j;
            // Ranks of one suit have neighbouring kind indexes, and the check on start keeps the
            // index inside the suit.
            const int idx = k + pl - place;
            const bool natural = ((combo >> j) & 1) == 0;
            if (natural) {
              if (counts[static_cast<std::size_t>(idx)] == 0) ok = false;
            } else {
              mask = static_cast<std::uint8_t>(mask | (1 << pl));
              ++w;
            }
          }
          // Rank 4 in place 1 with combo 1 is the run 3-4-5 with 3 and 5 wild: mask 0b101, w = 2.
          if (!ok || w > wilds) continue;
          c = static_cast<std::uint8_t>(c - 1);
          for (int j = 0; j < after; ++j)
            if (!((mask >> (place + 1 + j)) & 1)) --counts[static_cast<std::size_t>(k + 1 + j)];
          // The group is named by its lowest tile, even when a wild tile fills that place.
          groups_.push_back({Group::Chow, static_cast<Tile>(t - place), mask, false});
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
  Tile wild_;
  bool (*emit_)(const std::vector<Group>&, void*);
  void* ctx_;
  std::vector<Group> groups_;
};

struct Split {
  TileCounts counts{};
  int wilds = 0;
  bool ok = true;
};

Split SplitWilds(const std::vector<Tile>& concealed, Tile wild) {
  Split s;
  for (Tile t : concealed) {
    // Without a valid wild tile nothing is counted as wild. An invalid tile in the list clears ok,
    // and the callers then give up.
    if (IsValidTile(wild) && t == wild) {
      ++s.wilds;
    } else if (IsValidTile(t)) {
      ++s.counts[static_cast<std::size_t>(KindIndex(t))];
    } else {
      s.ok = false;
    }
  }
  return s;
}

bool ShapeFits(const std::vector<Tile>& concealed, int meldsLaid) {
  // 14, 11, 8, 5 or 2 concealed tiles for 0 to 4 melds laid.
  return meldsLaid >= 0 && meldsLaid <= 4 && static_cast<int>(concealed.size()) == 3 * (4 - meldsLaid) + 2;
}

}  // namespace

bool IsSevenPairs(const std::vector<Tile>& concealed, Tile wild) {
  if (concealed.size() != 14) return false;
  const Split s = SplitWilds(concealed, wild);
  if (!s.ok) return false;
  int singles = 0;
  // Each kind with an odd count leaves one tile over that needs a wild partner. Four equal tiles
  // count as two pairs. Three singles, four pairs and 3 wild tiles make 14 and win.
  for (auto c : s.counts) singles += c % 2;
  return singles <= s.wilds && (s.wilds - singles) % 2 == 0;
}

bool IsWinningHand(const std::vector<Tile>& concealed, int meldsLaid, Tile wild) {
  if (!ShapeFits(concealed, meldsLaid)) return false;
  if (meldsLaid == 0 && IsSevenPairs(concealed, wild)) return true;
  Split s = SplitWilds(concealed, wild);
  if (!s.ok) return false;
  // Returning true ends the search at the first reading, as only its existence matters here.
  ReadingSearch search(
      wild, [](const std::vector<Group>&, void*) { return true; }, nullptr);
  return search.Run(s.counts, s.wilds, 4 - meldsLaid, 1);
}

bool FormsMelds(const std::vector<Tile>& tiles, int melds, Tile wild) {
  if (melds < 0 || static_cast<int>(tiles.size()) != 3 * melds) return false;
  Split s = SplitWilds(tiles, wild);
  if (!s.ok) return false;
  ReadingSearch search(
      wild, [](const std::vector<Group>&, void*) { return true; }, nullptr);
  // The same search with no pair to find. An empty list with melds = 0 counts as formed.
  return search.Run(s.counts, s.wilds, melds, 0);
}

std::vector<Reading> WinningReadings(const std::vector<Tile>& concealed, int meldsLaid, Tile wild) {
  std::vector<Reading> out;
  if (!ShapeFits(concealed, meldsLaid)) return out;
  Split s = SplitWilds(concealed, wild);
  if (!s.ok) return out;
  // The search below runs as well, since a hand of pairs can also read as melds and a pair; the
  // seven pairs reading then comes first in the list.
  if (meldsLaid == 0 && IsSevenPairs(concealed, wild)) {
    Reading r;
    r.sevenPairs = true;
    int spare = s.wilds;
    for (int k = 0; k < kKinds; ++k) {
      int c = s.counts[static_cast<std::size_t>(k)];
      while (c >= 2) r.groups.push_back({Group::Pair, KindTile(k), 0, false}), c -= 2;
      // A single tile uses up one wild tile as its partner. The wild tiles still spare after the
      // loop pair up among themselves.
      if (c == 1) r.groups.push_back({Group::Pair, KindTile(k), 0b10, false}), --spare;
    }
    for (; spare >= 2; spare -= 2) r.groups.push_back({Group::Pair, wild, 0b11, false});
    out.push_back(std::move(r));
  }
  ReadingSearch search(
      wild,
      [](const std::vector<Group>& groups, void* ctx) {
        auto* list = static_cast<std::vector<Reading>*>(ctx);
        Reading r;
        r.groups = groups;
        // The pair first.
        std::stable_partition(r.groups.begin(), r.groups.end(),
                              [](const Group& g) { return g.kind == Group::Pair; });
        list->push_back(std::move(r));
        // Returning true unwinds the whole search, so the list never grows past 512, the seven
        // pairs reading included.
        return list->size() >= 512;  // enough readings to choose from
      },
      &out);
  search.Run(s.counts, s.wilds, 4 - meldsLaid, 1);
  return out;
}

std::vector<Tile> WaitingTiles(const std::vector<Tile>& concealed, int meldsLaid, Tile wild) {
  std::vector<Tile> out;
  if (meldsLaid < 0 || meldsLaid > 4 || static_cast<int>(concealed.size()) != 3 * (4 - meldsLaid) + 1)
    return out;
  std::vector<Tile> probe = concealed;
  // A slot at the end that the loop overwrites with each kind, which brings the hand to the size
  // IsWinningHand accepts. The wild tile's own kind is tried too and then counts as wild.
  probe.push_back(kNoTile);
  for (int k = 0; k < kKinds; ++k) {
    probe.back() = KindTile(k);
    if (IsWinningHand(probe, meldsLaid, wild)) out.push_back(KindTile(k));
  }
  return out;
}

bool IsReady(const std::vector<Tile>& c, int m, Tile w) {
  // A wrong number of tiles gives an empty list and so reads as not ready.
  return !WaitingTiles(c, m, w).empty();
}

}  // namespace qimbo::rules
