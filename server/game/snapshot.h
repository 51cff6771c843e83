#pragma once

// The table of a hand in progress as a watcher who joins it gets it (one seat-snapshot frame per seat), and
// as the server's log writes it in one line, so that a test can hold a watcher's picture against the table.

#include <cstdint>
#include <string>

#include "net/command_frame.h"
#include "server/rules/hand_engine.h"

namespace qimbo::game {

// A player's user number in the profile frames. The table's players have no accounts behind them, so the
// number names the place: 1000 x (table + 1) + seat + 1 (table 0 seat 2 is user 1003). A watcher gives it
// to follow the game from that seat.
std::int64_t UserNumber(int table, int seat);

// Command 40 for `seat`: its discard count (detail), the tiles drawn from the front of the wall (value[1])
// and 135 less the wall slots the back end has given (value[3]); then 24 (kind, tile) pairs, the meld tiles
// first with the meld's slot state in the kind's low nibble (0x22 chow, 0x23 pung, 0x24 kong with a discard,
// 0x25 concealed kong or opening set, 0x26 added kong), then the concealed tiles (0x10); bytes 64-87 the
// first 24 tiles of the pen in the order they were thrown.
net::CommandFrame SeatSnapshot(const rules::HandEngine& engine, int seat);

// "wall W | seat 0 hand H melds M pen P | seat 1 ...": W tiles still standing in the wall (the one turned up
// among them), H concealed tiles, M the melds in the order they were made ("-" none; C chow by its lowest
// tile, P pung, K kong with a discard, X concealed kong, A added kong, W the four winds, D the three
// dragons, each followed by its tile in hex), P the pen's tiles in hex in the order they were thrown.
std::string DescribeHand(const rules::HandEngine& engine);

}  // namespace qimbo::game
