#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qimbo::results {

// The scoring detail of a hand: 53 rows, one column per table position, filled from the four seats' detail
// frames. Row 0 is the seat's base stake, row 1 the currency flag, rows 2-52 the detail bytes 16-66 (row r
// holds byte r + 14).
inline constexpr int kScoreRows = 53;
using ScoreRows = std::array<std::array<std::int32_t, 4>, kScoreRows>;  // [row][position]

// Rows of the scoring detail read by the payment lines and the settlement sheet.
enum ScoreRow : int {
  kRowStake = 0,
  kRowCurrency = 1,
  kRowPatternA = 3,
  kRowPatternB = 4,
  kRowPatternC = 5,
  kRowPatternD = 6,
  kRowStages = 7,
  kRowBlast = 8,
  kRowOutcome = 17,
  kRowMultiplierHigh = 18,
  kRowMultiplierLow = 19,
  kRowChangeFirst = 22,  // coin change, least significant byte first, rows 22-29
  kRowChangeSign = 30,
  kRowLevelFirst = 31,  // new level name, rows 31-46
  kRowLevelEnd = 47,
  kRowDoubleKong = 51,
};

// What the end of a hand leaves behind for the settlement sheet.
struct ResultState {
  ScoreRows ScoreTable{};
  std::int16_t ScoreFramesSeen = 0;          // detail frames of this hand so far, 0-3
  bool SettlementPending = false;            // all four details are in: the sheet is due
  std::array<std::uint8_t, 4> CapReached{};  // the seat's result hit the cap (kept only at wealth tables)
  std::uint8_t WinnerPercent = 0;
  std::string WinnerNote;  // may hold characters of code 0: the sheet shows the text up to the first one
  std::array<double, 4> HandChange{};  // the coins each seat won or lost this hand, as the sheet settled them
};

}  // namespace qimbo::results
