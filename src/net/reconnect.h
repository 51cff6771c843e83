#pragma once

namespace qimbo {
struct Client;
}

namespace qimbo::net {

// Every 2 s after the login request went out: a lost link starts the reconnect when that is allowed.
void LinkWatch(Client& c);

// Command 29, the server's answer to a reconnect request.
void OnReconnectStatus(Client& c);

}  // namespace qimbo::net
