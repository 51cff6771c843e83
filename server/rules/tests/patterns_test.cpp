/*
 * Checks how a winning hand is named and priced. Each table row becomes a WinContext, EvaluateWin
 * turns it into four pattern bytes and a multiplier, and both are compared with the row. A
 * separate test checks the text that PatternText makes from such bytes, which the table test also
 * prints when a row fails.
 */
#include <gtest/gtest.h>

#include "server/rules/patterns.h"
#include "server/rules/tests/tile_text.h"

namespace qimbo::rules {
namespace {

using test::One;
using test::T;

struct PatternCase {
  const char* name;
  const char* concealed;  // the winning tile included
  const char* winning;
  const char* wild;
  bool selfDrawn;
  int extra;  // bits: 1 dealer, 2 first turn, 4 after kong, 8 after concealed kong, 16 robbing, 32 last tile
  // In the rows below, a tells how the win came about, b the part wild tiles play, cb the wild
  // pair and the dragon, and d the rest. The high half of a is a code and not a set of flags: 0x10
  // is earthly, 0x20 heavenly, and 0x30 robbing a kong, not both at once.
  PatternBytes bytes;
  // Patterns multiply: no wild (2) with seven pairs (4) gives 8. Heavenly, earthly and robbing
  // wins stand alone at 16, 8 and 4, and their rows expect b to be 0 although the hand has no wild
  // tile.
  int multiplier;
};

class PatternTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(PatternTest, NamesAndPricesTheWin) {
  const PatternCase& c = GetParam();
  WinContext ctx;
  ctx.hand.concealed = T(c.concealed);
  ctx.winningTile = One(c.winning);
  ctx.wild = One(c.wild);
  ctx.selfDrawn = c.selfDrawn;
  ctx.isDealer = c.extra & 1;
  ctx.firstTurn = c.extra & 2;
  // Bit 8 alone sets both kong fields, since a draw after a concealed kong is also a draw after a
  // kong.
  ctx.afterKong = c.extra & (4 | 8);
  ctx.afterConcealedKong = c.extra & 8;
  ctx.robbing = c.extra & 16;
  ctx.lastTile = c.extra & 32;
  const PatternResult r = EvaluateWin(ctx);
  // Stops here on a hand that does not win, as its bytes and multiplier would have nothing to be
  // compared with.
  ASSERT_TRUE(r.wins);
  EXPECT_EQ(r.bytes.a, c.bytes.a) << PatternText(r.bytes);
  EXPECT_EQ(r.bytes.b, c.bytes.b) << PatternText(r.bytes);
  EXPECT_EQ(r.bytes.cb, c.bytes.cb) << PatternText(r.bytes);
  EXPECT_EQ(r.bytes.d, c.bytes.d) << PatternText(r.bytes);
  EXPECT_EQ(r.multiplier, c.multiplier) << PatternText(r.bytes);
}

// Wild tile 9c unless said otherwise; the hands hold no 9c when the win is 素的.
const PatternCase kPatternCases[] = {
    {"PlainWinWithWildIsWorthOne", "123b 456b 78c9c EEE 55d", "5d", "9c", false, 0, {0, 0, 0, 0}, 1},
    {"NoWildInHand", "123b 456b 789d EEE 55d", "5d", "9c", false, 0, {0, 0x10, 0, 0}, 2},
    {"WildPairWait", "123b 456b 789d EEE 9c 3d", "3d", "9c", false, 0, {0, 0, 0x10, 0}, 2},
    {"DoubleWildPairSelfDrawnIsAlsoWildDraw",
     "123b 456b 789d EEE 9c 9c",
     "9c",
     "9c",
     true,
     0,
     {0x03, 0, 0x20, 0},
     8},
    {"CatchFive", "123b 456d 789d EEE 11c", "5d", "9c", false, 0, {0, 0x10, 0, 0x10}, 4},
    {"FiveBesideAWildIsNoCatch", "123b 9c 56d 789d EEE 11c", "5d", "9c", false, 0, {0, 0, 0, 0}, 1},
    {"DragonInAPlainSuit", "123456789b EEE 55d", "5d", "9c", false, 0, {0, 0x10, 0x01, 0}, 4},
    {"DragonInTheWildSuit", "12345678c9c EEE 55d", "5d", "9c", false, 0, {0, 0x01, 0x01, 0}, 4},
    {"SevenPairsNoWild", "11b 22b 55c 77c 99d EE CC", "CC", "9c", false, 0, {0, 0x10, 0, 0x04}, 8},
    {"FullSuit", "123b 345b 777b 999b 55b", "5b", "9c", false, 0, {0, 0x10, 0, 0x02}, 8},
    {"LastTile", "123b 456b 78c9c EEE 55d", "5d", "9c", true, 32, {0, 0, 0, 0x01}, 2},
    {"KongDraw", "123b 456b 78c9c EEE 55d", "5d", "9c", true, 4, {0x01, 0, 0, 0}, 2},
    {"ConcealedKongDraw", "123b 456b 78c9c EEE 55d", "5d", "9c", true, 8, {0x02, 0, 0, 0}, 4},
    {"HeavenlyIsTheWholeHand", "123b 456b 789d EEE 55d", "5d", "9c", true, 1 | 2, {0x20, 0, 0, 0}, 16},
    {"EarthlyOnADiscard", "123b 456b 789d EEE 55d", "5d", "9c", false, 2, {0x10, 0, 0, 0}, 8},
    {"RobbingAKong", "123b 456b 789d EEE 55d", "5d", "9c", false, 16, {0x30, 0, 0, 0}, 4},
};

INSTANTIATE_TEST_SUITE_P(Wins, PatternTest, ::testing::ValuesIn(kPatternCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PatternTextTest, SpellsTheBytesAsTheSheetDoes) {
  EXPECT_EQ(PatternText({0x01, 0, 0x20, 0x04}), "杠开双混吊七对");
  EXPECT_EQ(PatternText({0x00, 0x01, 0x01, 0x00}), "本混龙");
  // Heavenly silences the rest: neither the 3 in the low half of the first byte nor the no-wild
  // 0x10 in the second adds a word.
  EXPECT_EQ(PatternText({0x23, 0x10, 0, 0}), "天胡");
}

}  // namespace
}  // namespace qimbo::rules
