// The heartbeat sleeps through ticks that would only count. Whatever the table does, it must do at the same
// tick as a heartbeat that wakes every 50 ms.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "shell/main_loop.h"
#include "state/heartbeat.h"
#include "support/client_fixture.h"

namespace qimbo::testing {
namespace {

net::CommandFrame Frame(int command, std::uint8_t seat = 0, std::array<int, 4> values = {}) {
  return MakeFrame(command, seat, values);
}

// A chat line from the player at seat bit 2: it makes the chat button blink.
net::CommandFrame ChatLine(const std::string& text) {
  net::CommandFrame f = Frame(19, 2);
  PutText(f, 16, text);
  return f;
}

// One table whose heartbeat sleeps, one whose heartbeat wakes for every tick; each step happens to both.
class Twins : public ::testing::Test {
 protected:
  struct Table {
    FakePlatform fake;
    FakeItemPlugin plugin;
    std::unique_ptr<Client> client;
  };
  using Step = std::function<void(Table&)>;

  void SetUp() override {
    for (Table* t : {&dozing, &awake}) {
      t->client = std::make_unique<Client>(t->fake.services, "/game");
      shell::Startup(*t->client, kPlayerLaunch);
    }
    awake.client->TimerBong->SetDozing(false);
  }

  // Lets `ms` pass, then does the step to both tables and compares them.
  void At(long long ms, const std::string& what, const Step& step = {}) {
    for (Table* t : {&dozing, &awake}) {
      t->fake.clock.Advance(ms);
      if (step) step(*t);
    }
    now += ms;
    const std::string a = Picture(dozing), b = Picture(awake);
    ASSERT_EQ(a, b) << "after " << what << " (" << now << " ms)";
  }

  // Everything the heartbeat's stages count or change, and what the table has done so far.
  static std::string Picture(Table& t) {
    const Client& c = *t.client;
    const shell::LoopState& l = c.loop;
    std::ostringstream o;
    for (const shell::Stage* s :
         {&l.connect, &l.send, &l.receive, &l.blink, &l.linkWatch, &l.turnCountdown, &l.startCountdown}) {
      o << s->armed << ':' << s->ticks << ' ';
    }
    o << "word " << l.claimWordShown << ':' << l.claimWordTicks << " silence " << l.hallSilence << " bubbles "
      << l.bubbleTicks[0] << ',' << l.bubbleTicks[1] << ',' << l.bubbleTicks[2] << " blink "
      << l.blinkPeriodsLeft << ',' << l.chatBlinkCount << ',' << l.blinkPrevious << " votes "
      << l.ChallengeOffer << ':' << l.ChallengeTicks << ',' << l.KongVoteOpen << ':' << l.KongVoteTicks
      << " countdown " << c.table.Countdown << " number " << c.scene.Find("Number")->text << '/'
      << c.scene.Find("Number")->visible << " chat " << c.scene.Find("AnNiu", 1)->picture << " speak "
      << c.scene.Find("Speak", 4)->visible << " active " << c.shell.TableActive << " beating "
      << c.TimerBong->Enabled() << " ended " << t.fake.process.ended << " sent " << t.fake.socket.sent.size()
      << " connects " << t.fake.socket.connects << " polls " << t.plugin.scoreAsks << " reconnect "
      << c.reconnectStart->Enabled() << c.reconnectAttempt->Enabled();
    for (const auto& block : t.fake.socket.sent) o << ' ' << int(block[3]);
    return o.str();
  }

  static void Deliver(Table& t, const net::CommandFrame& f) {
    t.fake.socket.Deliver(std::vector<std::uint8_t>(f.begin(), f.end()));
  }

  Table dozing, awake;
  long long now = 0;
};

TEST_F(Twins, AQuietTableAndEveryStageDoTheSameAtTheSameTick) {
  At(0, "start-up");
  At(230, "the login request");
  At(1337, "an accepted login", [](Table& t) { Deliver(t, Frame(18, 1, {0, 3, 0, 1})); });
  At(4321, "a quiet table");
  At(17, "a chat line, mid-sleep", [](Table& t) { Deliver(t, ChatLine("hello")); });
  for (int i = 0; i < 12; ++i) At(163, "the chat button blinking");
  At(2500, "a countdown started between ticks", [](Table& t) {
    t.client->table.Countdown = 7;
    t.client->table.OwnTurnTimer = model::kTrue;
    t.client->loop.turnCountdown.Arm();
  });
  for (int i = 0; i < 11; ++i) At(777, "the countdown running out");
  At(61, "an announcement bubble", [](Table& t) {
    t.client->scene.SetVisible(t.client->scene.At("Speak", 4), true);
    t.client->loop.bubbleTicks[1] = 40;
  });
  for (int i = 0; i < 5; ++i) At(450, "the bubble going away");
  At(3, "a claim word", [](Table& t) {
    t.client->loop.claimWordShown = true;
    t.client->loop.claimWordTicks = 0;
  });
  for (int i = 0; i < 5; ++i) At(470, "the claim word going away");
  At(10, "a dealer challenge", [](Table& t) {
    t.client->loop.ChallengeOffer = 1;
    t.client->loop.ChallengeTicks = 25;
  });
  At(2000, "its time-out");
  At(31, "the item component loaded", [](Table& t) {
    t.client->items.plugin = &t.plugin;
    t.client->results.SettlementPending = true;
  });
  At(1234, "its polls");
  At(9, "the item component gone", [](Table& t) {
    t.client->items.plugin = nullptr;
    t.client->results.SettlementPending = false;
  });
  At(2000, "a quiet table again");
  At(5, "a game under way", [](Table& t) { t.client->shell.InGame = true; });
  At(3000, "the silence counted");
  At(7, "frames during the game", [](Table& t) {
    Deliver(t, ChatLine("one"));
    Deliver(t, ChatLine("two"));
  });
  At(888, "the frames dispatched");
  At(11, "the link lost", [](Table& t) { t.fake.socket.PeerCloses(); });
  for (int i = 0; i < 8; ++i) At(1100, "the link watch and the reconnect");
}

TEST_F(Twins, ALongSilenceEndsTheGameAtTheSameTick) {
  At(230, "the login request");
  At(100, "an accepted login", [](Table& t) {
    Deliver(t, Frame(18, 1, {0, 3, 0, 1}));
    t.client->shell.InGame = true;
  });
  // The table gives up after 5000 receive runs, two ticks each, without a frame: 500 s.
  for (int i = 0; i < 10; ++i) At(49'990, "the silence counted");
  for (int i = 0; i < 20; ++i) At(50, "the silence running out");
}

TEST_F(Twins, AQuietMinuteWakesTheSleepingHeartbeatForTheLinkWatchAndTheKeepAliveAlone) {
  At(230, "the login request");
  At(100, "an accepted login", [](Table& t) { Deliver(t, Frame(18, 1, {0, 3, 0, 1})); });
  At(1000, "the login handled");
  const long long dozingBefore = dozing.client->TimerBong->WakeUps();
  const long long awakeBefore = awake.client->TimerBong->WakeUps();
  At(60'000, "a quiet minute");
  EXPECT_EQ(awake.client->TimerBong->WakeUps() - awakeBefore, 1200);
  // The link watch every 2 s, and the send pump twice for each keep-alive frame (every 5 s between hands):
  // once to send it, once to find nothing more to send.
  EXPECT_EQ(dozing.client->TimerBong->WakeUps() - dozingBefore, 30 + 2 * 12);
}

class SleepingHeartbeat : public ClientFixture {
 protected:
  // Logged in at 200 ms; the link watch looks at 2200 ms, 4200 ms, ...; the heartbeat sleeps in between.
  void SetUp() override {
    StartConnected();
    Deliver(Frame(18, 1, {0, 3, 0, 1}));
    fake.clock.Advance(1000);
    ASSERT_TRUE(client->shell.TableActive);
    ASSERT_EQ(fake.clock.NowMs(), 1200);
  }
};

TEST_F(SleepingHeartbeat, BytesArrivingWhileItSleepsAreDecodedOnTheirSecondTick) {
  fake.clock.Advance(34);  // 1234 ms: the next ticks are at 1250 and 1300
  const long long wakeUps = client->TimerBong->WakeUps();
  fake.socket.sent.clear();
  Deliver(Frame(19, 2));  // an empty chat line: one of the frames the table answers nothing to
  ASSERT_EQ(client->link.ReceiveRing.Unread(), net::kFrameSize);
  fake.clock.Advance(65);
  EXPECT_EQ(client->link.ReceiveRing.Unread(), net::kFrameSize) << "decoded before its second tick";
  fake.clock.Advance(1);
  EXPECT_EQ(client->link.ReceiveRing.Unread(), 0u) << "not decoded on its second tick";
  EXPECT_EQ(client->TimerBong->WakeUps() - wakeUps, 1)
      << "the first tick only counts: no need to wake for it";
}

TEST_F(SleepingHeartbeat, TheLinkWatchStillLooksEveryTwoSeconds) {
  client->link.reconnectAllowed = true;
  fake.clock.Advance(1500);  // 2700 ms: the link watch looked at 2200 ms and looks again at 4200 ms
  fake.socket.PeerCloses();
  fake.clock.Advance(1499);
  EXPECT_TRUE(client->shell.TableActive);
  EXPECT_FALSE(client->reconnectStart->Enabled());
  fake.clock.Advance(1);
  EXPECT_FALSE(client->shell.TableActive) << "the link watch did not notice the lost link at 4200 ms";
  EXPECT_TRUE(client->reconnectStart->Enabled());
}

TEST_F(SleepingHeartbeat, ACountdownStartedWhileItSleepsCountsWholeSeconds) {
  fake.clock.Advance(123);  // 1323 ms, between two ticks
  Deliver(Frame(19, 2));    // any event: the countdown below is armed by the frame's handler in a real game
  client->table.Countdown = 3;
  client->table.OwnTurnTimer = model::kFalse;
  client->loop.turnCountdown.Arm();
  const std::string before = client->scene.At("Number").text;
  // Armed at 1323 ms: its first tick is the one at 1350 ms, its 20th the one at 2300 ms.
  std::vector<std::string> shown;
  for (long long t : {2299, 2300, 3299, 3300, 4300}) {
    fake.clock.Advance(t - fake.clock.NowMs());
    shown.push_back(client->scene.At("Number").text);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{before, "2", "2", "1", "0"}));
}

TEST_F(SleepingHeartbeat, AnEventWithNothingToDoLetsItSleepOn) {
  const long long wakeUps = client->TimerBong->WakeUps();
  fake.clock.Advance(400);
  fake.hall.handler(4321, 0, 0);  // a hall message the table ignores
  fake.clock.Advance(600);        // 2200 ms: the link watch
  EXPECT_EQ(client->TimerBong->WakeUps() - wakeUps, 1);
}

// A replayed table runs the ticks the live table ran, no more: held back, time passes and no tick runs;
// let through, the tick held back runs at once, late, and the ticks after it keep their pace.
TEST_F(SleepingHeartbeat, HeldBackItRunsNoTickPastTheLastOneAndTheHeldTickRunsAtOnceWhenLetThrough) {
  Deliver(Frame(19, 2));  // any event: the countdown below is armed by the frame's handler in a real game
  client->table.Countdown = 5;
  client->table.OwnTurnTimer = model::kFalse;
  client->loop.turnCountdown.Arm();
  shell::Heartbeat& beat = *client->TimerBong;
  beat.CatchUp();
  const long long armed = beat.Ticks();
  const auto number = [&] { return client->scene.At("Number").text; };

  beat.HoldAfter(armed + 30);
  fake.clock.Advance(5000);
  beat.CatchUp();
  EXPECT_EQ(beat.Ticks(), armed + 30);
  EXPECT_EQ(number(), "4") << "the countdown's 20th tick must have run, its 40th not";

  beat.HoldAfter(armed + 40);
  fake.clock.Advance(0);
  EXPECT_GT(beat.Ticks(), armed + 30) << "the tick let through did not run at once";
  fake.clock.Advance(3000);
  beat.CatchUp();
  EXPECT_EQ(beat.Ticks(), armed + 40) << "a tick past the last one ran";
  EXPECT_EQ(number(), "3");

  beat.HoldAfter(shell::Heartbeat::kForever);
  fake.clock.Advance(0);
  EXPECT_GT(beat.Ticks(), armed + 40) << "the tick let through did not run at once";
  EXPECT_EQ(number(), "2") << "the ticks held back that only count are not counted at once";
  fake.clock.Advance(999);
  EXPECT_EQ(number(), "2");
  fake.clock.Advance(1);
  EXPECT_EQ(number(), "1") << "the ticks after the held ones do not keep their pace";
}

}  // namespace
}  // namespace qimbo::testing
