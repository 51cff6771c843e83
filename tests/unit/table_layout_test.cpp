#include <gtest/gtest.h>

#include "table/geometry.h"
#include "table/layout.h"
#include "table/table_reset.h"
#include "unit/table_fixture.h"

namespace qimbo::testing {
namespace {

class TableLayout : public TableFixture {};

TEST_F(TableLayout, FullTableFixedControlsAndButtons) {
  Start();
  const scene::Control& own = c().scene.At("Tou", 0);
  EXPECT_DOUBLE_EQ(own.x, 10);
  EXPECT_DOUBLE_EQ(own.y, 668);
  EXPECT_DOUBLE_EQ(c().scene.At("AnNiu", 2).x, 648 + 70);
  EXPECT_DOUBLE_EQ(c().scene.At("AnNiu", 8).x, 648 + 3 * 70);
  EXPECT_DOUBLE_EQ(c().scene.At("AnNiu", 8).y, 731);
  // Pair 3 (continue) is skipped: the settings button shows the settings picture.
  EXPECT_EQ(c().scene.At("AnNiu", 3).picture, 109);
  EXPECT_EQ(c().view.ButtonLocked[2], -1);
  // No chow in this rule set: its button has no picture, the pung button is next to it.
  EXPECT_EQ(c().scene.At("Operation", 0).picture, -1);
  EXPECT_EQ(c().scene.At("Operation", 1).picture, 144);
  EXPECT_DOUBLE_EQ(c().scene.At("Operation", 1).x, 358 + 50);
  EXPECT_DOUBLE_EQ(c().scene.At("Operation", 6).x, 358);
  EXPECT_FALSE(c().scene.At("Operation", 6).visible);
  const scene::Control& hun = c().scene.At("Hun_Image");
  EXPECT_DOUBLE_EQ(hun.x, 892 + 24 + 41);
  EXPECT_DOUBLE_EQ(hun.y, 92 + 64);
  EXPECT_DOUBLE_EQ(c().scene.At("Speak", 4).x, 350 + 0.8 * 70 - 60);
  EXPECT_DOUBLE_EQ(c().scene.At("operZ", 2).x, 430 + 66 + 5);
  EXPECT_DOUBLE_EQ(c().scene.At("Sysmsg", 1).y, 709);
  EXPECT_DOUBLE_EQ(c().scene.At("Sysmsg", 1).h, 13);
  EXPECT_DOUBLE_EQ(c().scene.At("WebBrowser1").x, 936 + 2);
}

TEST_F(TableLayout, SmallTableScalesEveryDesignValue) {
  Start(800, 600);
  const scene::Control& own = c().scene.At("Tou", 0);
  EXPECT_DOUBLE_EQ(own.x, 7.8125);
  EXPECT_DOUBLE_EQ(own.y, 521.875);
  EXPECT_EQ(c().scene.At("AnNiu", 3).picture, 387);  // the small buttons
  EXPECT_DOUBLE_EQ(c().scene.At("Cash", 1).fontSize, 8);
  EXPECT_DOUBLE_EQ(c().scene.At("Level", 0).fontSize, 8);
  const double h = (26 * 0.78125 + 4) / 2;
  EXPECT_DOUBLE_EQ(c().scene.At("Sysmsg", 0).y, 696 * 0.78125 - 2);
  EXPECT_DOUBLE_EQ(c().scene.At("Sysmsg", 1).y, 696 * 0.78125 - 2 + h);
  EXPECT_DOUBLE_EQ(c().scene.At("imgsezi", 1).x, 48 * 0.78125 + 3);
  EXPECT_DOUBLE_EQ(c().scene.At("imgsezi", 1).y, 553 * 0.78125);
  EXPECT_DOUBLE_EQ(c().scene.At("Time_Img").x, c().scene.At("ZhiNan").x);
  EXPECT_DOUBLE_EQ(c().scene.At("Number").fontSize, 12);
}

struct LayoutField {
  double scale;
  int p;
  int handX, handY, discardX, discardY;
};

class PositionLayoutFields : public TableFixture, public ::testing::WithParamInterface<LayoutField> {};

TEST_P(PositionLayoutFields, AreScaledAndRoundedHalvesToEven) {
  const LayoutField& f = GetParam();
  f.scale < 1 ? Start(800, 600) : Start();
  table::ResetTable(c());
  const model::PositionRecord& r = Pos(f.p);
  EXPECT_EQ(r.handX, f.handX);
  EXPECT_EQ(r.handY, f.handY);
  EXPECT_EQ(r.discardX, f.discardX);
  EXPECT_EQ(r.discardRowX, f.discardX);
  EXPECT_EQ(r.discardY, f.discardY);
  EXPECT_EQ(r.discardFirstRowY, f.discardY);
}

INSTANTIATE_TEST_SUITE_P(Rows, PositionLayoutFields,
                         ::testing::Values(LayoutField{1, 0, 19, 564, 358, 438},
                                           LayoutField{1, 1, 153, 192, 287, 238},
                                           LayoutField{1, 2, 842, 122, 635, 238},
                                           LayoutField{1, 3, 952, 560, 758, 438},
                                           // 564 * 0.78125 = 440.625; 358 * 0.78125 = 279.6875
                                           LayoutField{0.78125, 0, 15, 441, 280, 342},
                                           // 122 * 0.78125 = 95.3125; 842 * 0.78125 = 657.8125
                                           LayoutField{0.78125, 2, 658, 95, 496, 186}));

TEST(RoundEven, HalvesGoToTheEvenNeighbour) {
  EXPECT_EQ(table::RoundEven(37.5), 38);
  EXPECT_EQ(table::RoundEven(36.5), 36);
  EXPECT_EQ(table::RoundEven(440.625), 441);
  EXPECT_EQ(table::RoundEven(-2.5), -2);
}

class Wall : public TableFixture {
 protected:
  void SetUp() override {
    Start();
    table::ResetTable(c());
  }
};

TEST_F(Wall, CornersOfTheFourSides) {
  EXPECT_DOUBLE_EQ(Sprite(0).x, 809);
  EXPECT_DOUBLE_EQ(Sprite(0).y, 476);
  EXPECT_DOUBLE_EQ(Sprite(33).x, 233);
  EXPECT_DOUBLE_EQ(Sprite(33).y, 498);
  EXPECT_DOUBLE_EQ(Sprite(34).x, 164);
  EXPECT_DOUBLE_EQ(Sprite(66).x, 164 + 16 * 4);  // the left wall climbs away from the player
  EXPECT_DOUBLE_EQ(Sprite(66).y, 476 - 16 * 15);
  EXPECT_DOUBLE_EQ(Sprite(101).x, 236 + 16 * 30);
  EXPECT_DOUBLE_EQ(Sprite(101).y, 192 + 16);
  EXPECT_DOUBLE_EQ(Sprite(135).y, 192 + 16 * 15 + 20);
  EXPECT_DOUBLE_EQ(Sprite(0).w, 36);
  EXPECT_DOUBLE_EQ(Sprite(40).h, 35);
  EXPECT_DOUBLE_EQ(Sprite(80).w, 30);
}

TEST_F(Wall, UpperTilesCoverLowerOnesAndNearStacksCoverFarOnes) {
  for (int k = 1; k < 17; ++k) {
    EXPECT_GT(Sprite(2 * k).z, Sprite(2 * k + 1).z) << k;              // bottom wall
    EXPECT_GT(Sprite(68 + 2 * k).z, Sprite(68 + 2 * k + 1).z) << k;    // top wall
    EXPECT_GT(Sprite(102 + 2 * k).z, Sprite(102 + 2 * k - 2).z) << k;  // right wall runs towards the player
  }
  EXPECT_GT(Sprite(34).z, Sprite(67).z);  // the left wall's near end in front
  EXPECT_LT(Sprite(69).z, Sprite(68).z);
  EXPECT_LT(Sprite(71).z, Sprite(100).z);
}

TEST_F(TableLayout, SmallTableWallStepsByTheRoundedTileWidth) {
  Start(800, 600);
  table::ResetTable(c());
  EXPECT_DOUBLE_EQ(Sprite(0).x, 809 * 0.78125);
  EXPECT_DOUBLE_EQ(Sprite(0).w, 28);  // 36 * 0.78125 = 28.125
  EXPECT_DOUBLE_EQ(Sprite(2).x, 809 * 0.78125 - 28);
  EXPECT_DOUBLE_EQ(Sprite(1).y, (476 + 22) * 0.78125);
}

}  // namespace
}  // namespace qimbo::testing
