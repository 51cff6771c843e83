#include "commands/handlers.h"
#include "net/transport.h"
#include "shell/client.h"

namespace qimbo::commands {

// The end of a hand: each seat's result, the revealed hands and the scoring details.

void HandleHandResult(Client& c, net::CommandRecord&) {
  // While the result is on screen a player leaving waits, and so do the item component's frames of the
  // result.
  c.link.deferPlayerLeft = true;
  net::HoldItemFrames(c);
  net::SetKeepAlive(c, true);
}

void HandleHandReveal(Client&, net::CommandRecord&) {}

void HandleScoreDetail(Client&, net::CommandRecord&) {}

}  // namespace qimbo::commands
