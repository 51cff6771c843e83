// Which control the pointer is over: the table's input goes to the topmost visible control under it.
#include "desktop/hit_test.h"

#include <gtest/gtest.h>

namespace qimbo::desktop {
namespace {

using scene::ControlKind;

class HitTestTest : public ::testing::Test {
 protected:
  // Controls added later lie in front, so the four after the tile would each take the pointer if
  // visibility, size, parent or window were ignored.
  void SetUp() override {
    Place(s_.Add("Back", -1, ControlKind::Image), 0, 0, 100, 100, true);
    Place(s_.Add("MJ_Image", 3, ControlKind::Image), 10.4, 10, 20.2, 20, true);
    Place(s_.Add("Hidden", -1, ControlKind::Image), 0, 0, 100, 100, false);
    Place(s_.Add("Unsized", -1, ControlKind::Label), 50, 50, 0, 0, true);
    Place(s_.Add("OnForm", -1, ControlKind::Image, "MainForm"), 0, 0, 3000, 3000, true);
    Place(s_.Add("Popup", -1, ControlKind::Image, "Pic1", "ScoreBoard"), 0, 0, 100, 100, true);
  }
  // Leaves the stacking order alone; a test that needs another order calls BringToFront itself.
  void Place(scene::Control& c, double x, double y, double w, double h, bool visible) {
    s_.Move(c, x, y, w, h);
    s_.SetVisible(c, visible);
  }
  // Gives "name#index", or "none" when HitTest returns null, so a miss compares like a hit.
  std::string At(double x, double y, std::string_view parent = "Pic1", double unit = 1) {
    const scene::Control* c = HitTest(s_, parent, {x, y}, unit);
    return c ? c->name + "#" + std::to_string(c->index) : "none";
  }

  scene::Scene s_;
};

TEST_F(HitTestTest, TopmostVisibleControlOfTheSurface) {
  // A fractional pointer place counts for the pixel it lies in: 30.9 is still pixel 30 of the
  // tile, while 9.9 is pixel 9 and falls to Back.
  struct Case {
    double x, y;
    const char* expected;
  };
  // The tile's edges are 10.4 -> 10 and 30.6 -> 31: its pixels are 10 ... 30.
  const Case cases[] = {
      {15, 15, "MJ_Image#3"}, {10, 10, "MJ_Image#3"}, {30.9, 29.5, "MJ_Image#3"},
      {31, 15, "Back#-1"},    {9.9, 15, "Back#-1"},   {50, 50, "Back#-1"},
      {99, 99, "Back#-1"},    {100, 50, "none"},      {-1, 5, "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(At(c.x, c.y), c.expected) << c.x << ", " << c.y;
}

// Hiding Back uncovers the tile again, since a hidden control is skipped even when frontmost.
TEST_F(HitTestTest, BringingToFrontChangesTheTarget) {
  s_.BringToFront(s_.At("Back"));
  EXPECT_EQ(At(15, 15), "Back#-1");
  s_.SetVisible(s_.At("Back"), false);
  EXPECT_EQ(At(15, 15), "MJ_Image#3");
}

TEST_F(HitTestTest, AMarkDrawnOverATileLetsThePointerThrough) {
  // The mark covers 20 to 29 across and 10 to 19 down, so (25, 15) lies on both it and the tile.
  scene::Control& mark = s_.Add("AidWild", 4, ControlKind::Label);
  mark.passesPointer = true;
  Place(mark, 20, 10, 10, 10, true);
  s_.BringToFront(mark);
  EXPECT_EQ(At(25, 15), "MJ_Image#3");
}

TEST_F(HitTestTest, TheWindowAroundTheTableCountsInTwips) {
  // At 15 units a pixel, 3000 / 15 = 200, so OnForm's last pixel is 199.
  EXPECT_EQ(At(199, 199, "MainForm", 15), "OnForm#-1");
  EXPECT_EQ(At(200, 10, "MainForm", 15), "none");
}

}  // namespace
}  // namespace qimbo::desktop
