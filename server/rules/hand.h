// A seat's hand and win detection with wild tiles. A wild tile (混) stands for any tile in a winning shape;
// the indicator's copies are ordinary tiles.
#pragma once

#include <cstdint>
#include <vector>

#include "model/hand_solver.h"
#include "server/rules/tiles.h"

namespace qimbo::rules {

enum class MeldKind : std::uint8_t {
  Chow,             // a run of three: two held tiles and the discard of the seat before
  Pung,             // three equal tiles, one from a discard
  KongWithDiscard,  // three equal concealed tiles and the same discard (claim code 16)
  ConcealedKong,    // four equal concealed tiles (claim code 32)
  AddedKong,        // a drawn tile added to an own pung (claim code 64)
  WindSet,          // east, south, west and north laid out in the opening turns (code 32, 风头杠)
  DragonSet,        // red, green and white laid out in the opening turns (code 32, 中发白)
};

bool IsKong(MeldKind kind);  // every kind but chow and pung: each is paid as a kong
int MeldTileCount(MeldKind kind);

struct Meld {
  MeldKind kind = MeldKind::Pung;
  Tile tile = kNoTile;  // the equal tile; the lowest of a chow; kEast / kRed for the sets
  int fromSeat = -1;    // seat whose discard completed it (chow, pung, kong with a discard), else -1
};

struct SeatHand {
  std::vector<Tile> concealed;  // unordered
  std::vector<Meld> melds;      // in the order they were made
  int stageCount = 0;           // 上台 declarations made (T)
  bool blast = false;           // 独暴 declared (S)
  bool locked = false;          // after 上台 or 独暴 only the tile just drawn may be discarded
  Tile lastDrawn = kNoTile;     // the tile drawn this turn (kNoTile when the turn came from a claim)
  int discardsMade = 0;         // own discards so far (stage and blast discards included)
  std::vector<Tile>
      openingDraws;  // tiles drawn after an opening set, while sets are still open: never in a set
};

// Win detection is the table's own rule, shared with the client (its waits and hints must agree with what
// the table lets a seat win with): the concealed tiles (3 * (4 - meldsLaid) + 2 of them) win when they form
// the missing melds and a pair, or seven pairs with no meld laid; wild tiles stand for any tile.
using model::FormsMelds;
using model::IsReady;
using model::IsSevenPairs;
using model::IsWinningHand;
using model::WaitingTiles;
using model::WinningReadings;
using Group = model::WinGroup;
using Reading = model::WinReading;

// Removes one tile of that code; false when none is held.
bool RemoveTile(std::vector<Tile>& tiles, Tile t);
int CountOf(const std::vector<Tile>& tiles, Tile t);

}  // namespace qimbo::rules
