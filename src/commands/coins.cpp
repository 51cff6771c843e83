#include "commands/handlers.h"
#include "net/reconnect.h"
#include "shell/client.h"

namespace qimbo::commands {

// The reconnect answer and coin changes.

void HandleReconnectStatus(Client& c, net::CommandRecord&) {
  net::OnReconnectStatus(c);
}

void HandleOwnCoinsDelta(Client&, net::CommandRecord&) {}

void HandlePlayerCoinsDelta(Client&, net::CommandRecord&) {}

}  // namespace qimbo::commands
