#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qimbo::aids {

// Which of the player's aids are shown. They sit on top of the table the server's frames draw and never
// change it; every one can be switched off.
struct AidSwitches {
  bool waits = true;        // the tiles a ready hand waits on, and what each discard would leave
  bool wallCount = true;    // the tiles the front of the wall can still give
  bool lastDiscard = true;  // a mark over the newest discard
  bool wildMarks = true;    // 混 on every wild tile of the own hand and melds
  bool winBanner = true;    // who won, and how, from the reveal until the sheet
};

struct AidsState {
  AidSwitches on;
  // The table's size on the screen, chosen in the same window: 0 as large as the screen has room for, else
  // a percentage of its design size (one of kTableScales). The table is laid out as designed either way;
  // only the window that draws it grows.
  int tableScale = 0;
  // The scene's revision when the aids were last brought in line with the table (after their own changes),
  // so a tick that changed nothing costs one comparison.
  unsigned long long seenRevision = ~0ULL;
  // The own tile under the pointer while the player must discard (its sprite), -1 none: its hint shows.
  std::int16_t hoveredSprite = -1;
  std::int16_t shownHoverSprite = -1;
  // The newest discard as it was laid: its mark goes once the tile leaves that place.
  std::int16_t markedSprite = -1;
  double markedX = 0, markedY = 0;
  // The banner of the hand's end: its text, and whether the sheet has replaced it already.
  std::string bannerText;
  bool bannerDone = false;
  bool bannerAwaitsTile = false;  // another seat won on its own draw: its tile shows once its hand opens
  // The solver's last answer and the hand it was for: most frames leave the own hand as it was.
  std::vector<std::uint8_t> solvedHand;
  int solvedMelds = -1;
  std::uint8_t solvedWild = 0;
  std::vector<std::uint8_t> waits;
  std::vector<std::pair<std::uint8_t, std::vector<std::uint8_t>>> hints;  // discard, the waits it leaves
};

}  // namespace qimbo::aids
