#pragma once

#include <cstdint>
#include <vector>

namespace qimbo {
struct Client;
}

namespace qimbo::commands {

// The seating animation: four tiles face down in the middle of the table, one of them turns up the own wind,
// then all four go.
void DrawSeatTiles(Client& c, int ownSeatNumber);

// The compass rose for the own seat's wind (an unseated client counts as seat 0).
void ShowCompass(Client& c);

// A player's panel at position p from the stored profile: avatar picture `avatar` (the first one when there
// is no such picture), "[title] nickname", the coins and the level; the score and hero boards take the name
// and the avatar from here.
void ShowPlayerPanel(Client& c, int p, int avatar);

// The dealer's wind as the dealer label shows it.
const char* DealerWindName(std::uint8_t seatBit);

// A watcher's four stored profile frames put every player at the table position seen from the watched
// player's seat (found by the user number of the launch string), mark the dealer and break the wall of the
// hand being joined. Nothing changes when the watched player is not among them.
void RebuildWatchedSeats(Client& c);

// A watcher's snapshot lays a seat's meld tiles in this order: dots first, then characters, bamboo and
// honours, each in rising rank (the first n tiles of the list; the rest stay where they are).
void SortMeldTiles(std::vector<int>& tiles, int n);

// The smallest wealth value above 0 among the seats, 0 when none has one.
std::int32_t MinPositiveWealth(const Client& c);

// Voices for the four players: each man and each woman gets a voice of their own while there are voices left.
void AssignVoices(Client& c);

}  // namespace qimbo::commands
