#include <gtest/gtest.h>

#include <numeric>

#include "results/payment_lines.h"
#include "server/rules/settlement.h"
#include "server/rules/tests/tile_text.h"

namespace qimbo::rules {
namespace {

using test::One;

// What a client sitting at seat 0 would hold after the hand's frames: its table positions equal the seats.
results::PaymentInputs ClientView(const HandEvents& ev, const Settlement& st) {
  results::PaymentInputs in;
  for (int s = 0; s < 4; ++s) {
    const auto ss = static_cast<std::size_t>(s);
    const ScoreDetailFields& sd = st.scoreDetail[ss];
    in.score[results::kRowStake][ss] = sd.Value0() * 256 + sd.Value1();
    in.score[results::kRowCurrency][ss] = sd.currency;
    const auto payload = sd.Payload();
    for (int row = 2; row < results::kScoreRows; ++row)
      in.score[static_cast<std::size_t>(row)][ss] = payload[static_cast<std::size_t>(row - 2)];
    in.isDealer[ss] = s == ev.dealer ? -1 : 0;
    in.challengeState[ss] =
        static_cast<std::int16_t>(s == ev.dealer ? (ev.dealerKick ? 3 : 0) : ev.challenge[ss]);
  }
  // The kong records the claim frames leave behind.
  for (const KongEvent& k : ev.kongs) {
    const auto o = static_cast<std::size_t>(k.owner);
    int countRow = 0, rankRow = 0;
    switch (k.kind) {
      case MeldKind::KongWithDiscard:
        countRow = 0;
        break;
      case MeldKind::AddedKong:
        countRow = 9;
        break;
      default:
        countRow = 18;
        break;
    }
    const int n = ++in.kongs[static_cast<std::size_t>(countRow)][o];
    rankRow = countRow == 0 ? 2 * n - 1 : countRow == 9 ? 2 * n + 8 : 2 * n + 17;
    const int suit = k.kind == MeldKind::WindSet ? 9 : k.kind == MeldKind::DragonSet ? 10 : SuitBits(k.tile);
    const int rank = k.kind == MeldKind::WindSet ? 2 : k.kind == MeldKind::DragonSet ? 6 : Rank(k.tile);
    in.kongs[static_cast<std::size_t>(rankRow)][o] = static_cast<std::int16_t>(rank);
    in.kongs[static_cast<std::size_t>(rankRow + 1)][o] = static_cast<std::int16_t>(suit);
  }
  in.shovelDiscard = ev.chan;
  in.drawKongRule = static_cast<std::int16_t>(ev.drawKongRule);
  in.wildTile = ev.wildTile;
  return in;
}

std::array<double, 4> ColumnSums(const results::PaymentLines& lines) {
  std::array<double, 4> sums{};
  for (int p = 0; p < 4; ++p)
    for (const auto& l : lines.columns[static_cast<std::size_t>(p)])
      if (l.hasAmount) sums[static_cast<std::size_t>(p)] += l.amount;
  return sums;
}

struct SettleCase {
  const char* name;
  HandEvents ev;
  std::array<std::int64_t, 4> change;
};

HandEvents SelfDrawnWithKong() {
  // Seat 2 wins on its own draw with 素的 and 捉五 (x4); seat 1 has a concealed kong. Dealer seat 0,
  // stake 10.
  HandEvents ev;
  ev.dealer = 0;
  ev.winner = 2;
  ev.selfDrawn = true;
  ev.patterns.patterns = {Pattern::NoWild, Pattern::CatchFive};
  ev.patterns.bytes = BytesFor(ev.patterns.patterns);
  ev.patterns.multiplier = 4;
  ev.kongs = {{1, MeldKind::ConcealedKong, One("3b")}};
  ev.wildTile = One("9c");
  return ev;
}

HandEvents ChallengedDiscardWinWithChan() {
  // Seat 1 challenged the dealer twice (factor 8) and wins 混吊 (x2) on the dealer's discard; the hand had a
  // 铲.
  HandEvents ev;
  ev.dealer = 0;
  ev.winner = 1;
  ev.payer = 0;
  ev.patterns.patterns = {Pattern::WildPair};
  ev.patterns.bytes = BytesFor(ev.patterns.patterns);
  ev.patterns.multiplier = 2;
  ev.challenge = {0, 2, 0, 0};
  ev.chan = true;
  ev.wildTile = One("9c");
  return ev;
}

HandEvents DrawnHandWithKongs(DrawKongRule rule) {
  // Nobody wins; dealer seat 1. Seat 3 added a kong, seat 0 laid the four winds first of all (counts double),
  // seat 2 made a 金杠 of the wild tile and staged once.
  HandEvents ev;
  ev.dealer = 1;
  ev.kongs = {{0, MeldKind::WindSet, kEast},
              {3, MeldKind::AddedKong, One("7d")},
              {2, MeldKind::ConcealedKong, One("9c")}};
  ev.stageCount = {0, 0, 1, 0};
  ev.drawKongRule = rule;
  ev.wildTile = One("9c");
  return ev;
}

HandEvents KickedDealerWinsWithStageAndBlast() {
  // Dealer seat 3 answered 庄踹 (every factor x2): he wins 七对 (x4) on his own draw, staged twice and
  // blasted.
  HandEvents ev;
  ev.dealer = 3;
  ev.dealerKick = true;
  ev.challenge = {1, 0, 0, 0};
  ev.winner = 3;
  ev.selfDrawn = true;
  ev.patterns.patterns = {Pattern::SevenPairs};
  ev.patterns.bytes = BytesFor(ev.patterns.patterns);
  ev.patterns.multiplier = 4;
  ev.stageCount = {0, 0, 0, 2};
  ev.blast = {false, false, false, true};
  ev.wildTile = One("9c");
  return ev;
}

const SettleCase kSettleCases[] = {
    // Win: dealer pays 4 x 2 x 10 = 80, seats 1 and 3 pay 40 each. Kong: seat 1 gets 2 x 10 x (2 + 2) = 80,
    // the dealer pays 2 x 10 x 2 = 40, seats 2 and 3 pay 20 each.
    {"SelfDrawnWithKong", SelfDrawnWithKong(), {-120, 40, 140, -60}},
    // 铲: seat 1 gets 8 x 10, seats 2 and 3 get 2 x 10; the dealer pays 120. Win: the dealer pays 2 x 8 x 10
    // = 160.
    {"ChallengedDiscardWinWithChan", ChallengedDiscardWinWithChan(), {-280, 240, 20, 20}},
    {"DrawnHandKongsVoid", DrawnHandWithKongs(DrawKongRule::KongsVoid), {0, 0, 0, 0}},
    // Wind set x2: seat 0 gets 4 x 10 x (2 + 2) = 160 (dealer 80, others 40). Added kong: seat 3 gets 40
    // (dealer
    // 20, others 10). 金杠: seat 2 gets 8 x 10 x 4 = 320 (dealer 160, others 80). Stage: seat 2 gets 5 x 1 x
    // 10 x 4
    // = 200 (dealer 100, others 50).
    {"DrawnHandKongsKept",
     DrawnHandWithKongs(DrawKongRule::KongsKept),
     {160 - 10 - 80 - 50, -80 - 20 - 160 - 100, 320 + 200 - 40 - 10, 40 - 40 - 80 - 50}},
    // Factors with the kick: seat 0 (one challenge) 2 x 4 = 8, seats 1 and 2 4. Win x4: 320, 160, 160.
    // Stage 10 x 2 x 10 = 200 per factor unit: 1600, 800, 800. Blast 3 x 10 = 30: 240, 120, 120.
    {"KickedDealerWinsWithStageAndBlast",
     KickedDealerWinsWithStageAndBlast(),
     {-320 - 1600 - 240, -160 - 800 - 120, -160 - 800 - 120, 640 + 3200 + 480}},
};

class SettleTest : public ::testing::TestWithParam<SettleCase> {};

TEST_P(SettleTest, CoinsMatchTheRulesAndTheSheetExplainsThem) {
  const SettleCase& c = GetParam();
  TableStakes stakes;
  stakes.baseStake = 10;
  const Settlement st = Settle(c.ev, stakes);
  EXPECT_EQ(st.change, c.change);
  EXPECT_EQ(std::accumulate(st.change.begin(), st.change.end(), std::int64_t{0}), 0);
  const auto sums = ColumnSums(results::BuildResultLines(ClientView(c.ev, st)));
  for (int s = 0; s < 4; ++s)
    EXPECT_EQ(sums[static_cast<std::size_t>(s)],
              static_cast<double>(st.lineTotal[static_cast<std::size_t>(s)]))
        << "seat " << s;
}

INSTANTIATE_TEST_SUITE_P(Hands, SettleTest, ::testing::ValuesIn(kSettleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettleFramesTest, DoublingsCapAndHouseShare) {
  TableStakes stakes;
  stakes.baseStake = 10;
  stakes.diceMultiple = 3;
  stakes.wealthMultiple = 2;
  stakes.cap = 500;
  stakes.housePercent = 5;
  const Settlement st = Settle(SelfDrawnWithKong(), stakes);
  // Lines x 6: seat 2 would gain 840, the cap holds it at 500 and the payers pay less in proportion.
  EXPECT_EQ(st.handScore, (std::array<std::int64_t, 4>{-720, 240, 840, -360}));
  EXPECT_TRUE(st.capReached[2]);
  EXPECT_EQ(st.change[2], 500 - 25);
  EXPECT_EQ(std::accumulate(st.change.begin(), st.change.end(), std::int64_t{0}), -st.houseTake);
  EXPECT_GT(st.houseTake, 0);
  // Frames: the winner is kind 1 with the note, a loser kind 0 with the magnitude.
  EXPECT_EQ(st.handResult[2].kind, 1);
  EXPECT_EQ(st.handResult[2].amount, 840);
  EXPECT_EQ(st.handResult[2].percent, 5);
  EXPECT_EQ(st.handResult[0].kind, 0);
  EXPECT_EQ(st.handResult[0].amount, 720);
  EXPECT_EQ(st.scoreDetail[2].outcome, 1);
  EXPECT_EQ(st.scoreDetail[2].multiplier, 16);
  EXPECT_EQ(st.scoreDetail[0].outcome, 2);
  EXPECT_EQ(st.scoreDetail[0].multiplier, 8);
  const auto payload = st.scoreDetail[0].Payload();
  EXPECT_EQ(payload[28], 2);  // byte 44: negative
}

TEST(SettleFramesTest, NegativeStakeSplitsIntoTheTwoValues) {
  ScoreDetailFields sd;
  sd.baseStake = -200;
  EXPECT_EQ(sd.Value0(), -1);
  EXPECT_EQ(sd.Value1(), 0x38);
}

TEST(SettleFramesTest, SeatsNeverLoseMoreThanTheirCoins) {
  TableStakes stakes;
  stakes.baseStake = 10;
  stakes.coins = {50, -1, -1, -1};
  const Settlement st = Settle(SelfDrawnWithKong(), stakes);
  EXPECT_EQ(st.change[0], -50);
  EXPECT_EQ(std::accumulate(st.change.begin(), st.change.end(), std::int64_t{0}), 0);
}

}  // namespace
}  // namespace qimbo::rules
