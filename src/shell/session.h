#pragma once

#include <cstdint>

namespace qimbo {
struct Client;
}

namespace qimbo::shell {

// Switches off every stage of the heartbeat and zeroes its counters.
void StopAllStages(Client& c);

// Returns the client to its idle state after leaving the table: heartbeat and keep-alive off, the link closed
// (waiting, with events running, until the socket is no longer connected), and nothing of the old table left:
// no players' panels or profiles, no boards, prompts, bubbles, chat, wild tile or wealth, the window
// minimised and the item component's game ended. Callers follow it with the leave reset of the table.
void ResetSession(Client& c);

// The hall's requests: status query (1125), leave (771), leave now (1024) and connect again (22).
void HandleHallRequest(Client& c, std::uint32_t message);

// Tells the server the player leaves (a leave frame sent straight on the socket), stops the heartbeat and
// forgets a random seat change under way.
void LeaveTable(Client& c);

// The table window closes for good: the hall is no longer listened to, sound stops, the item component ends
// its game for good, and the program ends.
void UnloadMainWindow(Client& c);

// The boss key F1 (the old system's key code 112).
inline constexpr int kBossKey = 112;

// The boss key: the table hides at once with the windows over it, and the hall comes forward. On the table
// itself (and when the player keeps timing out) it also closes the boards, the sound settings and the exit
// dialog, tells the item component of the key, and sets every later turn to time out at once, so the game
// plays itself while the player is away.
void ApplyBossKey(Client& c, bool onTable, bool tellItems = true);

// The item component hears of keys F1-F6 (112-117), of F2-F6 only while the chat input does not have the
// keyboard; other keys are not its.
void TellItemsOfKey(Client& c, int key, bool chatHasFocus);

// Keys F1-F6 (112-117) on the table window itself, as the hide button also sends F1: the item component is
// told of each (of F2-F6 only while the chat input does not have the keyboard), and F1 is the boss key of
// the window, which leaves the turn time alone.
void OnMainWindowKey(Client& c, int key, bool chatHasFocus);

// The hide button: the table window minimised and every window over it hidden, then F1 on the window.
void HideTable(Client& c);

// The table window was minimised or brought back (by the player through the desktop, or by the game). Back
// on the screen it lowers the boss flag, so the player's turns get their time again, and sends the hall to
// the background.
void OnMainWindowResized(Client& c, bool minimized);

}  // namespace qimbo::shell
