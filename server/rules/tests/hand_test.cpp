/*
 * Checks the judging of a hand apart from the engine: whether the tiles win, which tiles a hand
 * waits for, and how a win splits into groups. The win cases come from one table and go through
 * both IsWinningHand and WinningReadings, which must agree. Hands are written as tile text, and
 * melds already laid are given as a number, not as tiles.
 */
#include <gtest/gtest.h>

#include "server/rules/hand.h"
#include "server/rules/tests/tile_text.h"

namespace qimbo::rules {
namespace {

using test::One;
using test::T;

struct WinCase {
  const char* name;
  const char* hand;
  // Laid melds shorten the hand text by three tiles each: 14 tiles with none laid, 11 with one,
  // and just the pair with four.
  int melds;
  const char* wild;  // "" for none
  bool wins;
};

class WinDetectionTest : public ::testing::TestWithParam<WinCase> {};

TEST_P(WinDetectionTest, JudgesTheHand) {
  const WinCase& c = GetParam();
  const Tile wild = c.wild[0] ? One(c.wild) : kNoTile;
  EXPECT_EQ(IsWinningHand(T(c.hand), c.melds, wild), c.wins) << c.hand;
  // A winning hand must have at least one reading and a losing hand none, so the two functions
  // cannot drift apart unnoticed.
  EXPECT_EQ(!WinningReadings(T(c.hand), c.melds, wild).empty(), c.wins) << c.hand;
}

const WinCase kWinCases[] = {
    {"PlainFourMeldsAndPair", "123b 456b 789c EEE 55d", 0, "", true},
    {"NotAWin", "123b 456b 789c EEE 56d", 0, "", false},
    {"HonoursNeverRun", "123b 456b 789c ESW 55d", 0, "", false},
    {"NoRunAcrossSuits", "89b1c 456b 789c EEE 55d", 0, "", false},
    {"WildCompletesRun", "123b 456b 789c EEE 5d 9d", 0, "9d", true},  // 9d wild pairs the 5d
    {"WildInsideRun", "1b3b 456b 789c EEE 55d 7c", 0, "7c", true},
    {"TwoWildsMakeAPung", "123b 456b 789c E 55d 99d", 0, "9d", true},
    {"FourWildsAnyway", "123b 456b 789c 5d 9999d", 0, "9d", true},
    {"WildsAsOwnTiles", "123d 456b 789c EEE 55b", 0, "2d", true},
    {"TooFewTilesForMelds", "123b 456b 55d", 0, "", false},
    {"OneMeldLaid", "456b 789c EEE 55d", 1, "", true},
    {"FourMeldsLaidPairLeft", "55d", 4, "", true},
    {"FourMeldsLaidWildPair", "5d 1b", 4, "1b", true},
    {"SevenPairs", "11b 22b 55c 55c 99d EE CC", 0, "", true},
    {"SevenPairsTwoSinglesOneWild", "11b 22b 5c 6c 99d EE CC 3b", 0, "3b", false},
    {"SevenPairsWildFillsSingle", "11b 22b 5c 3b 99d EE CC 66c", 0, "3b", true},
    {"SevenPairsOnlyWithoutMelds", "11b 22b 55c 99d EE", 1, "", false},
};

// The row's name becomes the end of the test's name, so GoogleTest needs it unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Hands, WinDetectionTest, ::testing::ValuesIn(kWinCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WaitingTilesTest, ListsEveryCompletingTile) {
  // 23b beside 456b waits on 1b, 4b and 7b (234 567).
  EXPECT_EQ(WaitingTiles(T("23b 456b 789c EEE 55d"), 0, kNoTile), T("147b"));
  // A lone wild tile with four melds: every tile completes the pair (混吊).
  EXPECT_EQ(WaitingTiles(T("123b 456b 789c EEE 9d"), 0, One("9d")).size(), static_cast<std::size_t>(kKinds));
  EXPECT_TRUE(WaitingTiles(T("139b 456b 789c EEE"), 0, kNoTile).empty());
}

TEST(WinningReadingsTest, MarksTheWildPlaces) {
  const auto readings = WinningReadings(T("13b 456b 789c EEE 55d 9d"), 0, One("9d"));
  ASSERT_FALSE(readings.empty());
  bool found = false;
  for (const Reading& r : readings) {
    // The wild 9d fills the gap in 1b 3b. Mask 0b010 marks the middle place, the 2b. A hand can
    // have several readings, so one match among them is enough.
    for (const Group& g : r.groups)
      if (g.kind == Group::Chow && g.first == One("1b") && g.wildMask == 0b010) found = true;
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace qimbo::rules
