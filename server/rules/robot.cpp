#include "server/rules/robot.h"

namespace qimbo::rules {

TurnAction Robot::DecideTurn(const HandEngine&, int) {
  return {};
}
ClaimAction Robot::DecideClaim(const HandEngine&, int) {
  return {};
}
int ShapeScore(const std::vector<Tile>&, Tile, bool) {
  return 0;
}

}  // namespace qimbo::rules
