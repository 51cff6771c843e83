#include "actions/robot_mode.h"

#include "state/client.h"

namespace qimbo::actions {

void SetRobotMode(Client& c, bool on) {
  c.shell.RobotMode = on;
  c.table.CountdownReset = on ? 0 : 8;
  if (!on) c.shell.robotFromStart = false;  // the player has taken the seat back
}

void SeatRobotFromStart(Client& c) {
  c.shell.robotFromStart = true;
  SetRobotMode(c, true);
}

}  // namespace qimbo::actions
