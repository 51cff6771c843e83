#include "commands/handlers.h"
#include "shell/client.h"

namespace qimbo::commands {

// Turns: whose turn it is, draws and discards.

void HandleTileDiscarded(Client&, net::CommandRecord&) {}

void HandleTileDrawn(Client&, net::CommandRecord&) {}

void HandleTurnPrompt(Client&, net::CommandRecord&) {}

}  // namespace qimbo::commands
