/*
 * Hovers over player positions and checks what the shared information popup shows, where it opens
 * and when it keeps its old content. SetUp starts an empty table, SeatTable fills it, and the
 * shown values are read back by index.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "table/player_panels.h"
#include "unit/table_fixture.h"

namespace qimbo::testing {
namespace {

class PlayerPanels : public TableFixture {
 protected:
  void SetUp() override { Start(); }
  const scene::Control& Popup() { return c().scene.At("Information", -1, "Information"); }
  std::string Value(int i) { return c().scene.At("Inf", i, "Information").text; }
};

TEST_F(PlayerPanels, EmptySeatShowsNothing) {
  table::OnPlayerPanelHover(c(), 2);
  EXPECT_FALSE(Popup().visible);
  table::OnPlayerPanelHover(c(), 7);  // not a position
  EXPECT_FALSE(Popup().visible);
}

TEST_F(PlayerPanels, SeatedPlayersProfileOverTheirThirdOfTheTable) {
  SeatTable(0);
  model::PlayerProfile& p = c().table.profiles[2];
  p.sex = 0;
  p.location = "北京";
  p.points = 1500;
  p.credit = 2.5;
  p.wins = 9;
  table::OnPlayerPanelHover(c(), 2);
  ASSERT_TRUE(Popup().visible);
  const scene::Control& form = c().scene.At(scene::kMainForm);
  const scene::Control& pic = c().scene.At("Pic1");
  // Position 2 uses the middle third, so the offset is one third of the picture width, rounded
  // before the division.
  EXPECT_DOUBLE_EQ(Popup().x, form.x + pic.x + std::round(pic.w) / 3);
  EXPECT_DOUBLE_EQ(Popup().y, form.y + pic.y + 0.11 * pic.h);
  // Sex 0 reads 女 and the credit keeps its fraction; the wins appear at index 7.
  const std::vector<std::string> expected = {"nick-dave", "女", "北京", "1500", "2.5", "0", "0", "9", "0"};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(Value(i), expected[static_cast<std::size_t>(i)]) << i;

  table::OnPlayerPanelHover(c(), 1);  // still open: the first seat's data stays
  EXPECT_EQ(Value(0), "nick-dave");
  // Hiding first is required: a hover does not replace the data of an open popup.
  table::HidePlayerInfo(c());
  table::OnPlayerPanelHover(c(), 1);
  EXPECT_EQ(Value(0), "nick-erin");
}

TEST_F(PlayerPanels, OwnPopupOpensHigherOnTheSmallTable) {
  Start(800, 600);
  SeatTable(0);
  table::OnPlayerPanelHover(c(), 0);
  const scene::Control& pic = c().scene.At("Pic1");
  EXPECT_DOUBLE_EQ(Popup().y, c().scene.At(scene::kMainForm).y + pic.y + 0.3 * pic.h);
  EXPECT_EQ(Value(1), "男");
}

}  // namespace
}  // namespace qimbo::testing
