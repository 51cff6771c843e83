#pragma once

#include <cstdint>

namespace qimbo {
struct Client;
}

namespace qimbo::commands {

// The seating animation: four tiles face down in the middle of the table, one of them turns up the own wind,
// then all four go.
void DrawSeatTiles(Client& c, int ownSeatNumber);

// The compass rose for the own seat's wind (an unseated client counts as seat 0).
void ShowCompass(Client& c);

// The smallest wealth value above 0 among the seats, 0 when none has one.
std::int32_t MinPositiveWealth(const Client& c);

// Voices for the four players: each man and each woman gets a voice of their own while there are voices left.
void AssignVoices(Client& c);

}  // namespace qimbo::commands
