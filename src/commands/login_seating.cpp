#include "commands/handlers.h"
#include "net/transport.h"
#include "shell/client.h"

namespace qimbo::commands {

// Login and seating: the login reply, seat names, player profiles, ready marks and the table's status.

void HandleSeatNames(Client&, net::CommandRecord&) {}

void HandleTableStatus(Client&, net::CommandRecord&) {}

void HandleLoginResult(Client& c, net::CommandRecord&) {
  // A (re)login starts clean: nothing of an earlier table's result is held back any more.
  c.link.loginPending = false;
  c.link.deferPlayerLeft = false;
  net::DropItemFrameHolds(c);
}

void HandlePlayerInfo(Client&, net::CommandRecord&) {}

void HandlePlayerReady(Client&, net::CommandRecord&) {}

}  // namespace qimbo::commands
