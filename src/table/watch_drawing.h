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

// A watcher joining a hand in progress, after the four seat snapshots: each position's discards so far laid
// face down into its pen, from the next snapshot sprites on (the sprites from the wall's front, counted by
// SnapshotTaken), until the count passes the snapshot's front count.
void WatchRebuildDiscards(Client& c);

}  // namespace qimbo::table
