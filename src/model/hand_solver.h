// Which tiles win a hand at this table, where the wild tile (混) stands for any tile in a winning shape.
//
// One place for the rule: the table's own aids (waits, discard hints) and the reference server's rules engine
// both ask these functions, so what the client tells a player is ready is what the table lets her win with.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "model/tiles.h"

namespace qimbo::model {

inline constexpr int kTileKinds = 34;  // seven honours and nine ranks of each of the three suits

// Dense index 0..33 of a real tile (honours 0-6, bamboo 7-15, characters 16-24, dots 25-33); -1 otherwise.
int KindIndex(TileCode tile);
// The tile of a dense index; 0 outside 0..33.
TileCode KindTile(int index);
inline bool IsTileKind(TileCode tile) {
  return KindIndex(tile) >= 0;
}

// Copies of each kind, by dense index.
using KindCounts = std::array<std::uint8_t, kTileKinds>;

// One group of a winning reading: the tiles it stands for and which of its places wild tiles fill.
struct WinGroup {
  enum Kind : std::uint8_t { Pair, Pung, Chow } kind = Pair;
  TileCode first = 0;                // the tile the group stands for (the lowest of a run)
  std::uint8_t wildMask = 0;         // bit i: place i (tile first + i for a run) is filled by a wild tile
  bool containsWinningTile = false;  // set by whoever knows which tile won (the pattern search)
};
struct WinReading {
  bool sevenPairs = false;
  std::vector<WinGroup> groups;  // the pair first, then the melds; seven pairs: seven pairs
};

// True when the concealed tiles (3 * (4 - meldsLaid) + 2 of them) form the missing melds (pungs or runs of
// one suit) and a pair, or seven pairs when no meld is laid (four equal tiles are two pairs). `wild` 0 means
// the hand has no wild tile.
bool IsWinningHand(const std::vector<TileCode>& concealed, int meldsLaid, TileCode wild);
bool IsSevenPairs(const std::vector<TileCode>& concealed, TileCode wild);
// True when the tiles (3 * melds of them) form exactly `melds` melds.
bool FormsMelds(const std::vector<TileCode>& tiles, int melds, TileCode wild);
// Every reading of a winning hand (duplicates possible, at most a few hundred); empty when it does not win.
std::vector<WinReading> WinningReadings(const std::vector<TileCode>& concealed, int meldsLaid, TileCode wild);

// The kinds, in dense order, that complete a hand of 3 * (4 - meldsLaid) + 1 concealed tiles; empty when the
// hand is not ready. A drawn or discarded wild tile is wild, so the wild kind is among the waits of every
// ready hand.
std::vector<TileCode> WaitingTiles(const std::vector<TileCode>& concealed, int meldsLaid, TileCode wild);
bool IsReady(const std::vector<TileCode>& concealed, int meldsLaid, TileCode wild);

// For a hand that must discard (3 * (4 - meldsLaid) + 2 tiles): each distinct tile whose discard leaves a
// ready hand, in the hand's first-seen order, with the waits it leaves.
struct DiscardHint {
  TileCode discard = 0;
  std::vector<TileCode> waits;
};
std::vector<DiscardHint> DiscardHints(const std::vector<TileCode>& concealed, int meldsLaid, TileCode wild);

// Copies of each kind the player has not seen: four of each less every tile in `seen` (own hand, every pen,
// every laid meld, the face-up indicator), never below 0.
KindCounts UnseenCopies(const std::vector<TileCode>& seen);

}  // namespace qimbo::model
