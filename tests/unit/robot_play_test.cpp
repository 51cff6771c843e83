// Robot mode: the client plays its own seat when the turn's time runs out. And a watching client, which never
// answers for anybody.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "actions/auto_play.h"
#include "actions/robot_eval.h"
#include "actions/robot_mode.h"
#include "unit/actions_fixture.h"

namespace qimbo::testing {
namespace {

constexpr int kMeld = 0x2000;
constexpr int kRight = 2, kTop = 4, kLeft = 8;  // seat bits of positions 3, 2 and 1

class RobotPlay : public ActionTable {
 protected:
  void SetUp() override {
    ActionTable::SetUp();
    c().shell.RobotMode = true;
    c().table.CountdownReset = 0;
  }

  // Lets the heartbeat run until the client has queued something (or `limit` ticks went by), and takes it.
  std::vector<Queued> Await(int limit = 200) {
    for (int i = 0; i < limit; ++i) {
      fake.clock.Advance(50);
      std::vector<Queued> out = Drain();
      if (!out.empty()) {
        fake.clock.Advance(50);  // anything queued in the same breath
        for (const Queued& q : Drain()) out.push_back(q);
        return out;
      }
    }
    return {};
  }

  // The time runs out on the own turn now.
  void TimeUp() {
    c().table.ClaimUiState = 3;
    actions::RobotPlay(c());
  }
};

// The server's side of a whole hand: the wall from a shuffled set, the robot's own frames echoed back, and
// every other seat drawing and throwing blindly. Every discard the robot sends must be a tile it holds, and
// it discards once per own turn and never after another seat's discard.
TEST_F(RobotPlay, PlaysAWholeHandWithLegalDiscardsOnly) {
  std::vector<int> wall;
  for (int suit : {0x10, 0x20, 0x40, 0x80}) {
    for (int r = 1; r <= (suit == 0x10 ? 7 : 9); ++r) {
      for (int k = 0; k < 4; ++k) wall.push_back(suit + r);
    }
  }
  std::mt19937 rng(7);
  std::shuffle(wall.begin(), wall.end(), rng);
  std::size_t next = 0;
  std::vector<int> held(wall.begin(), wall.begin() + 14);
  next = 14;
  DealOwn(held);
  auto prompt = [&](int seat, int flags) {
    net::CommandFrame f = Frame(6, seat, {flags, 0, 0, 0});
    f[100] = 2;
    Dispatch(f);
  };

  int ownTurns = 0;
  for (int round = 0; round < 16; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    if (round > 0) {
      const int tile = wall[next++];
      Draw(1, tile);
      held.push_back(tile);
    }
    prompt(1, 0);
    const std::vector<Queued> own = Await();
    std::vector<Queued> discards;
    for (const Queued& q : own) {
      if (q.command == 2) {
        discards.push_back(q);
      } else {
        EXPECT_EQ(q.command, 7);
        EXPECT_EQ(q.value[0], 1);  // nothing but a pass besides the discard
      }
    }
    ASSERT_EQ(discards.size(), 1u);
    const int tile = discards[0].value[3];
    ASSERT_EQ(tile & 0xF000, 0x4000);
    const auto it = std::find(held.begin(), held.end(), tile & 0xFF);
    ASSERT_NE(it, held.end()) << "discarded a tile it does not hold: " << (tile & 0xFF);
    held.erase(it);
    EXPECT_EQ(discards[0].value[1], 0);
    Dispatch(Frame(2, 1, {0, 0, 0, tile & 0xFF}));
    ++ownTurns;

    std::vector<int> hand = HandTiles();
    std::vector<int> expected = held;
    std::sort(hand.begin(), hand.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(hand, expected);

    for (int seat : {kRight, kTop, kLeft}) {
      Draw(seat);
      prompt(seat, 0);
      const int thrown = wall[next++];
      Dispatch(Frame(2, seat, {0, 0, 0, thrown}));
    }
    // The left seat's discard is offered for nothing but a pass: the robot only passes.
    prompt(1, 0x01);
    const std::vector<Queued> answer = Await();
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].command, 7);
    EXPECT_EQ(answer[0].value[0], 1);
  }
  EXPECT_EQ(ownTurns, 16);
  EXPECT_EQ(c().loop.ConsecutiveTimeouts, 0);  // a robot's turns are no player away from the table
  EXPECT_FALSE(c().shell.bossFlag);
}

// The robot does not sit out the server's turn time (byte 100): its own turn's clock starts at the robot's
// reset value, so it answers at the next second, whatever the server allows.
TEST_F(RobotPlay, AnswersItsOwnTurnAtTheNextSecond) {
  DealOwn({Dots(1), Dots(2), Dots(4), Dots(9), Chars(1), Chars(3), Chars(5), Chars(7), Bamboo(2), Bamboo(4),
           Bamboo(6), Bamboo(8), kEast, kNorth});
  net::CommandFrame f = Frame(6, 1, {0, 0, 0, 0});
  f[100] = 10;
  Dispatch(f);
  EXPECT_EQ(c().table.Countdown, 0);
  const std::vector<Queued> out = Await(20);
  EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](const Queued& q) { return q.command == 2; }))
      << "no discard within one second";
}

// A seat the computer player takes from the start (switched before the login) acts at the next second too:
// the login reply's robot time does not stay with it. Switched off by the phrase, the seat is the player's
// again at the next login.
class RobotFromStart : public RobotPlay {
 protected:
  void SetUp() override {
    Start();
    actions::SeatRobotFromStart(c());
    SeatTable(0);
  }
};

TEST_F(RobotFromStart, AnswersItsOwnTurnAtTheNextSecond) {
  EXPECT_TRUE(c().shell.RobotMode);
  DealOwn({Dots(1), Dots(2), Dots(4), Dots(9), Chars(1), Chars(3), Chars(5), Chars(7), Bamboo(2), Bamboo(4),
           Bamboo(6), Bamboo(8), kEast, kNorth});
  OwnTurn(0, false, {}, 10);
  const std::vector<Queued> out = Await(20);
  EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](const Queued& q) { return q.command == 2; }))
      << "no discard within one second";
}

TEST_F(RobotFromStart, SwitchedOffByThePlayerStaysOffAtTheNextLogin) {
  actions::SetRobotMode(c(), false);
  Dispatch(Frame(18, 0, {0, 0x17, 0, 1}));
  EXPECT_FALSE(c().shell.RobotMode);
  EXPECT_EQ(c().table.CountdownReset, 14);
}

TEST_F(RobotPlay, ClaimsAConcealedKongInsteadOfDiscarding) {
  DealOwn({Dots(1), Dots(3), Dots(7), Chars(2), Chars(5), Chars(9), Bamboo(6), Bamboo(6), Bamboo(6),
           Bamboo(6), Bamboo(8), kEast, kSouth, kWest});
  c().table.FirstTurnsLeft = 0;
  OwnTurn(0x21, false, {}, 2);
  const std::vector<Queued> sent = Await();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].value, (std::array<int, 4>{32, kMeld | Bamboo(6), kMeld | Bamboo(6), kMeld | Bamboo(6)}));
  EXPECT_EQ(Own().handCount, 14);
}

TEST_F(RobotPlay, TakesTheStageWithTheWildTile) {
  DealOwn({Dots(1), Dots(3), Dots(7), Chars(2), Chars(5), Chars(9), Bamboo(6), Bamboo(7), Bamboo(8), kEast,
           kSouth, kWest, kNorth, kWhite});
  OwnTurn(0x01, true, {}, 2);
  const std::vector<Queued> sent = Await();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].value, (std::array<int, 4>{1, 0, 0, 0}));
  EXPECT_EQ(sent[1].value, (std::array<int, 4>{0, 1, 0, 0x4000 | kWhite}));
  EXPECT_EQ(Own().handCount, 13);
}

// The robot lets a few win offers of a hand go by, unless its hand stands after 上台.
TEST_F(RobotPlay, WinsOnlyAfterItsPatienceOrWithAStandingHand) {
  const struct {
    const char* name;
    int delay;
    bool locked;
    std::vector<int> sent;
    int delayAfter;
  } kCases[] = {
      {"first offer", 0, false, {7, 2}, 1},
      {"fifth offer", 4, false, {7, 2}, 5},
      {"sixth offer", 5, false, {7}, 5},
      {"standing hand", 0, true, {7}, 0},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.name);
    SetUp();
    DealOwn({Dots(1), Dots(3), Dots(7), Chars(2), Chars(5), Chars(9), Bamboo(6), Bamboo(7), Bamboo(8), kEast,
             kSouth, kWest, kNorth, kRed});
    OwnTurn(0x81);
    Drain();
    c().actions.RobotWinDelay = static_cast<std::int16_t>(k.delay);
    c().table.HandLocked = k.locked ? model::kTrue : model::kFalse;
    TimeUp();
    const std::vector<Queued> sent = Drain();
    std::vector<int> commands;
    for (const Queued& q : sent) commands.push_back(q.command);
    EXPECT_EQ(commands, k.sent);
    EXPECT_EQ(sent[0].value[0], k.sent.size() == 1 ? 128 : 1);
    EXPECT_EQ(c().actions.RobotWinDelay, k.delayAfter);
  }
}

TEST_F(RobotPlay, WinOnADiscardShowsThatTileBesideTheHand) {
  DealOwn({Dots(1), Dots(3), Dots(7), Chars(2), Chars(5), Chars(9), Bamboo(6), Bamboo(7), Bamboo(8), kEast,
           kSouth, kWest, kNorth},
          false);
  OtherDiscard(kLeft, kNorth);
  OwnTurn(0x81);
  Drain();
  c().actions.RobotWinDelay = 5;
  TimeUp();
  const std::vector<Queued> sent = Drain();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].value[0], 128);
  const scene::Control& tile = Sprite(c().table.LastDiscardSprite);
  EXPECT_DOUBLE_EQ(tile.x, 19 + 48 * (Own().handStart + Own().handCount));
  EXPECT_DOUBLE_EQ(tile.y, HandY());
  EXPECT_DOUBLE_EQ(tile.h, 78);
}

TEST_F(RobotPlay, TakesAPungItWants) {
  DealOwn({Dots(1), Dots(5), Dots(9), Chars(1), Chars(5), Chars(9), Bamboo(1), Bamboo(5), Bamboo(9), kEast,
           kEast, kSouth, kRed},
          false);
  ASSERT_TRUE(actions::WantPung(c(), kEast));
  OtherDiscard(kLeft, kEast);
  OwnTurn(0x09);
  Drain();
  TimeUp();
  const std::vector<Queued> sent = Drain();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].value, (std::array<int, 4>{8, kMeld | kEast, kMeld | kEast, kMeld | kEast}));
}

TEST_F(RobotPlay, DeclinesAPungItDoesNotWant) {
  // The pair of 5 bamboo binds two runs (3-4-5, 5-6-7): taking a third 5 would break them.
  DealOwn({Dots(1), Dots(2), Dots(3), Chars(4), Chars(5), Chars(6), Bamboo(3), Bamboo(4), Bamboo(5),
           Bamboo(5), Bamboo(6), Bamboo(7), kEast},
          false);
  ASSERT_FALSE(actions::WantPung(c(), Bamboo(5)));
  OtherDiscard(kLeft, Bamboo(5));
  OwnTurn(0x09);
  Drain();
  TimeUp();
  const std::vector<Queued> sent = Drain();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].value[0], 1);
}

// A watching client follows somebody else's hand: no click and no time-out may ever speak for that player.
TEST_F(ActionTable, WatcherNeverSendsAPlayersFrame) {
  DealOwn({Dots(1), Dots(3), Dots(7), Chars(2), Chars(5), Chars(9), Chars(9), Bamboo(1), Bamboo(6), Bamboo(6),
           Bamboo(6), Bamboo(6), kEast, kWhite});
  OwnTurn(0xA9, true, {Dots(1)}, 2);
  c().shell.WatchMode = true;
  Drain();
  fake.socket.sent.clear();

  const int sprite = Own().slots[5].sprite;
  for (int i = 0; i < 7; ++i) Click("Operation", i);
  Click("MJ_Image", sprite);
  for (int i = 0; i < 6; ++i) Click("Chi", i);
  for (int i = 0; i < 5; ++i) Click("Gang", i);
  c().loop.ChallengeOffer = 1;
  c().loop.KongVoteOpen = true;
  for (int i = 0; i < 3; ++i) Click("operZ", i);
  Click("imgHuangGang");
  Click("imgBuHuangGang");
  c().view.ButtonLocked[2] = 0;
  Click("AnNiu", 2);
  shell::OnControlPress(c(), "Pic1", -1, shell::MouseButton::kRight);
  EXPECT_TRUE(Drain().empty());

  // The time-outs: the own turn (plain and robot), the dealer challenge, the kong vote, the start countdown.
  fake.clock.Advance(5000);
  actions::AutoPlay(c());
  c().shell.RobotMode = true;
  actions::RobotPlay(c());
  EXPECT_EQ(Own().handCount, 14);
  c().loop.ChallengeOffer = 1;
  c().loop.ChallengeTicks = 0;
  c().loop.KongVoteOpen = true;
  c().loop.KongVoteTicks = 0;
  c().loop.startCountdown.Arm();
  c().table.Countdown = 0;
  fake.clock.Advance(2000);
  EXPECT_TRUE(Drain().empty());
  for (int command : {2, 7, 16, 26, 27}) EXPECT_TRUE(fake.socket.SentWithCommand(command).empty()) << command;
}

}  // namespace
}  // namespace qimbo::testing
