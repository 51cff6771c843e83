// The pointer over the table, as the window reports it by control: the player panels open the information
// pop-up, leaving them for the bare table or a main button closes it.
#include <gtest/gtest.h>

#include <string>

#include "shell/input.h"
#include "unit/table_fixture.h"

namespace qimbo::testing {
namespace {

class PanelHover : public TableFixture {
 protected:
  void SetUp() override {
    Start();
    SeatTable(0);
  }
  const scene::Control& Popup() { return c().scene.At("Information", -1, "Information"); }
  std::string Nickname() { return c().scene.At("Inf", 0, "Information").text; }
  void Hover(std::string_view name, int index = -1) { shell::OnControlHover(c(), name, index); }
};

TEST_F(PanelHover, EachPanelControlOpensItsSeatsProfile) {
  // Seats 0..3 are alice, erin, dave, carol as seen from alice at seat 0.
  const struct {
    const char* control;
    int position;
    const char* nickname;
  } kCases[] = {{"Tou", 1, "nick-erin"},
                {"Nid", 2, "nick-dave"},
                {"Cash", 3, "nick-carol"},
                {"Level", 0, "nick-alice"}};
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.control);
    Hover(k.control, k.position);
    ASSERT_TRUE(Popup().visible);
    EXPECT_EQ(Nickname(), k.nickname);
    Hover("Pic1");
    EXPECT_FALSE(Popup().visible);
  }
}

TEST_F(PanelHover, EmptySeatOpensNothing) {
  c().table.profiles[2].nickname.clear();  // the player has left
  for (const char* control : {"Tou", "Nid", "Cash", "Level"}) {
    Hover(control, 2);
    EXPECT_FALSE(Popup().visible) << control;
  }
}

TEST_F(PanelHover, OnlyTheBareTableAndTheMainButtonsCloseThePopup) {
  const struct {
    const char* control;
    int index;
    bool closes;
  } kCases[] = {{"Pic1", -1, true},      {"AnNiu", 2, true},      {"AnNiu", 8, true},
                {"MJ_Image", 5, false},  {"Operation", 1, false}, {"Sysmsg", 0, false},
                {"MainForm", -1, false}, {"OK", 1, false}};
  for (const auto& k : kCases) {
    SCOPED_TRACE(std::string(k.control) + "(" + std::to_string(k.index) + ")");
    Hover("Pic1");
    Hover("Tou", 1);
    ASSERT_TRUE(Popup().visible);
    Hover(k.control, k.index);
    EXPECT_EQ(Popup().visible, !k.closes);
  }
}

TEST_F(PanelHover, MovingToAnotherSeatNeedsTheTableBetween) {
  Hover("Tou", 1);
  Hover("Nid", 2);  // straight from one panel to the next: the first seat's profile stays
  EXPECT_EQ(Nickname(), "nick-erin");
  Hover("Pic1");
  Hover("Nid", 2);
  EXPECT_TRUE(Popup().visible);
  EXPECT_EQ(Nickname(), "nick-dave");
}

}  // namespace
}  // namespace qimbo::testing
