// What a seat is offered: never a chow, never a kong of the wild tile, and 上台 only when whichever stage
// tile a player's table lays out is accepted.
#include <gtest/gtest.h>

#include <algorithm>

#include "server/rules/hand_engine.h"
#include "server/rules/tests/rigged_wall.h"
#include "server/rules/tests/tile_text.h"

namespace qimbo::rules {
namespace {

using test::One;
using test::Rigged;
using test::T;

SeatHand Hand(const char* concealed, std::vector<Meld> melds = {}) {
  SeatHand h;
  h.concealed = T(concealed);
  h.melds = std::move(melds);
  h.lastDrawn = h.concealed.back();
  return h;
}

// The dealer (seat 0) throws 5b first. Seat 1, next in turn, holds 4b and 6b (a chow in other rule sets),
// seat 2 a pair of 5b.
TEST(ClaimsTest, NoChowIsOfferedAndAChowFrameIsAPass) {
  HandEngine e(Rigged(0,
                      {"5b 123c 456c 789c 11d EN", "346b 24c 35d 79d SS C P", "55b 13c 68d 2b 9b EEN FF", ""},
                      "", One("8c")));
  ASSERT_TRUE(e.Act(0, {TurnAction::Discard, One("5b")}));
  ASSERT_EQ(e.Next().kind, Pending::Claims);
  EXPECT_FALSE(e.Next().claimants[1]) << "the seat next in turn may only pung, kong or win";
  ASSERT_TRUE(e.Next().claimants[2]);
  EXPECT_EQ(e.Next().claimants[2]->TurnFlags(), kClaimPass | kClaimPung);
  // A player's chow frame (code 4 with its two tiles) answers nothing.
  EXPECT_EQ(ClaimFromFrame(kClaimChow).kind, ClaimAction::Pass);
  struct Code {
    int code;
    ClaimAction::Kind kind;
  };
  for (const Code& c : {Code{kClaimPass, ClaimAction::Pass}, Code{kClaimPung, ClaimAction::Pung},
                        Code{kClaimKongWithDiscard, ClaimAction::Kong}, Code{kClaimWin, ClaimAction::Win},
                        Code{kClaimConcealedKong, ClaimAction::Pass}, Code{kClaimWinCall, ClaimAction::Pass}})
    EXPECT_EQ(ClaimFromFrame(c.code).kind, c.kind) << c.code;
}

struct KongCase {
  const char* name;
  const char* hand;
  const char* indicator;  // the wild tile follows it
  std::vector<Meld> melds;
  std::vector<Tile> concealedKongs;
  std::vector<Tile> addedKongs;
};

class SelfKongTest : public ::testing::TestWithParam<KongCase> {};

// A player's table never lists four wild tiles among its kong choices, so the kong button would send
// nothing: the table must not offer them.
TEST_P(SelfKongTest, FourWildTilesAreNoKong) {
  const KongCase& c = GetParam();
  const SeatHand h = Hand(c.hand, c.melds);
  const Tile indicator = One(c.indicator);
  const SelfOptions o = OptionsAfterDraw(h, WildFromIndicator(indicator), indicator, false, true);
  EXPECT_EQ(o.concealedKongs, c.concealedKongs);
  EXPECT_EQ(o.addedKongs, c.addedKongs);
}

const Meld kPung5b{MeldKind::Pung, 0x25, 1};
const Meld kPung9d{MeldKind::Pung, 0x89, 1};

INSTANTIATE_TEST_SUITE_P(
    Kongs, SelfKongTest,
    ::testing::Values(KongCase{"FourWild", "9999d 123c 456c 78b EE", "8d", {}, {}, {}},
                      KongCase{"FourOther", "5555b 123c 456c 78b EE", "8d", {}, {0x25}, {}},
                      KongCase{"FourWildBesideFourOther", "9999d 5555b 123c 78b E", "8d", {}, {0x25}, {}},
                      KongCase{"WildAddedToAWildPung", "9d 123c 456c 78b EE", "8d", {kPung9d}, {}, {}},
                      KongCase{"OtherAddedToAPung", "5b 123c 456c 78b EE", "8d", {kPung5b}, {}, {0x25}}),
    [](const ::testing::TestParamInfo<KongCase>& i) { return std::string(i.param.name); });

TEST(ClaimsTest, ADiscardedWildTileIsPungedButNeverKonged) {
  const SeatHand h = Hand("999d 123c 456c 78b E");
  const DiscardOptions wild = OptionsForDiscard(h, One("9d"), One("9d"));
  EXPECT_TRUE(wild.pung);
  EXPECT_FALSE(wild.kong);
  const DiscardOptions other = OptionsForDiscard(h, One("9d"), One("5b"));
  EXPECT_TRUE(other.kong);
}

struct StageCase {
  const char* name;
  const char* hand;  // 14 tiles, the turn's
  bool offered;
  std::vector<Tile> accepted;
};

class StageTest : public ::testing::TestWithParam<StageCase> {};

// Indicator 4d, wild 5d. A player's table lays out the first wild or indicator tile in its own order, which
// may be either: 上台 is offered only when both are accepted.
TEST_P(StageTest, OfferedOnlyWhenEveryStageTileIsAccepted) {
  const StageCase& c = GetParam();
  const SeatHand h = Hand(c.hand);
  const Tile wild = One("5d"), indicator = One("4d");
  EXPECT_EQ(OptionsAfterDraw(h, wild, indicator, false, true).stage, c.offered);
  std::vector<Tile> accepted;
  for (Tile t : {indicator, wild, One("1c")})
    if (StageLeavesReady(h, t, wild, indicator)) accepted.push_back(t);
  EXPECT_EQ(accepted, c.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Stage, StageTest,
    ::testing::Values(StageCase{"EitherTileLeavesReady", "123c 456c 789c 11b 44d 5d", true, {0x84, 0x85}},
                      // Without the indicator copy the wild tile completes 1-3 bamboo; without the wild tile
                      // the hand is two tiles short. A table whose run has the wild tile first (the copy just
                      // drawn stands at the end) would lay out the wild tile: nothing is offered.
                      StageCase{"OnlyTheIndicatorLeavesReady", "123c 456c 789c 13b E 5d 4d", false, {0x84}},
                      StageCase{"OnlyTheWildHeld", "123c 456c 789c 11b 23b 5d", true, {0x85}},
                      StageCase{"NotReadyEitherWay", "135c 246c 789c 19b E 4d 5d", false, {}},
                      StageCase{"NoStageTile", "123c 456c 789c 11b 23b E", false, {}}),
    [](const ::testing::TestParamInfo<StageCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qimbo::rules
