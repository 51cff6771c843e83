/*
 * Runs hand-built inputs for a four-seat table through BuildResultLines and compares the text
 * lines, and at times the amounts, in each position's column. Table supplies the common starting
 * point, and the small setters then write single cells, so a test states just what differs from
 * it. Texts and After turn a column back into plain strings; After drops the leading mark lines so
 * that a test can look at the payments alone. Two parameterized suites call ChallengeFactor and
 * PatternText directly, without building a whole result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "results/payment_lines.h"

namespace qimbo::testing {
namespace {

using results::BuildResultLines;
using results::PaymentInputs;
using results::PaymentLines;

// A table with every stake 10, no winner yet, the dealer at position `dealer`.
PaymentInputs Table(int dealer = 0) {
  PaymentInputs in;
  for (int p = 0; p < 4; ++p) in.score[results::kRowStake][static_cast<std::size_t>(p)] = 10;
  // The dealer flag is written as -1, not 1. The outcome cells stay as they were, so a table that
  // gets no Win counts as a drawn hand.
  in.isDealer[static_cast<std::size_t>(dealer)] = -1;
  return in;
}

void Set(PaymentInputs& in, int row, int p, int v) {
  in.score[static_cast<std::size_t>(row)][static_cast<std::size_t>(p)] = v;
}

// The multiplier is split over two cells, high part first: 300 would be stored as 1 and 44, since
// 1 x 256 + 44 = 300. Outcome 1 marks the winner.
void Win(PaymentInputs& in, int p, int multiplier) {
  Set(in, results::kRowOutcome, p, 1);
  Set(in, results::kRowMultiplierHigh, p, multiplier / 256);
  Set(in, results::kRowMultiplierLow, p, multiplier % 256);
}
void Lose(PaymentInputs& in, int p, int multiplier) {
  // Win also sets the outcome to 1, so it has to run before the outcome becomes 2. In the other
  // order the loser would be left marked as a winner.
  Win(in, p, multiplier);
  Set(in, results::kRowOutcome, p, 2);
}

// Kong slot j (0-3) of a group whose first rank row is `first` (1 with a discard, 10 added, 19 concealed).
void Kong(PaymentInputs& in, int p, int first, int j, int rank, int suit) {
  // Each slot takes two neighbouring rows, rank and then suit. Concealed slot 1 is rows 19 + 2 =
  // 21 and 22. With j up to 3 a group fills eight rows, so rows 9 and 18 stay untouched between
  // the groups.
  in.kongs[static_cast<std::size_t>(first + 2 * j)][static_cast<std::size_t>(p)] =
      static_cast<std::int16_t>(rank);
  in.kongs[static_cast<std::size_t>(first + 2 * j + 1)][static_cast<std::size_t>(p)] =
      static_cast<std::int16_t>(suit);
}
constexpr int kDiscardKong = 1, kAddedKong = 10, kConcealed = 19;

std::vector<std::string> Texts(const PaymentLines& out, int p) {
  std::vector<std::string> texts;
  for (const auto& line : out.columns[static_cast<std::size_t>(p)]) texts.push_back(line.text);
  return texts;
}

// The lines after the dealer and challenge marks (two lines per column when nobody challenged).
std::vector<std::string> After(const PaymentLines& out, int p, std::size_t marks) {
  // The min keeps the start inside the column: a column shorter than `marks` gives an empty list
  // and a readable mismatch instead of an iterator past the end. Callers pass 2 when somebody won
  // and 4 for a drawn hand, where 黄庄 and a blank line follow the two marks.
  std::vector<std::string> t = Texts(out, p);
  return std::vector<std::string>(t.begin() + static_cast<long>(std::min(marks, t.size())), t.end());
}

using V = std::vector<std::string>;

// The concealed kong is on the table but leaves no line in any column, neither for its owner nor
// for the payers. The dealer's column differs from the others just in its first mark.
TEST(PaymentLines, DrawnHandUnderTheKongVoidRuleShowsOnlyTheMarks) {
  PaymentInputs in = Table(1);
  in.drawKongRule = 1;
  Kong(in, 2, kConcealed, 0, 3, 2);
  const PaymentLines out = BuildResultLines(in);
  EXPECT_EQ(Texts(out, 1), (V{"         庄家   ", " ", "黄庄", " "}));
  for (int p : {0, 2, 3}) EXPECT_EQ(Texts(out, p), (V{" ", " ", "黄庄", " "})) << p;
}

// Same table as the void rule test, with rule 2 instead of 1. The dealer counts with factor 2 and
// the two others with 1 each, so the owner's 80 is 40 + 20 + 20.
TEST(PaymentLines, DrawnHandUnderTheKongKeptRulePaysTheKongs) {
  PaymentInputs in = Table(1);
  in.drawKongRule = 2;
  Kong(in, 2, kConcealed, 0, 3, 2);
  const PaymentLines out = BuildResultLines(in);
  EXPECT_EQ(After(out, 2, 4), (V{" 3条暗杠：80金币"}));   // 2 x 10 x (2 + 2)
  EXPECT_EQ(After(out, 1, 4), (V{" 3条暗杠：-40金币"}));  // the dealer: 2 x 10 x 2
  EXPECT_EQ(After(out, 0, 4), (V{" 3条暗杠：-20金币"}));
}

struct FactorCase {
  const char* name;
  int state;
  int dealerKicked;
  double factor;
};

class ChallengeFactors : public ::testing::TestWithParam<FactorCase> {};

// The factor between position 2 and the dealer at 0 starts at 2 and doubles for each challenge and
// once more for the kick: 2 x 2 x 2 x 2 = 16 in the largest case. States outside the known range,
// such as 7 and -1, fall back to 2.
TEST_P(ChallengeFactors, DoubleWithEachChallengeAndWithTheKick) {
  PaymentInputs in = Table(0);
  in.challengeState[2] = static_cast<std::int16_t>(GetParam().state);
  in.kickFlag[0] = static_cast<std::int16_t>(GetParam().dealerKicked);
  // Exact comparison of doubles works here because the factors are powers of two.
  EXPECT_EQ(results::ChallengeFactor(in, 2, 0), GetParam().factor);
}

INSTANTIATE_TEST_SUITE_P(PaymentLines, ChallengeFactors,
                         ::testing::Values(FactorCase{"Plain", 0, 0, 2}, FactorCase{"Challenged", 1, 0, 4},
                                           FactorCase{"ChallengedTwice", 2, 0, 8},
                                           FactorCase{"PlainAfterKick", 0, 1, 4},
                                           FactorCase{"ChallengedTwiceAfterKick", 2, 1, 16},
                                           FactorCase{"UnknownStateCountsAsNone", 7, 0, 2},
                                           FactorCase{"NegativeStateCountsAsNone", -1, 0, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A concealed kong has weight 2. Challenged twice, the owner has factor 8 against the dealer and 1
// against each other player: 2 x 10 x (8 + 1 + 1) = 200, of which the dealer pays 2 x 10 x 8 =
// 160. The challenge words take the place of the two blank marks.
TEST(PaymentLines, ConcealedKongOfAChallengerPays200And160And20) {
  PaymentInputs in = Table(0);
  Win(in, 3, 1);
  Lose(in, 0, 1);
  in.challengeState[1] = 2;
  Kong(in, 1, kConcealed, 0, 3, 2);
  const PaymentLines out = BuildResultLines(in);
  EXPECT_EQ(Texts(out, 1), (V{"拉庄 ", "再拉一下", " 3条暗杠：200金币"}));
  EXPECT_EQ(out.columns[1].back().amount, 200);
  EXPECT_EQ(Texts(out, 0).back(), " 3条暗杠：-160金币");
  EXPECT_EQ(out.columns[0].back().amount, -160);
  EXPECT_EQ(Texts(out, 2).back(), " 3条暗杠：-20金币");
  EXPECT_EQ(Texts(out, 3).back(), " 3条暗杠：-20金币");
}

TEST(PaymentLines, DealersKickDoublesEveryFactorAndIsKept) {
  PaymentInputs in = Table(0);
  in.drawKongRule = 2;
  // State 3 on the dealer's own position is the kick. It must come back as kickFlag[0] in the
  // result and raises the dealer's factor against an unchallenged player from 2 to 4.
  in.challengeState[0] = 3;
  in.score[results::kRowStake][3] = 7;  // each payer pays with his own stake
  Kong(in, 2, kAddedKong, 0, 5, 4);
  const PaymentLines out = BuildResultLines(in);
  EXPECT_EQ(out.kickFlag[0], 1);
  EXPECT_EQ(Texts(out, 0), (V{"         庄家   ", "庄踹", "黄庄", " ", " 5万开杠：-40金币"}));  // 10 x 4
  // The owner collects with his own stake from all three, so his 60 need not equal what the others
  // pay: 40 + 10 + 7 = 57.
  EXPECT_EQ(After(out, 2, 4), (V{" 5万开杠：60金币"}));  // 10 x (4 + 2)
  EXPECT_EQ(After(out, 3, 4), (V{" 5万开杠：-7金币"}));
}

TEST(PaymentLines, DealersOwnKongCollectsEveryFactor) {
  PaymentInputs in = Table(2);
  Win(in, 1, 1);
  in.challengeState[3] = 1;
  in.score[results::kRowStake][3] = 5;
  // Weight 1, as for an added kong. As the dealer owns it, the full dealer factor applies to every
  // payer, with no plain factor of 1 in the sum.
  Kong(in, 2, kDiscardKong, 0, 7, 1);
  const PaymentLines out = BuildResultLines(in);
  EXPECT_EQ(Texts(out, 2).back(), " 白板杠：80金币");   // 10 x the others' factors 2 + 2 + 4
  EXPECT_EQ(Texts(out, 3).back(), " 白板杠：-20金币");  // his own stake 5 x factor 4
  EXPECT_EQ(Texts(out, 0).back(), " 白板杠：-20金币");
}

// The slots are written concealed first and added last, so the expected order can come from the
// groups alone and not from the order of writing. The concealed kong pays 80 against 40 for the
// two other kinds.
TEST(PaymentLines, KongGroupsInOrderAddedThenWithADiscardThenConcealed) {
  PaymentInputs in = Table(0);
  in.drawKongRule = 2;
  Kong(in, 1, kConcealed, 0, 2, 8);
  Kong(in, 1, kDiscardKong, 0, 9, 8);
  Kong(in, 1, kAddedKong, 0, 1, 1);
  Kong(in, 1, kAddedKong, 1, 0, 1);  // rank 0: an unused slot
  const PaymentLines out = BuildResultLines(in);
  EXPECT_EQ(After(out, 1, 4), (V{" 东风开杠：40金币", " 9筒杠：40金币", " 2筒暗杠：80金币"}));
}

TEST(PaymentLines, WildTileKongIsAGoldKongOfWeightEight) {
  PaymentInputs in = Table(0);
  in.drawKongRule = 2;
  // The high half of 0x85 is the suit and the low half the rank, so it names the same tile as the
  // kong below, rank 5 of suit 8. Weight 8 replaces the usual 2 for a concealed kong: 8 x 10 x (2
  // + 1 + 1) = 320.
  in.wildTile = 0x85;
  Kong(in, 2, kConcealed, 0, 5, 8);
  const PaymentLines out = BuildResultLines(in);
  EXPECT_EQ(After(out, 2, 4), (V{" 5筒金杠：320金币"}));
  EXPECT_EQ(After(out, 0, 4), (V{" 5筒金杠：-160金币"}));
}

TEST(PaymentLines, FirstWindSetCountsDoubleOnceAndTheDragonSetLikewise) {
  PaymentInputs in = Table(0);
  in.drawKongRule = 2;
  // The value picks the set that counts double: 2 the wind set, 1 the dragon set. It is used up by
  // the first matching kong, hence the plain second line and the zeros in the result.
  Set(in, results::kRowDoubleKong, 2, 2);
  Kong(in, 2, kConcealed, 0, 1, 9);
  Kong(in, 2, kConcealed, 1, 1, 9);
  Set(in, results::kRowDoubleKong, 3, 1);
  Kong(in, 3, kConcealed, 0, 5, 10);
  Kong(in, 3, kConcealed, 1, 5, 10);
  const PaymentLines out = BuildResultLines(in);
  const V two = After(out, 2, 4);
  ASSERT_GE(two.size(), 2u);
  EXPECT_EQ(two[0], " 风头杠×2：160金币");  // 4 x 10 x (2 + 2)
  EXPECT_EQ(two[1], " 风头杠：80金币");
  const V three = After(out, 3, 4);
  ASSERT_GE(three.size(), 4u);
  // Owners are handled in seat order, so position 3 first lists his payments for position 2's two
  // wind sets; his own sets start at index 2. A dragon set weighs 1 and the doubled one 2: 2 x 10
  // x (2 + 1 + 1) = 80.
  EXPECT_EQ(three[2], " 中发白×2：80金币");
  EXPECT_EQ(three[3], " 中发白：40金币");
  EXPECT_EQ(out.doubleKong[2], 0);
  EXPECT_EQ(out.doubleKong[3], 0);
}

// Position 1 has no outcome and still collects, so the payment does not depend on winning. Each
// receiver counts with his own stake, the dealer with his: that is why his 400 is far more than
// the sum of the gains.
TEST(PaymentLines, ShovelPaymentChargesTheDealerWithHisOwnStake) {
  PaymentInputs in = Table(3);
  Win(in, 0, 1);
  in.shovelDiscard = true;
  in.score[results::kRowStake][3] = 50;
  in.challengeState[0] = 1;
  const PaymentLines out = BuildResultLines(in);
  EXPECT_EQ(After(out, 0, 2)[0], "  铲了：40金币");  // factor 4 x 10
  EXPECT_EQ(After(out, 0, 2)[1], " ");
  EXPECT_EQ(After(out, 1, 2)[0], "  铲了：20金币");
  EXPECT_EQ(After(out, 3, 2)[0], "  铲了：-400金币");  // (4 + 2 + 2) x 50
  EXPECT_EQ(out.columns[3][2].amount, -400);
}

// Every column shows both winners' patterns, but each line carries the column's own multiplier
// times its own stake. The loser with multiplier 9 therefore shows -90 on both lines, whatever the
// winners' 6 and 3 are.
TEST(PaymentLines, TwoWinnersWriteTwoSetsOfPatternLines) {
  PaymentInputs in = Table(0);
  Win(in, 1, 6);
  Set(in, results::kRowPatternA, 1, 0x01);
  Set(in, results::kRowPatternC, 1, 0x20);
  Set(in, results::kRowPatternD, 1, 0x04);
  Win(in, 2, 3);
  Set(in, results::kRowPatternA, 2, 0x20);
  Lose(in, 0, 9);
  Lose(in, 3, 0);
  const PaymentLines out = BuildResultLines(in);
  EXPECT_EQ(After(out, 1, 2), (V{"杠开双混吊七对：60金币", "天胡：60金币"}));
  EXPECT_EQ(After(out, 2, 2), (V{"杠开双混吊七对：30金币", "天胡：30金币"}));
  EXPECT_EQ(After(out, 0, 2), (V{"杠开双混吊七对：-90金币", "天胡：-90金币"}));
  EXPECT_EQ(After(out, 3, 2), (V{"杠开双混吊七对：0金币", "天胡：0金币"}));  // never "-0"
}

// The four bytes stand in the argument order of PatternText. Each half of a byte is read by
// itself, so 0x21 carries two separate marks.
struct PatternCase {
  const char* name;
  int a, b, c, d;
  const char* text;
};

class PatternWords : public ::testing::TestWithParam<PatternCase> {};

TEST_P(PatternWords, MapTheBytesToWords) {
  const PatternCase& k = GetParam();
  EXPECT_EQ(results::PatternText(k.a, k.b, k.c, k.d), k.text);
}

// Words can depend on one another. In c, 0x01 alone gives 龙, and in b, 0x01 alone gives 本, but
// together they give 本混龙. A heavenly hand suppresses all other words, even with the remaining
// bytes filled.
INSTANTIATE_TEST_SUITE_P(
    PaymentLines, PatternWords,
    ::testing::Values(PatternCase{"HeavenlyHandIsTheWholeText", 0x21, 0x11, 0x21, 0x14, "天胡"},
                      PatternCase{"EarthlyHand", 0x10, 0, 0, 0x04, "地胡"},
                      PatternCase{"RobbedWin", 0x30, 0, 0, 0, "抢胡"},
                      PatternCase{"FalseWinAlone", 0x03, 0, 0, 0, "诈胡: "},
                      PatternCase{"FalseWinLosesItsSpaceBeforeAWord", 0x03, 0x10, 0, 0, "诈胡:素的"},
                      PatternCase{"ConcealedKongReplacement", 0x02, 0, 0x10, 0, "暗杠杠开混吊"},
                      PatternCase{"OwnWildDragon", 0, 0x01, 0x01, 0, "本混龙"},
                      PatternCase{"DragonAlone", 0, 0, 0x01, 0x02, "龙满贯"},
                      PatternCase{"OwnWithoutDragon", 0, 0x01, 0, 0x01, "本提溜"},
                      PatternCase{"CatchFive", 0, 0, 0, 0x10, "捉五"},
                      PatternCase{"UnknownNibblesAddNothing", 0x05, 0x22, 0x32, 0x23, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PaymentLines, StageAndBlastPaymentsUseTheOwnersStake) {
  PaymentInputs in = Table(0);
  Win(in, 1, 1);
  Set(in, results::kRowStages, 1, 2);
  // The odd stake of 99 shows whose stake was used: position 2 pays 10 x 2 x 10 = 200 for the
  // stages, where his own stake would have made it 1980.
  for (int p : {0, 2, 3}) in.score[results::kRowStake][static_cast<std::size_t>(p)] = 99;
  Set(in, results::kRowBlast, 0, 1);
  const PaymentLines out = BuildResultLines(in);
  // Owners in seat order: the dealer's lone blast first. Without winning: 1 x 99 x (2 + 2 + 2), and each
  // other pays 99 x his factor.
  EXPECT_EQ(Texts(out, 0), (V{"         庄家   ", " ", "独暴：594金币", "上2台：-400金币"}));
  EXPECT_EQ(Texts(out, 2), (V{" ", " ", "独暴：-198金币", "上2台：-200金币"}));
  // The winner's two stages: 10 x 2 x 10 x (2 + 2); the dealer pays with the owner's factor, the others
  // plainly, all with the owner's stake.
  EXPECT_EQ(Texts(out, 1), (V{" ", " ", "：10金币", "独暴：-198金币", "上2台：800金币"}));
}

}  // namespace
}  // namespace qimbo::testing
