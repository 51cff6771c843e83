#pragma once

#include <cstdint>

namespace qimbo {
struct Client;
}

namespace qimbo::shell {

// Switches off every stage of the heartbeat and zeroes its counters.
void StopAllStages(Client& c);

// Returns the client to its idle state after leaving the table: heartbeat and keep-alive off, the link closed
// (waiting, with events running, until the socket is no longer connected), the ticker lines emptied.
void ResetSession(Client& c);

// The hall's requests: status query (1125), leave (771), leave now (1024) and connect again (22).
void HandleHallRequest(Client& c, std::uint32_t message);

}  // namespace qimbo::shell

namespace qimbo::shell {

// Tells the server the player leaves (a leave frame sent straight on the socket) and stops the heartbeat.
void LeaveTable(Client& c);

// The table window closes for good: the hall is no longer listened to, sound stops, the item component ends
// its game for good, and the program ends.
void UnloadMainWindow(Client& c);

// The boss key: the table hides at once. On the table itself it also sets every later turn to time out at
// once.
void ApplyBossKey(Client& c, bool onTable);

}  // namespace qimbo::shell
