#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "shell/input.h"
#include "state/pictures.h"
#include "support/param_names.h"
#include "table/geometry.h"
#include "table/layout.h"
#include "table/sprites.h"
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
  // Fixed controls keep their fractions, 10 * 0.78125 here, unlike the position records, which are
  // rounded to whole numbers.
  EXPECT_DOUBLE_EQ(own.x, 7.8125);
  EXPECT_DOUBLE_EQ(own.y, 521.875);
  EXPECT_EQ(c().scene.At("AnNiu", 3).picture, 387);  // the small buttons
  EXPECT_DOUBLE_EQ(c().scene.At("Cash", 1).fontSize, 8);
  EXPECT_DOUBLE_EQ(c().scene.At("Level", 0).fontSize, 8);
  // The two message lines share one box. On the small table it grows by 4 and starts 2 higher, so
  // a line is (20.3125 + 4) / 2 = 12.15625 high and the second begins where the first ends. The
  // full table has plain halves: 26 / 2 = 13, and 696 + 13 = 709.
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

void PrintTo(const LayoutField& c, std::ostream* os) {
  *os << "scale " << c.scale << " position " << c.p;
}

class PositionLayoutFields : public TableFixture, public ::testing::WithParamInterface<LayoutField> {};

TEST_P(PositionLayoutFields, AreScaledAndRoundedHalvesToEven) {
  const LayoutField& f = GetParam();
  // The scale only chooses the screen to start with; the expected numbers are already scaled.
  f.scale < 1 ? Start(800, 600) : Start();
  // The position records are compared after a reset, when no tile has been discarded.
  table::ResetTable(c());
  const model::PositionRecord& r = Pos(f.p);
  EXPECT_EQ(r.handX, f.handX);
  EXPECT_EQ(r.handY, f.handY);
  EXPECT_EQ(r.discardX, f.discardX);
  // With the discard area empty, the start of the row is the discard place itself.
  EXPECT_EQ(r.discardRowX, f.discardX);
  EXPECT_EQ(r.discardY, f.discardY);
  EXPECT_EQ(r.discardFirstRowY, f.discardY);
}

// None of the small rows lands exactly on a half, so they would pass with ordinary rounding as
// well; the tie rule is covered by the RoundEven test.
INSTANTIATE_TEST_SUITE_P(
    Rows, PositionLayoutFields,
    ::testing::Values(LayoutField{1, 0, 19, 564, 358, 438}, LayoutField{1, 1, 153, 192, 287, 238},
                      LayoutField{1, 2, 842, 122, 635, 238}, LayoutField{1, 3, 952, 560, 758, 438},
                      // 564 * 0.78125 = 440.625; 358 * 0.78125 = 279.6875
                      LayoutField{0.78125, 0, 15, 441, 280, 342},
                      // 122 * 0.78125 = 95.3125; 842 * 0.78125 = 657.8125
                      LayoutField{0.78125, 2, 658, 95, 496, 186}),
    [](const auto& info) {
      return std::string(info.param.scale < 1 ? "Small" : "Full") + "Position" + std::to_string(info.param.p);
    });

// Halves tell this rule from rounding away from zero, which would turn 36.5 into 37 and -2.5 into
// -3.
TEST(RoundEven, HalvesGoToTheEvenNeighbour) {
  EXPECT_EQ(table::RoundEven(37.5), 38);
  EXPECT_EQ(table::RoundEven(36.5), 36);
  EXPECT_EQ(table::RoundEven(440.625), 441);
  EXPECT_EQ(table::RoundEven(-2.5), -2);
}

// The wall is 136 sprites in four sides of 34, each 17 stacks of two: 0 to 33 bottom, 34 to 67
// left, 68 to 101 top and 102 to 135 right. In a stack the even number is the upper tile.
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
  // The last stack of the bottom wall is 16 tile widths to the left: 809 - 16 * 36 = 233. Its
  // lower tile sits 22 further down, at 476 + 22 = 498.
  EXPECT_DOUBLE_EQ(Sprite(33).x, 233);
  EXPECT_DOUBLE_EQ(Sprite(33).y, 498);
  EXPECT_DOUBLE_EQ(Sprite(34).x, 164);
  EXPECT_DOUBLE_EQ(Sprite(66).x, 164 + 16 * 4);  // the left wall climbs away from the player
  // Sprite 66 is the upper tile of the seventeenth stack, so it is 16 steps of 15 above sprite 34.
  EXPECT_DOUBLE_EQ(Sprite(66).y, 476 - 16 * 15);
  EXPECT_DOUBLE_EQ(Sprite(101).x, 236 + 16 * 30);
  EXPECT_DOUBLE_EQ(Sprite(101).y, 192 + 16);
  // 16 steps of 15 down the right wall, and 20 more because 135 is a lower tile.
  EXPECT_DOUBLE_EQ(Sprite(135).y, 192 + 16 * 15 + 20);
  EXPECT_DOUBLE_EQ(Sprite(0).w, 36);
  EXPECT_DOUBLE_EQ(Sprite(40).h, 35);
  EXPECT_DOUBLE_EQ(Sprite(80).w, 30);
}

TEST_F(Wall, UpperTilesCoverLowerOnesAndNearStacksCoverFarOnes) {
  // Starts at 1 because the right wall's check looks back at the stack before.
  for (int k = 1; k < 17; ++k) {
    EXPECT_GT(Sprite(2 * k).z, Sprite(2 * k + 1).z) << k;              // bottom wall
    EXPECT_GT(Sprite(68 + 2 * k).z, Sprite(68 + 2 * k + 1).z) << k;    // top wall
    EXPECT_GT(Sprite(102 + 2 * k).z, Sprite(102 + 2 * k - 2).z) << k;  // right wall runs towards the player
  }
  // The left wall is numbered from its near end, so here the lower sprite number has to be in
  // front.
  EXPECT_GT(Sprite(34).z, Sprite(67).z);  // the left wall's near end in front
  // The first stack of the top wall, which the loop leaves out.
  EXPECT_LT(Sprite(69).z, Sprite(68).z);
  EXPECT_LT(Sprite(71).z, Sprite(100).z);
}

TEST_F(TableLayout, SmallTableWallStepsByTheRoundedTileWidth) {
  Start(800, 600);
  table::ResetTable(c());
  EXPECT_DOUBLE_EQ(Sprite(0).x, 809 * 0.78125);
  EXPECT_DOUBLE_EQ(Sprite(0).w, 28);  // 36 * 0.78125 = 28.125
  // The step is the rounded width 28, not 28.125, so neighbouring tiles meet exactly. Unrounded
  // steps would be 2 pixels off after the 16 steps of a wall.
  EXPECT_DOUBLE_EQ(Sprite(2).x, 809 * 0.78125 - 28);
  // The offset inside a stack is scaled without rounding, unlike the tile width.
  EXPECT_DOUBLE_EQ(Sprite(1).y, (476 + 22) * 0.78125);
}

// Both tables a player can get: the full one and the small one for screens under 1024 x 768.
struct TableSize {
  const char* name;
  int width, height;
};

void PrintTo(const TableSize& c, std::ostream* os) {
  *os << c.name;
}
constexpr TableSize kTableSizes[] = {{"Full", 1024, 768}, {"Small", 800, 600}};

// Names a control with its index and rectangle, so that a failure inside a loop over many controls
// can be traced.
std::string Describe(const scene::Control& c) {
  return c.name + "(" + std::to_string(c.index) + ") at " + std::to_string(c.x) + "," + std::to_string(c.y) +
         " size " + std::to_string(c.w) + "x" + std::to_string(c.h);
}

class EveryControl : public TableFixture, public ::testing::WithParamInterface<TableSize> {
 protected:
  void SetUp() override { Start(GetParam().width, GetParam().height); }
};

// Hovering a control finds it by its rectangle, and a picture is drawn into it: a control without a size can
// be neither hovered nor seen.
TEST_P(EveryControl, HasASizeOnceTheTableIsLaidOut) {
  // Takes in hidden controls and those of other windows. Only Start has run, so a size may not
  // depend on a later reset.
  for (const scene::Control& control : c().scene.All()) {
    EXPECT_GT(control.w, 0) << control.window << ": " << Describe(control);
    EXPECT_GT(control.h, 0) << control.window << ": " << Describe(control);
  }
}

TEST_P(EveryControl, ShowsItsPicture) {
  const bool small = GetParam().width < 1024;
  struct Expected {
    const char* name;
    int index;
    int picture;
  };
  // Button 0 has the same picture on both tables. The small pictures of the others lie 278 higher:
  // 105 becomes 383 and 119 becomes 397.
  std::vector<Expected> expected = {
      {"AnNiu", 0, 101},
      {"AnNiu", 2, small ? 383 : 105},
      {"AnNiu", 8, small ? 397 : 119},
      {"Operation", 1, 144},
      {"Operation", 4, 153},
      {"Operation", 5, 504},
      {"Operation", 6, 505},
      {"SZ_Image", 0, 161},
      {"SZ_Image", 15, 176},
      {"imgword1", -1, 500},
      {"imgword2", -1, 502},
      {"Bank", -1, 450},
      {"Time_Img", -1, table::kClockPicture},
      {"HunFrame", -1, table::kWildPanelPicture},
      {"Host", -1, table::kDealerPicture},
      {"imgBeishu", -1, table::kBaseScorePicture},
      {"Imgwealth", -1, table::kWealthPicture},
      {"ImgShuffle", -1, table::kSeatChangePicture},
      {"Bird", -1, table::kBirdPicture},
      {"imgHuangGang", -1, 452},
      {"imgBuHuangGang", -1, 454},
  };
  for (int p = 0; p < 4; ++p) {
    expected.push_back({"OK", p, table::kReadyMarkPicture});
    expected.push_back({"imgTing", p, table::kReadyHandPicture});
  }
  for (int i = 0; i < 3; ++i) expected.push_back({"Speak", i, table::kDeclarationBubblePictures + i});
  for (const Expected& e : expected) {
    EXPECT_EQ(c().scene.At(e.name, e.index).picture, e.picture) << e.name << "(" << e.index << ")";
    // A matching number is not enough, since a control can hold a number that has no picture
    // behind it.
    EXPECT_TRUE(table::PictureExists(e.picture)) << e.picture;
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, EveryControl, ::testing::ValuesIn(kTableSizes),
                         [](const auto& info) { return std::string(info.param.name); });

// A hand's turns at every seat: the clocks, their seconds, the bubbles, words and stage tiles of the
// declarations all stay on the table, and the top seat's clock never hides a tile of the top wall.
class TurnsOnTheTable : public TableFixture, public ::testing::WithParamInterface<TableSize> {
 protected:
  // Seat bit for each position, counted against the seat order. It holds only while the own player
  // is at seat 0, as SetUp arranges.
  static constexpr int kSeatOfPosition[4] = {1, 8, 4, 2};

  void SetUp() override {
    Start(GetParam().width, GetParam().height);
    SeatTable(0);
    // The hand starts before the wild tile and the deal are sent, with the top seat as dealer.
    StartHand(kSeatOfPosition[2]);
    Dispatch(Frame(14, 0, {1, 1, 0x85, 0x84}));
    Dispatch(Deal(12, std::vector<int>(12, 0x81)));
  }

  // Gives the turn to position p, which brings the clock up beside that seat.
  void Turn(int p) {
    net::CommandFrame f = Frame(6, kSeatOfPosition[p], {0x01, 0, 0, 0});
    f[100] = 15;
    Dispatch(f);
  }

  // Looks only at what lies directly on the table picture, whose top left corner is the origin.
  // The dice are checked even when hidden, since their roll may be over by then. The small
  // allowance absorbs floating-point error from the scaling.
  void ExpectAllOnTheTable(const std::string& when) {
    const double width = table::TableWidthPx(c());
    const double height = table::TableHeightPx(c());
    for (const scene::Control& control : c().scene.All()) {
      if (control.window != scene::kMainForm || control.parent != "Pic1") continue;
      const bool dice = control.name == "Sai_Image";  // shown only while they roll
      if (!control.visible && !dice) continue;
      EXPECT_TRUE(control.x >= 0 && control.y >= 0 && control.x + control.w <= width + 1e-9 &&
                  control.y + control.h <= height + 1e-9)
          << when << ": " << Describe(control) << " on a table of " << width << "x" << height;
    }
  }

  // The comparisons are strict, so rectangles that merely touch along an edge do not overlap.
  static bool Overlap(const scene::Control& a, const scene::Control& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  }
};

TEST_P(TurnsOnTheTable, EveryVisibleControlStaysOnTheTable) {
  ExpectAllOnTheTable("after the deal");
  // These positions are seats 0, 1, 2 and 3 in turn. Nothing is reset in between, so later checks
  // also cover whatever earlier declarations left on show.
  for (int p : {0, 3, 2, 1}) {
    Turn(p);
    ExpectAllOnTheTable("turn of position " + std::to_string(p));
    if (p != 0) Dispatch(Frame(5, kSeatOfPosition[p]));
    // A stage declaration with its bubble, its word and its tile on the seat's stage row.
    Dispatch(Frame(2, kSeatOfPosition[p], {0, 1, 0, 0x85}));
    ExpectAllOnTheTable("declaration of position " + std::to_string(p));
  }
}

TEST_P(TurnsOnTheTable, TopSeatsClockLeavesTheWallInView) {
  Turn(2);
  const scene::Control& clock = c().scene.At("Time_Img");
  // A hidden clock would make the overlap checks below say nothing about what the player sees.
  ASSERT_TRUE(clock.visible);
  for (int n = 0; n < 136; ++n) {
    const scene::Control& sprite = Sprite(n);
    // Tiles no longer shown may lie under the clock.
    if (!sprite.visible) continue;
    EXPECT_FALSE(Overlap(clock, sprite)) << "the clock covers " << Describe(sprite);
    EXPECT_FALSE(Overlap(c().scene.At("Number"), sprite)) << "the seconds cover " << Describe(sprite);
  }
  EXPECT_FALSE(Overlap(clock, c().scene.At("Tou", 2))) << "the clock covers the top seat's avatar";
}

TEST_P(TurnsOnTheTable, OwnClockStandsJustUnderTheWealthCaption) {
  Turn(0);
  const scene::Control& wealth = c().scene.At("Imgwealth");
  const scene::Control& clock = c().scene.At("Time_Img");
  EXPECT_DOUBLE_EQ(clock.x, wealth.x);
  // The caption's offset is 200 fifteenths of a pixel, about 13.33, times the vertical scale.
  EXPECT_DOUBLE_EQ(clock.y, wealth.y + 200.0 / 15 * c().shell.ScaleY);
  // The fixed offset must also clear the caption's own height, which the position alone does not
  // prove.
  EXPECT_FALSE(Overlap(clock, wealth));
}

// Controls the table stacks on purpose: the tiles of the wall's stacks and of the melds on each other, the
// claim buttons and the challenge and vote pictures in front of the bottom wall, the stage rows laid across
// the tiles, the seconds on their clock, the turned-up and wild tiles on their panel, the drawn-hand banner
// over the first tile of the right seat's hand, and a declaration's bubble, with its word on it, popping up
// for two seconds over the tiles and the avatar at its place. Any other pair of visible controls must not
// overlap: above all, no clock, banner or badge covers anything.
bool StackedOnPurpose(const scene::Control& a, const scene::Control& b) {
  const auto pair = [&](std::string_view x, std::string_view y) {
    return (a.name == x && b.name == y) || (a.name == y && b.name == x);
  };
  return pair("MJ_Image", "MJ_Image") || pair("Operation", "MJ_Image") || pair("operZ", "MJ_Image") ||
         pair("imgHuangGang", "MJ_Image") || pair("imgBuHuangGang", "MJ_Image") ||
         pair("img_ShangTai", "MJ_Image") || pair("Time_Img", "Number") || pair("HunFrame", "Hun_Image") ||
         pair("HunFrame", "HunPi_Image") || pair("imgShowHuangGang", "MJ_Image") || pair("Speak", "Words") ||
         pair("Speak", "MJ_Image") || pair("Speak", "Tou");
}

// On whole pixels, as the table is drawn: a third of a pixel from a twip measure is no overlap.
bool PixelsOverlap(const scene::Control& a, const scene::Control& b) {
  const auto edge = [](double v) { return std::lround(v); };
  return edge(a.x) < edge(b.x + b.w) && edge(b.x) < edge(a.x + a.w) && edge(a.y) < edge(b.y + b.h) &&
         edge(b.y) < edge(a.y + a.h);
}

// A hand with the dealer at each seat in turn: the dealer's badge by the dealer, the drawn-hand banner up, a
// clock at each seat's turn, their declarations with bubbles, and the dealer challenge and kong vote prompts
// with their clocks: no two visible controls of the table cover each other unless stacked on purpose.
TEST_P(TurnsOnTheTable, NoTwoVisibleControlsOverlap) {
  const auto expectApart = [&](const std::string& when) {
    std::vector<const scene::Control*> shown;
    for (const scene::Control& control : c().scene.All()) {
      // The small table's background picture is the table itself, not a control on it.
      if (control.window != scene::kMainForm || control.parent != "Pic1" || !control.visible) continue;
      if (control.name == "Pic2") continue;
      shown.push_back(&control);
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
      for (std::size_t j = i + 1; j < shown.size(); ++j) {
        if (StackedOnPurpose(*shown[i], *shown[j]) || !PixelsOverlap(*shown[i], *shown[j])) continue;
        ADD_FAILURE() << when << ": " << Describe(*shown[i]) << " and " << Describe(*shown[j]);
      }
    }
  };
  for (int dealer = 0; dealer < 4; ++dealer) {
    const std::string hand = "dealer at position " + std::to_string(dealer);
    table::StartReset(c());
    StartHand(kSeatOfPosition[dealer]);
    Dispatch(Frame(14, 0, {1, 1, 0x85, 0x84}));
    Dispatch(Deal(12, std::vector<int>(12, 0x81)));
    const scene::Control& badge = c().scene.At("Host");
    const scene::Control& avatar = c().scene.At("Tou", dealer);
    EXPECT_TRUE(badge.visible) << hand;
    EXPECT_NEAR(badge.y + badge.h / 2, avatar.y + avatar.h / 2, 1)
        << hand << ": the badge stands by the dealer";
    EXPECT_GE(badge.x, avatar.x + avatar.w) << hand;
    expectApart(hand + ", after the deal");

    Dispatch(Frame(26, kSeatOfPosition[0], {0, 1, 0, 0}));  // the own seat may challenge the dealer
    expectApart(hand + ", challenge prompt");
    Dispatch(Frame(26, kSeatOfPosition[0], {0, 5, 0, 0}));
    expectApart(hand + ", the dealer's answer prompt");
    shell::OnControlClick(c(), "operZ", 2);  // 过
    Dispatch(Frame(27, 0, {0, 0, 0, 0}));    // the drawn-hand kong vote
    expectApart(hand + ", kong vote");
    shell::OnControlClick(c(), "imgBuHuangGang", -1);
    Dispatch(Frame(27, 0, {0, 0, 0, 2}));  // its result: the banner stays up for the hand
    for (int p : {0, 3, 2, 1}) {
      Turn(p);
      expectApart(hand + ", turn of position " + std::to_string(p));
      if (p != 0) Dispatch(Frame(5, kSeatOfPosition[p]));
      Dispatch(Frame(2, kSeatOfPosition[p], {0, 1, 0, 0x85}));
      expectApart(hand + ", declaration of position " + std::to_string(p));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, TurnsOnTheTable, ::testing::ValuesIn(kTableSizes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qimbo::testing
