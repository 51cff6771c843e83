#include "commands/handlers.h"
#include "shell/client.h"

namespace qimbo::commands {

// A watcher joining a hand in progress: the table snapshot.

void HandleSeatSnapshot(Client&, net::CommandRecord&) {}

void HandleWatchStart(Client&, net::CommandRecord&) {}

}  // namespace qimbo::commands
