#include "commands/handlers.h"
#include "shell/client.h"

namespace qimbo::commands {

// Players leaving and the end of the game.

void HandlePlayerLeft(Client&, net::CommandRecord&) {}

void HandleGameOver(Client&, net::CommandRecord&) {}

}  // namespace qimbo::commands
