#include <gtest/gtest.h>

#include "server/rules/wall.h"

namespace qimbo::rules {
namespace {

TEST(WallBreakTest, DealerAtSeatZeroAsTheClientComputesIt) {
  HandDice d;
  d.hand = {3, 4, 2, 5};
  d.wild = {1, 1};
  const WallBreak b = ComputeWallBreak(0, d);
  EXPECT_EQ(b.frontCursor, 96);
  EXPECT_EQ(b.replacementCursor, 94);
  EXPECT_EQ(b.indicatorSlot, 92);
}

}  // namespace
}  // namespace qimbo::rules
