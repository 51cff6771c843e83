#include "commands/handlers.h"
#include "shell/client.h"

namespace qimbo::commands {

// The dealer challenge before a hand and the vote on kong payments in a drawn hand.

void HandleDealerChallenge(Client&, net::CommandRecord&) {}

void HandleDrawKongVote(Client&, net::CommandRecord&) {}

}  // namespace qimbo::commands
