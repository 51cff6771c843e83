#include "server/rules/hand_engine.h"

namespace qimbo::rules {

HandSetup MakeHandSetup(int dealer, Rng& rng) {
  HandSetup s;
  s.dealer = dealer & 3;
  s.tiles = ShuffledTiles(rng);
  s.dice = RollHandDice(rng);
  return s;
}

HandEngine::HandEngine(const HandSetup& setup)
    : setup_(setup), wall_(setup.tiles, setup.dealer, setup.dice) {}
bool HandEngine::Act(int, const TurnAction&) {
  return false;
}
bool HandEngine::Answer(int, const ClaimAction&) {
  return false;
}

}  // namespace qimbo::rules
