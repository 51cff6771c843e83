/*
 * Checks the small conversions for seats, tile codes, tile names and padding, which need no client
 * or table.
 */
#include <gtest/gtest.h>

#include "model/tiles.h"

namespace qimbo::model {
namespace {

TEST(Seats, SeatIndexIsTheHighestBitAndZeroMapsToSeatZero) {
  // In 0x0C bits 4 and 8 are both set, and the higher one gives seat 3.
  const std::pair<int, int> rows[] = {{0, 0}, {1, 0}, {2, 1}, {4, 2}, {8, 3}, {0x0C, 3}};
  for (const auto& [bits, index] : rows) EXPECT_EQ(SeatIndex(static_cast<std::uint8_t>(bits)), index) << bits;
  for (int n = 0; n < 4; ++n) EXPECT_EQ(SeatIndex(PowerOfTwo(static_cast<std::uint8_t>(n))), n);
}

TEST(Seats, PositionsRunOwnRightTopLeftInTurnOrder) {
  // Own seat 1 (bit 2): the seat after it in turn order (seat 2) sits on the right, position 3.
  EXPECT_EQ(PositionOf(2, 2), 0);
  // The position is own seat minus other seat, modulo 4: 1 - 2 gives 3, 1 - 3 gives 2 and 1 - 0
  // gives 1.
  EXPECT_EQ(PositionOf(2, 4), 3);
  EXPECT_EQ(PositionOf(2, 8), 2);
  EXPECT_EQ(PositionOf(2, 1), 1);
  EXPECT_EQ(PositionOf(0, 8), 1);  // not seated yet: as if seat 0
}

TEST(TileNames, FollowTheSuitRules) {
  const struct {
    int rank, suit;
    const char* name;
  } rows[] = {{1, 1, "东风"}, {5, 1, "红中"}, {7, 1, "白板"}, {8, 1, ""}, {5, 2, "5条"},
              {1, 4, "1万"},  {9, 8, "9筒"},  {3, 3, ""},     {3, 0, ""}};
  // The suit is a single bit here; rank 8 of suit 1 and suits 0 and 3 have no tile, so their name
  // is empty.
  for (const auto& row : rows)
    EXPECT_EQ(GetTileName(row.rank, row.suit), row.name) << row.rank << "/" << row.suit;
}

TEST(TileCodes, TakeTheLowByteOfAWireValue) {
  EXPECT_EQ(TileOf(0x4000 | 0x85), 0x85);
  // The high half of 0x85 is 8, which is bit 3, and the low half is rank 5.
  EXPECT_EQ(SuitIndex(0x85), 3);
  EXPECT_EQ(SuitIndex(0x17), 0);
  EXPECT_EQ(Rank(0x85), 5);
}

TEST(PadRight, PadsByCharactersAndLeavesLongTextAlone) {
  EXPECT_EQ(PadRight("中a", 4), "中a  ");
  EXPECT_EQ(PadRight("abcdef", 3), "abcdef");
}

}  // namespace
}  // namespace qimbo::model
