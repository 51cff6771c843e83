/*
 * Pins the arithmetic behind a settlement, on bare values without a client. The score table is
 * read by column, one per position, with the rows of a column holding the bytes of its coin
 * change, its sign, currency flag and level name. The remaining tests divide a hand total back to
 * its subtotal and book a hand into a player's profile.
 */
#include <gtest/gtest.h>

#include <string>

#include "results/settlement_totals.h"

namespace qimbo::testing {
namespace {

using results::ScoreRows;

// Stores the int unmasked, so tests can plant values wider than a byte or a negative flag.
void Put(ScoreRows& s, int row, int p, int v) {
  s[static_cast<std::size_t>(row)][static_cast<std::size_t>(p)] = v;
}

struct ChangeCase {
  const char* name;
  // Least significant byte first: 0xE8 + 0x03 * 256 = 232 + 768 = 1000.
  std::array<int, 8> bytes;
  int sign;
  double change;
};

class HandChanges : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(HandChanges, ReadTheMagnitudeAndItsSign) {
  ScoreRows s{};
  for (int i = 0; i < 8; ++i)
    Put(s, results::kRowChangeFirst + i, 2, GetParam().bytes[static_cast<std::size_t>(i)]);
  Put(s, results::kRowChangeSign, 2, GetParam().sign);
  EXPECT_EQ(results::HandChange(s, 2), GetParam().change);
}

// Only sign 2 negates; 0, 1 and 7 leave the magnitude positive. A 1 in the sixth byte is worth
// 256^5 = 1099511627776. 0x1E8 and 0x103 are cut to 0xE8 and 0x03, which gives 1000 again.
INSTANTIATE_TEST_SUITE_P(
    Settlement, HandChanges,
    ::testing::Values(ChangeCase{"Won", {0xE8, 0x03, 0, 0, 0, 0, 0, 0}, 1, 1000},
                      ChangeCase{"Lost", {0xE8, 0x03, 0, 0, 0, 0, 0, 0}, 2, -1000},
                      ChangeCase{"UnknownSignCountsAsWon", {0xE8, 0x03, 0, 0, 0, 0, 0, 0}, 7, 1000},
                      ChangeCase{"HighBytesCount", {0, 0, 0, 0, 0, 1, 0, 0}, 0, 1099511627776.0},
                      ChangeCase{
                          "ValuesAboveAByteKeepTheirLowByte", {0x1E8, 0x103, 0, 0, 0, 0, 0, 0}, 0, 1000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Settlement, HandChangeOfAColumnThatIsNoPositionIsZero) {
  ScoreRows s{};
  // A nonzero change in a real column, so that falling back to column 0 would not pass as zero.
  Put(s, results::kRowChangeFirst, 0, 5);
  EXPECT_EQ(results::HandChange(s, 4), 0);
  EXPECT_EQ(results::HandChange(s, -1), 0);
}

TEST(Settlement, LevelNameEndsAtTheFirstEmptyPairOrWithItsField) {
  ScoreRows s{};
  const int name[] = {0xC4, 0xE3, 0xBA, 0xC3};  // 你好
  for (int i = 0; i < 4; ++i) Put(s, results::kRowLevelFirst + i, 1, name[i]);
  Put(s, results::kRowLevelFirst + 6, 1, 0xC4);  // after the empty pair: not read
  Put(s, results::kRowLevelFirst + 7, 1, 0xE3);
  EXPECT_EQ(results::LevelName(s, 1), "你好");

  // Eight full pairs leave no empty pair to stop at, so the length of the field has to end the
  // name before the 'Z'.
  for (int i = 0; i < 16; i += 2) {
    Put(s, results::kRowLevelFirst + i, 3, 0xC4);
    Put(s, results::kRowLevelFirst + i + 1, 3, 0xE3);
  }
  Put(s, results::kRowLevelEnd, 3, 'Z');  // the row after the field
  EXPECT_EQ(results::LevelName(s, 3), "你你你你你你你你");

  Put(s, results::kRowLevelFirst, 0, 'A');  // a single-byte character with an empty partner
  Put(s, results::kRowLevelFirst + 2, 0, 0xC4);
  Put(s, results::kRowLevelFirst + 3, 0, 0xE3);
  // Only a pair with both bytes zero ends the name; 'A' with a zero partner yields one character
  // and reading goes on.
  EXPECT_EQ(results::LevelName(s, 0), "A你");
  EXPECT_EQ(results::LevelName(s, 2), "");
}

TEST(Settlement, CurrencyWordIsCoinsOnlyForFlagOne) {
  ScoreRows s{};
  Put(s, results::kRowCurrency, 0, 1);
  Put(s, results::kRowCurrency, 1, 2);
  Put(s, results::kRowCurrency, 2, -1);
  EXPECT_EQ(results::CurrencyWord(s, 0), "金币");
  EXPECT_EQ(results::CurrencyWord(s, 1), "金条");
  EXPECT_EQ(results::CurrencyWord(s, 2), "金条");
  // Column 3 was never written, so a flag of 0 also reads as gold bars.
  EXPECT_EQ(results::CurrencyWord(s, 3), "金条");
}

struct SubtotalCase {
  const char* name;
  double handScore;
  // In order: the wealth factor, the dice factor, the wealth switch (nonzero is on) and the dice
  // switch. A factor divides only when its switch is on and it is not zero itself.
  results::Doublings d;
  std::optional<double> q;
};

class Subtotals : public ::testing::TestWithParam<SubtotalCase> {};

TEST_P(Subtotals, DivideOutTheDoublingsAndRoundHalvesToEven) {
  EXPECT_EQ(results::Subtotal(GetParam().handScore, GetParam().d), GetParam().q);
}

// With both on, 150 / (10 * 2) = 7.5 gives 8 and 125 / 20 = 6.25 gives 6. Dice alone makes 13 / 2
// = 6.5, which goes to the even 6 and not up to 7.
INSTANTIATE_TEST_SUITE_P(
    Settlement, Subtotals,
    ::testing::Values(SubtotalCase{"NoDoublingsNoLine", 150, {10, 2, 0, false}, std::nullopt},
                      SubtotalCase{"BothRoundUp", 150, {10, 2, 1, true}, 8},
                      SubtotalCase{"BothRoundDown", 125, {10, 2, 1, true}, 6},
                      SubtotalCase{"DiceHalfToEven", 13, {0, 2, 0, true}, 6},
                      SubtotalCase{"WealthOnly", 150, {10, 2, 1, false}, 15},
                      SubtotalCase{"WealthCaptionZeroLeavesDice", -150, {0, 3, 1, true}, -50},
                      SubtotalCase{"DiceCaptionZeroLeavesWealth", 150, {5, 0, 1, true}, 30}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Settlement, CountingAHandKeepsCoinsAndPointsInRange) {
  model::PlayerProfile p;
  p.coins = 100;
  p.points = 50;
  // Coins stop at 0 (100 - 300) but points stop at 1 (50 - 300).
  results::CountHand(p, -300, -300);
  EXPECT_EQ(p.coins, 0);
  EXPECT_EQ(p.points, 1);
  EXPECT_EQ(p.losses, 1);

  results::CountHand(p, 0, 0);  // an even hand with nothing won is a loss
  EXPECT_EQ(p.losses, 2);
  // With no coins moved, the hand total decides: 5 makes it a win. It is not added to the points,
  // which is why they end at 1 + 40 = 41.
  results::CountHand(p, 0, 5);
  EXPECT_EQ(p.wins, 1);
  results::CountHand(p, 40, 40);
  EXPECT_EQ(p.wins, 2);
  EXPECT_EQ(p.coins, 40);
  EXPECT_EQ(p.points, 41);
}

}  // namespace
}  // namespace qimbo::testing
