/*
 * Checks how dice place the break in the wall, how the two ends then use up the tiles, and how the
 * deal moves from hand to hand. The break tests compare computed slots with fixed tables, and the
 * wall test draws from the back end first and then empties the front, so its later figures depend
 * on the earlier draws. Slots run from 0 to 135 and wrap round. Seeded shuffle, wild tile and game
 * length are pinned with exact expected values.
 */
#include <gtest/gtest.h>

#include "server/rules/game.h"
#include "server/rules/wall.h"

namespace qimbo::rules {
namespace {

struct BreakCase {
  const char* name;
  int dealer;
  std::array<int, 4> hand;
  std::array<int, 2> wild;
  // In these rows back is front - 2, and the indicator lies 2 x (sum of wild - 1) slots below
  // back, modulo 136. With back 12 and two sixes that is 12 - 22 = -10, so slot 126.
  int front, back, indicator;
};

class WallBreakTest : public ::testing::TestWithParam<BreakCase> {};

TEST_P(WallBreakTest, CursorsAsTheTableComputesThem) {
  const BreakCase& c = GetParam();
  HandDice d;
  d.hand = c.hand;
  d.wild = c.wild;
  const WallBreak b = ComputeWallBreak(c.dealer, d);
  EXPECT_EQ(b.frontCursor, c.front);
  EXPECT_EQ(b.replacementCursor, c.back);
  EXPECT_EQ(b.indicatorSlot, c.indicator);
}

// Seen from seat 0, a dealer at seat s sits at table position (0 - s) mod 4.
const BreakCase kBreakCases[] = {
    {"DealerOwnSeat", 0, {3, 4, 2, 5}, {1, 1}, 96, 94, 92},
    {"DealerOnTheRightDoubleSixes", 1, {6, 6, 6, 6}, {6, 6}, 48, 46, 24},
    {"DealerOnTheLeft", 2, {1, 1, 1, 1}, {6, 6}, 42, 40, 18},
    {"IndicatorWrapsBelowSlotZero", 0, {1, 4, 1, 1}, {6, 6}, 14, 12, 126},
};

// The row's name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Dice, WallBreakTest, ::testing::ValuesIn(kBreakCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WallBreakTest, EverySeatSeesTheSamePlaceShiftedBySides) {
  HandDice d;
  d.hand = {2, 3, 4, 1};
  d.wild = {3, 2};
  for (int dealer = 0; dealer < 4; ++dealer) {
    const WallBreak seen0 = ComputeWallBreak(dealer, d);
    for (int viewer = 0; viewer < 4; ++viewer) {
      // A client at seat `viewer` computes as a client at seat 0 would for the dealer (dealer - viewer).
      const WallBreak own = ComputeWallBreak((dealer - viewer + 4) % 4, d);
      EXPECT_EQ(WallSlotForSeat(seen0.frontCursor, viewer), own.frontCursor);
      EXPECT_EQ(WallSlotForSeat(seen0.indicatorSlot, viewer), own.indicatorSlot);
    }
  }
}

// A stack is an even slot and the odd one after it. From an odd slot the step is 3 back, to the
// even slot of the stack before: 1 - 3 = -2 wraps to 134.
TEST(WallTest, ReplacementDrawsTakeBothTilesOfAStackThenStepBack) {
  EXPECT_EQ(NextReplacementSlot(40), 41);
  EXPECT_EQ(NextReplacementSlot(41), 38);
  EXPECT_EQ(NextReplacementSlot(1), 134);
}

TEST(WallTest, ReplacementsSkipTheIndicatorAndTheFrontStopsAtIt) {
  std::array<Tile, kWallSize> tiles{};
  for (int i = 0; i < kWallSize; ++i) tiles[static_cast<std::size_t>(i)] = KindTile(i / 4);
  HandDice d;
  d.hand = {3, 4, 2, 5};
  d.wild = {1, 1};  // front 96, back 94, indicator 92
  Wall w(tiles, 0, d);
  EXPECT_EQ(w.FrontRemaining(), 132);  // 96 round to 91: 93-95 lie behind the indicator
  EXPECT_EQ(w.IndicatorTile(), tiles[92]);
  EXPECT_EQ(w.WildTile(), WildFromIndicator(tiles[92]));
  int slot = -1;
  w.DrawReplacement(&slot);
  EXPECT_EQ(slot, 94);
  w.DrawReplacement(&slot);
  EXPECT_EQ(slot, 95);
  w.DrawReplacement(&slot);
  EXPECT_EQ(slot, 93);  // 92 is the indicator: its stack's other tile comes next
  // Slots 94, 95 and 93 lie outside the front's run from 96 round to 91, so taking them costs the
  // front nothing.
  EXPECT_EQ(w.FrontRemaining(), 132);
  w.DrawReplacement(&slot);
  EXPECT_EQ(slot, 90);
  // What is left is 96 to 135 (40 slots) and 0 to 89 (90 slots).
  EXPECT_EQ(w.FrontRemaining(), 130);  // the back end's first slot below the indicator stops the front
  int draws = 0;
  while (w.DrawFront(&slot) != kNoTile) ++draws;
  EXPECT_EQ(slot, 89);  // the front ran into the tiles the back end had taken
  EXPECT_EQ(draws, 130);
  EXPECT_EQ(w.FrontRemaining(), 0);
  // 136 slots less 4 replacements, 130 front draws and the indicator.
  EXPECT_EQ(w.Remaining(), 1);  // slot 91; the indicator is never counted
}

// Tiles and dice come from one Rng in this order, so an extra draw or a swap of the two calls
// changes the pinned values.
TEST(WallTest, SeededShuffleIsTheSameOnEveryMachine) {
  Rng rng(20261215);
  const auto t = ShuffledTiles(rng);
  const std::array<Tile, 8> first{0x13, 0x21, 0x23, 0x46, 0x47, 0x82, 0x21, 0x23};
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(t[i], first[i]) << i;
  const HandDice d = RollHandDice(rng);
  EXPECT_EQ(d.hand, (std::array<int, 4>{6, 1, 5, 5}));
  EXPECT_EQ(d.wild, (std::array<int, 2>{4, 6}));
  std::array<int, kKinds> count{};
  for (Tile x : t) ++count[static_cast<std::size_t>(KindIndex(x))];
  for (int c : count) EXPECT_EQ(c, 4);
}

// The successor wraps within its own group: rank 9 to rank 1, north to east among the winds, white
// to red among the dragons.
TEST(TilesTest, WildTileFollowsTheIndicator) {
  EXPECT_EQ(WildFromIndicator(0x29), 0x21);
  EXPECT_EQ(WildFromIndicator(0x84), 0x85);
  EXPECT_EQ(WildFromIndicator(kNorth), kEast);
  EXPECT_EQ(WildFromIndicator(kWest), kNorth);
  EXPECT_EQ(WildFromIndicator(kWhite), kRed);
  EXPECT_EQ(WildFromIndicator(kRed), kGreen);
  EXPECT_EQ(WildFromIndicator(0x18), kNoTile);
}

struct RotationCase {
  const char* name;
  // A winner of -1 means a drawn hand.
  int dealer, winner, next;
};

class DealerRotationTest : public ::testing::TestWithParam<RotationCase> {};

// When another seat wins, the deal goes to the seat after the dealer, not to the winner: dealer 1
// with winner 3 gives 2.
TEST_P(DealerRotationTest, NextDealer) {
  EXPECT_EQ(NextDealer(GetParam().dealer, GetParam().winner), GetParam().next);
}

const RotationCase kRotationCases[] = {
    {"DealerWinsAndKeepsTheDeal", 2, 2, 2},
    {"DrawnHandKeepsTheDeal", 1, -1, 1},
    {"OtherWinnerPassesItOn", 1, 3, 2},
    {"WrapsAfterSeatThree", 3, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Hands, DealerRotationTest, ::testing::ValuesIn(kRotationCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A drawn hand keeps the dealer but still counts towards the planned three.
TEST(GameTest, EndsAfterThePlannedHands) {
  GameProgress g;
  g.handsPlanned = 3;
  g.dealer = 0;
  EXPECT_FALSE(FinishHand(g, 1));
  EXPECT_EQ(g.dealer, 1);
  EXPECT_FALSE(FinishHand(g, -1));
  EXPECT_EQ(g.dealer, 1);
  EXPECT_TRUE(FinishHand(g, 1));
  EXPECT_TRUE(GameOver(g));
}

}  // namespace
}  // namespace qimbo::rules
