/*
 * Feeds hand-built command frames to a connected client and checks where each one takes effect: in
 * the link state, the item state or the item component's plugin. The client is connected before
 * each test, and a frame is delivered and then given two ticks before its effects are checked. The
 * plugin is attached only when a test calls UsePlugin, so the same frame can be tried with and
 * without it.
 */
#include <gtest/gtest.h>

#include "commands/command_table.h"
#include "commands/dispatcher.h"
#include "net/transport.h"
#include "support/client_fixture.h"
#include "support/param_names.h"

namespace qimbo::testing {
namespace {

class Dispatcher : public ClientFixture {
 protected:
  void SetUp() override { StartConnected(); }

  void Receive(const net::CommandFrame& f) {
    Deliver(f);
    Tick(2);
  }
};

TEST_F(Dispatcher, EchoPairFollowsEveryFrameButTheReconnectAnswer) {
  Receive(Frame(8, 0, {}, 0x11, 0x22));
  EXPECT_EQ(client->link.EchoPair, (std::array<std::uint8_t, 2>{0x11, 0x22}));
  // Carries a pair of its own, so a wrong update would show as 0x33, 0x44 below.
  net::CommandFrame resumed = Frame(29, 0, {}, 0x33, 0x44);
  resumed[15] = 1;  // reconnect accepted
  Receive(resumed);
  EXPECT_EQ(client->link.EchoPair, (std::array<std::uint8_t, 2>{0x11, 0x22}));
  Receive(Frame(200, 0, {}, 0x55, 0x66));  // dropped, but still echoed
  EXPECT_EQ(client->link.EchoPair, (std::array<std::uint8_t, 2>{0x55, 0x66}));
}

TEST_F(Dispatcher, CodeEightChangesOnlyTheEchoPair) {
  UsePlugin();
  const auto before = client->scene.Revision();
  Receive(Frame(8, 1, {1, 2, 3, 4}, 7, 9));
  EXPECT_TRUE(plugin.received.empty());
  EXPECT_EQ(client->scene.Revision(), before);
  EXPECT_EQ(client->link.EchoPair[1], 9);
}

class Forwarding : public Dispatcher, public ::testing::WithParamInterface<int> {};

TEST_P(Forwarding, CodesTheClientDoesNotHandleGoToTheItemComponentWhole) {
  net::CommandFrame f = Frame(GetParam(), 2, {1, 2, 3, 4});
  // Bytes 100 and 271 lie outside the header, so the comparison of whole frames fails if only the
  // decoded fields are passed on.
  f[100] = 0xAB;
  f[271] = 0xCD;
  Receive(f);  // without the component: dropped silently
  UsePlugin();
  Receive(f);
  // One, not two: the frame that came before the component was attached is not kept for later.
  ASSERT_EQ(plugin.received.size(), 1u);
  EXPECT_EQ(plugin.received[0], f);
}

INSTANTIATE_TEST_SUITE_P(Codes, Forwarding, ::testing::Values(0, 13, 44, 45, 90, 200),
                         [](const auto& info) { return "Code" + std::to_string(info.param); });

TEST_F(Dispatcher, ItemScoreReadyNeedsTheItemComponent) {
  Receive(Frame(46));
  EXPECT_FALSE(client->items.scoreReady);
  UsePlugin();
  Receive(Frame(46));
  EXPECT_TRUE(client->items.scoreReady);
  EXPECT_EQ(plugin.received.size(), 1u);
}

TEST_F(Dispatcher, ChatLineOnlyTurnsTheSeatIntoATablePosition) {
  // Seats are single bits here: 2 is seat 1, and the 4 in the frame is seat 2.
  client->table.custom[0].Seat = 2;
  net::CommandFrame f = Frame(19, 4);
  f[16] = 'h';
  Receive(f);
  EXPECT_EQ(client->link.info.Seat, 3);  // seat 2 sits right of own seat 1
}

TEST_F(Dispatcher, ItemMessagesInChatFramesGoToTheItemComponent) {
  UsePlugin();
  net::CommandFrame f = Frame(19, 1);
  f[238] = 0x01;
  f[239] = 0x04;  // 260
  f[16] = 'x';
  Receive(f);
  ASSERT_EQ(plugin.received.size(), 1u);
  EXPECT_EQ(plugin.received[0], f);
}

TEST_F(Dispatcher, SeatNamesAreCollectedBySeatNumber) {
  net::CommandFrame f = Frame(3, 8);
  const std::string name = "0123456789abcdef";  // all 16 bytes, no terminator
  std::copy(name.begin(), name.end(), f.begin() + 16);
  // The first byte behind the name field (16 to 31); a reader that looks for a terminator would
  // append it.
  f[32] = 'X';
  Receive(f);
  EXPECT_EQ(client->link.DecodedNames[3], name);
}

TEST_F(Dispatcher, EveryListedCodeHasAName) {
  EXPECT_STREQ(commands::CommandName(2), "TileDiscarded");
  EXPECT_STREQ(commands::CommandName(92), "PlayerCoinsDelta");
  // A code without a name gives a null pointer, not an empty string.
  EXPECT_EQ(commands::CommandName(8), nullptr);
  EXPECT_EQ(commands::CommandName(45), nullptr);
}

TEST_F(Dispatcher, FramesAreDispatchedWhileTheTableIsNotActive) {
  UsePlugin();
  client->shell.TableActive = false;
  Receive(Frame(200));
  EXPECT_EQ(plugin.received.size(), 1u);
}

}  // namespace
}  // namespace qimbo::testing
