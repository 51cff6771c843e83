#include "actions/robot_mode.h"

#include "state/client.h"

namespace qimbo::actions {

void SetRobotMode(Client& c, bool on) {
  c.shell.RobotMode = on;
  c.table.CountdownReset = on ? 0 : 8;
}

}  // namespace qimbo::actions
