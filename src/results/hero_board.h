#pragma once

#include <array>
#include <string>
#include <string_view>

namespace qimbo {
struct Client;
}

namespace qimbo::results {

// One finished hand as the hero board lists it.
struct HeroRow {
  int hand = 0;
  std::array<double, 4> change{};     // each position's coin change of the hand
  std::array<std::string, 4> word;    // each position's currency word ("金币" or "金条")
  std::array<double, 4> gameTotal{};  // each position's sum of all changes so far
};

// The settlement adds each finished hand: its number to Num, each position's change to Grade(p), and the
// running totals to sumScore(p).
void AddHeroRow(Client& c, const HeroRow& row);

// A seat's player as the hero board heads its column: name and avatar picture. Set when the profile arrives.
void ShowHeroSeat(Client& c, int position, const std::string& name, int avatarPicture);

// The record button AnNiu(5): opens the score board with the record of the last finished hand (the hero
// board is hidden first), or closes it. The history button AnNiu(6): opens or closes the hero board (the
// score board is hidden first), scrolled to its last hand.
void ToggleScoreBoard(Client& c);
void ToggleHeroBoard(Client& c);

// A click on line `line` of Num or of a Grade list: the same line is selected in all five lists. Lines past
// the last hand do nothing.
void OnHeroListClick(Client& c, int line);
// A double click on line `line` of Num or a Grade list: that hand's sheet (line r is hand r + 1).
void OnHeroListDoubleClick(Client& c, int line);

// Shows the score board, centred over the table, with the sheet `LoadHandRecord` has just filled in. The one
// place where a recorded hand's sheet comes on screen.
void ShowLoadedSheet(Client& c);

// Leaving the table: both boards are emptied and hidden, and the record file deleted.
void ClearBoards(Client& c);

}  // namespace qimbo::results
