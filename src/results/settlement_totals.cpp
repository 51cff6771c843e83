/*
 * Turns the raw score rows the server sent for a hand into what the settlement sheet shows and
 * books. The row readers take one seat's column and answer a neutral value for a seat outside 0-3,
 * so no caller needs to check first. Subtotal and CountHand work on numbers already read, such as
 * the result of HandChange. Nothing is kept between calls; only the profile passed to CountHand
 * changes.
 */
#include "results/settlement_totals.h"

#include <array>
#include <cmath>
#include <span>

#include "text/gbk.h"

namespace qimbo::results {

namespace {

constexpr int kChangeBytes = 8;
constexpr int kNegativeSign = 2;
constexpr int kCoinsFlag = 1;

std::uint8_t Byte(const ScoreRows& score, int row, int p) {
  return static_cast<std::uint8_t>(score[static_cast<std::size_t>(row)][static_cast<std::size_t>(p)] & 0xFF);
}

bool ValidColumn(int p) {
  return p >= 0 && p < 4;
}

}  // namespace

double HandChange(const ScoreRows& score, int position) {
  if (!ValidColumn(position)) return 0;
  double magnitude = 0;
  // Starts at the top row because it holds the most significant byte. With 0x27 in row 23, 0x10 in
  // row 22 and the rest 0, the sum goes 0x27 = 39, then 39 * 256 + 16 = 10000. A double holds this
  // exactly up to 2^53.
  for (int row = kRowChangeFirst + kChangeBytes - 1; row >= kRowChangeFirst; --row) {
    magnitude = magnitude * 256 + Byte(score, row, position);
  }
  return score[kRowChangeSign][static_cast<std::size_t>(position)] == kNegativeSign ? -magnitude : magnitude;
}

std::string LevelName(const ScoreRows& score, int position) {
  if (!ValidColumn(position)) return {};
  std::string name;
  for (int row = kRowLevelFirst; row + 1 < kRowLevelEnd; row += 2) {
    const std::uint8_t lead = Byte(score, row, position);
    if (lead == 0) break;
    const std::uint8_t trail = Byte(score, row + 1, position);
    // Each pair is read on its own, so a broken pair never pulls in a byte of the next character.
    const std::array<std::uint8_t, 2> pair{lead, trail};
    // A lead byte whose trail is 0 is converted alone, so the 0 never enters the name.
    name += text::GbkToUtf8(std::span<const std::uint8_t>(pair.data(), trail == 0 ? 1 : 2));
  }
  return name;
}

std::string CurrencyWord(const ScoreRows& score, int position) {
  if (ValidColumn(position) && score[kRowCurrency][static_cast<std::size_t>(position)] == kCoinsFlag)
    return "金币";
  return "金条";
}

std::optional<double> Subtotal(double handScore, const Doublings& d) {
  // A caption of 0 switches its doubling off, which also keeps the divisions below from dividing
  // by zero.
  const bool wealth = d.wealthCaption != 0 && d.wealthValue != 0;
  const bool dice = d.diceCaption != 0 && d.diceDoubling;
  double q = 0;
  if (wealth && dice) {
    q = handScore / d.wealthCaption / d.diceCaption;
  } else if (wealth) {
    q = handScore / d.wealthCaption;
  } else if (dice) {
    q = handScore / d.diceCaption;
  } else {
    return std::nullopt;
  }
  // A total of 10 under a multiplier of 4 gives 2.5 and comes out as 2; 14 gives 3.5 and comes out
  // as 4.
  return std::nearbyint(q);  // the default rounding mode: halves to even
}

void CountHand(model::PlayerProfile& profile, double change, std::int32_t handScore) {
  profile.coins += change;
  if (profile.coins < 0) profile.coins = 0;
  // Judged by the change itself, not by the coins, which may just have been held at 0.
  const bool won = change > 0 || (change == 0 && handScore >= 1);
  if (won) {
    ++profile.wins;
  } else {
    ++profile.losses;
  }
  profile.points += change;
  if (profile.points < 0) profile.points = 1;
}

}  // namespace qimbo::results
