#include "model/hand_solver.h"

#include <gtest/gtest.h>

#include "support/tile_text.h"

namespace qimbo::model {
namespace {

using testing::One;
using testing::T;

struct WaitCase {
  const char* name;
  const char* hand;
  int melds;
  const char* wild;  // "" for a hand without a wild tile
  const char* waits;
};

class WaitingTilesTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitingTilesTest, ListsEveryCompletingKind) {
  const WaitCase& c = GetParam();
  const TileCode wild = c.wild[0] ? One(c.wild) : 0;
  EXPECT_EQ(WaitingTiles(T(c.hand), c.melds, wild), T(c.waits)) << c.hand;
  EXPECT_EQ(IsReady(T(c.hand), c.melds, wild), c.waits[0] != 0) << c.hand;
}

// Waits in the table's kind order: honours, bamboo, characters, dots.
const WaitCase kWaitCases[] = {
    {"TwoSidedRun", "23b 456b 789c EEE 55d", 0, "", "147b"},
    {"EdgeRun", "12b 456b 789c EEE 55d", 0, "", "3b"},
    {"ClosedRun", "13b 456b 789c EEE 55d", 0, "", "2b"},
    {"TwoPairsEitherPungs", "123b 456b 789c EE 55d", 0, "", "E5d"},
    {"LonePairWait", "123b 456b 789c EEE S", 0, "", "S"},
    {"SevenPairsSingle", "11b 22b 55c 66c 99d EE C", 0, "", "C"},
    {"NotReady", "139b 456b 789c EEE 5d", 0, "", ""},
    {"HonoursNeverRun", "123b 456b 789c ES 55d", 0, "", ""},
    {"OneMeldLaid", "23b 789c EEE 55d", 1, "", "14b"},
    {"FourMeldsLaid", "5d", 4, "", "5d"},
    // With a wild tile (here 9 dots) the hand's own wild kind is a wait whenever anything is.
    {"WildBesideATile", "123b 456b 789c 55c 4d 9d", 0, "9d", "5c 23456d 9d"},
    {"LoneWildWaitsOnAll", "123b 456b 789c EEE 9d", 0, "9d", "ESWNCFP123456789b123456789c123456789d"},
    {"WildIsTheOnlyWait", "123b 456b 789c 12d EE", 0, "3d", "3d"},
    {"TwoWildsPairAnything", "123b 456b 789c EE 99d", 0, "9d", "ESWNCFP123456789b123456789c123456789d"},
    {"TwoWildsSevenPairs", "11b 22b 55c 66c ESN 99d", 0, "9d", "ESN 9d"},
    {"WildNotInHandStillWaits", "23b 456b 789c EEE 55d", 0, "9d", "147b9d"},
    {"MeldsLaidWithWild", "5d 7d 9d 1c", 3, "1c", "1c 5689d"},
};

INSTANTIATE_TEST_SUITE_P(Hands, WaitingTilesTest, ::testing::ValuesIn(kWaitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WaitingTilesTest, RefusesHandsOfTheWrongSize) {
  EXPECT_TRUE(WaitingTiles(T("23b 456b 789c EEE 55d 5d"), 0, 0).empty());
  EXPECT_TRUE(WaitingTiles(T("23b 456b"), 5, 0).empty());
  EXPECT_TRUE(
      WaitingTiles({0x23, 0x24, 0x33, 0x45, 0x46, 0x47, 0x11, 0x11, 0x11, 0x85, 0x85, 0x86, 0x87}, 0, 0)
          .empty());  // 0x33 is no tile
}

TEST(DiscardHintsTest, NamesEachDiscardThatLeavesAReadyHand) {
  // 14 tiles: throwing the lone east leaves 23b waiting on 1b 4b 7b; throwing 5d leaves a pair wait on E or
  // the 5d; throwing either of the 2b 3b breaks the run.
  const auto hints = DiscardHints(T("23b 456b 789c EEE 55d S"), 0, 0);
  ASSERT_EQ(hints.size(), 1u);
  EXPECT_EQ(hints[0].discard, One("S"));
  EXPECT_EQ(hints[0].waits, T("147b"));

  const auto several = DiscardHints(T("123b 456b 789c EE 55d 9d"), 0, 0);
  ASSERT_EQ(several.size(), 1u);
  EXPECT_EQ(several[0].discard, One("9d"));
  EXPECT_EQ(several[0].waits, T("E5d"));

  EXPECT_TRUE(DiscardHints(T("159b 159c 159d ESWN C"), 0, 0).empty());
  EXPECT_TRUE(DiscardHints(T("159b"), 0, 0).empty());  // not a hand that discards
}

TEST(DiscardHintsTest, AWinningHandStillHintsItsReadyDiscards) {
  // A complete hand that must discard anyway (after 上台, say): every discard that keeps it ready counts
  // once, even when the tile is held twice.
  const auto hints = DiscardHints(T("123b 456b 789c EEE 55d"), 0, 0);
  std::vector<TileCode> discards;
  for (const auto& h : hints) discards.push_back(h.discard);
  EXPECT_EQ(discards, T("123456b 789c E 5d"));
}

TEST(UnseenCopiesTest, CountsDownFromFourAndStopsAtZero) {
  const KindCounts left = UnseenCopies(T("EEEEE 5d 5d 1b"));
  EXPECT_EQ(left[static_cast<std::size_t>(KindIndex(One("E")))], 0);
  EXPECT_EQ(left[static_cast<std::size_t>(KindIndex(One("5d")))], 2);
  EXPECT_EQ(left[static_cast<std::size_t>(KindIndex(One("1b")))], 3);
  EXPECT_EQ(left[static_cast<std::size_t>(KindIndex(One("9c")))], 4);
}

TEST(KindIndexTest, IsDenseAndRoundTrips) {
  for (int k = 0; k < kTileKinds; ++k) EXPECT_EQ(KindIndex(KindTile(k)), k);
  for (int code = 0; code < 256; ++code) {
    const int k = KindIndex(static_cast<TileCode>(code));
    if (k >= 0) {
      EXPECT_EQ(KindTile(k), code);
    }
  }
  EXPECT_EQ(KindIndex(0x18), -1);
  EXPECT_EQ(KindIndex(0x2A), -1);
  EXPECT_EQ(KindIndex(0x30), -1);
  EXPECT_EQ(KindTile(34), 0);
}

}  // namespace
}  // namespace qimbo::model
