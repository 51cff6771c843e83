// Chows: who may chow, with which tiles, how a chow ranks against the other claims, and what the table sees.
#include <gtest/gtest.h>

#include <algorithm>

#include "server/rules/hand_engine.h"
#include "server/rules/robot.h"
#include "server/rules/tests/rigged_wall.h"
#include "server/rules/tests/tile_text.h"

namespace qimbo::rules {
namespace {

using test::One;
using test::Rigged;
using test::T;

// The chow choices of a hand, written as pairs ("45b" is the choice 4b 5b).
struct ChowCase {
  const char* name;
  const char* hand;
  const char* discard;
  const char* indicator;  // the wild tile is the one after it
  std::vector<const char*> choices;
  bool locked = false;
};

class ChowChoicesTest : public ::testing::TestWithParam<ChowCase> {};

TEST_P(ChowChoicesTest, ListsTheLegalChowsInTheTablesOrder) {
  const ChowCase& k = GetParam();
  SeatHand h;
  h.concealed = T(k.hand);
  h.locked = k.locked;
  const Tile indicator = One(k.indicator);
  const auto got = ChowChoices(h, One(k.discard), WildFromIndicator(indicator), indicator);
  std::vector<std::array<Tile, 2>> want;
  for (const char* c : k.choices) want.push_back({T(c).at(0), T(c).at(1)});
  EXPECT_EQ(got, want);
}

// Bamboo is never wild here unless the case says so (indicator 1c: wild 2c).
const ChowCase kChowCases[] = {
    {"DiscardAsLowest", "45b 11c 99d EEE SS", "3b", "1c", {"45b"}},
    {"DiscardInTheMiddle", "24b 11c 99d EEE SS", "3b", "1c", {"24b"}},
    {"DiscardAsHighest", "12b 11c 99d EEE SS", "3b", "1c", {"12b"}},
    {"AllThreeInOrder", "1245b 11c 99d EEE S", "3b", "1c", {"12b", "24b", "45b"}},
    {"OneOnlyAsLowest", "23b 23b 11c 99d EEE", "1b", "1c", {"23b"}},
    {"OneNeedsTwoAndThree", "2b 4b 11c 99d EEE SS", "1b", "1c", {}},
    {"TwoAsLowestOrMiddle", "134b 11c 99d EEE SS", "2b", "1c", {"13b", "34b"}},
    {"NineOnlyAsHighest", "78c 11b 99d EEE SS", "9c", "1b", {"78c"}},
    {"EightAsHighestOrMiddle", "679c 11b 99d EEE SS", "8c", "1b", {"67c", "79c"}},
    {"SevenWithEightAndNine", "89c 11b 99d EEE SS", "7c", "1b", {"89c"}},
    {"HonoursNeverChow", "ESWN CFP 11b 99d EE", "S", "1c", {}},
    {"DragonsNeverChow", "CP 11b 99d EEE SS", "F", "1c", {}},
    {"WildTileHeldInTheSuitBlocks", "24b 5b 11c 99d EEE SS", "3b", "4b", {}},
    {"IndicatorCopyHeldInTheSuitBlocks", "24b 4b 11c 99d EEE SS", "3b", "4b", {}},
    {"WildTileOfAnotherSuitIsNoMatter", "24b 2d 11c 99d EEE SS", "3b", "1d", {"24b"}},
    {"WildTileNeverStandsIn", "2b 5d 11c 99d EEE SS", "3b", "4d", {}},
    {"DiscardedWildTileIsNeverChowed", "24b 11c 99d EEE SS", "3b", "2b", {}},
    {"LockedHandNeverChows", "24b 11c 99d EEE SS", "3b", "1c", {}, true},
};

INSTANTIATE_TEST_SUITE_P(Chows, ChowChoicesTest, ::testing::ValuesIn(kChowCases),
                         [](const ::testing::TestParamInfo<ChowCase>& i) {
                           return std::string(i.param.name);
                         });

const HandEvent* LastOf(const HandEngine& e, HandEvent::Kind kind) {
  const auto& ev = e.Events();
  for (auto it = ev.rbegin(); it != ev.rend(); ++it)
    if (it->kind == kind) return &*it;
  return nullptr;
}

// Every seat in the claim window answers: the seats in `answers` as given, the others pass.
void AnswerAll(HandEngine& e, const std::array<ClaimAction, 4>& answers) {
  for (int s = 0; s < 4; ++s) {
    if (e.Next().kind != Pending::Claims || !e.Next().claimants[static_cast<std::size_t>(s)]) continue;
    ASSERT_TRUE(e.Answer(s, answers[static_cast<std::size_t>(s)])) << "seat " << s;
  }
}

// Discards the drawn tile (or the first tile) and passes every claim until it is `until`'s turn.
void ThrowUntilTurnOf(HandEngine& e, int until) {
  for (int i = 0; i < 40 && !e.Over(); ++i) {
    const Pending& p = e.Next();
    if (p.kind == Pending::Turn) {
      if (p.seat == until) return;
      const SeatHand& h = e.Hand(p.seat);
      ASSERT_TRUE(e.Act(
          p.seat, {TurnAction::Discard, h.lastDrawn != kNoTile ? h.lastDrawn : LegalDiscards(h).front()}));
    } else {
      AnswerAll(e, {});
    }
  }
}

const ClaimAction kPass{};
const ClaimAction kChow46{ClaimAction::Chow, {0x24, 0x26}};

// The dealer (seat 0) throws 5b first. Seat 1 holds 4b and 6b; the wild tile is 9c.
const char* const kDealer = "5b 123c 456c 789c 11d EN";
const char* const kChower = "46b 24c 35d 79d SSW C P";

TEST(ChowTest, OnlyTheNextSeatIsOfferedAChow) {
  // Seat 2 and seat 3 hold 4b and 6b as well.
  HandEngine e(
      Rigged(0, {kDealer, kChower, "46b 13c 68d 2b 9b EEN FF", "46b 13c 68d 2b 9b SWN PP"}, "", One("8c")));
  ASSERT_TRUE(e.Act(0, {TurnAction::Discard, One("5b")}));
  ASSERT_EQ(e.Next().kind, Pending::Claims);
  ASSERT_TRUE(e.Next().claimants[1]);
  EXPECT_EQ(e.Next().claimants[1]->chows, (std::vector<std::array<Tile, 2>>{{0x24, 0x26}}));
  EXPECT_EQ(e.Next().claimants[1]->TurnFlags(), kClaimPass | kClaimChow);
  EXPECT_FALSE(e.Next().claimants[2]);
  EXPECT_FALSE(e.Next().claimants[3]);
  // A chow by another seat, or with tiles that are not a choice, is refused and changes nothing.
  const auto events = e.Events().size();
  EXPECT_FALSE(e.Answer(2, kChow46));
  EXPECT_FALSE(e.Answer(3, kChow46));
  EXPECT_FALSE(e.Answer(1, {ClaimAction::Chow, {0x24, 0x27}}));
  EXPECT_FALSE(e.Answer(1, {ClaimAction::Chow, {0x24, 0x24}}));
  EXPECT_FALSE(e.Answer(1, {ClaimAction::Pung, {}}));
  EXPECT_EQ(e.Events().size(), events);
  EXPECT_EQ(e.Next().kind, Pending::Claims);
  // The two tiles in either order are the same chow.
  EXPECT_TRUE(e.Answer(1, {ClaimAction::Chow, {0x26, 0x24}}));
  EXPECT_EQ(LastOf(e, HandEvent::Claim)->claimTiles, (std::array<Tile, 3>{0x24, 0x26, 0x25}));
}

// The worked chow example of the rules document: seat 1 may chow 3-4 or 4-6, seat 2 may pung and passes.
TEST(ChowTest, TheChowerTakesTheTurnWithoutADrawAndMustDiscard) {
  HandEngine e(Rigged(
      0, {kDealer, "346b 24c 35d 79d SS C P", "55b 13c 68d 2b 9b EEN FF", "1b 7b 2c 8c 1d 4d 8d ESWN PC"}, "",
      One("8c")));
  ASSERT_TRUE(e.Act(0, {TurnAction::Discard, One("5b")}));
  ASSERT_TRUE(e.Next().claimants[1]);
  EXPECT_EQ(e.Next().claimants[1]->chows, (std::vector<std::array<Tile, 2>>{{0x23, 0x24}, {0x24, 0x26}}));
  EXPECT_EQ(e.Next().claimants[1]->TurnFlags(), 0x05);
  ASSERT_TRUE(e.Next().claimants[2]);
  EXPECT_EQ(e.Next().claimants[2]->TurnFlags(), 0x09);
  EXPECT_FALSE(e.Next().claimants[3]);
  const auto draws = std::count_if(e.Events().begin(), e.Events().end(),
                                   [](const HandEvent& ev) { return ev.kind == HandEvent::Draw; });
  // Seat 1's claim frame: 4, then its two tiles (marked as claim tiles) and the discard.
  AnswerAll(e, {kPass, ClaimFromFrame(kClaimChow, 0x2000 | 0x24, 0x2000 | 0x26), kPass, kPass});
  const HandEvent* claim = LastOf(e, HandEvent::Claim);
  ASSERT_NE(claim, nullptr);
  EXPECT_EQ(claim->seat, 1);
  EXPECT_EQ(claim->code, kClaimChow);
  EXPECT_EQ(claim->claimTiles, (std::array<Tile, 3>{0x24, 0x26, 0x25}));  // the held two, then the discard
  EXPECT_EQ(std::count_if(e.Events().begin(), e.Events().end(),
                          [](const HandEvent& ev) { return ev.kind == HandEvent::Draw; }),
            draws);
  ASSERT_EQ(e.Next().kind, Pending::Turn);
  EXPECT_EQ(e.Next().seat, 1);
  EXPECT_TRUE(e.Next().self.mustDiscard);
  EXPECT_FALSE(e.Next().self.win);
  const SeatHand& h = e.Hand(1);
  EXPECT_EQ(h.concealed.size(), 11u);
  ASSERT_EQ(h.melds.size(), 1u);
  EXPECT_EQ(h.melds[0].kind, MeldKind::Chow);
  EXPECT_EQ(h.melds[0].tile, 0x24);
  EXPECT_EQ(h.melds[0].fromSeat, 0);
  EXPECT_TRUE(e.Discards(0).empty());
  // The chower discards; then seat 2 draws as usual.
  ASSERT_TRUE(e.Act(1, {TurnAction::Discard, kSouth}));
  AnswerAll(e, {kPass, kPass, kPass, kPass});
  ASSERT_EQ(e.Next().kind, Pending::Turn);
  EXPECT_EQ(e.Next().seat, 2);
  EXPECT_EQ(LastOf(e, HandEvent::Draw)->seat, 2);
}

TEST(ChowTest, APungByALaterSeatGoesBeforeTheChow) {
  HandEngine e(Rigged(0, {kDealer, kChower, "55b 13c 68d 2b 9b EEN FF", ""}, "", One("8c")));
  ASSERT_TRUE(e.Act(0, {TurnAction::Discard, One("5b")}));
  ASSERT_TRUE(e.Next().claimants[2]->pung);
  AnswerAll(e, {kPass, kChow46, {ClaimAction::Pung, {}}, kPass});
  EXPECT_EQ(LastOf(e, HandEvent::Claim)->code, kClaimPung);
  EXPECT_EQ(LastOf(e, HandEvent::Claim)->seat, 2);
  ASSERT_EQ(e.Next().kind, Pending::Turn);
  EXPECT_EQ(e.Next().seat, 2);
  EXPECT_TRUE(e.Hand(1).melds.empty());
  EXPECT_EQ(e.Hand(1).concealed.size(), 13u);
}

TEST(ChowTest, AWinGoesBeforeTheChow) {
  // Seat 3 waits on 5b between 4b and 6b.
  HandEngine e(Rigged(0, {kDealer, kChower, "", "123c 456c 789c 11d 46b"}, "", One("8c")));
  ASSERT_TRUE(e.Act(0, {TurnAction::Discard, One("5b")}));
  ASSERT_TRUE(e.Next().claimants[3]->win);
  AnswerAll(e, {kPass, kChow46, kPass, {ClaimAction::Win, {}}});
  ASSERT_TRUE(e.Over());
  EXPECT_EQ(e.Result().winner, 3);
  EXPECT_EQ(e.Result().payer, 0);
  EXPECT_TRUE(e.Hand(1).melds.empty());
  EXPECT_EQ(LastOf(e, HandEvent::Claim), nullptr);
}

TEST(ChowTest, AChowCallClosesTheOpeningSets) {
  // Seat 1 holds the four winds and has not discarded yet; a chow call spends its opening turn, whether the
  // chow stands or seat 2's pung goes before it.
  for (bool pung : {false, true}) {
    HandEngine e(
        Rigged(0, {kDealer, "46b ESWN 24c 35d 79d C", "55b 13c 68d 2b 9b EEN FF", ""}, "", One("8c")));
    ASSERT_TRUE(e.Act(0, {TurnAction::Discard, One("5b")}));
    AnswerAll(e, {kPass, kChow46, pung ? ClaimAction{ClaimAction::Pung, {}} : kPass, kPass});
    if (pung) {
      ASSERT_EQ(e.Next().seat, 2);
      ASSERT_TRUE(e.Act(2, {TurnAction::Discard, kGreen}));
      AnswerAll(e, {kPass, kPass, kPass, kPass});
      ThrowUntilTurnOf(e, 1);
    }
    ASSERT_EQ(e.Next().kind, Pending::Turn);
    ASSERT_EQ(e.Next().seat, 1);
    EXPECT_EQ(e.Hand(1).discardsMade, 0);
    EXPECT_FALSE(e.Next().self.windSet) << pung;
    EXPECT_FALSE(e.Next().self.TurnFlags() & kClaimConcealedKong) << pung;
  }
}

// The robots that weigh their hands chow with a loose partial run and keep a complete one.
struct RobotChowCase {
  const char* name;
  const char* hand;  // seat 1, next after the dealer's 5b
  bool chows;
};

class RobotChowTest : public ::testing::TestWithParam<RobotChowCase> {};

TEST_P(RobotChowTest, ChowsWhenTheRunHelps) {
  const RobotChowCase& k = GetParam();
  for (RobotLevel level : {RobotLevel::Greedy, RobotLevel::Wild}) {
    HandEngine e(Rigged(0, {kDealer, k.hand, "", ""}, "", One("8c")));
    ASSERT_TRUE(e.Act(0, {TurnAction::Discard, One("5b")}));
    ASSERT_TRUE(e.Next().claimants[1]);
    ASSERT_FALSE(e.Next().claimants[1]->chows.empty());
    Robot robot(level, 3);
    const ClaimAction a = robot.DecideClaim(e, 1);
    EXPECT_EQ(a.kind == ClaimAction::Chow, k.chows) << int(level);
    if (a.kind == ClaimAction::Chow) {
      EXPECT_TRUE(e.Answer(1, a));
    }
  }
}

const RobotChowCase kRobotChowCases[] = {
    {"LoosePartialRun", "46b 1c 5c 9c 2d 6d SSW N C P", true},
    {"ChowThatMakesTheHandReady", "46b 123c 456c 11d 79d W", true},
    {"CompleteRunKept", "456b 1c 5c 9c 2d 6d SW N C P", false},
    {"ReadyHandKeepsItsWait", "456b 123c 456c 777d 9d", false},
};

INSTANTIATE_TEST_SUITE_P(Robots, RobotChowTest, ::testing::ValuesIn(kRobotChowCases),
                         [](const ::testing::TestParamInfo<RobotChowCase>& i) {
                           return std::string(i.param.name);
                         });

TEST(ChowTest, ClaimFramesBecomeAnswers) {
  const ClaimAction chow = ClaimFromFrame(kClaimChow, 0x2000 | 0x24, 0x2000 | 0x26);
  EXPECT_EQ(chow.kind, ClaimAction::Chow);
  EXPECT_EQ(chow.chow, (std::array<Tile, 2>{0x24, 0x26}));
  EXPECT_EQ(ClaimFromFrame(kClaimPung, 0, 0).kind, ClaimAction::Pung);
  EXPECT_EQ(ClaimFromFrame(kClaimKongWithDiscard, 0, 0).kind, ClaimAction::Kong);
  EXPECT_EQ(ClaimFromFrame(kClaimWin, 0, 0).kind, ClaimAction::Win);
  EXPECT_EQ(ClaimFromFrame(kClaimPass, 0, 0).kind, ClaimAction::Pass);
  EXPECT_EQ(ClaimFromFrame(kClaimConcealedKong, 0, 0).kind, ClaimAction::Pass);
}

}  // namespace
}  // namespace qimbo::rules
