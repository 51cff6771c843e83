#include <gtest/gtest.h>

#include <vector>

#include "table/sprites.h"
#include "unit/table_fixture.h"

namespace qimbo::testing {
namespace {

// The player has gone quiet: when the own turn's time runs out, the client answers so the table never waits.
// Own seat 0 (bit 1) deals; the right-hand seat (position 3) is seat bit 2.
class AutoPlayTest : public TableFixture {
 protected:
  void SetUp() override {
    Start();
    SeatTable(0);
    StartHand(1);
    Dispatch(Frame(14, 0, {1, 1, 0x85, 0x84}));
    Dispatch(Deal(12, {0x11, 0x12, 0x13, 0x14, 0x21, 0x22, 0x23, 0x24, 0x41, 0x42, 0x43, 0x44}));
    Draw(1, 0x81);  // the dealer's thirteenth
    for (int seat : {2, 4, 8}) Draw(seat);
  }

  void Draw(int seat, int tile = 0) { Dispatch(Frame(5, seat, {0, 0, 0, tile})); }
  void OwnTurn(int flags) {
    net::CommandFrame f = Frame(6, 1, {flags, 0, 0, 0});
    f[100] = 2;
    Dispatch(f);
  }
  void RunOutTheClock() { fake.clock.Advance(5000); }

  // The commands the client sent after the login request, in order.
  std::vector<int> SentCommands() const {
    std::vector<int> out;
    for (const auto& frame : fake.socket.sent) {
      if (frame.size() > 3 && frame[3] != 18) out.push_back(frame[3]);
    }
    return out;
  }
};

TEST_F(AutoPlayTest, DiscardTurnPassesThenThrowsTheNewestTileIntoTheMiddle) {
  Draw(1, 0x27);  // the fourteenth: the opening hand is shown sorted
  const int slot = Pos(0).handStart + 13;
  const int sprite = Pos(0).slots[static_cast<std::size_t>(slot)].sprite;
  const int tile = Pos(0).slots[static_cast<std::size_t>(slot)].tile;
  OwnTurn(0);
  RunOutTheClock();

  ASSERT_EQ(SentCommands(), (std::vector<int>{7, 2}));
  const auto pass = fake.socket.SentWithCommand(7);
  EXPECT_EQ(pass[0][6], 1);
  EXPECT_EQ(pass[0][9], 1);
  const auto discard = fake.socket.SentWithCommand(2);
  EXPECT_EQ(discard[0][6], 1);
  EXPECT_EQ(discard[0][14] << 8 | discard[0][15], 0x4000 | tile);
  EXPECT_EQ(discard[0][11], 0);  // no declaration

  EXPECT_EQ(Pos(0).handCount, 13);
  EXPECT_EQ(c().table.LastDiscardSprite, sprite);
  EXPECT_EQ(c().table.LastDiscarderPosition, 0);
  EXPECT_EQ(c().table.FirstTurnsLeft, 1);
  EXPECT_EQ(Sprite(sprite).picture, 201 + table::TilePictureIndex(0, tile));
  EXPECT_DOUBLE_EQ(Sprite(sprite).x, (1024 - 36) / 2.0);
  EXPECT_DOUBLE_EQ(Sprite(sprite).w, 36);
  EXPECT_DOUBLE_EQ(Sprite(sprite).h, 50);

  // Nobody claims it: the right-hand seat's draw lays it into the own pen.
  Dispatch(Frame(2, 1, {0, 0, 0, tile}));
  Draw(2);
  EXPECT_DOUBLE_EQ(Sprite(sprite).x, 358);
  EXPECT_DOUBLE_EQ(Sprite(sprite).y, 438);
}

TEST_F(AutoPlayTest, ClaimOfferOnlyIsDeclined) {
  Dispatch(Frame(2, 8, {0, 0, 0, 0x43}));  // the left seat's discard, offered for a pung
  OwnTurn(0x09);
  RunOutTheClock();
  EXPECT_EQ(SentCommands(), std::vector<int>{7});
  EXPECT_EQ(Pos(0).handCount, 13);
  EXPECT_FALSE(c().scene.At("Operation", 1).visible);
  EXPECT_FALSE(c().scene.At("Operation", 1).enabled);
}

}  // namespace
}  // namespace qimbo::testing
