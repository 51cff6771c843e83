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

// Command 40 for `seat`: its discard count (detail), the front count (value[1]: every tile taken from the
// wall so far, plus one) and the tail count (value[3]: 135 less the wall slots the back end has given); then
// 24 (kind, tile) pairs, its meld tiles (kind 0x20) and its concealed tiles (0x10); nothing else.
net::CommandFrame SeatSnapshot(const rules::HandEngine& engine, int seat);

// "wall W | seat 0 hand H melds M pen P | seat 1 ...": W tiles still standing in the wall (the one turned up
// among them), H concealed tiles, M the melds in the order they were made ("-" none; C chow by its lowest
// tile, P pung, K kong with a discard, X concealed kong, A added kong, W the four winds, D the three
// dragons, each followed by its tile in hex), P the pen's tiles in hex in the order they were thrown.
std::string DescribeHand(const rules::HandEngine& engine);

}  // namespace qimbo::game
