#pragma once

#include <array>
#include <cstdint>

namespace qimbo {
struct Client;
}

namespace qimbo::table {

// A watching client draws every hand as backs, the watched seat's too, and lays discards straight into the
// pens.

// Tiles from the wall into a seat's hand: count 4 for the deal, 1 for a draw (after a kong from the back
// end).
void WatchGiveTiles(Client& c, std::uint8_t seat, int count, const std::array<std::int16_t, 4>& tiles);

// A seat's discard: the last tile of its hand turns face up and goes into its pen (after a one-second look in
// the middle of the table once the watcher's table has been rebuilt).
void WatchDiscard(Client& c, std::uint8_t seat, int tile, int sprite);

// The wall sprites a watcher's snapshot hands out, in the order the hand in progress took them from the wall:
// first the tiles drawn from the front (from the break on), then those the back end gave for kongs (upper
// tile, lower tile, the stack before ...). So the sprites in hands, melds and pens are exactly the ones
// missing from the wall, and none is handed out twice.
struct SnapshotSprites {
  int front = 0;       // the first sprite drawn from the front
  int frontCount = 0;  // tiles drawn from the front
  int back = 0;        // the first sprite the back end gave
  int backCount = 0;   // tiles the back end gave
  int taken = 0;       // handed out so far
  int nextBack = 0;
  // The next sprite, or -1 once the hand has taken no more tiles from the wall.
  int Next();
};

// A watcher joining a hand in progress: one concealed tile (a back) put into the next free slot of position
// p's run, where a deal would have put it. False (and nothing written) when the run is full or the sprite is
// no sprite.
bool AddWatchedHandTile(Client& c, int p, int sprite, int tile);

// The discards each position has made so far, laid into the pens in order as the discards were: the face of
// the tile when the snapshot names it, face down otherwise. Stops when the sprites run out.
using SnapshotDiscardTiles = std::array<std::array<std::uint8_t, 24>, 4>;
void WatchRebuildDiscards(Client& c, const std::array<int, 4>& discards, const SnapshotDiscardTiles& tiles,
                          SnapshotSprites& sprites);

}  // namespace qimbo::table
