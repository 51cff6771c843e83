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

// The dice animation: one throw, or two (the dealer's throws of a new hand). A die of 0 shows as 1.
void RollDice(Client& c, std::array<std::int16_t, 4> dice, int throws);

}  // namespace qimbo::commands
