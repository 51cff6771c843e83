/*
 * Checks the start of a hand: building and breaking the wall, setting the indicator aside, and
 * dealing. The frames depend on each other in that order, since the hand start sets the two wall
 * cursors, command 14 moves tiles counted from the back end, and the deal takes sprites from the
 * front cursor. The wall is a ring of 136 sprites, 34 to a side, so cursor arithmetic wraps at
 * 136. Hands are kept per position in slots 4 to 18, and each slot ties a tile code to a wall
 * sprite. Several cases send malformed dice, counts or tile codes to show that cursors, slots and
 * pictures stay in range.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <vector>

#include "support/param_names.h"
#include "unit/table_fixture.h"

namespace qimbo::testing {
namespace {

// Own seat 0: position 1 is seat 3 (bit 8), position 2 seat 2 (bit 4), position 3 seat 1 (bit 2).
constexpr int kSeatOfPosition[4] = {1, 8, 4, 2};

// The own player sits at seat 0 with the table reset, which is what the seat table above assumes.
class NewHand : public TableFixture {
 protected:
  void SetUp() override {
    Start();
    SeatTable(0);
  }
};

struct BreakCase {
  int dealerPosition;
  std::array<int, 4> dice;
  int spriteCursor, replacementCursor;
};

void PrintTo(const BreakCase& c, std::ostream* os) {
  *os << "dealer at " << c.dealerPosition;
}

class WallBreak : public NewHand, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(WallBreak, DealerAndDiceDecideWhereTheWallIsBroken) {
  const BreakCase& b = GetParam();
  // The frame names the dealer by seat bit while the cases use positions, hence the lookup.
  StartHand(kSeatOfPosition[b.dealerPosition], b.dice);
  EXPECT_EQ(c().table.SpriteCursor, b.spriteCursor);
  EXPECT_EQ(c().table.ReplacementCursor, b.replacementCursor);
  EXPECT_EQ(Pos(b.dealerPosition).isDealer, -1);
  // An own seat that deals gets one first turn more than one that does not.
  EXPECT_EQ(c().table.FirstTurnsLeft, b.dealerPosition == 0 ? 2 : 1);
}

// The expected front cursor is 34 * side + 2 * the sum of all four dice, modulo 136. In the first
// row the break is on side 2 and the dice add up to 14: 68 + 28 = 96. In the last row 68 + 2 * 464
// = 996, which wraps to 44. The replacement cursor stays one stack, two sprites, behind.
INSTANTIATE_TEST_SUITE_P(Throws, WallBreak,
                         ::testing::Values(BreakCase{0, {3, 4, 2, 5}, 96, 94},
                                           BreakCase{3, {6, 6, 6, 6}, 48, 46},
                                           BreakCase{1, {6, 6, 1, 1}, 96, 94},
                                           // malformed dice far beyond six: the side count goes below zero,
                                           // yet side and cursors stay on the wall
                                           BreakCase{0, {200, 255, 9, 0}, 44, 42}),
                         [](const auto& info) {
                           // The dealer alone would not do as a name, because two cases share
                           // dealer 0; the dice make the names unique.
                           std::string name = "Dealer";
                           name += std::to_string(info.param.dealerPosition);
                           name += "Dice";
                           for (const int d : info.param.dice) {
                             name += '_';
                             name += std::to_string(d);
                           }
                           return name;
                         });

TEST_F(NewHand, UnknownDealerLeavesTheWallPositionsAndDice) {
  // Values planted so that any write to the cursors would show.
  c().table.SpriteCursor = 12;
  c().table.ReplacementCursor = 10;
  // 0x03 has two seat bits set, so it matches no single seat and there is no dealer to count from.
  StartHand(0x03, {3, 4, 2, 5});
  EXPECT_EQ(c().table.SpriteCursor, 12);
  EXPECT_EQ(c().table.ReplacementCursor, 10);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(Pos(p).isDealer, 0);
  EXPECT_EQ(c().table.Dice[0], 0);
  EXPECT_TRUE(c().shell.InGame);  // the rest of the hand start runs
}

TEST_F(NewHand, BuildsTheWallFaceDownThrowsTheDiceAndTellsTheHall) {
  const long long before = fake.clock.NowMs();
  StartHand(1);
  // Each side has its own block of 36 pictures, with the face-down wall tile at offset 8: sprite
  // 67, the last of side 1, shows 8 + 36 = 44, and sprite 135 on side 3 shows 8 + 108 = 116.
  EXPECT_EQ(Sprite(0).picture, 201 + 8);
  EXPECT_EQ(Sprite(67).picture, 201 + 44);
  EXPECT_EQ(Sprite(101).picture, 201 + 80);
  EXPECT_EQ(Sprite(135).picture, 201 + 116);
  EXPECT_TRUE(Sprite(50).visible);
  EXPECT_EQ(fake.hall.Count(1127), 1);
  EXPECT_EQ(fake.sound.CountEffect("xipai.wav"), 1);
  EXPECT_EQ(fake.sound.CountEffect("zhise.wav"), 1);
  // 16 steps of the wall, two throws of at least 21 tumbles and 0.6 s each.
  EXPECT_GE(fake.clock.NowMs() - before, 160 + 2 * (21 * 2 + 600));
  EXPECT_FALSE(c().scene.At("Sai_Image", 0).visible);
  EXPECT_EQ(c().game.HandNumber, 1);
  EXPECT_TRUE(c().loop.blink.armed);
  for (const char* name : {"ZhiNan", "Host", "Zhuang"}) EXPECT_TRUE(c().scene.At(name).visible) << name;
}

TEST_F(NewHand, DiceDoublingShowsTheSecondThrowAsBaseScore) {
  net::CommandFrame f = Frame(4, 1, {3, 4, 5, 6});
  // With this byte set, the last two dice count as a second throw, and their sum 5 + 6 = 11
  // becomes the base score.
  f[18] = 1;
  Dispatch(f);
  EXPECT_EQ(c().scene.At("lblDifen").text, "11");
  EXPECT_TRUE(c().scene.At("lblDifen").visible);
  // The small pictures start at 600 for a one, so a five is 604 and a six 605.
  EXPECT_EQ(c().scene.At("imgsezi", 0).picture, 604);
  EXPECT_EQ(c().scene.At("imgsezi", 1).picture, 605);

  net::CommandFrame bad = Frame(4, 1, {3, 4, 0, 9});  // dice the small pictures do not have
  bad[18] = 1;
  Dispatch(bad);
  // The sum 0 + 9 is still shown as it comes; only the picture lookup is held back.
  EXPECT_EQ(c().scene.At("lblDifen").text, "9");
  EXPECT_EQ(c().scene.At("imgsezi", 1).picture, 605);  // unchanged, never out of the picture table
}

// One throw and the tiles it should move. The lists are split by direction, because the shift
// depends on the side a tile lies on, and unmoved names the neighbours just outside the moved run.
struct TrimCase {
  int replacementCursor;
  std::array<int, 2> dice;
  int indicatorSlot;
  std::vector<int> movedBySide1, movedLeft, movedRight, unmoved;
};

void PrintTo(const TrimCase& c, std::ostream* os) {
  *os << "back end " << c.replacementCursor;
}

class WallTrim : public NewHand, public ::testing::WithParamInterface<TrimCase> {};

TEST_P(WallTrim, TilesFromTheBackEndToTheIndicatorStandAside) {
  const TrimCase& t = GetParam();
  StartHand(1);
  // Set by hand after the hand start, so each case picks its own place on the wall whatever the
  // opening dice gave.
  c().table.ReplacementCursor = static_cast<std::int16_t>(t.replacementCursor);
  std::array<scene::Control, 136> before;
  // Copies, not references, since the frame moves the sprites themselves.
  for (int n = 0; n < 136; ++n) before[static_cast<std::size_t>(n)] = Sprite(n);
  Dispatch(Frame(14, 0, {t.dice[0], t.dice[1], 0x85, 0x84}));
  EXPECT_EQ(c().table.IndicatorSlot, t.indicatorSlot);
  // The cursor sits one before the indicator; adding 135 instead of subtracting 1 keeps slot 0
  // from going negative and gives 135.
  EXPECT_EQ(c().table.TailShiftCursor, (t.indicatorSlot + 135) % 136);
  for (int n : t.movedBySide1) {
    EXPECT_DOUBLE_EQ(Sprite(n).x, before[static_cast<std::size_t>(n)].x + 8) << n;
    EXPECT_DOUBLE_EQ(Sprite(n).y, before[static_cast<std::size_t>(n)].y - 30) << n;
  }
  for (int n : t.movedLeft) EXPECT_DOUBLE_EQ(Sprite(n).x, before[static_cast<std::size_t>(n)].x - 72) << n;
  for (int n : t.movedRight) EXPECT_DOUBLE_EQ(Sprite(n).x, before[static_cast<std::size_t>(n)].x + 60) << n;
  for (int n : t.unmoved) {
    EXPECT_DOUBLE_EQ(Sprite(n).x, before[static_cast<std::size_t>(n)].x) << n;
    EXPECT_DOUBLE_EQ(Sprite(n).y, before[static_cast<std::size_t>(n)].y) << n;
  }
}

// Counts down and includes both ends, as the wall is walked from its back end; Range(95, 92) is
// 95, 94, 93, 92.
std::vector<int> Range(int from, int to) {
  std::vector<int> out;
  for (int n = from; n >= to; --n) out.push_back(n);
  return out;
}

// The slot is the back end minus 2 * (dice sum - 1): 94 - 2 * 1 = 92, 30 - 2 * 5 = 20, 35 - 2 * 11
// = 13. The moved run goes from one above the back end, the other tile of that stack, down to the
// slot. In the last case it crosses from side 1, which begins at 34, into side 0.
INSTANTIATE_TEST_SUITE_P(Throws, WallTrim,
                         ::testing::Values(TrimCase{94, {1, 1}, 92, {}, {}, Range(95, 92), {96, 91}},
                                           TrimCase{30, {3, 3}, 20, {}, Range(31, 20), {}, {32, 19}},
                                           // crossing the corner: (1, 3, 36) and (0, 21, 33)
                                           TrimCase{
                                               35, {6, 6}, 13, Range(36, 34), Range(33, 13), {}, {37, 12}}),
                         [](const auto& info) {
                           return "Back" + std::to_string(info.param.replacementCursor) + "Dice" +
                                  std::to_string(info.param.dice[0]) + "_" +
                                  std::to_string(info.param.dice[1]);
                         });

TEST_F(NewHand, WildTileAndIndicatorFillThePanel) {
  StartHand(1);
  Dispatch(Frame(14, 0, {1, 1, 0x85, 0x84}));
  EXPECT_EQ(c().table.WildTile, 0x85);
  EXPECT_EQ(c().table.IndicatorTile, 0x84);
  // 144 skips the four side blocks of 36 to the big set, and 27 is where the suit with high digit
  // 8 begins. The tile number less one is added, so 0x85 gives + 4 and 0x84 gives + 3.
  EXPECT_EQ(c().scene.At("Hun_Image").picture, 201 + 144 + 27 + 4);
  EXPECT_EQ(c().scene.At("HunPi_Image").picture, 201 + 144 + 27 + 3);
  EXPECT_TRUE(c().scene.At("Hun_Image").visible);
  // The turned-up tile shows face up in the wall at its slot (side 2 here).
  EXPECT_EQ(Sprite(c().table.IndicatorSlot).picture, 201 + 72 + 27 + 3);

  Dispatch(Frame(14, 0, {1, 1, 0x0F, 0x30}));  // codes the set does not have
  // Offset 7 is the tile back, shown in place of a face when the code has none.
  EXPECT_EQ(c().scene.At("Hun_Image").picture, 201 + 144 + 7);
}

class Dealing : public NewHand {
 protected:
  void SetUp() override {
    // The base set-up has to come first, as the hand start needs a seated table and command 14
    // needs the cursors that the hand start sets.
    NewHand::SetUp();
    StartHand(1);  // the own seat deals
    Dispatch(Frame(14, 0, {1, 1, 0x85, 0x84}));
  }
};

TEST_F(Dealing, TwelveTilesGoToEverySeatInGroupsOfFour) {
  const int start = c().table.SpriteCursor;
  const int sounds = fake.sound.CountEffect("qupai.wav");
  std::vector<int> codes;
  // The remainder keeps the number between 1 and 9, so k = 9 starts again at 0x81. The bit at
  // 0x4000 must not reach the stored tile, which is compared without it.
  for (int k = 0; k < 12; ++k) codes.push_back(0x4000 | (0x81 + k % 9));  // role flags are ignored
  Dispatch(Deal(12, codes));
  for (int p = 0; p < 4; ++p) EXPECT_EQ(Pos(p).handCount, 12) << p;
  for (int k = 0; k < 12; ++k)
    EXPECT_EQ(Pos(0).slots[static_cast<std::size_t>(4 + k)].tile, 0x81 + k % 9) << k;
  EXPECT_EQ(Pos(1).slots[4].tile, 0);  // other seats' codes are never written
  // Four seats take twelve tiles each, 48 in all, and the cursor may pass the end of the ring.
  EXPECT_EQ(c().table.SpriteCursor, (start + 48) % 136);
  // The first group goes to the own seat, the second to the right-hand seat (position 3), the next in turn.
  EXPECT_EQ(Pos(0).slots[4].sprite, start);
  EXPECT_EQ(Pos(3).slots[4].sprite, (start + 4) % 136);
  EXPECT_EQ(Pos(2).slots[4].sprite, (start + 8) % 136);
  EXPECT_EQ(Pos(1).slots[4].sprite, (start + 12) % 136);
  EXPECT_EQ(Sprite(start).picture, 201 + 144 + 27);  // own faces in the big set
  EXPECT_DOUBLE_EQ(Sprite(start).x, 19 + 48 * 4);
  EXPECT_DOUBLE_EQ(Sprite(start).y, 564);
  // 115 is 3 * 36 + 7, the back in the right-hand side's own block.
  EXPECT_EQ(Sprite((start + 4) % 136).picture, 201 + 115);  // the right seat's standing back
  // One sound for each group: three groups for each of four seats.
  EXPECT_EQ(fake.sound.CountEffect("qupai.wav") - sounds, 12);
}

TEST_F(Dealing, MalformedCountsDealOnlyTheGroupsTheFrameHolds) {
  // The frame has room for twelve own codes, which is three groups. A count of 16 or 255 must not
  // read past them, and 13 leaves a single tile that makes no group.
  for (int count : {16, 13, 255}) {
    // Called again by hand to get a fresh table for each count; otherwise the hands would go on
    // growing from the round before.
    SetUp();
    Dispatch(Deal(count, std::vector<int>(12, 0x81)));
    for (int p = 0; p < 4; ++p) EXPECT_EQ(Pos(p).handCount, 12) << count;
  }
  SetUp();
  Dispatch(Deal(3, std::vector<int>(12, 0x81)));  // not even one group
  EXPECT_EQ(Pos(0).handCount, 0);
}

TEST_F(Dealing, AHandNeverRunsPastSlotEighteen) {
  Dispatch(Deal(12, std::vector<int>(12, 0x81)));
  // Twelve tiles fill slots 4 to 15, so eight more would end at 23. Only three fit, and the last
  // slot of the array is 18.
  Dispatch(Deal(8, std::vector<int>(12, 0x82)));
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(Pos(p).handStart + Pos(p).handCount - 1, 18) << p;
  }
  EXPECT_EQ(Pos(0).slots[18].tile, 0x82);
}

TEST_F(Dealing, BadTileCodesShowBacksAndAreKeptAsSent) {
  // Number 0, number 15, and two codes outside the picture set. The hand keeps them unchanged, so
  // only the display falls back to the back at offset 7.
  Dispatch(Deal(4, {0x80, 0x8F, 0x35, 0x18}));
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(Sprite(Pos(0).slots[static_cast<std::size_t>(4 + k)].sprite).picture, 201 + 144 + 7) << k;
  }
  EXPECT_EQ(Pos(0).slots[5].tile, 0x8F);
}

TEST_F(Dealing, WatchingClientDealsBacksToEverySeat) {
  c().shell.WatchMode = true;
  Dispatch(Deal(4, {0x81, 0x82, 0x83, 0x84}));
  const int own = Pos(0).slots[4].sprite;
  // When watching, even the own position takes the back from block 0 and not from the big set,
  // though its tile code is still stored and its place is the usual one.
  EXPECT_EQ(Sprite(own).picture, 201 + 7);
  EXPECT_EQ(Pos(0).slots[4].tile, 0x81);
  EXPECT_DOUBLE_EQ(Sprite(own).x, 19 + 48 * 4);
  const int left = Pos(1).slots[5].sprite;
  // The left hand runs down the screen: slot 5 lies 25 to the left of the start and 87.5 below it.
  EXPECT_DOUBLE_EQ(Sprite(left).x, 153 - 5 * 5);
  EXPECT_DOUBLE_EQ(Sprite(left).y, 192 + 17.5 * 5);
}

// The other players' profiles come under their seat bits, so no newcomer ever makes the table clear itself,
// and nobody presses start: hands are dealt on records no table reset has touched.
class HandsWithoutReset : public TableFixture {
 protected:
  void SetUp() override {
    Start();
    SeatTable(0, /*reset=*/false);
  }

  // A hand with the top seat dealing: twelve tiles each, then one draw each, the own seat first.
  void PlayOpening() {
    StartHand(kSeatOfPosition[2]);
    Dispatch(Frame(14, 0, {1, 1, 0x85, 0x84}));
    std::vector<int> own;
    for (int k = 0; k < 12; ++k) own.push_back(0x41 + k % 9);
    Dispatch(Deal(12, own));
    // Only the own draw carries a tile; for the other seats the code is 0, as the client is not
    // told what they drew.
    for (int p : {0, 3, 2, 1}) Dispatch(Frame(5, kSeatOfPosition[p], {0, 0, 0, p == 0 ? 0x82 : 0}));
  }

  // Twelve dealt tiles and one draw fill slots 4 to 16, and the slots around them have to be
  // empty, with state 0 and sprite -1. A slot left over from the hand before would fail here.
  void ExpectThirteenFromSlotFour(int hand) {
    std::vector<int> sprites;
    for (int p = 0; p < 4; ++p) {
      EXPECT_EQ(Pos(p).handStart, 4) << "hand " << hand << " position " << p;
      EXPECT_EQ(Pos(p).handCount, 13) << "hand " << hand << " position " << p;
      EXPECT_EQ(Pos(p).meldEnd, p == 0 ? 3 : 4) << "hand " << hand << " position " << p;
      for (int slot = 0; slot < 19; ++slot) {
        const model::TileSlot& s = Pos(p).slots[static_cast<std::size_t>(slot)];
        const bool inHand = slot >= 4 && slot < 17;
        EXPECT_EQ(s.state, inHand ? 1 : 0) << "hand " << hand << " position " << p << " slot " << slot;
        if (inHand) {
          EXPECT_TRUE(model::ValidSprite(s.sprite))
              << "hand " << hand << " position " << p << " slot " << slot;
          sprites.push_back(s.sprite);
        } else {
          EXPECT_EQ(s.sprite, -1) << "hand " << hand << " position " << p << " slot " << slot;
        }
      }
    }
    // Sorting puts equal sprites side by side, so a single pass finds a wall tile that was given
    // to two slots.
    std::sort(sprites.begin(), sprites.end());
    EXPECT_EQ(std::adjacent_find(sprites.begin(), sprites.end()), sprites.end()) << "a sprite in two hands";
  }
};

TEST_F(HandsWithoutReset, EveryHandDealsThirteenTilesFromSlotFour) {
  // States the premise: had a table reset run, the test would no longer cover untouched records.
  EXPECT_EQ(c().table.TableResetDone, 0);
  PlayOpening();
  ExpectThirteenFromSlotFour(1);
  // The next hand starts with the last one still on the records and its last discard still set.
  c().table.LastDiscardSprite = Pos(1).slots[16].sprite;
  PlayOpening();
  ExpectThirteenFromSlotFour(2);
}

// The first hand depends on these starting values, because without a reset nothing else prepares
// the records: an empty hand begins at slot 4, and the end of the melds is 3 for the own position
// and 4 for the others.
TEST_F(HandsWithoutReset, RecordsBeforeTheFirstHandAreInTheBetweenHandsState) {
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(Pos(p).handStart, 4) << p;
    EXPECT_EQ(Pos(p).handCount, 0) << p;
    EXPECT_EQ(Pos(p).meldEnd, p == 0 ? 3 : 4) << p;
    for (const model::TileSlot& s : Pos(p).slots) {
      EXPECT_EQ(s.state, 0);
      EXPECT_EQ(s.sprite, -1);
    }
  }
  // -1 means none here, because 0 is a valid sprite and also the own position.
  EXPECT_EQ(c().table.LastDiscardSprite, -1);
  EXPECT_EQ(c().table.WinnerPosition, -1);
}

}  // namespace
}  // namespace qimbo::testing
