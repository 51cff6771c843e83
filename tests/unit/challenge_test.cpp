// The dealer challenge and the drawn-hand kong vote, from the server's prompts through the player's clicks or
// the clock running out to the answer the client sends, and the other seats' answers as the table shows them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unit/actions_fixture.h"

namespace qimbo::testing {
namespace {

// Positions 1-3 of the own seat (bit 1) are the seats of bits 8, 4 and 2.
constexpr int kOwnSeat = 1, kLeftSeat = 8, kRightSeat = 2;

constexpr int kMayChallenge = 1, kChallenged = 0, kDealerMayAnswer = 5, kDealerAnswered = 7;

// Thirteen own tiles; the own seat does not deal unless a test says so.
const std::vector<int> kHand = {Dots(1),   Dots(3),   Dots(7),   Chars(2),  Chars(5), Chars(9), Chars(9),
                                Bamboo(1), Bamboo(6), Bamboo(7), Bamboo(8), kEast,    kSouth};

class Challenge : public ActionTable {
 protected:
  void SetUp() override {
    ActionTable::SetUp();
    DealOwn(kHand, false);
    Begin();
  }

  // From here on the table's answers are counted.
  void Begin() {
    Out();
    fake.sound.voices.clear();
    fake.sound.effects.clear();
  }

  // The answers (commands 26 and 27) that left the client since the last call, oldest first: those the send
  // pump has written to the link and those still waiting for it.
  std::vector<Queued> Out() {
    std::vector<Queued> out;
    auto keep = [&](const Queued& q) {
      if (q.command == 26 || q.command == 27) out.push_back(q);
    };
    for (; socketSeen_ < fake.socket.sent.size(); ++socketSeen_) {
      const std::vector<std::uint8_t>& block = fake.socket.sent[socketSeen_];
      for (std::size_t at = 0; at + net::kFrameSize <= block.size(); at += net::kFrameSize) {
        Queued q;
        q.command = block[at + 3];
        q.seat = block[at + 6];
        for (std::size_t i = 0; i < 4; ++i) q.value[i] = block[at + 8 + 2 * i] << 8 | block[at + 9 + 2 * i];
        keep(q);
      }
    }
    for (const Queued& q : Drain()) keep(q);
    return out;
  }

  void Challenge26(int seat, int kind, int counts = 0) { Dispatch(Frame(26, seat, {0, kind, 0, counts})); }
  void Vote27(int result) { Dispatch(Frame(27, 0, {0, 0, 0, result})); }

  // Lets the main loop run for this many of its 50 ms ticks.
  void Ticks(int n) { fake.clock.Advance(50LL * n); }

  bool Shown(std::string_view name, int index = -1) {
    const scene::Control& k = Control(name, index);
    return k.visible && k.enabled;
  }
  std::size_t socketSeen_ = 0;

  bool NothingToAnswer() {
    return !Control("operZ", 0).visible && !Control("operZ", 1).visible && !Control("operZ", 2).visible &&
           !Control("imgHuangGang").visible && !Control("imgBuHuangGang").visible &&
           c().loop.ChallengeOffer == 0 && !c().loop.KongVoteOpen;
  }
};

// ---- The prompts to the own seat ------------------------------------------------------------------------

struct PromptCase {
  const char* name;
  std::vector<int> kinds;       // prompts sent in this order
  std::array<int, 3> pictures;  // operZ(0..2): the picture shown, 0 hidden and disabled
  int offer;                    // the kind the clock will answer
};

void PrintTo(const PromptCase& k, std::ostream* os) {
  *os << k.name;
}

class Prompts : public Challenge, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(Prompts, ShowTheirButtonsAndStartTheClock) {
  const PromptCase& k = GetParam();
  for (int kind : k.kinds) Challenge26(kOwnSeat, kind);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const scene::Control& option = Control("operZ", i);
    EXPECT_EQ(option.visible, k.pictures[i] != 0);
    EXPECT_EQ(option.enabled, k.pictures[i] != 0);
    if (k.pictures[i] != 0) {
      EXPECT_EQ(option.picture, k.pictures[i]);
    }
  }
  EXPECT_EQ(c().loop.ChallengeOffer, k.offer);
  EXPECT_EQ(c().loop.ChallengeTicks, 160);
  EXPECT_TRUE(Control("Number").visible);
  EXPECT_TRUE(Control("Time_Img").visible);
  EXPECT_GT(Control("Number").z, Control("Time_Img").z) << "the seconds are drawn on the clock, not under it";
  EXPECT_EQ(Control("Number").color, scene::kGreen);
  EXPECT_EQ(Control("Number").text, "8");  // the prompt's eight seconds, whatever the turn clock is set to
  EXPECT_TRUE(Out().empty());              // nothing is answered before the player or the clock does

  Ticks(10);  // half a second: the clock shows the whole seconds left
  EXPECT_EQ(Control("Number").text, "7");
}

INSTANTIATE_TEST_SUITE_P(
    Challenge, Prompts,
    ::testing::Values(
        PromptCase{"FirstChallengeOffers拉庄AndPass", {kMayChallenge}, {430, 0, 433}, 1},
        PromptCase{"SecondChallengeOffers再拉一下", {kMayChallenge, kMayChallenge}, {431, 0, 433}, 1},
        PromptCase{
            "ThirdChallengeShowsNoButtons", {kMayChallenge, kMayChallenge, kMayChallenge}, {0, 0, 0}, 1},
        PromptCase{"DealerOffered庄踹AndPass", {kDealerMayAnswer}, {0, 432, 433}, 2}),
    [](const ::testing::TestParamInfo<PromptCase>& info) {
      std::string name;
      for (const char* ch = info.param.name; *ch != '\0'; ++ch) {
        if (static_cast<unsigned char>(*ch) < 0x80) name += *ch;
      }
      return name;
    });

// ---- The answers: a click, once -------------------------------------------------------------------------

struct AnswerCase {
  const char* name;
  std::vector<int> kinds;
  int click;  // operZ index
  std::array<int, 4> frame;
  const char* voice;  // the own voice line played, or nullptr
};

void PrintTo(const AnswerCase& k, std::ostream* os) {
  *os << k.name;
}

class Answers : public Challenge, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(Answers, AClickAnswersOnceAndStopsTheClock) {
  const AnswerCase& k = GetParam();
  for (int kind : k.kinds) Challenge26(kOwnSeat, kind);
  Out();
  Click("operZ", k.click);
  for (int i = 0; i < 3; ++i) Click("operZ", i);  // the prompt is answered: no second answer

  const std::vector<Queued> sent = Out();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, 26);
  EXPECT_EQ(sent[0].seat, kOwnSeat);
  EXPECT_EQ(sent[0].value, k.frame);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Control("operZ", i).visible) << i;
  EXPECT_FALSE(Control("Number").visible);
  if (k.voice != nullptr) {
    ASSERT_FALSE(fake.sound.effects.empty());
    EXPECT_NE(fake.sound.effects.back().first.find(std::string(k.voice) + ".wav"), std::string::npos);
  }

  Ticks(200);  // and the clock no longer answers for the player
  EXPECT_TRUE(Out().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Challenge, Answers,
    ::testing::Values(AnswerCase{"FirstChallenge", {kMayChallenge}, 0, {0, 2, 0, 1}, "34"},
                      AnswerCase{"SecondChallenge", {kMayChallenge, kMayChallenge}, 0, {0, 2, 0, 1}, "35"},
                      AnswerCase{"ChallengerPasses", {kMayChallenge}, 2, {0, 2, 0, 0}, nullptr},
                      AnswerCase{"DealerKicks", {kDealerMayAnswer}, 1, {0, 6, 0, 1}, "36"},
                      AnswerCase{"DealerPasses", {kDealerMayAnswer}, 2, {0, 6, 0, 0}, nullptr}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// ---- The clock runs out: the decline ---------------------------------------------------------------------

struct TimeOutCase {
  const char* name;
  int kind;
  int answer;  // value[1] of the decline
};

void PrintTo(const TimeOutCase& k, std::ostream* os) {
  *os << k.name;
}

class TimeOuts : public Challenge, public ::testing::WithParamInterface<TimeOutCase> {};

TEST_P(TimeOuts, DeclineAfterEightSeconds) {
  Challenge26(kOwnSeat, GetParam().kind);
  Out();
  Ticks(158);  // eight seconds count the clock down, then it answers
  EXPECT_TRUE(Out().empty());
  EXPECT_EQ(Control("Number").text, "0");
  Ticks(4);
  const std::vector<Queued> sent = Out();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, 26);
  EXPECT_EQ(sent[0].value, (std::array<int, 4>{0, GetParam().answer, 0, 0}));
  EXPECT_TRUE(NothingToAnswer());
  EXPECT_FALSE(Control("Number").visible);
  Click("operZ", 2);  // too late
  Ticks(200);
  EXPECT_TRUE(Out().empty());
}

INSTANTIATE_TEST_SUITE_P(Challenge, TimeOuts,
                         ::testing::Values(TimeOutCase{"ChallengeLetGo", kMayChallenge, 2},
                                           TimeOutCase{"DealerLetsItStand", kDealerMayAnswer, 6}),
                         [](const ::testing::TestParamInfo<TimeOutCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(Challenge, RepeatedPromptStillGetsOneAnswer) {
  Challenge26(kOwnSeat, kMayChallenge);
  Ticks(100);
  Challenge26(kOwnSeat, kMayChallenge);  // the second prompt: the clock starts again at 再拉一下
  EXPECT_EQ(Control("operZ", 0).picture, 431);
  EXPECT_EQ(c().loop.ChallengeTicks, 160);
  Out();
  Ticks(158);
  EXPECT_TRUE(Out().empty());
  Ticks(4);
  EXPECT_EQ(Out().size(), 1u);
  Ticks(200);
  EXPECT_TRUE(Out().empty());
}

TEST_F(Challenge, DealHidesTheButtonsAndNextHandCountsPromptsAfresh) {
  Challenge26(kOwnSeat, kMayChallenge);
  Challenge26(kOwnSeat, kMayChallenge);
  Challenge26(kLeftSeat, kChallenged, 1);
  ASSERT_EQ(c().actions.ChallengeStage, 2);
  Click("operZ", 2);
  c().game.KickFlag[1] = 1;  // as the last hand's payment lines left it

  StartHand(kLeftSeat);
  EXPECT_EQ(c().actions.ChallengeStage, 0);
  EXPECT_EQ(c().game.ChallengeState, (std::array<std::int16_t, 4>{}));
  EXPECT_EQ(c().game.KickFlag, (std::array<std::int16_t, 4>{}));
  Challenge26(kOwnSeat, kMayChallenge);
  EXPECT_EQ(Control("operZ", 0).picture, 430);  // 拉庄 again, not 再拉一下
  Dispatch(Frame(14, 0, {1, 1, kWhite, kGreen}));
  Dispatch(Deal(4, kHand));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Shown("operZ", i)) << i;
}

// ---- The other seats' answers ---------------------------------------------------------------------------

TEST_F(Challenge, ChallengesAndTheDealersKickAreHeardAndShownPerSeat) {
  Challenge26(kLeftSeat, kChallenged, 1);
  EXPECT_EQ(c().game.ChallengeState[1], 1);
  EXPECT_TRUE(Control("Speak", 3).visible);
  EXPECT_EQ(Control("Speak", 3).picture, 420);  // 拉庄
  EXPECT_EQ(c().loop.bubbleTicks[0], 40);
  ASSERT_EQ(fake.sound.voices.size(), 1u);
  EXPECT_NE(fake.sound.voices[0].first.find("34.wav"), std::string::npos);
  EXPECT_EQ(fake.sound.voices[0].second, 1);

  Challenge26(kLeftSeat, kChallenged, 1);
  EXPECT_EQ(c().game.ChallengeState[1], 2);
  EXPECT_EQ(Control("Speak", 3).picture, 426);  // 再拉一下
  ASSERT_EQ(fake.sound.voices.size(), 2u);
  EXPECT_NE(fake.sound.voices[1].first.find("35.wav"), std::string::npos);

  Challenge26(kRightSeat, kDealerAnswered, 1);
  EXPECT_EQ(c().game.ChallengeState[3], 3);
  EXPECT_EQ(Control("Speak", 5).picture, 425);
  ASSERT_EQ(fake.sound.voices.size(), 3u);
  EXPECT_NE(fake.sound.voices[2].first.find("36.wav"), std::string::npos);
  EXPECT_EQ(fake.sound.voices[2].second, 3);

  Ticks(41);  // two seconds later the bubbles are gone
  EXPECT_FALSE(Control("Speak", 3).visible);
  EXPECT_FALSE(Control("Speak", 5).visible);
  EXPECT_EQ(c().game.ChallengeState, (std::array<std::int16_t, 4>{0, 2, 0, 3}));
  EXPECT_TRUE(Out().empty());
}

TEST_F(Challenge, AnswersThatDoNotCountOnlyTimeTheBubble) {
  Challenge26(kLeftSeat, kChallenged, 0);
  Challenge26(kRightSeat, kDealerAnswered, 2);
  EXPECT_EQ(c().game.ChallengeState, (std::array<std::int16_t, 4>{}));
  EXPECT_FALSE(Control("Speak", 3).visible);
  EXPECT_EQ(c().loop.bubbleTicks[0], 40);
  EXPECT_EQ(c().loop.bubbleTicks[2], 40);
  EXPECT_TRUE(fake.sound.voices.empty());
}

TEST_F(Challenge, OwnAnswersAreRecordedWithoutVoiceOrBubble) {
  Challenge26(kOwnSeat, kChallenged, 1);
  Challenge26(kOwnSeat, kChallenged, 1);
  EXPECT_EQ(c().game.ChallengeState[0], 2);
  Challenge26(kOwnSeat, kDealerAnswered, 1);
  EXPECT_EQ(c().game.ChallengeState[0], 3);
  EXPECT_TRUE(fake.sound.voices.empty());
  EXPECT_TRUE(fake.sound.effects.empty());
  for (int b = 3; b <= 5; ++b) EXPECT_FALSE(Control("Speak", b).visible) << b;
}

// ---- Frames that cannot be taken as they are ------------------------------------------------------------

struct BadFrameCase {
  const char* name;
  int seat;
  int kind;
};

void PrintTo(const BadFrameCase& k, std::ostream* os) {
  *os << k.name;
}

class BadFrames : public Challenge, public ::testing::WithParamInterface<BadFrameCase> {};

TEST_P(BadFrames, ChangeNothing) {
  const BadFrameCase& k = GetParam();
  Challenge26(k.seat, k.kind, 1);
  EXPECT_TRUE(NothingToAnswer());
  EXPECT_FALSE(Control("Number").visible);
  EXPECT_EQ(c().game.ChallengeState, (std::array<std::int16_t, 4>{}));
  EXPECT_EQ(c().actions.ChallengeStage, 0);
  EXPECT_EQ(c().loop.bubbleTicks, (std::array<std::int16_t, 3>{}));
  Ticks(200);
  EXPECT_TRUE(Out().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Challenge, BadFrames,
    ::testing::Values(BadFrameCase{"KindTwo", kOwnSeat, 2}, BadFrameCase{"KindSix", kLeftSeat, 6},
                      BadFrameCase{"KindEight", kOwnSeat, 8}, BadFrameCase{"Kind255", kLeftSeat, 255},
                      BadFrameCase{"PromptToNoSeat", 0, kMayChallenge},
                      BadFrameCase{"PromptToTwoSeats", 3, kMayChallenge},
                      BadFrameCase{"PromptToAllSeats", 15, kDealerMayAnswer},
                      BadFrameCase{"AnswerOfTwoSeats", 12, kChallenged},
                      BadFrameCase{"KickOfNoSeat", 0, kDealerAnswered},
                      BadFrameCase{"PromptToAnotherSeat", kLeftSeat, kMayChallenge},
                      BadFrameCase{"DealerPromptToAnotherSeat", kRightSeat, kDealerMayAnswer}),
    [](const ::testing::TestParamInfo<BadFrameCase>& info) { return std::string(info.param.name); });

TEST_F(Challenge, PromptsOnceTheFirstTileIsThrownAreNotShown) {
  OtherDiscard(kLeftSeat, Chars(3));
  Out();
  Challenge26(kOwnSeat, kMayChallenge);
  Challenge26(kOwnSeat, kDealerMayAnswer);
  Vote27(0);
  EXPECT_TRUE(NothingToAnswer());
  Ticks(200);
  EXPECT_TRUE(Out().empty());
  // What the server says of the answers still counts for the settlement.
  Challenge26(kLeftSeat, kChallenged, 1);
  Vote27(2);
  EXPECT_EQ(c().game.ChallengeState[1], 1);
  EXPECT_EQ(c().game.DrawKongRule, 2);
}

// ---- The drawn-hand kong vote ---------------------------------------------------------------------------

struct VoteCase {
  const char* name;
  const char* control;  // clicked, or nullptr to let the clock run out
  int choice;
};

void PrintTo(const VoteCase& k, std::ostream* os) {
  *os << k.name;
}

class Votes : public Challenge, public ::testing::WithParamInterface<VoteCase> {};

TEST_P(Votes, OpenAndAnswerOnce) {
  const VoteCase& k = GetParam();
  Out();
  Vote27(0);
  EXPECT_TRUE(c().loop.KongVoteOpen);
  EXPECT_EQ(c().loop.KongVoteTicks, 160);
  EXPECT_TRUE(Control("imgHuangGang").visible);
  EXPECT_EQ(Control("imgHuangGang").picture, 452);
  EXPECT_TRUE(Control("imgBuHuangGang").visible);
  EXPECT_EQ(Control("imgBuHuangGang").picture, 454);
  EXPECT_TRUE(Control("Number").visible);
  EXPECT_TRUE(Control("Time_Img").visible);
  EXPECT_GT(Control("Number").z, Control("Time_Img").z) << "the seconds are drawn on the clock, not under it";
  EXPECT_EQ(Control("Number").text, "8");
  Ticks(10);
  EXPECT_EQ(Control("Number").text, "7");
  EXPECT_TRUE(Out().empty());

  if (k.control != nullptr) {
    Click(k.control);
    Click("imgHuangGang");  // answered: the second click is nobody's
    Click("imgBuHuangGang");
  } else {
    Ticks(148);
    EXPECT_TRUE(Out().empty());
    Ticks(4);
  }
  const std::vector<Queued> sent = Out();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, 27);
  EXPECT_EQ(sent[0].seat, kOwnSeat);
  EXPECT_EQ(sent[0].value, (std::array<int, 4>{0, 0, 0, k.choice}));
  EXPECT_TRUE(NothingToAnswer());
  EXPECT_FALSE(Control("Number").visible);
  Ticks(200);
  EXPECT_TRUE(Out().empty());
}

INSTANTIATE_TEST_SUITE_P(Vote, Votes,
                         ::testing::Values(VoteCase{"KongsVoid", "imgHuangGang", 1},
                                           VoteCase{"KongsKept", "imgBuHuangGang", 2},
                                           VoteCase{"ClockKeepsTheKongs", nullptr, 2}),
                         [](const ::testing::TestParamInfo<VoteCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(Challenge, VoteResultSetsTheRuleAndShowsIt) {
  struct Step {
    int result;
    int rule;     // DrawKongRule afterwards
    int picture;  // of imgShowHuangGang
  };
  // Only 1 voids the kongs: every other result (3, 255 after a 1) keeps them.
  for (const Step s :
       {Step{1, 1, 456}, Step{3, 2, 457}, Step{1, 1, 456}, Step{255, 2, 457}, Step{2, 2, 457}}) {
    SCOPED_TRACE(s.result);
    Vote27(s.result);
    EXPECT_EQ(c().game.DrawKongRule, s.rule);
    EXPECT_TRUE(Control("imgShowHuangGang").visible);
    EXPECT_EQ(Control("imgShowHuangGang").picture, s.picture);
    EXPECT_FALSE(c().loop.KongVoteOpen);
  }
  EXPECT_TRUE(Out().empty());
}

// ---- A watcher ------------------------------------------------------------------------------------------

class WatchedChallenge : public Challenge {
 protected:
  void SetUp() override {
    Start(1024, 768, "alice$key$127.0.0.1$9000$Room 1");
    ASSERT_TRUE(c().shell.WatchMode);
    SeatTable(0);
    StartHand(kLeftSeat);
    Dispatch(Frame(14, 0, {1, 1, kWhite, kGreen}));
    Dispatch(Deal(12, std::vector<int>(12, 0x81)));
    c().shell.TableActive = true;
    Begin();
  }
};

TEST_F(WatchedChallenge, IsShownTheAnswersButNothingToAnswer) {
  Challenge26(kOwnSeat, kMayChallenge);
  Challenge26(kOwnSeat, kDealerMayAnswer);
  Vote27(0);
  EXPECT_TRUE(NothingToAnswer());
  EXPECT_FALSE(Control("Number").visible);
  for (int i = 0; i < 3; ++i) Click("operZ", i);
  Click("imgHuangGang");
  Ticks(400);
  EXPECT_TRUE(Out().empty());
  EXPECT_TRUE(fake.socket.SentWithCommand(26).empty());
  EXPECT_TRUE(fake.socket.SentWithCommand(27).empty());

  // The players' answers and the result are the table's for everyone.
  Challenge26(kLeftSeat, kChallenged, 1);
  EXPECT_EQ(c().game.ChallengeState[1], 1);
  EXPECT_TRUE(Control("Speak", 3).visible);
  EXPECT_EQ(fake.sound.voices.size(), 1u);
  Vote27(1);
  EXPECT_EQ(c().game.DrawKongRule, 1);
  EXPECT_TRUE(Control("imgShowHuangGang").visible);
}

}  // namespace
}  // namespace qimbo::testing
