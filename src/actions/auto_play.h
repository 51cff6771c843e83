#pragma once

namespace qimbo {
struct Client;
}

namespace qimbo::actions {

// The turn countdown ran out on the own decision: play for the player (pass, or discard the drawn tile).
void AutoPlay(Client& c);
// The same while the player has switched on robot mode.
void RobotPlay(Client& c);

}  // namespace qimbo::actions
