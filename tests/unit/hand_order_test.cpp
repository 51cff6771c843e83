/*
 * Checks the ordering of a hand and the walk of the replacement cursor along the back end of the
 * wall, calling the model functions directly on a reset table with no frames involved. SetHand
 * writes tiles and sprites into the slots, a sort or cursor step runs, and the result is read from
 * the slots and from the sprites' pictures and places. Sorting moves tile codes between slots
 * while the sprites stay, so the pictures have to follow the tiles.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <vector>

#include "model/hand_order.h"
#include "table/table_reset.h"
#include "unit/table_fixture.h"

namespace qimbo::testing {
namespace {

// A tile code holds its suit in the high half and its rank in the low half, so dots 5 is 0x85.
constexpr int D(int r) {
  return 0x80 + r;  // dots
}
constexpr int C(int r) {
  return 0x40 + r;  // characters
}
constexpr int B(int r) {
  return 0x20 + r;  // bamboo
}
constexpr int kEast = 0x11;

// ResetTable gives the position records their starting values. SetHand does not set handStart and
// relies on the reset having left it at 4, where Hand begins to read.
class HandOrder : public TableFixture {
 protected:
  void SetUp() override {
    Start();
    table::ResetTable(c());
  }

  // The own concealed run from slot 4, each slot on its own sprite.
  void SetHand(int p, const std::vector<int>& tiles) {
    model::PositionRecord& r = Pos(p);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
      model::TileSlot& s = r.slots[4 + i];
      s.state = model::kSlotConcealed;
      s.tile = static_cast<std::int16_t>(tiles[i]);
      // Ten sprite numbers are set aside for a position, so position 1 starts at sprite 10. More
      // than ten tiles would run into the next position's sprites.
      s.sprite = static_cast<std::int16_t>(10 * p + i);
    }
    r.handCount = static_cast<std::int16_t>(tiles.size());
  }

  std::vector<int> Hand(int p) {
    std::vector<int> out;
    const model::PositionRecord& r = Pos(p);
    for (int i = r.handStart; i < r.handStart + r.handCount; ++i)
      out.push_back(r.slots[static_cast<std::size_t>(i)].tile);
    return out;
  }
};

struct SortCase {
  const char* name;
  int wild, indicator;
  std::vector<int> hand, sorted;
};

void PrintTo(const SortCase& c, std::ostream* os) {
  *os << c.name;
}

class HandSort : public HandOrder, public ::testing::WithParamInterface<SortCase> {};

// Copies of the indicator come first, then wild tiles, then dots, characters, bamboo and winds
// with ranks rising. With dots 5 wild and dots 4 the indicator, the first case begins D(4), D(5)
// and goes on with D(1), D(9). In the last case one code plays both parts, and its two copies must
// appear exactly twice.
TEST_P(HandSort, PutsIndicatorCopiesThenWildTilesThenTheSuits) {
  const SortCase& sc = GetParam();
  c().table.WildTile = static_cast<std::int16_t>(sc.wild);
  c().table.IndicatorTile = static_cast<std::int16_t>(sc.indicator);
  SetHand(0, sc.hand);
  model::SortHand(c(), 0, static_cast<int>(sc.hand.size()));
  EXPECT_EQ(Hand(0), sc.sorted);
}

INSTANTIATE_TEST_SUITE_P(Hands, HandSort,
                         ::testing::Values(SortCase{"WildFiveDotsIndicatorFourDots",
                                                    D(5),
                                                    D(4),
                                                    {kEast, C(3), D(9), D(5), B(7), D(1), C(3), D(4)},
                                                    {D(4), D(5), D(1), D(9), C(3), C(3), B(7), kEast}},
                                           SortCase{"TwoIndicatorCopiesNoWild",
                                                    0,
                                                    B(2),
                                                    {kEast, B(2), D(3), B(2), C(1)},
                                                    {B(2), B(2), D(3), C(1), kEast}},
                                           SortCase{"PlainSuitAndRank",
                                                    0,
                                                    0,
                                                    {0x17, B(9), C(2), D(8), kEast, B(1)},
                                                    {D(8), C(2), B(1), B(9), kEast, 0x17}},
                                           SortCase{"WildEqualToIndicatorLosesNoTile",
                                                    D(4),
                                                    D(4),
                                                    {C(1), D(4), B(3), D(4)},
                                                    {D(4), D(4), C(1), B(3)}}),
                         [](const auto& info) { return info.param.name; });

// Sprite 0 stays in slot 4 and takes over the face of the tile sorted into it, 201 + 144 + 27 =
// 372 for dots 1, while sprite 1 gets 345 for east.
TEST_F(HandOrder, OwnSortRepaintsTheBigFacesAndKeepsSpritesInTheirSlots) {
  SetHand(0, {kEast, D(1)});
  model::SortHand(c(), 0, 2);
  EXPECT_EQ(Pos(0).slots[4].sprite, 0);
  EXPECT_EQ(Pos(0).slots[4].tile, D(1));
  EXPECT_EQ(Sprite(0).picture, 201 + 144 + 27);  // set 4, dots 1
  EXPECT_EQ(Sprite(1).picture, 201 + 144);       // set 4, east
  EXPECT_TRUE(Sprite(0).visible);
}

TEST_F(HandOrder, AfterTheOpeningOnlyChangedTilesAreRepainted) {
  SetHand(0, {D(1), kEast});
  c().table.RepaintAll = 1;
  // 999 is a marker that no tile face here uses; if it survives the sort, the sprite was not
  // repainted.
  c().scene.SetPicture(c().scene.At("MJ_Image", 0), 999);
  model::SortHand(c(), 0, 2);
  EXPECT_EQ(Sprite(0).picture, 999);  // dots 1 stayed in its slot
}

TEST_F(HandOrder, OtherSeatsHiddenTilesShowBacksNeverAFace) {
  SetHand(1, {0, 0, 0});
  model::SortHand(c(), 1, 3);
  // The back is at offset 7 of a set, so set 1 gives 201 + 36 + 7 = 244.
  EXPECT_EQ(Sprite(10).picture, 201 + 43);  // position 1's standing back
}

// Positions 4 and -1 lie just outside 0 to 3 and must leave the own hand untouched. A run of 14
// from slot 17 is cut at slot 18, the last one, and the part that fits is still sorted.
TEST_F(HandOrder, RefusesBadPositionsAndRunsBeyondTheSlots) {
  SetHand(0, {kEast, D(1)});
  model::SortHand(c(), 4, 2);
  model::SortHand(c(), -1, 2);
  EXPECT_EQ(Hand(0), (std::vector<int>{kEast, D(1)}));
  Pos(0).handStart = 17;
  Pos(0).slots[17].tile = kEast;
  Pos(0).slots[18].tile = D(2);
  model::SortHand(c(), 0, 14);  // would run to slot 30: only 17 and 18 are sorted
  EXPECT_EQ(Pos(0).slots[17].tile, D(2));
  EXPECT_EQ(Pos(0).slots[18].tile, kEast);
}

// Stacks are pairs with the even number on top, so the walk takes 2 then 3 and steps back to 0.
// The wall is a ring of 136 tiles, so the stack before 0 and 1 is 134 and 135. The indicator is
// put at 100, out of the way.
TEST_F(HandOrder, ReplacementCursorWalksUpperLowerThenTheStackBefore) {
  c().table.IndicatorSlot = 100;
  const std::vector<int> walk = {2, 3, 0, 1, 134, 135, 132};
  c().table.ReplacementCursor = 2;
  for (std::size_t i = 1; i < walk.size(); ++i) {
    model::AdvanceReplacementCursor(c());
    EXPECT_EQ(c().table.ReplacementCursor, walk[i]) << i;
  }
  EXPECT_EQ(c().table.IndicatorLifted, 0);
}

// From 95 the next tile would be 92, but that is the indicator, which is not drawn, so the cursor
// goes to 93. The indicator is then lifted onto 93, 16 pixels higher and in front, and it moves
// along to 90 with the next step.
TEST_F(HandOrder, TheIndicatorIsSkippedAndRidesOnTheBackEnd) {
  c().table.IndicatorSlot = 92;
  c().table.IndicatorTile = D(4);
  c().table.ReplacementCursor = 95;  // the lower tile of the stack after the indicator's
  model::AdvanceReplacementCursor(c());
  EXPECT_EQ(c().table.ReplacementCursor, 93);
  EXPECT_EQ(c().table.IndicatorLifted, -1);
  const scene::Control& indicator = Sprite(92);
  EXPECT_DOUBLE_EQ(indicator.x, Sprite(93).x);
  EXPECT_DOUBLE_EQ(indicator.y, Sprite(93).y - 16);
  EXPECT_EQ(indicator.picture, 201 + 72 + 27 + 3);  // top side's set, dots 4
  EXPECT_GT(indicator.z, Sprite(93).z);
  model::AdvanceReplacementCursor(c());
  EXPECT_EQ(c().table.ReplacementCursor, 90);
  EXPECT_DOUBLE_EQ(Sprite(92).x, Sprite(90).x);  // still riding on the back end
}

TEST_F(HandOrder, TurnedUpTileShowsInItsSidesSetOrABackForABadCode) {
  c().table.IndicatorSlot = 40;
  c().table.IndicatorTile = C(9);
  model::ShowTurnedUpTile(c());
  EXPECT_EQ(Sprite(40).picture, 201 + 36 + 18 + 8);
  EXPECT_TRUE(Sprite(40).visible);
  // Rank 0, rank 15, two suit bits at once, and a rank past the end of the winds: such a code must
  // give the back instead of a picture from a neighbouring suit.
  for (int bad : {0x80, 0x8F, 0x35, 0x18}) {
    c().table.IndicatorTile = static_cast<std::int16_t>(bad);
    model::ShowTurnedUpTile(c());
    EXPECT_EQ(Sprite(40).picture, 201 + 36 + 7) << bad;
  }
}

}  // namespace
}  // namespace qimbo::testing
