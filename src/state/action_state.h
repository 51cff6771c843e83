#pragma once

#include <cstdint>

namespace qimbo::actions {

// What the player's actions keep between clicks: the hover highlights of the challenge and vote pictures, the
// start button's first-use flag, the robot's patience with a win, the pointer shape the window shows, and
// what the keyboard has picked on the table.
struct ActionState {
  std::int16_t ChallengeStage = 0;  // dealer-challenge prompts this hand: 1 first, 2 second
  std::int16_t OptionHover = 0;     // operZ button shown highlighted, index + 1; 0 none
  std::int16_t VoteHoverYes = -1;   // 0 while imgHuangGang is shown highlighted, -1 plain
  std::int16_t VoteHoverNo = -1;    // 0 while imgBuHuangGang is shown highlighted, -1 plain
  bool FreshStart = true;           // the start button has not been used since start-up or a session reset
  std::int16_t RobotWinDelay = 0;   // robot calls that saw a win offer this hand
  bool PointerHand = false;         // the pointer is over a tile that may be discarded
  std::int16_t KeyTile = -1;        // the own tile sprite the arrow keys picked, -1 none
  std::int16_t KeyButton = -1;      // the main button AnNiu(i) the Tab key highlighted, -1 none
};

}  // namespace qimbo::actions
