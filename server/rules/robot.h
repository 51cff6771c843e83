// Robot players of the reference server: they take a seat's decision from what the seat may see (its own
// hand, the discards, the melds, the wild and indicator tiles). Deterministic for a given seed. Robots always
// declare a win when one is offered.
#pragma once

#include <cstdint>

#include "server/rules/hand_engine.h"
#include "server/rules/random.h"

namespace qimbo::rules {

enum class RobotLevel : std::uint8_t {
  Random = 0,  // a random legal action (a win is always taken)
  Greedy = 1,  // keeps the tiles that form melds and pairs, takes pungs and kongs that help
  Wild = 2,    // as Greedy, and plays the wild tile: keeps it, takes the declarations when ready
};

class Robot {
 public:
  Robot(RobotLevel level, std::uint64_t seed) : level_(level), rng_(seed) {}
  TurnAction DecideTurn(const HandEngine& engine, int seat);
  ClaimAction DecideClaim(const HandEngine& engine, int seat);
  RobotLevel Level() const { return level_; }

 private:
  RobotLevel level_;
  Rng rng_;
};

// A shape score of concealed tiles (higher is better): melds, pairs and near-melds; wild tiles count as
// helpers when `wildAware`.
int ShapeScore(const std::vector<Tile>& concealed, Tile wild, bool wildAware);

}  // namespace qimbo::rules
