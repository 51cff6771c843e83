#include "commands/handlers.h"
#include "shell/client.h"

namespace qimbo::commands {

// A seat's chow, pung, kong, win announcement or pass.
void HandleClaimApplied(Client&, net::CommandRecord&) {}

}  // namespace qimbo::commands
