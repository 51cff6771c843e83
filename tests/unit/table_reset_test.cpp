/*
 * Runs the table resets on a table in the middle of a hand, with tiles dealt and one extra slot
 * filled directly, so that there is something to clear and something to keep.
 */
#include <gtest/gtest.h>

#include "table/table_reset.h"
#include "unit/table_fixture.h"

namespace qimbo::testing {
namespace {

class TableReset : public TableFixture {
 protected:
  void SetUp() override {
    Start();
    SeatTable(0);
    StartHand(1);
    Dispatch(Frame(14, 0, {1, 1, 0x85, 0x84}));
    Dispatch(Deal(12, std::vector<int>(12, 0x81)));
    Pos(2).slots[18] = {3, 0x81, 77};
  }
};

TEST_F(TableReset, EmptiesEveryPositionButSlotEighteensSprite) {
  table::ResetTable(c());
  for (int p = 0; p < 4; ++p) {
    for (int i = 0; i < 18; ++i) {
      const model::TileSlot& s = Pos(p).slots[static_cast<std::size_t>(i)];
      EXPECT_EQ(s.state, 0);
      EXPECT_EQ(s.tile, 0);
      EXPECT_EQ(s.sprite, -1);
    }
    EXPECT_EQ(Pos(p).handStart, 4);
    EXPECT_EQ(Pos(p).handCount, 0);
    // The last meld slot is meldEnd - 3, so an empty row ends just before its first one: 0 before
    // slot 1 at position 0, 1 before slot 2 elsewhere.
    EXPECT_EQ(Pos(p).meldEnd, p == 0 ? 3 : 4);
    EXPECT_EQ(Pos(p).isDealer, 0);
  }
  // Of the state 3, tile 0x81 and sprite 77 written in SetUp, only the tile is cleared.
  EXPECT_EQ(Pos(2).slots[18].sprite, 77);
  EXPECT_EQ(Pos(2).slots[18].state, 3);
  EXPECT_EQ(Pos(2).slots[18].tile, 0);
  EXPECT_EQ(c().table.LastDiscardSprite, -1);
  EXPECT_FALSE(c().shell.InGame);
  EXPECT_FALSE(c().game.HandStarted);
  for (int n = 0; n < 136; ++n) EXPECT_FALSE(Sprite(n).visible) << n;
  EXPECT_DOUBLE_EQ(Sprite(0).x, 809);  // the wall stands again
  EXPECT_FALSE(c().scene.At("Hun_Image").visible);
  EXPECT_EQ(c().scene.At("Zhuang").text, "");
}

TEST_F(TableReset, StartResetKeepsTheHandStartedMark) {
  table::StartReset(c());
  EXPECT_TRUE(c().game.HandStarted);
  EXPECT_EQ(c().table.TableResetDone, -1);
}

TEST_F(TableReset, LeaveResetShowsTheStoreButtonAgain) {
  // Hidden first, so the check cannot pass merely because the button was visible all along.
  c().scene.SetVisible(c().scene.At("Bank"), false);
  table::LeaveReset(c());
  EXPECT_TRUE(c().scene.At("Bank").visible);
}

TEST_F(TableReset, SmallTablePlacesTheLeftReadyHandMarkCloser) {
  Start(800, 600);
  table::ResetTable(c());
  // 70 x 800/1024 gives 54.6875, and 300 x 600/768 gives 234.375.
  EXPECT_DOUBLE_EQ(c().scene.At("imgTing", 1).x, 54.6875);
  EXPECT_DOUBLE_EQ(c().scene.At("imgTing", 1).y, 234.375);
}

}  // namespace
}  // namespace qimbo::testing
