/*
 * Counts finished hands and passes the deal round the four seats; FinishHand does both, then
 * reports whether the planned number is reached.
 */
#include "server/rules/game.h"

namespace qimbo::rules {

int NextDealer(int dealer, int winner) {
  // A negative winner stands for a drawn hand.
  if (winner < 0 || winner == dealer) return dealer & 3;
  return (dealer + 1) & 3;
}

bool FinishHand(GameProgress& game, int winner) {
  ++game.handsPlayed;
  game.dealer = NextDealer(game.dealer, winner);
  return GameOver(game);
}

bool GameOver(const GameProgress& game) {
  return game.handsPlayed >= game.handsPlanned;
}

}  // namespace qimbo::rules
