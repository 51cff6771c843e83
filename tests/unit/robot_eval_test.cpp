#include "actions/robot_eval.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/client.h"
#include "support/fake_platform.h"

namespace qimbo::testing {
namespace {

using actions::ChooseDiscard;
using actions::EvaluateSuit;
using actions::RebuildTables;
using actions::RobotTables;
using actions::WantPung;

constexpr int kWild = 0x89;       // 9 dots is wild this hand
constexpr int kIndicator = 0x88;  // 8 dots was turned up

// The robot's own hand, concealed from slot 1 on, with the wild and indicator tiles of the hand set.
class RobotEvalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    c.table.WildTile = kWild;
    c.table.IndicatorTile = kIndicator;
  }

  void Hand(const std::vector<int>& tiles, int start = 1) {
    model::PositionRecord& own = c.table.custom[0];
    own.handStart = static_cast<std::int16_t>(start);
    own.handCount = static_cast<std::int16_t>(tiles.size());
    for (std::size_t k = 0; k < tiles.size(); ++k) {
      model::TileSlot& slot = own.slots[static_cast<std::size_t>(start) + k];
      slot.state = model::kSlotConcealed;
      slot.tile = static_cast<std::int16_t>(tiles[k]);
    }
  }
  void Seen(int rank, int suit, int times) {
    c.table.SeenTileCounts[static_cast<std::size_t>(rank - 1)][static_cast<std::size_t>(suit)] =
        static_cast<std::int16_t>(times);
  }
  int Evaluate(int mode, int tile) {
    RebuildTables(c.table, tables);
    return EvaluateSuit(c.table, tables, mode, tile);
  }

  FakePlatform fake;
  Client c{fake.services, "/game"};
  RobotTables tables;
};

// One suit of a hand and its score, worked out by hand.
struct SuitCase {
  const char* name;
  std::vector<int> hand;
  int mode, tile, expected;
};

TEST_F(RobotEvalTest, SuitScoresMeldsAndLeftoversAsWorkedOut) {
  const SuitCase rows[] = {
      {"empty suit", {0x11, 0x41}, 0, 0x81, 0},
      {"empty honours", {0x21}, 0, 0x11, 0},
      // One run, one triplet: a thousand each, nothing left over.
      {"run 1-2-3", {0x21, 0x22, 0x23}, 0, 0x21, 1000},
      {"triplet of red", {0x15, 0x15, 0x15}, 0, 0x15, 1000},
      {"run and triplet", {0x27, 0x21, 0x27, 0x22, 0x27, 0x23}, 0, 0x23, 2000},
      // 1112 3444: the 1 and the 4 are loosest (12 each; the lower rank counts); the triplet of 1 (2 x 12)
      // beats the run 1-2-3 (14 + 14), and the second round finds 2-3-4. The pair of 4 left over:
      // -56 - 1 + 3*2*10/2, and the melded 4 gives back 1 * 10 / 2.
      {"triplet before a dearer run", {0x21, 0x21, 0x21, 0x22, 0x23, 0x24, 0x24, 0x24}, 0, 0x21, 1978},
      // 3345: the end 5 is loosest (7), run 3-4-5; the spare 3 costs -56 - 2 + 15 and its melded copy gives
      // back 1 * 10 / 2.
      {"spare 3 beside a run", {0x23, 0x23, 0x24, 0x25}, 0, 0x23, 962},
      // A single 5 of dots: -56 - 0 + 3*1*10/2.
      {"single middle tile", {0x85}, 0, 0x85, -41},
      // 2 and 5 of characters, the 2 seen once: (-2 - 56 - 3 + 15 + 7/3) + (-56 + 7/3 + 15).
      {"two loose tiles three apart", {0x42, 0x45}, 0, 0x42, -83},
      // 3333: triplet, the fourth left beside it: -56 - 2 + 15 + 3*10/2.
      {"fourth copy beside its triplet", {0x23, 0x23, 0x23, 0x23}, 0, 0x23, 972},
      // 3334: triplet; the 4 is left, and its neighbour 3 has no loose copy, so the meld adds nothing:
      // -56 - 1 + 15.
      {"loose tile beside a melded rank", {0x23, 0x23, 0x23, 0x24}, 0, 0x23, 958},
      // Honours: red triplet with the fourth left (+150 - 70 - 30), a lone east seen twice (-70 - 4 - 30), a
      // pair of white seen once (-2 - 30).
      {"honours leftovers", {0x11, 0x15, 0x15, 0x15, 0x15, 0x17, 0x17}, 0, 0x15, 914},
      // Mode 1 scores the suit without one copy of the tile: 3345 without a 3 is the run alone.
      {"mode 1 takes one copy out", {0x23, 0x23, 0x24, 0x25}, 1, 0x23, 1000},
      {"mode 1 on a lone tile", {0x85}, 1, 0x85, 0},
      // Wild (9 dots) and indicator (8 dots) tiles are not part of any suit: 7 dots alone, no run.
      {"wild and indicator left out", {0x87, kWild, kIndicator}, 0, 0x87, -43},
  };
  for (const SuitCase& row : rows) {
    SCOPED_TRACE(row.name);
    c.table.SeenTileCounts = {};
    Seen(1, 0, 2);  // east
    Seen(7, 0, 1);  // white
    Seen(2, 2, 1);  // 2 characters
    Hand(row.hand);
    EXPECT_EQ(Evaluate(row.mode, row.tile), row.expected);
  }
}

TEST_F(RobotEvalTest, ModeOnePutsTheRemovedCopyBack) {
  Hand({0x85});
  EXPECT_EQ(Evaluate(1, 0x85), 0);
  EXPECT_EQ(tables.counts[5][3], 1);
  // A tile the hand does not hold takes nothing out.
  Hand({0x85});
  EXPECT_EQ(Evaluate(1, 0x86), -41);
  EXPECT_EQ(tables.counts[6][3], 0);
}

TEST_F(RobotEvalTest, TilesOfNoRankOrSuitStayOutOfTheCounts) {
  Hand({0x00, 0x20, 0x1A, 0x2F, 0x35, 0xF9, 0x7FFF, 0x21, 0x22, 0x23});
  RebuildTables(c.table, tables);
  int total = 0;
  for (const auto& rank : tables.counts)
    for (int n : rank) total += n;
  EXPECT_EQ(total, 3);
  EXPECT_EQ(EvaluateSuit(c.table, tables, 0, 0x35), 0);  // no suit: nothing to score
  // The whole hand is cut down to low bytes, junk included.
  EXPECT_EQ(c.table.custom[0].slots[7].tile, 0xFF);
}

TEST_F(RobotEvalTest, RebuildCutsTheHandToLowBytes) {
  Hand({0x4023, 0x2088, 0x85});
  RebuildTables(c.table, tables);
  EXPECT_EQ(c.table.custom[0].slots[1].tile, 0x23);
  EXPECT_EQ(c.table.custom[0].slots[2].tile, 0x88);
  EXPECT_EQ(tables.counts[3][1], 1);
  EXPECT_EQ(tables.counts[5][3], 1);
  EXPECT_EQ(tables.counts[8][3], 0);  // the indicator
}

struct DiscardCase {
  const char* name;
  std::vector<int> hand;
  int expected;
};

TEST_F(RobotEvalTest, DiscardChoice) {
  const DiscardCase rows[] = {
      // The lone white goes; the run stays.
      {"isolated honour before a run", {0x21, 0x17, 0x22, 0x23}, 0x17},
      {"isolated honour last", {0x41, 0x42, 0x43, 0x16}, 0x16},
      // East and south alone score the same either way: the earlier slot goes.
      {"tie: earliest slot", {0x12, 0x11}, 0x12},
      {"tie: earliest slot reversed", {0x11, 0x12}, 0x11},
      // Wild and indicator tiles never go while another tile is held, even a lone one placed before them.
      {"wild and indicator kept", {kWild, kIndicator, 0x87}, 0x87},
      {"wild last kept", {0x87, 0x41, 0x42, 0x43, kWild}, 0x87},
      {"only wild and indicator: the last slot", {kWild, kWild, kIndicator}, kIndicator},
      {"only wild: the last slot", {kWild}, kWild},
      // A tile no suit has is worth nothing to the hand.
      {"junk code goes first", {0x21, 0x22, 0x00, 0x23}, 0x00},
      {"tile codes reduced", {0x4021, 0x2022, 0x4023, 0x4016}, 0x16},
  };
  for (const DiscardCase& row : rows) {
    SCOPED_TRACE(row.name);
    Hand(row.hand);
    EXPECT_EQ(ChooseDiscard(c), row.expected);
  }
}

TEST_F(RobotEvalTest, DiscardChoiceStaysInsideTheRecord) {
  Hand({0x21, 0x22}, 17);  // a count that runs past slot 18
  c.table.custom[0].handCount = 40;
  EXPECT_EQ(ChooseDiscard(c), 0x21);  // keeping the 2 (-44) beats keeping the 1 (-45)
  Hand({});
  EXPECT_EQ(ChooseDiscard(c), 0);
  c.table.custom[0].handStart = -3;
  c.table.custom[0].handCount = 2;
  EXPECT_EQ(ChooseDiscard(c), 0);
}

TEST_F(RobotEvalTest, PungWantedOnlyForAPairThatGainsEnough) {
  const struct {
    const char* name;
    std::vector<int> hand;
    int tile;
    int seenThree;  // times 3 bamboo has been seen
    bool expected;
  } rows[] = {
      {"no pair", {0x23, 0x24, 0x86}, 0x23, 0, false},
      {"no copy", {0x41, 0x42}, 0x23, 0, false},
      {"pair of wild tiles", {kWild, kWild, 0x11}, kWild, 0, false},
      {"pair of honours", {0x15, 0x15, 0x21}, 0x4015, 0, true},
      // 3345: the pung leaves 4-5 loose (1000 - 29 - 28) against the run with a spare 3 (962 - 2 x seen 3s).
      {"spare pair in a run", {0x23, 0x23, 0x24, 0x25}, 0x23, 0, false},
      {"gain 149", {0x23, 0x23, 0x24, 0x25}, 0x4023, 84, false},
      {"gain 151", {0x23, 0x23, 0x24, 0x25}, 0x4023, 85, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    c.table.SeenTileCounts = {};
    Seen(3, 1, row.seenThree);
    Hand(row.hand);
    EXPECT_EQ(WantPung(c, row.tile), row.expected);
  }
}

}  // namespace
}  // namespace qimbo::testing
