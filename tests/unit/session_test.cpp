/*
 * Drives a connected client with hall messages and with the closing of the hall link, then reads
 * what reached the fake hall, socket and process. SetUp leaves the login pending, so tests about a
 * client past its login clear that flag first. The heartbeat timer TimerBong shows whether a link
 * is being kept up.
 */
#include <gtest/gtest.h>

#include "shell/hall.h"
#include "shell/session.h"
#include "support/client_fixture.h"

namespace qimbo::testing {
namespace {

class Session : public ClientFixture {
 protected:
  void SetUp() override { StartConnected(); }
  void FromHall(std::uint32_t message) { fake.hall.handler(message, 0, 0); }
};

TEST_F(Session, StatusQueryIsAnsweredByWhetherAHandIsOn) {
  client->shell.InGame = true;
  FromHall(1125);
  client->shell.InGame = false;
  FromHall(1125);
  ASSERT_GE(fake.hall.posted.size(), 2u);
  // The first query's answer is the second last post: 1125 while a hand is on, 1024 otherwise.
  EXPECT_EQ(fake.hall.posted[fake.hall.posted.size() - 2].message, 1125u);
  EXPECT_EQ(fake.hall.posted.back().message, 1024u);
}

TEST_F(Session, LeaveRequestWhileTheLoginIsPendingChangesNothing) {
  ASSERT_TRUE(client->link.loginPending);
  FromHall(771);
  EXPECT_EQ(fake.hall.posted.back().message, 1126u);
  EXPECT_EQ(fake.socket.state, platform::kSocketConnected);
  EXPECT_TRUE(client->TimerBong->Enabled());
}

TEST_F(Session, LeaveRequestBetweenHandsLeavesTheTable) {
  // While this flag is set, message 771 gets only the answer 1126 and the link stays up, as the
  // test above shows.
  client->link.loginPending = false;
  client->table.custom[0].Seat = 4;
  FromHall(771);
  const auto leave = fake.socket.SentWithCommand(16);
  ASSERT_EQ(leave.size(), 1u);
  EXPECT_EQ(leave[0][6], 4);
  EXPECT_EQ(fake.socket.state, platform::kSocketClosed);
  EXPECT_FALSE(client->TimerBong->Enabled());
  EXPECT_TRUE(client->scene.At(scene::kMainForm).minimized);
  EXPECT_EQ(fake.hall.posted.back().message, 1024u);
}

TEST_F(Session, ConnectAgainStartsAFreshLink) {
  client->link.loginPending = false;
  FromHall(1024);
  ASSERT_FALSE(client->TimerBong->Enabled());
  // Drops the frames of the first link, so that the count below covers only what the new link
  // sends.
  fake.socket.sent.clear();
  FromHall(22);
  EXPECT_TRUE(client->TimerBong->Enabled());
  EXPECT_TRUE(client->link.loginPending);
  Tick(4);
  EXPECT_EQ(fake.socket.SentWithCommand(18).size(), 1u);
}

// Between tables the heartbeat is off and nothing looks for the hall: its link closing is what ends the
// client.
TEST_F(Session, ClosedHallLinkEndsAnIdleClient) {
  client->link.loginPending = false;
  FromHall(1024);
  ASSERT_FALSE(client->TimerBong->Enabled());
  fake.hall.present = false;
  ASSERT_TRUE(fake.hall.closedHandler);
  fake.hall.closedHandler();
  EXPECT_EQ(fake.process.ended, 1);
  EXPECT_EQ(fake.process.status, 0);
  EXPECT_NE(fake.process.why.find("hall"), std::string::npos);
}

TEST_F(Session, HallThatCanNeverBeFoundIsAFaultThatSaysWhy) {
  fake.hall.present = false;
  // With this text set, the same closing of the link ends the program with status 1 and the text
  // as its reason, where the idle client above ends with status 0.
  fake.hall.setupFault = "the runtime folder's path is too long for the hall's socket";
  fake.hall.closedHandler();
  EXPECT_EQ(fake.process.ended, 1);
  EXPECT_EQ(fake.process.status, 1);
  EXPECT_EQ(fake.process.why, fake.hall.setupFault);
}

TEST_F(Session, UnloadStopsSoundEndsTheItemGameAndTheProgram) {
  UsePlugin();
  shell::UnloadMainWindow(*client);
  EXPECT_EQ(fake.sound.stopAlls, 1);
  EXPECT_EQ(plugin.exits, std::vector<int>{1});
  EXPECT_EQ(fake.process.ended, 1);
  // Unloading also has to take the handler off the hall, since a message arriving later would
  // otherwise run against a client that is shutting down.
  EXPECT_EQ(fake.hall.handler, nullptr);
}

}  // namespace
}  // namespace qimbo::testing
