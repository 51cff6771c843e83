#pragma once

#include <array>
#include <cstdint>

#include "state/table_state.h"

namespace qimbo {
struct Client;
}

namespace qimbo::model {

// A seat's discard as the server confirms it (player mode): remembered as the last discard, spoken, and for
// another seat taken from the end of its hand and shown face up in the middle of the table, where a claim can
// still take it.
void ApplyDiscard(Client& c, std::uint8_t seat, int tile);

// Takes the own tile of `slot` out of the run and shows it face up in the middle of the table at the discard
// size (from its hand size when `fromHandSize`, a move the eye follows), behind the other tiles; the run
// closes over the gap and is sorted again. Returns the slot as it was (empty for a slot outside the run).
TileSlot TakeOutOwnTile(Client& c, int slot, bool fromHandSize);

// Tiles from the wall into a seat's hand (player mode): n = 4 for a group of the deal, n = 1 for a draw,
// whose tile is tiles[3]. Only the own seat's codes are real. The previous discard is laid into its pen
// first, since nobody claimed it. A hand never grows past slot 18; tiles that would not fit are not taken.
void GiveTiles(Client& c, std::uint8_t seat, int n, const std::array<std::int16_t, 4>& tiles);

}  // namespace qimbo::model
