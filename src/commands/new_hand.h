#pragma once

#include <array>
#include <cstdint>

namespace qimbo {
struct Client;
}

namespace qimbo::commands {

// The wall is built stack by stack, face down, at the start of a hand; the hand's kong and draw counters
// start again.
void BuildWall(Client& c);

// The dealer's throws decide where the wall is broken: the side counted from the dealer's table position by
// the first throw, then as many stacks in as both throws together. The back end starts one stack before the
// break.
void BreakWall(Client& c, int dealerPosition, int firstThrow, int bothThrows);

// The indicator panel: the tile turned up and the wild tile of the hand, in the big set (a code that is no
// tile shows a back).
void ShowWildTilePanel(Client& c);

// The dice animation: one throw, or two (the dealer's throws of a new hand). A die of 0 shows as 1.
void RollDice(Client& c, std::array<std::int16_t, 4> dice, int throws);

}  // namespace qimbo::commands
