/*
 * Checks the work done on the main loop's heartbeat: turn and start countdowns, time limits on
 * offers and votes, blinking, and the watch on a silent connection. Each test sets counters on the
 * client, lets the fake clock run a number of ticks, and reads the controls, the sounds and the
 * frames sent. Twenty ticks make one step of a countdown. An answer caused by a time-out is queued
 * and goes out on a later tick, so several tests tick once more before they look at the socket.
 */
#include <gtest/gtest.h>

#include "shell/main_loop.h"
#include "support/client_fixture.h"

namespace qimbo::testing {
namespace {

class MainLoop : public ClientFixture {
 protected:
  // The countdowns stand still unless TableActive is set, so the tests would see nothing move
  // without it. The seat gives the own player a valid seat bit.
  void SetUp() override {
    StartConnected();
    client->shell.TableActive = true;
    client->table.custom[0].Seat = 2;
  }

  const scene::Control& Number() { return client->scene.At("Number"); }
  int Warnings() const { return fake.sound.CountEffect("tishi.wav"); }
};

TEST_F(MainLoop, TurnCountdownShowsTheLastSecondsInRedWithAWarning) {
  client->table.Countdown = 6;
  client->table.OwnTurnTimer = model::kTrue;
  client->loop.turnCountdown.Arm();
  // The first twenty ticks take 6 to 5, the highest number shown in red. From there each step adds
  // one warning: 5 gives the first and 0 the sixth.
  for (int shown = 5; shown >= 0; --shown) {
    Tick(20);
    EXPECT_EQ(Number().text, std::to_string(shown));
    EXPECT_EQ(Number().color, scene::kRed);
    EXPECT_EQ(Warnings(), 6 - shown);
  }
  // Showing 0 is not yet the end: the countdown stays armed for one more step, and only that step
  // times the turn out.
  EXPECT_TRUE(client->loop.turnCountdown.armed);
  Tick(20);  // the time is up
  EXPECT_FALSE(client->loop.turnCountdown.armed);
  EXPECT_EQ(client->table.ClaimUiState, 3);
  EXPECT_EQ(client->table.Countdown, client->table.CountdownReset);
  EXPECT_FALSE(Number().visible);
  EXPECT_EQ(client->loop.ConsecutiveTimeouts, 1);
  EXPECT_EQ(Warnings(), 6);
}

TEST_F(MainLoop, CountdownAboveFiveIsGreenAndSilent) {
  client->table.Countdown = 9;
  // 9 becomes 8, which is above the limit of five, so neither the red colour nor the warning
  // applies yet.
  client->loop.turnCountdown.Arm();
  Tick(20);
  EXPECT_EQ(Number().text, "8");
  EXPECT_EQ(Number().color, scene::kGreen);
  EXPECT_EQ(Warnings(), 0);
}

TEST_F(MainLoop, AnotherSeatsCountdownOnlyHidesWhenItRunsOut) {
  client->table.Countdown = 0;
  // With the own-turn flag off, running out may only disarm and refill the countdown; it must not
  // count as a time-out of this player or change the claim state.
  client->table.OwnTurnTimer = model::kFalse;
  client->table.CountdownReset = 16;
  client->loop.turnCountdown.Arm();
  Tick(20);
  EXPECT_FALSE(client->loop.turnCountdown.armed);
  EXPECT_EQ(client->table.Countdown, 16);
  EXPECT_EQ(client->table.ClaimUiState, 0);
  EXPECT_EQ(client->loop.ConsecutiveTimeouts, 0);
}

TEST_F(MainLoop, RepeatedTimeOutsHandTheTableToTheBossKey) {
  UsePlugin();
  client->loop.TimeoutsBeforeAutoPlay = 2;
  for (int round = 0; round < 2; ++round) {
    // Starting at 0 makes the next step the time-out itself. The time-out disarms the countdown
    // and changes the claim state, so each round has to set them up again.
    client->table.Countdown = 0;
    client->table.ClaimUiState = 0;
    client->table.OwnTurnTimer = model::kTrue;
    client->loop.turnCountdown.Arm();
    Tick(20);
  }
  // Two time-outs reach the limit of 2, and the key must be sent once, not once per time-out.
  EXPECT_EQ(plugin.keys, std::vector<int>{112});
  EXPECT_TRUE(client->shell.bossFlag);
  EXPECT_EQ(client->table.CountdownReset, 0);
}

TEST_F(MainLoop, CountdownsPauseWhileTheTableIsNotActive) {
  client->shell.TableActive = false;
  client->table.Countdown = 6;
  client->loop.turnCountdown.Arm();
  // A hundred ticks would be five steps, taking 6 down to 1, if the pause did not hold.
  Tick(100);
  EXPECT_EQ(client->table.Countdown, 6);
}

TEST_F(MainLoop, StartCountdownQueuesExactlyOneReadyCommandWithoutWarnings) {
  client->table.Countdown = 3;
  client->table.TableResetDone = model::kTrue;  // reset already: still exactly one ready command
  client->loop.startCountdown.Arm();
  // Three steps bring 3 down to 0, which is red like a turn countdown but makes no sound.
  Tick(60);
  EXPECT_EQ(Number().text, "0");
  EXPECT_EQ(Number().color, scene::kRed);
  EXPECT_EQ(Warnings(), 0);
  Tick(20);
  // Five further steps, to show that the disarmed countdown does not queue a second command.
  Tick(100);
  const auto ready = fake.socket.SentWithCommand(16);
  ASSERT_EQ(ready.size(), 1u);
  // Byte 6 matches the own seat value 2 from SetUp.
  EXPECT_EQ(ready[0][6], 2);
  EXPECT_EQ(ready[0][15], 1);
  EXPECT_FALSE(client->loop.startCountdown.armed);
}

// A player who lets the start countdown run out gets the next hand dealt in front of them, not behind the
// score board (647x471 twips would cover the claim buttons and the discards).
TEST_F(MainLoop, StartCountdownRunningOutTakesTheBoardsAway) {
  for (const char* board : {"Score", "Hero"})
    client->scene.SetVisible(client->scene.At(board, -1, board), true);
  // The first step goes from 1 to 0 with the boards still up; the second runs out and hides them.
  client->table.Countdown = 1;
  client->loop.startCountdown.Arm();
  Tick(20);
  EXPECT_TRUE(client->scene.At("Score", -1, "Score").visible) << "still counting down";
  Tick(20);
  for (const char* board : {"Score", "Hero"})
    EXPECT_FALSE(client->scene.At(board, -1, board).visible) << board;
}

TEST_F(MainLoop, ChallengeTimeOutDeclinesAfterItsTicks) {
  client->loop.ChallengeOffer = 2;
  client->loop.ChallengeTicks = 30;
  Tick();
  // The ticks are divided by 20 and rounded down, so 29 shows as 1.
  EXPECT_EQ(Number().text, "1");  // 29 ticks left, whole seconds
  Tick(29);
  EXPECT_EQ(client->loop.ChallengeTicks, 0);
  EXPECT_TRUE(fake.socket.SentWithCommand(26).empty());
  Tick();  // the 31st tick: no answer in time
  EXPECT_EQ(client->loop.ChallengeOffer, 0);
  // The offer is closed by the tick before this one, but its answer reaches the socket only now.
  Tick();
  const auto answers = fake.socket.SentWithCommand(26);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0][11], 6);
  EXPECT_FALSE(client->scene.At("operZ", 1).visible);
  EXPECT_FALSE(client->scene.At("operZ", 1).enabled);
}

TEST_F(MainLoop, KongVoteTimeOutKeepsTheKongPayments) {
  client->loop.KongVoteOpen = true;
  client->loop.KongVoteTicks = 2;
  client->table.CountdownReset = 10;
  // Two ticks use up the count, and the rest leave room for the time-out and for sending the vote.
  Tick(4);
  EXPECT_FALSE(client->loop.KongVoteOpen);
  EXPECT_EQ(client->table.Countdown, 10);
  const auto votes = fake.socket.SentWithCommand(27);
  ASSERT_EQ(votes.size(), 1u);
  EXPECT_EQ(votes[0][15], 2);
}

TEST_F(MainLoop, AnnouncementBubblesHideAfterTheirTicks) {
  scene::Control& bubble = client->scene.At("Speak", 4);
  client->scene.SetVisible(bubble, true);
  // Tick entry 1 belongs to bubble 4, so the two indexes differ. The bubble goes on the 40th tick
  // itself, without the extra tick the challenge offer has.
  client->loop.bubbleTicks[1] = 40;
  Tick(39);
  EXPECT_TRUE(bubble.visible);
  Tick();
  EXPECT_FALSE(bubble.visible);
}

TEST_F(MainLoop, LastDiscardBlinksThreePeriodsThenStaysVisible) {
  // A thrown discard blinks; a tile a claim named as the last discard (a meld's or a hand's) never does.
  for (const int thrown : {17, 5}) {
    SCOPED_TRACE(thrown);
    // Blinking needs the last discard and the thrown discard to be the same sprite. The second
    // round sets 5 against 17, so the tile must stay visible in all four samples.
    client->table.LastDiscardSprite = 17;
    client->view.thrownDiscardSprite = static_cast<std::int16_t>(thrown);
    scene::Control& tile = client->scene.At("MJ_Image", 17);
    client->scene.SetVisible(tile, true);
    client->loop.blinkPeriodsLeft = 3;
    client->loop.blink.Arm();
    std::vector<bool> seen;
    for (int i = 0; i < 4; ++i) {
      // Eight ticks are one phase, so each sample falls in a new one: hidden, shown, hidden, then
      // shown for good.
      Tick(8);
      seen.push_back(tile.visible);
    }
    EXPECT_EQ(seen,
              thrown == 17 ? (std::vector<bool>{false, true, false, true}) : std::vector<bool>(4, true));
  }
}

TEST_F(MainLoop, ChatButtonBlinksWhileItsCountRunsDown) {
  client->loop.chatBlinkCount = 3;
  client->loop.blink.Arm();
  std::vector<int> pictures;
  for (int i = 0; i < 4; ++i) {
    Tick(8);
    pictures.push_back(client->scene.At("AnNiu", 1).picture);
  }
  // The picture alternates while the count lasts and then rests on 104, which is why the last two
  // samples are equal.
  EXPECT_EQ(pictures, (std::vector<int>{104, 103, 104, 104}));
}

TEST_F(MainLoop, LongSilenceDuringAGameLeavesTheTable) {
  client->shell.InGame = true;
  Deliver(Frame(8));
  // The silence counter rises on every second tick, so 10000 ticks bring it close to 5000, just
  // short of the limit that the next two ticks pass.
  Tick(2 * 5000);
  EXPECT_EQ(fake.process.ended, 0);
  EXPECT_TRUE(client->loop.hallSilence > 4990);
  Tick(2);
  EXPECT_EQ(client->scene.At("Sysmsg", 0).lines.size(), 0u);  // emptied again by the session reset
  EXPECT_TRUE(client->scene.At(scene::kMainForm).minimized);
  EXPECT_FALSE(client->TimerBong->Enabled());
  EXPECT_EQ(fake.socket.state, platform::kSocketClosed);
  EXPECT_EQ(fake.hall.Count(platform::kSysCommand, platform::kScRestore), 2);
}

TEST_F(MainLoop, LongSilenceWithoutTheHallEndsTheProgram) {
  client->shell.InGame = true;
  Deliver(Frame(8));
  // With no hall window to return to, the same silence must end the program instead of minimizing
  // the table.
  fake.hall.present = false;
  Tick(2 * 5001);
  EXPECT_EQ(fake.process.ended, 1);
}

TEST_F(MainLoop, DispatchedFramesKeepTheSilenceAway) {
  client->shell.InGame = true;
  // 30 times 400 is 12000 ticks, more than the 10000 or so that end a silent game. Each frame
  // starts the count again, so it gets to about 200 at most.
  for (int i = 0; i < 30; ++i) {
    Deliver(Frame(8));
    Tick(400);
  }
  EXPECT_EQ(fake.process.ended, 0);
  EXPECT_LT(client->loop.hallSilence, 300);
}

// An item message whose handling waits a while with events running, as animations do.
class WaitingPlugin : public FakeItemPlugin {
 public:
  explicit WaitingPlugin(FakeClock& clock) : clock_(clock) {}
  void Rec_MSG(std::array<std::uint8_t, 272>& frame) override {
    // Recorded before the wait, so the frame counts as received even while the wait is still going
    // on.
    FakeItemPlugin::Rec_MSG(frame);
    clock_.WaitSeconds(0.5);
  }

 private:
  FakeClock& clock_;
};

TEST_F(MainLoop, HallConnectDuringAWaitInsideATickStartsNoTickInsideIt) {
  WaitingPlugin waiting(fake.clock);
  client->items.plugin = &waiting;
  client->link.loginPending = false;
  // The hall asks for a new connection 100 ms into the wait.
  std::unique_ptr<platform::Timer> hall;
  // The timer switches itself off when it fires, so the hall asks just once. It captures the
  // pointer by reference because the pointer is assigned only after the lambda is made.
  hall = fake.clock.CreateTimer(100, [&] {
    hall->SetEnabled(false);
    fake.hall.handler(22, 0, 0);
  });
  net::CommandFrame item = Frame(19);
  // The marker is stored high byte first: 1 * 256 + 4 = 260.
  item[239] = 4;
  item[238] = 1;  // marker 260: an item message
  Deliver(item);
  // Drops what start-up sent, so the socket shows only what this scenario causes.
  fake.socket.sent.clear();
  Tick(1);
  hall->SetEnabled(true);
  Tick(1);  // the receive stage hands the item message over and waits
  // Without a handled item message there was no wait, and the empty socket checked next would
  // prove nothing.
  ASSERT_EQ(waiting.received.size(), 1u);
  EXPECT_TRUE(fake.socket.sent.empty()) << "a tick ran inside the waiting one";
  EXPECT_TRUE(client->TimerBong->Enabled()) << "the heartbeat must go on after the tick";
  // Once the waiting tick has returned, ordinary ticks may carry out the new login, and exactly
  // one must go out.
  Tick(4);
  EXPECT_EQ(fake.socket.SentWithCommand(18).size(), 1u);
  // The plugin lives on this test's stack and the client outlives it, so the pointer has to be
  // taken back first.
  client->items.plugin = nullptr;
}

}  // namespace
}  // namespace qimbo::testing
