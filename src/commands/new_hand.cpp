#include "commands/handlers.h"
#include "net/transport.h"
#include "shell/client.h"

namespace qimbo::commands {

// A new hand: dice, dealer, the wall, the wild tile and the deal.

void HandleHandStart(Client& c, net::CommandRecord&) {
  // The previous hand's result has been seen: players may leave again, and the item frames held back during
  // the result go out now.
  c.link.deferPlayerLeft = false;
  net::SetKeepAlive(c, false);
  net::ReleaseHeldFrames(c);
}

void HandleWildTileReveal(Client&, net::CommandRecord&) {}

void HandleDealTiles(Client&, net::CommandRecord&) {}

}  // namespace qimbo::commands
