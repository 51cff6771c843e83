#include <gtest/gtest.h>

#include "net/transport.h"
#include "support/client_fixture.h"

namespace qimbo::testing {
namespace {

using net::CommandFrame;
using net::CommandRecord;

class Transport : public ClientFixture {
 protected:
  // The fake clock's time of each frame the item component received (unknown codes are forwarded to it).
  std::vector<long long> ForwardTimes() const { return forwardTimes_; }

  void RecordForwards() {
    UsePlugin();
    forwardTimes_.clear();
  }

  // Ticks one at a time, noting when new frames reached the item component.
  void TickNoting(int n) {
    for (int i = 0; i < n; ++i) {
      const std::size_t before = plugin.received.size();
      Tick();
      for (std::size_t k = before; k < plugin.received.size(); ++k)
        forwardTimes_.push_back(fake.clock.NowMs());
    }
  }

  std::vector<long long> forwardTimes_;
};

TEST_F(Transport, ConnectStageSendsTheLoginRequestOnceConnectedAndTellsTheHall) {
  fake.socket.connectSucceeds = false;
  Start();
  Tick(4);
  EXPECT_TRUE(fake.socket.sent.empty());
  EXPECT_EQ(fake.hall.Count(22), 1);  // the hall hears of every connect pass

  fake.socket.state = platform::kSocketConnected;
  Tick(4);
  ASSERT_EQ(fake.socket.sent.size(), 1u);
  EXPECT_EQ(fake.hall.Count(22), 2);
  const auto& login = fake.socket.sent[0];
  ASSERT_EQ(login.size(), 272u);
  EXPECT_EQ(login[3], 18);
  EXPECT_EQ(login[14], 1);
  EXPECT_EQ(std::string(login.begin() + 16, login.begin() + 21), "alice");
  EXPECT_EQ(std::string(login.begin() + 32, login.begin() + 38), "secret");
  EXPECT_TRUE(client->link.loginPending);
  EXPECT_TRUE(client->loop.linkWatch.armed);
  EXPECT_FALSE(client->loop.connect.armed);

  Tick(40);
  EXPECT_EQ(fake.socket.sent.size(), 1u);  // once only
}

TEST_F(Transport, ConnectStageTellsTheItemComponentTheLinkIsUp) {
  Start();
  UsePlugin();
  Tick(4);
  ASSERT_EQ(plugin.states.size(), 1u);
  EXPECT_EQ(plugin.states[0], std::make_pair(3, true));
}

TEST_F(Transport, ThreeFramesQueuedTogetherLeaveOnThreeConsecutiveTicks) {
  StartConnected();
  for (int i = 1; i <= 3; ++i) {
    CommandRecord r;
    r.command = static_cast<std::int16_t>(40 + i);
    net::QueueCommand(*client, r);
  }
  for (int i = 1; i <= 3; ++i) {
    Tick();
    ASSERT_EQ(fake.socket.sent.size(), static_cast<std::size_t>(i));
    EXPECT_EQ(fake.socket.sent.back()[3], 40 + i);
  }
  Tick(5);
  EXPECT_EQ(fake.socket.sent.size(), 3u);
  EXPECT_FALSE(client->loop.send.armed);
}

TEST_F(Transport, TwoFramesInOneArrivalAreDecodedOnTwoConsecutiveTicksTwoTicksLater) {
  StartConnected();
  RecordForwards();
  const long long arrival = fake.clock.NowMs();
  const CommandFrame a = Frame(200), b = Frame(201);
  std::vector<std::uint8_t> both(a.begin(), a.end());
  both.insert(both.end(), b.begin(), b.end());
  fake.socket.Deliver(both);
  TickNoting(6);
  ASSERT_EQ(ForwardTimes().size(), 2u);
  EXPECT_EQ(ForwardTimes()[0], arrival + 100);
  EXPECT_EQ(ForwardTimes()[1], arrival + 150);
  EXPECT_EQ(plugin.received[0][3], 200);
  EXPECT_EQ(plugin.received[1][3], 201);
}

TEST_F(Transport, SplitFrameWaitsForItsLastByte) {
  StartConnected();
  RecordForwards();
  const CommandFrame f = Frame(200);
  fake.socket.Deliver(std::vector<std::uint8_t>(f.begin(), f.begin() + 271));
  TickNoting(10);
  EXPECT_TRUE(ForwardTimes().empty());
  fake.socket.Deliver(std::vector<std::uint8_t>(f.begin() + 271, f.end()));
  TickNoting(2);
  EXPECT_EQ(ForwardTimes().size(), 1u);
  EXPECT_EQ(client->link.ReceiveRing.Unread(), 0u);
}

TEST_F(Transport, FramesQueuedWhileClosedAllLeaveAfterTheReconnect) {
  StartConnected();
  fake.socket.state = platform::kSocketClosed;
  for (int i = 0; i < 3; ++i) {
    CommandRecord r;
    r.command = 24;
    net::QueueCommand(*client, r);
  }
  Tick(3);
  EXPECT_TRUE(fake.socket.sent.empty());
  EXPECT_FALSE(client->loop.send.armed);  // nothing lost: the frames wait in the ring
  EXPECT_EQ(client->link.SendRing.Unread(), 3u * 272u);

  fake.socket.state = platform::kSocketConnected;
  CommandRecord next;
  next.command = 25;
  net::QueueCommand(*client, next);
  Tick(4);
  ASSERT_EQ(fake.socket.sent.size(), 4u);
  EXPECT_EQ(fake.socket.sent[3][3], 25);
}

TEST_F(Transport, EveryFrameMovesTheReadIndexByExactlyOneFrame) {
  StartConnected();
  for (int command : {3, 19, 29, 200, 0}) {
    const std::uint32_t before = client->link.ReceiveRing.read;
    net::CommandFrame f = Frame(command, 1);
    f[15] = 1;  // a reconnect answer that lets the game go on
    Deliver(f);
    Tick(2);
    EXPECT_EQ((client->link.ReceiveRing.read + net::RingBuffer::kSize - before) % net::RingBuffer::kSize,
              272u)
        << command;
  }
}

TEST_F(Transport, ItemFrameOfTheHandResultWaitsForTheNextHand) {
  StartConnected();
  client->table.custom[0].Seat = 4;
  client->link.EchoPair = {0x12, 0x34};
  net::HoldItemFrames(*client);  // as a hand result does

  CommandFrame item = Frame(45, 0, {1035});  // 1035 div 8 = 129
  net::QueueRawFrame(*client, item);
  Tick(2);
  EXPECT_TRUE(fake.socket.SentWithCommand(45).empty());

  net::QueueRawFrame(*client, item);  // the hold is used up: a second one goes at once
  Tick(2);
  EXPECT_EQ(fake.socket.SentWithCommand(45).size(), 1u);

  client->link.EchoPair = {0x56, 0x78};
  Deliver(Frame(4, 1, {}, 0x56, 0x78));  // the next hand starts (its animations take their time)
  Tick(2);
  Tick(2);
  const auto sent = fake.socket.SentWithCommand(45);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1][6], 4);  // own seat bit
  EXPECT_EQ(sent[1][260], 0x56);
  EXPECT_EQ(sent[1][261], 0x78);
  Deliver(Frame(4, 1));
  Tick(2);
  Tick(6);
  EXPECT_EQ(fake.socket.SentWithCommand(45).size(), 2u);  // released once only
}

TEST_F(Transport, PlayerLeavingWaitsWhileTheHandResultIsShownButTheFramesBehindItFlow) {
  StartConnected();
  RecordForwards();
  client->table.custom[0].Seat = 1;
  Deliver(Frame(9, 2));
  Tick(2);
  ASSERT_TRUE(client->link.deferPlayerLeft);
  client->TimerKeepAlive->SetEnabled(false);

  Deliver(Frame(21, 2, {}, 0, 5));
  Deliver(Frame(200, 2, {}, 0, 6));
  Tick(20);
  ASSERT_EQ(plugin.received.size(), 1u);  // the frame behind the departure got through
  EXPECT_EQ(plugin.received[0][3], 200);
  EXPECT_TRUE(client->TimerKeepAlive->Enabled());  // another seat left: keep the link alive meanwhile
  EXPECT_EQ(client->link.ReceiveRing.Unread(), 0u);
  EXPECT_EQ(client->link.deferredLeaveCount, 1);
  EXPECT_EQ(client->table.custom[0].Seat, 1);  // the departure itself still waits

  Deliver(Frame(4, 1, {}, 0, 7));  // the next hand lowers the hold
  Tick(2);
  EXPECT_EQ(client->link.EchoPair[1], 7);
  Tick(2);
  EXPECT_EQ(client->link.deferredLeaveCount, 0);  // the departure is handled on the next pass
  EXPECT_EQ(client->table.custom[0].Seat, 0);
  // The echo pair follows the frames as they came: the departure's older pair never moves it back.
  EXPECT_EQ(client->link.EchoPair[1], 7);
}

TEST_F(Transport, ADepartureThatWaitedAloneKeepsItsEchoPair) {
  StartConnected();
  client->table.custom[0].Seat = 1;
  Deliver(Frame(9, 2, {}, 0, 4));
  Tick(2);
  Deliver(Frame(21, 2, {}, 0, 5));
  Tick(4);
  ASSERT_EQ(client->link.deferredLeaveCount, 1);
  EXPECT_EQ(client->link.EchoPair[1], 5);  // it is the newest frame the table holds
  net::DropDeferredPlayerLeft(*client);
  Tick(4);
  EXPECT_EQ(client->link.EchoPair[1], 5);
}

TEST_F(Transport, APlayerLeavingAfterTheResultNeverStopsTheStream) {
  StartConnected();
  RecordForwards();
  client->table.custom[0].Seat = 1;
  Deliver(Frame(9, 2));
  Tick(2);
  Deliver(Frame(21, 4));
  // More frames than the receive ring holds: with the stream frozen behind the departure the ring would fill
  // and end the program.
  for (int i = 0; i < 200; ++i) {
    Deliver(Frame(200, 2));
    Tick(2);
  }
  Tick(4);
  EXPECT_EQ(fake.process.ended, 0);
  EXPECT_EQ(plugin.received.size(), 200u);
}

TEST_F(Transport, LeavingTheTableForgetsTheDeparturesThatWaited) {
  StartConnected();
  client->table.custom[0].Seat = 1;
  Deliver(Frame(9, 2));
  Tick(2);
  Deliver(Frame(21, 2, {}, 0x21, 0x21));
  Tick(2);
  ASSERT_EQ(client->link.deferredLeaveCount, 1);
  net::DropDeferredPlayerLeft(*client);
  EXPECT_FALSE(client->link.deferPlayerLeft);
  EXPECT_EQ(client->link.deferredLeaveCount, 0);
  Tick(4);
  EXPECT_EQ(client->table.custom[0].Seat, 1);  // never handled: the seats were not cleared
}

TEST_F(Transport, KeepAliveEveryFiveSecondsWhileItsTimerRuns) {
  StartConnected();
  client->table.custom[0].Seat = 8;
  Deliver(Frame(9, 8));  // a hand result switches the keep-alive on
  Tick(2);
  fake.clock.Advance(10000);
  Tick();  // the second one leaves with the next send pump
  const auto keepAlive = fake.socket.SentWithCommand(24);
  ASSERT_EQ(keepAlive.size(), 2u);
  EXPECT_EQ(keepAlive[0][6], 8);
  for (std::size_t i = 7; i < 272; ++i) ASSERT_EQ(keepAlive[0][i], 0) << i;
}

// A server far ahead of the table: a thousand frames in one write, many more than the ring holds. The rest
// waits with the socket; every frame is handled, in order, one a tick.
TEST_F(Transport, FloodBeyondTheRingWaitsWithTheSocketAndEveryFrameIsHandled) {
  StartConnected();
  RecordForwards();
  constexpr int kFrames = 1000;
  std::vector<std::uint8_t> flood;
  for (int i = 0; i < kFrames; ++i) {
    CommandFrame f = Frame(200);
    f[16] = static_cast<std::uint8_t>(i >> 8);
    f[17] = static_cast<std::uint8_t>(i & 0xFF);
    flood.insert(flood.end(), f.begin(), f.end());
  }
  fake.socket.Deliver(flood);
  EXPECT_EQ(client->link.ReceiveRing.Unread(), net::RingBuffer::kSize - 1);
  EXPECT_FALSE(fake.socket.heldBack.empty());

  TickNoting(11);
  EXPECT_EQ(plugin.received.size(), 10u) << "one frame a tick, the first two ticks after the arrival";
  TickNoting(kFrames);
  EXPECT_EQ(fake.process.ended, 0);
  ASSERT_EQ(plugin.received.size(), static_cast<std::size_t>(kFrames));
  for (int i = 0; i < kFrames; ++i) {
    const auto& f = plugin.received[static_cast<std::size_t>(i)];
    ASSERT_EQ(f[3], 200) << i;
    ASSERT_EQ(f[16] * 256 + f[17], i) << "frames lost or out of order";
  }
  EXPECT_TRUE(fake.socket.heldBack.empty());
  EXPECT_GE(fake.socket.resumes, 1);
}

// Small arrivals less than two ticks apart, as a busy table sends them: decoding keeps its pace instead of
// waiting for a pause that never comes.
TEST_F(Transport, SteadyStreamIsDecodedWithoutWaitingForAPause) {
  StartConnected();
  RecordForwards();
  const CommandFrame f = Frame(200);
  long long firstWhole = -1;
  for (int half = 0; half < 40; ++half) {
    const auto from = f.begin() + (half % 2) * 136;
    fake.socket.Deliver(std::vector<std::uint8_t>(from, from + 136));
    if (half == 1) firstWhole = fake.clock.NowMs();
    TickNoting(1);
  }
  ASSERT_FALSE(ForwardTimes().empty()) << "decoding never started";
  EXPECT_LE(ForwardTimes()[0], firstWhole + 100);
  EXPECT_GE(ForwardTimes().size(), 18u);
}

TEST_F(Transport, FullSendRingRefusesTheNewFrameAndKeepsTheQueuedOnes) {
  StartConnected();
  fake.socket.state = platform::kSocketClosed;  // the link is down: frames pile up
  for (int i = 0; i < 130; ++i) {
    CommandRecord r;
    r.command = 24;
    r.value[0] = static_cast<std::int16_t>(i);
    net::QueueCommand(*client, r);
  }
  EXPECT_EQ(client->link.SendRing.Unread(), 127u * 272u);
  ASSERT_EQ(fake.process.warnings.size(), 3u);
  EXPECT_NE(fake.process.warnings[0].find("command 24 not sent"), std::string::npos);

  fake.socket.state = platform::kSocketConnected;
  client->loop.send.Arm();
  Tick(130);
  ASSERT_EQ(fake.socket.sent.size(), 127u);
  for (int i = 0; i < 127; ++i) {
    const auto& f = fake.socket.sent[static_cast<std::size_t>(i)];
    EXPECT_EQ(f[8] * 256 + f[9], i);
  }
}

TEST_F(Transport, ChatLineNeedsText) {
  StartConnected();
  CommandRecord chat;
  chat.command = 19;
  net::QueueCommand(*client, chat);
  Tick(2);
  EXPECT_TRUE(fake.socket.sent.empty());

  client->link.PendingChatText = "你好";
  net::QueueCommand(*client, chat);
  Tick();
  ASSERT_EQ(fake.socket.sent.size(), 1u);
  EXPECT_EQ(fake.socket.sent[0][16], 0xC4);
  EXPECT_TRUE(client->link.PendingChatText.empty());
}

}  // namespace
}  // namespace qimbo::testing

namespace qimbo::net {
namespace {

TEST(RingBuffer, WrapsRoundItsEndAndStopsAtTheByteThatFillsIt) {
  RingBuffer ring;
  ring.read = ring.write = RingBuffer::kSize - 100;  // an arrival that straddles the end
  CommandFrame in{};
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<std::uint8_t>(i);
  ASSERT_TRUE(ring.Append(in.data(), in.size()));
  EXPECT_EQ(ring.write, 172u);
  CommandFrame out{};
  ring.TakeFrame(out);
  EXPECT_EQ(out, in);
  EXPECT_EQ(ring.Unread(), 0u);

  const std::vector<std::uint8_t> big(RingBuffer::kSize + 10, 7);
  EXPECT_FALSE(ring.Append(big.data(), big.size()));
  EXPECT_EQ(ring.write, ring.read);  // the byte that filled it was stored, nothing after it
}

TEST(RingBuffer, DropsOnlyTheBrokenTailOfAFrame) {
  RingBuffer ring;
  ring.read = ring.write = RingBuffer::kSize - 272;  // the tail straddles the end
  const CommandFrame whole{};
  ASSERT_TRUE(ring.PushFrame(whole));
  const std::vector<std::uint8_t> piece(100, 9);
  ASSERT_TRUE(ring.Append(piece.data(), piece.size()));
  ring.DropPartialFrame();
  EXPECT_EQ(ring.Unread(), 272u);
  ring.DropPartialFrame();
  EXPECT_EQ(ring.Unread(), 272u);
}

}  // namespace
}  // namespace qimbo::net
