#pragma once

#include <optional>
#include <string>

#include "state/player_profile.h"
#include "state/result_state.h"

namespace qimbo::results {

// The sums of the settlement sheet, kept apart from its drawing.

// The seat's coin change of the hand: a 64-bit magnitude (rows 22-29, least significant first), negative
// when the sign row says 2. Any other sign value counts as positive.
double HandChange(const ScoreRows& score, int position);

// The seat's new level name: up to eight two-byte characters of code page 936 (rows 31-46), ending at the
// first pair whose lead byte is 0. A name filling all eight pairs ends with the field.
std::string LevelName(const ScoreRows& score, int position);

// The room's currency: "金币" when the flag (row 1) is 1, gold bars "金条" for any other value.
std::string CurrencyWord(const ScoreRows& score, int position);

// The multipliers of the hand as the table shows them.
struct Doublings {
  double wealthCaption = 0;  // the number in the wealth label
  double diceCaption = 0;    // the number in the dice-multiple label
  std::int32_t wealthValue = 0;
  bool diceDoubling = false;
};

// The hand total before the doublings, rounded to the nearest whole number (halves to even); none when no
// doubling applies.
std::optional<double> Subtotal(double handScore, const Doublings& d);

// Applies the hand to the player's record: coins and points move by the change (coins never below 0, points
// never below 1), and the hand counts as a win or a loss (an even hand by the seat's own total: below 1 a
// loss).
void CountHand(model::PlayerProfile& profile, double change, std::int32_t handScore);

}  // namespace qimbo::results
