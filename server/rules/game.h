// A game of H hands at one table: the dealer of each hand and the end of the game.
#pragma once

namespace qimbo::rules {

struct GameProgress {
  int handsPlanned = 8;  // H
  int handsPlayed = 0;
  int dealer = 0;
};

// The dealer keeps the deal when he wins or the hand is drawn; otherwise the deal passes to the next seat
// (seat + 1 mod 4).
int NextDealer(int dealer, int winner);
// Records a finished hand: counts it and moves the deal. Returns true when the game is over (H hands played).
bool FinishHand(GameProgress& game, int winner);
bool GameOver(const GameProgress& game);

}  // namespace qimbo::rules
