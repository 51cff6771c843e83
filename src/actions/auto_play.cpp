#include "actions/auto_play.h"

#include "shell/client.h"

namespace qimbo::actions {

// Playing for the player arrives with the claim buttons and the robot; until then a time-out only hides the
// countdown.
void AutoPlay(Client&) {}
void RobotPlay(Client&) {}

}  // namespace qimbo::actions
