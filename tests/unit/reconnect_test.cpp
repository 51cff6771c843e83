#include <gtest/gtest.h>

#include "support/client_fixture.h"

namespace qimbo::testing {
namespace {

class Reconnect : public ClientFixture {
 protected:
  // A player at the table: login accepted (reconnecting allowed), ticket and echo pair from the server.
  void SetUp() override {
    StartConnected();
    client->link.reconnectAllowed = true;
    client->shell.TableActive = true;
    client->link.ReconnectTicket = 0x0A0B0C0D;
    Deliver(Frame(8, 0, {}, 0xE1, 0xE2));
    Tick(2);
    net::CommandFrame resumed = Frame(29, 0, {}, 0x99, 0x99);  // never changes the echo pair
    resumed[15] = 1;
    Deliver(resumed);
    Tick(2);
    client->link.resumed = false;
  }

  std::vector<std::string> Ticker() { return client->scene.At("Sysmsg", 0).lines; }
  void FromHall(std::uint32_t message) { fake.hall.handler(message, 0, 0); }

  // Loses the link, lets the first attempt reconnect and the server accept it.
  void ResumeAfterALoss() {
    LoseLink();
    fake.clock.Advance(3010);
    Tick(4);
    ASSERT_EQ(fake.socket.SentWithCommand(28).size(), 1u);
    net::CommandFrame ok = Frame(29);
    ok[15] = 1;
    Deliver(ok);
    Tick(2);
    ASSERT_TRUE(client->link.resumed);
  }

  // Loses the link and lets the link watch notice it (it looks every 2 s).
  void LoseLink() {
    fake.socket.PeerCloses();
    fake.socket.sent.clear();
    for (int i = 0; i < 40 && client->shell.TableActive; ++i) Tick();
    ASSERT_FALSE(client->shell.TableActive);
  }
};

TEST_F(Reconnect, ResumesWithTheFirstAttemptThreeSecondsAfterTheLoss) {
  LoseLink();
  const int before = fake.socket.connects;
  fake.clock.Advance(2990);
  EXPECT_EQ(fake.socket.connects, before);
  fake.clock.Advance(20);
  EXPECT_EQ(fake.socket.connects, before + 1);
  EXPECT_EQ(Ticker(), std::vector<std::string>{"正在重新连接服务器..."});

  Tick(4);  // the connect stage sends the reconnect request
  const auto requests = fake.socket.SentWithCommand(28);
  ASSERT_EQ(requests.size(), 1u);
  const auto& r = requests[0];
  EXPECT_EQ(r[260], 0xE1);
  EXPECT_EQ(r[261], 0xE2);
  EXPECT_EQ(r[268], 0x0D);
  EXPECT_EQ(r[271], 0x0A);
  EXPECT_EQ(std::string(r.begin() + 16, r.begin() + 21), "alice");  // the login's name and key stay

  net::CommandFrame ok = Frame(29);
  ok[15] = 1;
  Deliver(ok);
  Tick(2);
  EXPECT_TRUE(client->shell.TableActive);
  EXPECT_TRUE(client->link.resumed);
  EXPECT_EQ(Ticker(), std::vector<std::string>{"正在重连服务器，请等待...！"});
  fake.clock.Advance(6000);
  EXPECT_EQ(fake.socket.SentWithCommand(28).size(), 1u);  // no more attempts once connected
}

TEST_F(Reconnect, GivesUpAfterTwentyOneAttempts) {
  fake.socket.connectSucceeds = false;
  LoseLink();
  const int before = fake.socket.connects;
  fake.clock.Advance(21 * 3000 + 10);
  EXPECT_EQ(fake.socket.connects, before + 21);
  EXPECT_TRUE(fake.messageBox.shown.empty());
  fake.clock.Advance(3000);
  ASSERT_EQ(fake.messageBox.shown.size(), 1u);
  EXPECT_EQ(fake.messageBox.shown[0].second, "重连失败，请检查您的网络！");
  EXPECT_EQ(fake.process.ended, 1);
}

TEST_F(Reconnect, SecondLossStartsCountingAfresh) {
  fake.socket.connectSucceeds = false;
  LoseLink();
  fake.clock.Advance(10 * 3000 + 10);
  fake.socket.state = platform::kSocketConnected;
  Tick(4);
  net::CommandFrame ok = Frame(29);
  ok[15] = 1;
  Deliver(ok);
  Tick(2);
  ASSERT_TRUE(client->shell.TableActive);
  EXPECT_EQ(client->link.reconnectAttempts, 10);

  LoseLink();
  fake.clock.Advance(3010);
  EXPECT_EQ(client->link.reconnectAttempts, 1);
}

TEST_F(Reconnect, TheHallsNextConnectionLogsInAsAtStartUp) {
  const net::CommandFrame login = client->link.ConnectRequest;
  ASSERT_EQ(login[3], 18);
  ResumeAfterALoss();
  client->shell.InGame = false;
  FromHall(771);  // the hall takes the player off the table
  FromHall(22);   // and later seats them at a table again
  fake.socket.sent.clear();
  Tick(4);
  ASSERT_EQ(fake.socket.sent.size(), 1u);
  const auto& sent = fake.socket.sent[0];
  EXPECT_EQ(sent, std::vector<std::uint8_t>(login.begin(), login.end()))
      << "the fresh connection must carry the login request, without the old echo pair and ticket";

  // A loss on the new connection resumes it with the reconnect request again.
  client->link.reconnectAllowed = true;
  client->shell.TableActive = true;
  ResumeAfterALoss();
}

TEST_F(Reconnect, ResumedSessionCanBeLeftAtTheHallsRequest) {
  ResumeAfterALoss();
  EXPECT_FALSE(client->link.loginPending);
  FromHall(771);
  EXPECT_EQ(fake.hall.posted.back().message, 1024u) << "the hall's leave request was refused";
  EXPECT_EQ(fake.socket.SentWithCommand(16).size(), 1u);
}

TEST_F(Reconnect, NoAttemptsOnceTheHallHasTakenThePlayerOff) {
  fake.socket.connectSucceeds = false;
  LoseLink();
  fake.clock.Advance(3010);
  ASSERT_EQ(client->link.reconnectAttempts, 1);
  const int before = fake.socket.connects;
  FromHall(1024);
  fake.clock.Advance(70000);
  EXPECT_EQ(fake.socket.connects, before);
  EXPECT_TRUE(fake.messageBox.shown.empty());
  EXPECT_EQ(fake.process.ended, 0);
}

// Frames that arrived before the loss and still wait in the receive ring are handled after the reconnect: the
// request names the newest of them, so that the server does not send them a second time.
TEST_F(Reconnect, RequestNamesTheNewestFrameStillWaitingInTheRing) {
  LoseLink();
  fake.clock.Advance(2990);
  client->link.ReceiveRing.PushFrame(Frame(5, 0, {}, 0x31, 0x01));
  client->link.ReceiveRing.PushFrame(Frame(5, 0, {}, 0x32, 0x01));
  net::CommandFrame answer = Frame(29, 0, {}, 0x99, 0x99);  // an answer never names a frame
  answer[15] = 1;
  client->link.ReceiveRing.PushFrame(answer);
  fake.clock.Advance(20);
  Tick(4);
  const auto requests = fake.socket.SentWithCommand(28);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0][260], 0x32);
  EXPECT_EQ(requests[0][261], 0x01);
  Tick(8);  // the waiting frames are still handled, in order
  EXPECT_EQ(client->link.EchoPair, (std::array<std::uint8_t, 2>{0x32, 0x01}));
}

TEST_F(Reconnect, FrameBrokenOffByTheLossDoesNotPutTheNewLinkOutOfStep) {
  const net::CommandFrame broken = Frame(200);
  fake.socket.Deliver(std::vector<std::uint8_t>(broken.begin(), broken.begin() + 100));
  LoseLink();
  fake.clock.Advance(3010);
  Tick(4);
  net::CommandFrame ok = Frame(29);
  ok[15] = 1;
  Deliver(ok);
  Tick(2);
  EXPECT_TRUE(client->shell.TableActive) << "the answer was read 100 bytes out of step";
  EXPECT_EQ(client->link.ReceiveRing.Unread(), 0u);
}

TEST_F(Reconnect, RefusedReconnectEndsTheProgram) {
  UsePlugin();
  LoseLink();
  fake.clock.Advance(3010);
  Tick(4);
  Deliver(Frame(29));  // byte 15 is not 1
  Tick(2);
  ASSERT_EQ(fake.messageBox.shown.size(), 1u);
  EXPECT_EQ(fake.messageBox.shown[0].second, "重连服务器失败，退出后请重新入座！");
  EXPECT_EQ(plugin.exits, std::vector<int>{0});
  EXPECT_EQ(fake.process.ended, 1);
}

TEST_F(Reconnect, LinkLostBeforeTheLoginWasAcceptedIsNotResumed) {
  client->link.reconnectAllowed = false;
  fake.socket.PeerCloses();
  const int before = fake.socket.connects;
  fake.clock.Advance(20000);
  EXPECT_EQ(fake.socket.connects, before);
  EXPECT_EQ(fake.process.ended, 0);
}

TEST_F(Reconnect, HallGoneWhenTheLossIsNoticedEndsAtOnce) {
  fake.hall.present = false;
  fake.socket.PeerCloses();
  Tick(40);
  EXPECT_EQ(fake.process.ended, 1);
}

}  // namespace
}  // namespace qimbo::testing
