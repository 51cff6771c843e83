#pragma once

namespace qimbo {
struct Client;
}

namespace qimbo::net {

// Every 2 s after the login request went out: a lost link starts the reconnect when that is allowed. A player
// who loses the connection in the middle of a game must not lose the game.
void LinkWatch(Client& c);

// The reconnect controller: a first attempt 3 s after the loss, then one every 3 s, 21 in all.
void StartReconnect(Client& c);
// The player has left the table, or the hall makes a fresh connection: no more attempts.
void StopReconnect(Client& c);
// True from the loss being noticed until an attempt has the game server's link standing again.
bool ReconnectRunning(const Client& c);
void ReconnectStartTick(Client& c);
void ReconnectAttemptTick(Client& c);

// One attempt: the login request becomes the reconnect request (echo pair and ticket) and the link is made
// anew. The rings keep what they hold, so frames queued while the link was down go out afterwards.
void StartReconnectAttempt(Client& c);

// Command 29, the server's answer to a reconnect request.
void OnReconnectStatus(Client& c);

}  // namespace qimbo::net
