/*
 * Plays server frames into a seated table and checks what a claim does to the slots, the sprites,
 * the counts of seen tiles, the kong records and the spoken and written call. A claim with a
 * discard needs a draw and a discard first, because it takes over the last-discard sprite. For the
 * own seat the meld must also be staged in its slots before the frame arrives, as the frame then
 * only draws it and closes the run; the other seats, and the own seat of a watched table, take
 * their tiles from the run by themselves. Later tests send frames that must leave the table as it
 * was.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "model/apply_claim.h"
#include "sound/voice.h"
#include "table/geometry.h"
#include "unit/table_fixture.h"

namespace qimbo::testing {
namespace {

// Own seat 0 (bit 1); position 1 is seat bit 8, position 2 bit 4, position 3 bit 2.
constexpr int kSeatOfPosition[4] = {1, 8, 4, 2};
constexpr int kFaceIds = 201;  // picture id of tile picture index 0

// A set has 36 pictures, nine for each of four suits, and each position uses the set of its own
// number. 0x43 at position 2 is 201 + 72 + 18 + 2 = 293. Suit 1, the winds and dragons, has only
// ranks 1 to 7, which leaves indexes 7 and 8 of a set free for the backs the tests expect.
int FaceId(int set, int tile) {
  const int suit = (tile >> 4) & 0xF;
  const int suitIndex = suit == 1 ? 0 : suit == 2 ? 1 : suit == 4 ? 2 : 3;
  return kFaceIds + 36 * set + 9 * suitIndex + (tile & 0xF) - 1;
}

using Tiles = std::vector<int>;

// A seated table in the middle of a hand: the wild tile is 5 dots, the indicator 4 dots; every seat holds
// twelve tiles and the own seat has drawn its thirteenth (the opening reveal sorts it).
class Claims : public TableFixture {
 protected:
  // The order counts: the table is seated, the hand is started, frame 14 names the wild tile and
  // the indicator, and only then come the tiles. The last draw gives the own seat its thirteenth
  // tile.
  void Begin(const Tiles& ownTwelve, int thirteenth, int width = 1024, int height = 768,
             const std::string& launch = kLaunch) {
    Start(width, height, launch);
    SeatTable(0);
    StartHand(kSeatOfPosition[2]);
    Dispatch(Frame(14, 0, {1, 1, 0x85, 0x84}));
    Dispatch(Deal(12, ownTwelve));
    Draw(0, thirteenth);
  }
  // Thirteen different tiles without the wild one, so no pair or triplet in the own hand can
  // disturb a test about another seat.
  void BeginPlain() { Begin({0x81, 0x82, 0x83, 0x86, 0x87, 0x88, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46}, 0x47); }

  // Tile 0 is the draw of a seat whose tile is not shown to this player.
  void Draw(int p, int tile = 0) { Dispatch(Frame(5, kSeatOfPosition[p], {0, 0, 0, tile})); }
  void Discard(int p, int tile) { Dispatch(Frame(2, kSeatOfPosition[p], {0, 0, 0, tile})); }
  // Kinds: 1 pass, 4 chow, 8 pung, 16 kong with the discard, 32 concealed kong, 64 added kong, 128
  // win. A chow lists its two hand tiles first and the discard last; an added kong has its tile in
  // the last place.
  void Claim(int p, int kind, std::array<int, 3> tiles) {
    Dispatch(Frame(7, kSeatOfPosition[p], {kind, tiles[0], tiles[1], tiles[2]}));
  }

  // What the own claim senders write into the meld slots before the server's echo arrives.
  model::PositionRecord& Own() { return Pos(0); }
  model::TileSlot& Slot(int p, int i) { return Pos(p).slots[static_cast<std::size_t>(i)]; }
  // Copies slots of the run into the next meld, whose first slot is meldEnd - 2: with meldEnd 3
  // that is slot 1. The tiles also stay in the run until the frame closes it up, so the slot
  // numbers given by the caller remain valid.
  void StageMeld(std::initializer_list<int> from, int state) {
    int to = Own().meldEnd - 2;
    for (const int slot : from) {
      Slot(0, to) = Slot(0, slot);
      Slot(0, to++).state = static_cast<std::int16_t>(state);
    }
  }
  void StagePung(int tile) {
    const model::PositionRecord& r = Own();
    // Stops one slot before the end of the run so that i + 1 is still in it, and takes the first
    // pair only. It relies on equal tiles lying side by side.
    for (int i = r.handStart; i <= r.handStart + r.handCount - 2; ++i) {
      if (Slot(0, i).tile == tile && Slot(0, i + 1).tile == tile) {
        StageMeld({i, i + 1}, model::kSlotPung);
        break;
      }
    }
    // The third tile of the pung is the discard itself, so a discard must have been made before
    // this is called.
    model::TileSlot& last = Slot(0, r.meldEnd);
    last.tile = static_cast<std::int16_t>(tile);
    last.state = model::kSlotPung;
    last.sprite = c().table.LastDiscardSprite;
  }
  // Slots a and b need not be neighbours. They are also stored as the choice, because the claim
  // reads there which two slots to remove from the run.
  void StageChow(int a, int b) {
    c().table.ChowChoices[0] = static_cast<std::int16_t>(a);
    c().table.ChowChoices[1] = static_cast<std::int16_t>(b);
    StageMeld({a, b}, model::kSlotChow);
    model::TileSlot& last = Slot(0, Own().meldEnd);
    last.tile = c().table.LastDiscardTile;
    last.state = model::kSlotChow;
    last.sprite = c().table.LastDiscardSprite;
  }
  // Slot i is the first of the equal tiles. Only three are staged: the fourth, from the run or
  // from the discard, is laid on top when the claim is drawn.
  void StageKong(int i, int state) {
    c().table.KongChoices[0] = static_cast<std::int16_t>(i);
    StageMeld({i, i + 1, i + 2}, state);
  }
  // Stages one tile behind the pung. No new meld is begun, so meldEnd stays as it is.
  void StageAddedKong(int i) {
    c().table.KongChoices[0] = static_cast<std::int16_t>(i);
    StageMeld({i}, model::kSlotAddedKong);
  }
  // Gives the slot number, not the index in the run, and looks only at the run, so a copy already
  // lying in a meld is not found. -1 means the tile is not held.
  int FindOwn(int tile) {
    for (int i = Own().handStart; i < Own().handStart + Own().handCount; ++i) {
      if (Slot(0, i).tile == tile) return i;
    }
    return -1;
  }

  const scene::Control& SlotSprite(int p, int i) { return Sprite(Slot(p, i).sprite); }
  // A copy, so that it still shows the old order after a claim has rebuilt the run.
  std::vector<model::TileSlot> Run(int p) {
    const model::PositionRecord& r = Pos(p);
    return {r.slots.begin() + r.handStart, r.slots.begin() + r.handStart + r.handCount};
  }
  int SeenTotal() {
    int seen = 0;
    for (const auto& row : c().table.SeenTileCounts) {
      for (int n : row) seen += n;
    }
    return seen;
  }
  // Rows are ranks from 0 and columns are suits: 0x43 is counted in row 2, column 2. The rank must
  // be at least 1, since rank 0 would give a row below the table.
  int Seen(int tile) {
    const int suit = (tile >> 4) & 0xF;
    const int suitIndex = suit == 1 ? 0 : suit == 2 ? 1 : suit == 4 ? 2 : 3;
    return c().table.SeenTileCounts[static_cast<std::size_t>((tile & 0xF) - 1)]
                                   [static_cast<std::size_t>(suitIndex)];
  }
  std::string Voice(int p, const std::string& line) { return sound::VoiceFile(c(), p, line); }
  // Each kind of kong has its own rows for number, rank and suit: from 0 for a kong with the
  // discard, from 9 for an added one, from 18 for a concealed one.
  int Kongs(int row, int p) {
    return c().table.KongRecords[static_cast<std::size_t>(row)][static_cast<std::size_t>(p)];
  }
};

// Compares the slots and the bounds of meld and run, but not where sprites stand on the screen; a
// test that cares about places has to check the controls as well.
bool SameSlots(const model::PositionRecord& a, const model::PositionRecord& b) {
  for (std::size_t i = 0; i < a.slots.size(); ++i) {
    if (a.slots[i].state != b.slots[i].state || a.slots[i].tile != b.slots[i].tile ||
        a.slots[i].sprite != b.slots[i].sprite) {
      return false;
    }
  }
  return a.meldEnd == b.meldEnd && a.handStart == b.handStart && a.handCount == b.handCount;
}

// ---- The own seat: the staged meld is drawn and the run closed up -------------------------------------

struct ScaleCase {
  const char* name;
  int width, height;
};

class OwnPung : public Claims, public ::testing::WithParamInterface<ScaleCase> {};

// The pair is in slots 4 and 5. The run loses two tiles and its start goes from 4 to 7, so a tile
// behind the pair moves from slot 4 + j to 5 + j.
TEST_P(OwnPung, PairAtTheStartOfTheRunLeavesOnlyTheTilesAfterItToMove) {
  Begin({0x81, 0x81, 0x82, 0x83, 0x86, 0x87, 0x88, 0x41, 0x42, 0x43, 0x44, 0x45}, 0x46, GetParam().width,
        GetParam().height);
  ASSERT_EQ(Slot(0, 4).tile, 0x81);
  ASSERT_EQ(Slot(0, 5).tile, 0x81);
  Draw(3);
  Discard(3, 0x81);
  const int discard = c().table.LastDiscardSprite;
  const std::vector<model::TileSlot> before = Run(0);
  StagePung(0x81);
  // The tiles may carry the 0x2000 flag of the sent claim: 0x2081 has to be read as 0x81. Other
  // tests send the bare tile.
  Claim(0, 8, {0x2081, 0x2081, 0x2081});

  EXPECT_EQ(Own().meldEnd, 6);
  EXPECT_EQ(Own().handStart, 7);
  EXPECT_EQ(Own().handCount, 11);
  // 45 - 2 = 43 at full scale. A meld tile in slot k stands at k + 1 steps from handX, while the
  // run goes on in steps of 48.
  const double step = c().table.TileWidths[0] - 2 * c().shell.ScaleX;  // the meld size of the own seat
  EXPECT_EQ(c().table.TileWidths[0], table::RoundX(c(), 45));
  EXPECT_EQ(Slot(0, 3).sprite, discard);
  for (int k = 1; k <= 3; ++k) {
    const scene::Control& s = SlotSprite(0, k);
    EXPECT_DOUBLE_EQ(s.x, Own().handX + (k + 1) * step) << k;
    EXPECT_DOUBLE_EQ(s.y, Own().handY);
    EXPECT_DOUBLE_EQ(s.w, table::RoundX(c(), 45));
    EXPECT_DOUBLE_EQ(s.h, table::RoundY(c(), 60));
    EXPECT_EQ(s.picture, FaceId(0, 0x81));
  }
  // The tiles after the pair each moved one slot up, and their sprites with them.
  for (std::size_t j = 2; j < before.size(); ++j) {
    const int slot = 4 + static_cast<int>(j) + 1;
    EXPECT_EQ(Slot(0, slot).tile, before[j].tile) << slot;
    EXPECT_EQ(Slot(0, slot).sprite, before[j].sprite) << slot;
    EXPECT_DOUBLE_EQ(SlotSprite(0, slot).x, Own().handX + table::RoundX(c(), 48) * slot) << slot;
  }
  EXPECT_EQ(Seen(0x81), 1 + 2);  // the discard, then the two from the hand
  // 02 is the pung call spoken for other seats; the frame that confirms the own pung must not
  // speak it.
  EXPECT_TRUE(fake.sound.voices.empty() ||
              fake.sound.voices.back().first.find("02.wav") == std::string::npos);
}

// The second size makes the scale differ from 1, which is why the test computes its places with
// RoundX, RoundY and ScaleX and not from fixed numbers.
INSTANTIATE_TEST_SUITE_P(Scales, OwnPung,
                         ::testing::Values(ScaleCase{"FullTable", 1024, 768},
                                           ScaleCase{"SmallTable", 800, 600}),
                         [](const auto& info) { return std::string(info.param.name); });

class OwnClaims : public Claims {};

// Here the tiles on the two sides of the pair move differently: the three before it go up three
// slots, from 4 to 7, and those behind it only one.
TEST_F(OwnClaims, PungWithThePairInTheMiddleKeepsTheRunInOrderWithoutIt) {
  Begin({0x81, 0x82, 0x83, 0x86, 0x86, 0x87, 0x88, 0x41, 0x42, 0x43, 0x44, 0x45}, 0x46);
  ASSERT_EQ(FindOwn(0x86), 7);
  Draw(1);
  Discard(1, 0x86);
  // The run without the pair of 6 dots (its fourth and fifth tiles).
  const std::vector<model::TileSlot> run = Run(0);
  // Guards the iterators below, which step five tiles into the run.
  ASSERT_GE(run.size(), 5u);
  std::vector<model::TileSlot> expected(run.begin(), run.begin() + 3);
  expected.insert(expected.end(), run.begin() + 5, run.end());
  StagePung(0x86);
  Claim(0, 8, {0x86, 0x86, 0x86});
  ASSERT_EQ(Own().handCount, 11);
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const int slot = 7 + static_cast<int>(k);
    EXPECT_EQ(Slot(0, slot).tile, expected[k].tile) << slot;
    EXPECT_EQ(Slot(0, slot).sprite, expected[k].sprite) << slot;
    EXPECT_DOUBLE_EQ(SlotSprite(0, slot).x, 19 + 48 * slot) << slot;
  }
}

// The ten other tiles fill slots 4 to 13 and the four white dragons slots 14 to 17. After the
// claim the ten start at slot 7, and the tile from slot 17 lies face up over the middle of the
// meld, 18 higher than the row.
TEST_F(OwnClaims, ConcealedKongAtTheEndOfTheRunLiesFaceDownWithItsTileOnTop) {
  Begin({0x81, 0x82, 0x83, 0x86, 0x87, 0x88, 0x41, 0x42, 0x43, 0x17, 0x17, 0x17}, 0x44);
  Draw(0, 0x17);
  ASSERT_EQ(Own().handCount, 14);
  ASSERT_EQ(FindOwn(0x17), 14);
  const std::vector<model::TileSlot> before = Run(0);
  const int fourth = Slot(0, 17).sprite;
  StageKong(14, model::kSlotConcealedKong);
  Claim(0, 32, {0x17, 0x17, 0x17});

  EXPECT_EQ(Own().meldEnd, 6);
  EXPECT_EQ(Own().handStart, 7);
  EXPECT_EQ(Own().handCount, 10);
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(Slot(0, 7 + k).tile, before[static_cast<std::size_t>(k)].tile);
    EXPECT_EQ(Slot(0, 7 + k).sprite, before[static_cast<std::size_t>(k)].sprite);
  }
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(SlotSprite(0, k).picture, kFaceIds + 8) << "face down";
  EXPECT_EQ(c().table.LastDiscardSprite, fourth);
  EXPECT_EQ(Sprite(fourth).picture, FaceId(0, 0x17));
  EXPECT_DOUBLE_EQ(Sprite(fourth).x, SlotSprite(0, 2).x);
  EXPECT_DOUBLE_EQ(Sprite(fourth).y, 564 - 18);
  EXPECT_EQ(c().table.FrontDraw, 0);
  EXPECT_EQ(c().table.DiscardClaimed, -1);
  // One concealed kong, then rank 7 and suit 1 of the tile 0x17.
  EXPECT_EQ(Kongs(18, 0), 1);
  EXPECT_EQ(Kongs(19, 0), 7);
  EXPECT_EQ(Kongs(20, 0), 1);
  EXPECT_EQ(c().table.KongCount, 1);
}

// A discard just laid in its pen blinks for three periods; a kong declared before they are over takes over
// the last-discard sprite, and the blink must not go on with the kong's fourth tile.
TEST_F(OwnClaims, ConcealedKongDeclaredWhileThePenTileBlinksStaysInSight) {
  Begin({0x81, 0x82, 0x83, 0x86, 0x87, 0x88, 0x41, 0x42, 0x43, 0x17, 0x17, 0x17}, 0x44);
  Discard(0, 0x44);
  Draw(3);
  Discard(3, 0x21);
  const int penTile = c().table.LastDiscardSprite;
  Draw(0, 0x17);  // lays the right-hand seat's tile in its pen, blinking
  ASSERT_GT(c().loop.blinkPeriodsLeft, 0);
  const int at = FindOwn(0x17);
  ASSERT_GE(at, 0);
  const int fourth = Slot(0, at + 3).sprite;
  StageKong(at, model::kSlotConcealedKong);
  Claim(0, 32, {0x17, 0x17, 0x17});
  ASSERT_EQ(c().table.LastDiscardSprite, fourth);
  // Two seconds in steps of 50 ms go past the whole blink, and the steps are short enough to
  // notice a tile that is hidden only for a moment.
  for (int ms = 0; ms < 2000; ms += 50) {
    fake.clock.Advance(50);
    EXPECT_TRUE(Sprite(fourth).visible) << "after " << ms + 50 << " ms";
  }
  // Ending the blink early must also bring the pen's tile back, in case it was just hidden.
  EXPECT_TRUE(Sprite(penTile).visible);
  EXPECT_DOUBLE_EQ(Sprite(fourth).y, 564 - 18);
}

// Sorted, the 4 tiles of suit 8 are in slots 4 to 7, 0x41 and 0x42 in 8 and 9, and the three 0x43
// in 10 to 12. The kong needs three meld slots and frees three in the run, so the tiles behind it
// can stay.
TEST_F(OwnClaims, KongWithTheDiscardTakesThreeFromTheMiddleOfTheRun) {
  Begin({0x81, 0x82, 0x83, 0x86, 0x43, 0x43, 0x43, 0x41, 0x42, 0x44, 0x45, 0x46}, 0x47);
  const int a = FindOwn(0x43);
  ASSERT_EQ(a, 10);
  Draw(1);
  Discard(1, 0x43);
  const int discard = c().table.LastDiscardSprite;
  const std::vector<model::TileSlot> before = Run(0);
  StageKong(a, model::kSlotKongFromDiscard);
  Claim(0, 16, {0x43, 0x43, 0x43});

  EXPECT_EQ(Own().handStart, 7);
  EXPECT_EQ(Own().handCount, 10);
  // The six tiles before the kong moved three slots up; the four after it stayed.
  for (int k = 0; k < 6; ++k) EXPECT_EQ(Slot(0, 7 + k).sprite, before[static_cast<std::size_t>(k)].sprite);
  for (int k = 9; k < 13; ++k) EXPECT_EQ(Slot(0, 4 + k).sprite, before[static_cast<std::size_t>(k)].sprite);
  EXPECT_EQ(Sprite(discard).picture, FaceId(0, 0x43));
  EXPECT_DOUBLE_EQ(Sprite(discard).x, 19 + 3 * 43);
  EXPECT_DOUBLE_EQ(Sprite(discard).y, 564 - 18);
  // The discard was counted when it was thrown; the claim adds only the three tiles from the hand.
  EXPECT_EQ(Seen(0x43), 1 + 3);
  EXPECT_EQ(Kongs(0, 0), 1);
  EXPECT_EQ(Kongs(1, 0), 3);
  EXPECT_EQ(Kongs(2, 0), 4);
}

TEST_F(OwnClaims, ChowRemovesBothChosenSlots) {
  Begin({0x81, 0x82, 0x83, 0x86, 0x87, 0x88, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46}, 0x47);
  Draw(1);
  Discard(1, 0x82);
  // 0x81 is in slot 4 and 0x83 in slot 6, with 0x82 between them. That one moves up two slots, to
  // 7, while the tiles behind 0x83 move up one.
  const int a = FindOwn(0x81), b = FindOwn(0x83);  // not side by side
  const std::vector<model::TileSlot> before = Run(0);
  StageChow(a, b);
  Claim(0, 4, {0x81, 0x83, 0x82});

  EXPECT_EQ(Own().handStart, 7);
  EXPECT_EQ(Own().handCount, 11);
  std::vector<int> expected;
  for (std::size_t k = 0; k < before.size(); ++k) {
    if (static_cast<int>(k) + 4 != a && static_cast<int>(k) + 4 != b) expected.push_back(before[k].sprite);
  }
  for (std::size_t k = 0; k < expected.size(); ++k)
    EXPECT_EQ(Slot(0, 7 + static_cast<int>(k)).sprite, expected[k]);
  EXPECT_EQ(SlotSprite(0, 3).picture, FaceId(0, 0x82));
}

// The pung uses two of the three 0x81 and the discard, so the third 0x81 becomes the first tile of
// the run, in slot 7. Adding it changes neither meldEnd nor the run's start: the other ten tiles
// move down one slot.
TEST_F(OwnClaims, AddedKongLaysTheFourthTileOverThePungAndClosesTheRun) {
  Begin({0x81, 0x81, 0x81, 0x83, 0x86, 0x87, 0x88, 0x41, 0x42, 0x43, 0x44, 0x45}, 0x46);
  Draw(3);
  Discard(3, 0x81);
  StagePung(0x81);
  Claim(0, 8, {0x81, 0x81, 0x81});
  ASSERT_EQ(Slot(0, 7).tile, 0x81);
  const int added = Slot(0, 7).sprite;
  const std::vector<model::TileSlot> before = Run(0);
  StageAddedKong(7);
  Claim(0, 64, {0, 0, 0x81});

  EXPECT_EQ(Own().handCount, 10);
  EXPECT_EQ(Own().meldEnd, 6);
  for (int k = 0; k < 10; ++k)
    EXPECT_EQ(Slot(0, 7 + k).sprite, before[static_cast<std::size_t>(k) + 1].sprite);
  EXPECT_EQ(c().table.LastDiscardSprite, added);
  EXPECT_EQ(c().table.LastDiscardTile, 0x81);
  EXPECT_DOUBLE_EQ(Sprite(added).x, 19 + 3 * 43);  // over the pung's middle tile, slot 2
  EXPECT_DOUBLE_EQ(Sprite(added).y, 564 - 18);
  EXPECT_EQ(Sprite(added).picture, FaceId(0, 0x81));
  EXPECT_EQ(c().table.FrontDraw, 0);
  EXPECT_EQ(Kongs(9, 0), 1);
  EXPECT_EQ(Kongs(10, 0), 1);
  EXPECT_EQ(Kongs(11, 0), 8);
}

TEST_F(OwnClaims, FourWindsSetRebuildsTheRunWithoutTheWinds) {
  Begin({0x81, 0x82, 0x83, 0x86, 0x87, 0x88, 0x41, 0x11, 0x12, 0x13, 0x14, 0x17}, 0x42);
  Draw(0, 0x43);
  model::TableState& t = c().table;
  // The claim takes the four tiles from these slots, and a choice of 0 or more tells it that a
  // wind set is meant and not a quadruple. Afterwards the choice is -1 again, so that it cannot
  // affect a later kong.
  for (int k = 0; k < 4; ++k)
    t.WindSetSlots[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(FindOwn(0x11 + k));
  t.WindSetChoice = 0;
  const int north = Slot(0, t.WindSetSlots[3]).sprite;
  std::vector<int> kept;
  for (const model::TileSlot& s : Run(0)) {
    // The white dragon 0x17 has the same suit as the winds but is not part of the set, so it has
    // to stay in the run.
    if ((s.tile & 0xF0) != 0x10 || s.tile == 0x17) kept.push_back(s.sprite);
  }
  StageMeld({t.WindSetSlots[0], t.WindSetSlots[1], t.WindSetSlots[2]}, model::kSlotConcealedKong);
  Claim(0, 32, {0x11, 0x12, 0x13});

  EXPECT_EQ(Own().handStart, 7);
  EXPECT_EQ(Own().handCount, 10);
  for (std::size_t k = 0; k < kept.size(); ++k) EXPECT_EQ(Slot(0, 7 + static_cast<int>(k)).sprite, kept[k]);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(SlotSprite(0, k).picture, kFaceIds + 8);
  EXPECT_EQ(t.LastDiscardSprite, north);
  EXPECT_EQ(Sprite(north).picture, FaceId(0, 0x14));
  EXPECT_EQ(t.WindSetChoice, -1);
  EXPECT_EQ(t.DiscardClaimed, -1);
  // The rank is that of the middle tile, 0x12. The suit is 9 for the wind set and 10 for the
  // dragon set, numbers that no real suit uses.
  EXPECT_EQ(Kongs(19, 0), 2);
  EXPECT_EQ(Kongs(20, 0), 9);
}

TEST_F(OwnClaims, ThreeDragonsSetTakesThreeAndIsNeverLaidIntoAPen) {
  Begin({0x81, 0x82, 0x83, 0x86, 0x87, 0x88, 0x41, 0x42, 0x43, 0x15, 0x16, 0x17}, 0x44);
  Draw(0, 0x45);
  model::TableState& t = c().table;
  for (int k = 0; k < 3; ++k)
    t.DragonSetSlots[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(FindOwn(0x15 + k));
  t.DragonSetChoice = 0;
  const int white = Slot(0, t.DragonSetSlots[2]).sprite;
  StageMeld({t.DragonSetSlots[0], t.DragonSetSlots[1], t.DragonSetSlots[2]}, model::kSlotConcealedKong);
  Claim(0, 32, {0x15, 0x16, 0x17});

  // Only three tiles leave, 14 - 3 = 11, since there is no fourth to lay on top. The white dragon
  // is the meld's third tile and also the last-discard sprite, and it stands at 4 steps, the place
  // of slot 3.
  EXPECT_EQ(Own().handCount, 11);
  EXPECT_EQ(Own().handStart, 7);
  EXPECT_EQ(Sprite(white).picture, FaceId(0, 0x17));
  EXPECT_DOUBLE_EQ(Sprite(white).x, 19 + 4 * 43);
  EXPECT_EQ(t.DiscardClaimed, 0);
  EXPECT_EQ(Kongs(20, 0), 10);
  // A copy, because a reference would follow the sprite and the comparison after the draw could
  // not fail.
  const scene::Control meld = Sprite(white);
  Draw(0, 0x46);  // a replacement draw must not lay the meld's white dragon into a pen
  EXPECT_DOUBLE_EQ(Sprite(white).x, meld.x);
  EXPECT_DOUBLE_EQ(Sprite(white).y, meld.y);
}

// All 136 sprites are compared, so a win on the own draw may move neither the winning tile nor a
// tile of the wall or another seat.
TEST_F(OwnClaims, WinOnTheOwnDrawMovesNothing) {
  BeginPlain();
  Draw(0, 0x48);
  ASSERT_EQ(Own().handCount, 14);
  std::vector<scene::Control> before;
  for (int n = 0; n < 136; ++n) before.push_back(Sprite(n));
  Claim(0, 128, {0, 0, 0});
  for (int n = 0; n < 136; ++n) {
    EXPECT_DOUBLE_EQ(Sprite(n).x, before[static_cast<std::size_t>(n)].x) << n;
    EXPECT_DOUBLE_EQ(Sprite(n).y, before[static_cast<std::size_t>(n)].y) << n;
  }
  EXPECT_EQ(c().table.WinnerPosition, 0);
}

TEST_F(OwnClaims, WinOnAnotherSeatsDiscardBringsTheDiscardToTheEndOfTheRow) {
  BeginPlain();
  Draw(2);
  Discard(2, 0x49);
  const int discard = c().table.LastDiscardSprite;
  // The own run fills slots 4 to 16, so slot 16 holds its last tile and the winning discard is put
  // 45 to the right of it, at the size of a hand tile.
  const double lastX = SlotSprite(0, 16).x;
  Claim(0, 128, {0, 0, 0});
  EXPECT_EQ(c().table.WinnerPosition, 0);
  EXPECT_DOUBLE_EQ(Sprite(discard).x, lastX + 45);
  EXPECT_DOUBLE_EQ(Sprite(discard).y, 564);
  EXPECT_DOUBLE_EQ(Sprite(discard).w, 48);
  EXPECT_DOUBLE_EQ(Sprite(discard).h, 78);
  EXPECT_EQ(Sprite(discard).picture, FaceId(0, 0x49));
  Claim(2, 128, {0, 0, 0});
  EXPECT_EQ(c().table.WinnerPosition, 0);  // the first winner of the hand stays
}

// ---- The other seats --------------------------------------------------------------------------------

struct MeldCase {
  int p;
  std::array<std::array<double, 2>, 3> places;  // slots 2, 3, 4 at scale 1.0
  double w, h;
  std::array<double, 2> bubble;
};

class OtherPung : public Claims, public ::testing::WithParamInterface<MeldCase> {};

TEST_P(OtherPung, LiesAtTheSeatsMeldPlacesWithItsBubbleWordAndVoice) {
  const MeldCase& m = GetParam();
  BeginPlain();
  // Picks a seat other than the claimer, since nobody claims a discard of their own.
  const int discarder = m.p == 1 ? 2 : 1;
  Draw(discarder);
  Discard(discarder, 0x43);
  const int discard = c().table.LastDiscardSprite;
  // Twelve concealed tiles fill slots 4 to 15. Those in 4 and 5 become the meld's first two tiles
  // and the discard the third, in slots 2 to 4. The run then starts at 7, so the tile from slot 6
  // is in the way and goes to the free slot 16.
  const int third = Slot(m.p, 6).sprite;
  const int seenBefore = SeenTotal();
  Claim(m.p, 8, {0x43, 0x43, 0x43});

  const model::PositionRecord& r = Pos(m.p);
  EXPECT_EQ(r.meldEnd, 7);
  EXPECT_EQ(r.handStart, 7);
  EXPECT_EQ(r.handCount, 10);
  EXPECT_EQ(Slot(m.p, 4).sprite, discard);
  EXPECT_EQ(Slot(m.p, 16).sprite, third);  // the third concealed tile went to the end of the run
  for (int k = 0; k < 3; ++k) {
    const scene::Control& s = SlotSprite(m.p, 2 + k);
    EXPECT_DOUBLE_EQ(s.x, m.places[static_cast<std::size_t>(k)][0]) << k;
    EXPECT_DOUBLE_EQ(s.y, m.places[static_cast<std::size_t>(k)][1]) << k;
    EXPECT_DOUBLE_EQ(s.w, m.w);
    EXPECT_DOUBLE_EQ(s.h, m.h);
    EXPECT_EQ(s.picture, FaceId(m.p, 0x43));
    EXPECT_EQ(Slot(m.p, 2 + k).state, model::kSlotPung);
  }
  EXPECT_EQ(SeenTotal(), seenBefore + 2);
  // There are bubbles only for the three other seats, so position p has bubble p - 1.
  const scene::Control& bubble = c().scene.At("Speak", m.p - 1);
  EXPECT_TRUE(bubble.visible);
  EXPECT_DOUBLE_EQ(bubble.x, m.bubble[0]);
  EXPECT_DOUBLE_EQ(bubble.y, m.bubble[1]);
  const scene::Control& word = c().scene.At("Words");
  EXPECT_TRUE(word.visible);
  EXPECT_EQ(word.picture, 184);
  EXPECT_DOUBLE_EQ(word.x, bubble.x + 0.17 * bubble.w);
  EXPECT_TRUE(c().loop.claimWordShown);
  EXPECT_EQ(c().game.BubblePosition, m.p - 1);
  ASSERT_FALSE(fake.sound.voices.empty());
  EXPECT_EQ(fake.sound.voices.back().first, Voice(m.p, "02"));
  EXPECT_EQ(fake.sound.voices.back().second, m.p);
}

// The melds follow the direction of each seat: position 1 goes down the screen by 18 a tile,
// position 3 goes up by 18, and position 2 goes left by 34, with slot s at 842 - 34 * s.
INSTANTIATE_TEST_SUITE_P(
    Positions, OtherPung,
    ::testing::Values(
        MeldCase{1, {{{143, 228}, {138, 246}, {133, 264}}}, 45, 35, {8, 280}},
        MeldCase{
            2, {{{774, 122}, {740, 122}, {706, 122}}}, 34, 40, {350 + 0.8 * 70 - 60, 15 + 0.8 * 62 + 65}},
        MeldCase{3, {{{932, 524}, {927, 506}, {922, 488}}}, 45, 35, {936, 280}}),
    [](const auto& info) { return "Position" + std::to_string(info.param.p); });

TEST_F(Claims, ClaimersNextDiscardStandsApartFromItsRun) {
  BeginPlain();
  Draw(1);
  Discard(1, 0x43);
  Claim(2, 8, {0x43, 0x43, 0x43});
  // After the pung the run is in slots 7 to 16, and its last tile, the one to be thrown next,
  // stands a little apart from the others.
  const int last = Pos(2).handStart + Pos(2).handCount - 1;
  EXPECT_DOUBLE_EQ(SlotSprite(2, last).x, 842 - (last + 1.3) * 34);
  Draw(2);
  Discard(2, 0x44);
  Claim(1, 8, {0x44, 0x44, 0x44});
  const int left = Pos(1).handStart + Pos(1).handCount - 1;
  EXPECT_DOUBLE_EQ(SlotSprite(1, left).y, SlotSprite(1, left - 1).y + 0.65 * 45);
  EXPECT_DOUBLE_EQ(SlotSprite(1, left).x, SlotSprite(1, left - 1).x - 5);
}

TEST_F(Claims, MainLoopHidesTheClaimBubbleAfterTwoSeconds) {
  BeginPlain();
  Draw(2);
  Discard(2, 0x43);
  Claim(3, 8, {0x43, 0x43, 0x43});
  ASSERT_TRUE(c().scene.At("Speak", 2).visible);
  // Just over the two seconds. Moving the fake clock runs the main loop's timers, so nothing else
  // has to be called to hide the bubble.
  fake.clock.Advance(2100);
  EXPECT_FALSE(c().scene.At("Speak", 2).visible);
  EXPECT_FALSE(c().scene.At("Words").visible);
}

TEST_F(Claims, PassOfAnotherSeatHidesTheLastClaimWord) {
  BeginPlain();
  Draw(2);
  Discard(2, 0x43);
  Claim(3, 8, {0x43, 0x43, 0x43});
  const model::PositionRecord before = Pos(1);
  const std::size_t voices = fake.sound.voices.size();
  // Kind 1 is a pass. It comes from a different seat than the bubble on show, and still has to
  // clear it without a word and without touching any slots.
  Claim(1, 1, {0, 0, 0});
  EXPECT_FALSE(c().scene.At("Speak", 2).visible);
  EXPECT_FALSE(c().scene.At("Speak", 0).visible);
  EXPECT_FALSE(c().scene.At("Words").visible);
  EXPECT_EQ(fake.sound.voices.size(), voices);
  EXPECT_TRUE(SameSlots(Pos(1), before));
}

struct ConcealedKongCase {
  const char* name;
  std::array<int, 3> tiles;
  const char* line;
  int word;
  int rankRow, suitRow;
  int handCount;  // position 1 had 12
};

class OtherConcealedKong : public Claims, public ::testing::WithParamInterface<ConcealedKongCase> {};

TEST_P(OtherConcealedKong, SpeaksRecordsAndLaysTheKongOut) {
  const ConcealedKongCase& k = GetParam();
  BeginPlain();
  // The last of the twelve concealed tiles, slot 15. It is taken as the kong's fourth tile, or as
  // the last one named by a dragon set.
  const int hidden = Slot(1, 15).sprite;
  Claim(1, 32, k.tiles);
  EXPECT_EQ(fake.sound.voices.back().first, Voice(1, k.line));
  EXPECT_EQ(c().scene.At("Words").picture, k.word);
  EXPECT_EQ(Kongs(18, 1), 1);
  EXPECT_EQ(Kongs(19, 1), k.rankRow);
  EXPECT_EQ(Kongs(20, 1), k.suitRow);
  EXPECT_EQ(Pos(1).handCount, k.handCount);
  EXPECT_EQ(Pos(1).meldEnd, 7);
  EXPECT_EQ(c().table.LastDiscardSprite, hidden);
}

// The rank is that of the second tile and the suit is its upper digit, such as 5 and 8 for 0x85;
// the two sets use 9 and 10 instead. The dragons take three tiles, 12 - 3 = 9, the other kongs
// four. The wild tile has a spoken line of its own.
INSTANTIATE_TEST_SUITE_P(
    Kinds, OtherConcealedKong,
    ::testing::Values(ConcealedKongCase{"FourEqual", {0x43, 0x43, 0x43}, "03", 186, 3, 4, 8},
                      ConcealedKongCase{"WildTile", {0x85, 0x85, 0x85}, "38", 186, 5, 8, 8},
                      ConcealedKongCase{"FourWinds", {0x11, 0x12, 0x13}, "03", 447, 2, 9, 8},
                      ConcealedKongCase{"ThreeDragons", {0x15, 0x16, 0x17}, "03", 447, 6, 10, 9}),
    [](const auto& info) { return std::string(info.param.name); });

// The three dragons name the declarer's last concealed tile as the last discard; the blink of the discard
// just laid into the pen must neither hide that tile nor leave the pen's tile hidden.
TEST_F(Claims, ThreeDragonsOfAnotherSeatNeverBlinkItsHand) {
  BeginPlain();
  Draw(1);
  const int thrown = Slot(1, Pos(1).handStart + Pos(1).handCount - 1).sprite;
  Discard(1, 0x43);
  Draw(2);  // lays the discard into its pen: it blinks
  ASSERT_EQ(c().loop.blinkPeriodsLeft, 3);
  // Steps the clock until the blink hides the tile, for one second at the most. The claim has to
  // arrive at just this moment to show whether the tile comes back.
  for (int tick = 0; tick < 20 && Sprite(thrown).visible; ++tick) fake.clock.Advance(50);
  ASSERT_FALSE(Sprite(thrown).visible);  // caught hidden by the blink
  const int concealed = Slot(2, Pos(2).handStart + Pos(2).handCount - 1).sprite;
  Claim(2, 32, {0x15, 0x16, 0x17});
  ASSERT_EQ(c().table.LastDiscardSprite, concealed);
  // Four steps of 400 ms outlast the three periods of the blink.
  for (int period = 0; period < 4; ++period) {
    fake.clock.Advance(400);
    EXPECT_TRUE(Sprite(concealed).visible) << period;
    EXPECT_TRUE(Sprite(thrown).visible) << period;
  }
}

TEST_F(Claims, ConcealedKongOfAnotherSeatLiesFaceDownWithItsFourthTileOnTop) {
  BeginPlain();
  const int hidden = Slot(3, 15).sprite;
  Claim(3, 32, {0x43, 0x43, 0x43});
  // Picture 8 of set 3 is the face-down back. The fourth tile on top is shown with its face, 18
  // above the middle tile.
  for (int s = 2; s <= 4; ++s) EXPECT_EQ(SlotSprite(3, s).picture, kFaceIds + 108 + 8);
  EXPECT_EQ(Sprite(hidden).picture, FaceId(3, 0x43));
  EXPECT_DOUBLE_EQ(Sprite(hidden).x, SlotSprite(3, 3).x);
  EXPECT_DOUBLE_EQ(Sprite(hidden).y, SlotSprite(3, 3).y - 18);
  EXPECT_EQ(c().table.FrontDraw, 0);
}

TEST_F(Claims, AddedKongOfAnotherSeatLiesOverItsPung) {
  BeginPlain();
  Draw(1);
  Discard(1, 0x43);
  Claim(2, 8, {0x43, 0x43, 0x43});
  // After the pung the run ends in slot 16. Its last tile is used as the fourth one and goes to
  // slot 5, the first behind the meld in slots 2 to 4.
  const int fourth = Slot(2, Pos(2).handStart + Pos(2).handCount - 1).sprite;
  const int seen = Seen(0x43);
  Claim(2, 64, {0, 0, 0x43});
  EXPECT_EQ(Pos(2).handCount, 9);
  EXPECT_EQ(Slot(2, 5).sprite, fourth);
  EXPECT_EQ(c().table.LastDiscardSprite, fourth);
  EXPECT_EQ(c().table.LastDiscardTile, 0x43);
  EXPECT_DOUBLE_EQ(Sprite(fourth).x, 740);  // over slot 3, the pung's middle tile
  EXPECT_DOUBLE_EQ(Sprite(fourth).y, 122 - 18);
  EXPECT_DOUBLE_EQ(Sprite(fourth).w, 34);
  EXPECT_EQ(Sprite(fourth).picture, FaceId(2, 0x43));
  EXPECT_EQ(Seen(0x43), seen + 1);
  EXPECT_EQ(c().scene.At("Words").picture, 189);
}

TEST_F(Claims, SecondKongOfTheHandShiftsTheWallsBackEndOnce) {
  BeginPlain();
  const int cursor = c().table.TailShiftCursor;
  // Copies of the two controls, for comparison after the shift. The wall is a ring of 136 sprites,
  // so adding 135 means one back and adding 134 two back without a negative index.
  const scene::Control upper = Sprite(cursor);
  const scene::Control lower = Sprite((cursor + 135) % 136);
  Claim(1, 32, {0x43, 0x43, 0x43});
  EXPECT_EQ(c().table.TailShiftCursor, cursor);
  EXPECT_DOUBLE_EQ(Sprite(cursor).x, upper.x);
  EXPECT_DOUBLE_EQ(Sprite(cursor).y, upper.y);
  // Only the second kong of the hand moves the pair at the end of the wall, and the cursor then
  // goes two tiles back: from 0 it would go to 134.
  Claim(3, 32, {0x44, 0x44, 0x44});
  EXPECT_EQ(c().table.TailShiftCursor, (cursor + 134) % 136);
  EXPECT_FALSE(Sprite(cursor).x == upper.x && Sprite(cursor).y == upper.y);
  EXPECT_FALSE(Sprite((cursor + 135) % 136).x == lower.x && Sprite((cursor + 135) % 136).y == lower.y);
  EXPECT_EQ(c().table.KongCount, 2);
  const scene::Control next = Sprite((cursor + 134) % 136);
  Claim(2, 32, {0x45, 0x45, 0x45});  // the third kong: no shift
  EXPECT_EQ(c().table.TailShiftCursor, (cursor + 134) % 136);
  EXPECT_DOUBLE_EQ(Sprite((cursor + 134) % 136).x, next.x);
}

// ---- Seen tiles and the spoken win --------------------------------------------------------------------

struct SeenCase {
  const char* name;
  int kind;
  std::array<int, 3> tiles;
  int tile, count;  // the seen count of `tile` grows by `count`
  int total;        // and all seen counts by `total`
};

class SeenTiles : public Claims, public ::testing::WithParamInterface<SeenCase> {};

TEST_P(SeenTiles, CountOnlyTheTilesAClaimShowsForGood) {
  const SeenCase& s = GetParam();
  BeginPlain();
  Draw(2);
  Discard(2, s.tiles[2]);
  // Counted after the discard, so that the differences below show the claim's own share only.
  const int before = Seen(s.tile), total = SeenTotal();
  Claim(1, s.kind, s.tiles);
  EXPECT_EQ(Seen(s.tile), before + s.count);
  EXPECT_EQ(SeenTotal(), total + s.total);
}

// The discard is never counted a second time: a chow or pung adds two tiles, a kong with the
// discard three. A concealed kong and a win add nothing. The case with bad tiles looks at 0x41,
// because 0x40 has no place in the counts.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SeenTiles,
    ::testing::Values(SeenCase{"ChowTheTwoFromTheHand", 4, {0x23, 0x24, 0x25}, 0x24, 1, 2},
                      SeenCase{"ChowNotTheDiscard", 4, {0x23, 0x24, 0x25}, 0x25, 0, 2},
                      SeenCase{"Pung", 8, {0x43, 0x43, 0x43}, 0x43, 2, 2},
                      SeenCase{"KongWithTheDiscard", 16, {0x15, 0x15, 0x15}, 0x15, 3, 3},
                      SeenCase{"AddedKong", 64, {0, 0, 0x15}, 0x15, 1, 1},
                      SeenCase{"ConcealedKong", 32, {0x15, 0x15, 0x15}, 0x15, 0, 0},
                      SeenCase{"Win", 128, {0x15, 0x15, 0x15}, 0x15, 0, 0},
                      SeenCase{"BadTilesCountNothing", 8, {0x40, 0x4F, 0x35}, 0x41, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct WinLineCase {
  const char* name;
  std::array<int, 4> bytes;
  bool blast;
  const char* code;  // empty: nothing is spoken
};

class WinLine : public Claims, public ::testing::WithParamInterface<WinLineCase> {};

// Kind 2 describes a win but does not make one: it speaks one line and leaves the slots, the
// counts and the winner alone. The description is in bytes 16 to 19 of the frame, behind the usual
// values.
TEST_P(WinLine, SpeaksTheLineOfTheWinDescription) {
  const WinLineCase& w = GetParam();
  BeginPlain();
  // -1 is the table's value for true. The flag belongs to position 2, the seat that is announced
  // below.
  c().table.BlastDeclared[2] = w.blast ? -1 : 0;
  const model::PositionRecord before = Pos(2);
  const int seen = SeenTotal();
  const std::size_t effects = fake.sound.effects.size();
  net::CommandFrame f = Frame(7, kSeatOfPosition[2], {2, 0x43, 0x43, 0x43});
  for (std::size_t i = 0; i < 4; ++i) f[16 + i] = static_cast<std::uint8_t>(w.bytes[i]);
  Dispatch(f);
  if (std::string(w.code).empty()) {
    EXPECT_EQ(fake.sound.effects.size(), effects);
  } else {
    ASSERT_EQ(fake.sound.effects.size(), effects + 1);
    EXPECT_EQ(fake.sound.effects.back().first, Voice(2, w.code));
  }
  EXPECT_TRUE(SameSlots(Pos(2), before));
  EXPECT_EQ(SeenTotal(), seen);
  EXPECT_EQ(c().table.WinnerPosition, -1);
}

// BlastDeclared and NoBlast have the same bytes and differ only in the flag, which shows that the
// spoken line depends on the table's state as well as on the frame.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, WinLine,
    ::testing::Values(WinLineCase{"PairedSelfDrawn", {0x01, 0x11, 0x21, 0x02}, false, "1012"},
                      WinLineCase{"PairedBoth", {0x03, 0x11, 0x21, 0x10}, false, "0910"},
                      WinLineCase{"HighNineteen", {0x00, 0x00, 0x00, 0x10}, false, "0905"},
                      WinLineCase{"BlastDeclared", {0x00, 0x10, 0x00, 0x00}, true, "0002"},
                      WinLineCase{"NoBlast", {0x00, 0x10, 0x00, 0x00}, false, "0901"},
                      WinLineCase{"BlastOnly", {0x00, 0x00, 0x00, 0x01}, true, "0001"},
                      WinLineCase{"Plain", {0x02, 0x00, 0x00, 0x01}, false, "10"},
                      WinLineCase{"NoDescription", {0, 0, 0, 0}, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Frames that must change nothing ------------------------------------------------------------------

class Ignored : public Claims {
 protected:
  // A discard is on the table, so that a claim is not ignored merely for want of a tile. The
  // copies are taken last, once all the allowed changes are done.
  void SetUp() override {
    BeginPlain();
    Draw(2);
    Discard(2, 0x43);
    for (int p = 0; p < 4; ++p) before[static_cast<std::size_t>(p)] = Pos(p);
    seen = SeenTotal();
    voices = fake.sound.voices.size();
    kongs = c().table.KongRecords;
  }
  // A test that changes a record on purpose has to store it in before again, or its own change is
  // reported here. The text names the frame that failed, since many are sent in a loop.
  void ExpectNothingChanged(const std::string& what) {
    for (int p = 0; p < 4; ++p)
      EXPECT_TRUE(SameSlots(Pos(p), before[static_cast<std::size_t>(p)])) << what << " p" << p;
    EXPECT_EQ(SeenTotal(), seen) << what;
    EXPECT_EQ(fake.sound.voices.size(), voices) << what;
    EXPECT_EQ(c().table.KongRecords, kongs) << what;
    EXPECT_EQ(c().table.KongCount, 0) << what;
    EXPECT_EQ(c().table.WinnerPosition, -1) << what;
  }

  std::array<model::PositionRecord, 4> before;
  int seen = 0;
  std::size_t voices = 0;
  model::KongRecordTable kongs{};
};

TEST_F(Ignored, SeatThatIsNotExactlyOneSeat) {
  // No bit, several bits, or bits above the four seats. None of these may be turned into a
  // position.
  for (const int seat : {0, 3, 5, 0x0F, 0xF0, 0x30}) {
    Dispatch(Frame(7, seat, {8, 0x43, 0x43, 0x43}));
    Dispatch(Frame(7, seat, {128, 0, 0, 0}));
    ExpectNothingChanged("seat " + std::to_string(seat));
  }
}

TEST_F(Ignored, KindsTheTableDoesNotKnow) {
  for (int kind = 0; kind < 256; ++kind) {
    if (kind == 4 || kind == 8 || kind == 16 || kind == 32 || kind == 64 || kind == 128) continue;
    for (int p = 1; p < 4; ++p) Claim(p, kind, {0x43, 0x43, 0x43});
    ExpectNothingChanged("kind " + std::to_string(kind));
    EXPECT_FALSE(c().scene.At("Words").visible) << kind;
  }
}

TEST_F(Ignored, FifthMeld) {
  model::PositionRecord& r = Pos(1);
  // Each meld moves meldEnd by 3, so four melds bring the own seat from 3 to 15 and another seat
  // from 4 to 16. A fifth has no room. Kind 64 is left out below because it adds to a meld that is
  // already there.
  r.meldEnd = 16, r.handStart = 16, r.handCount = 2;
  Pos(0).meldEnd = 15, Pos(0).handStart = 16, Pos(0).handCount = 2;
  before[1] = r;
  before[0] = Pos(0);
  for (const int kind : {4, 8, 16, 32}) {
    Claim(1, kind, {0x43, 0x43, 0x43});
    Claim(0, kind, {0x43, 0x43, 0x43});
  }
  ExpectNothingChanged("fifth meld");
}

TEST_F(Ignored, RecordNeverSetUpForAHand) {
  // Meld ends and run starts that would put a meld slot below 1 or the run past slot 18.
  const std::array<int, 2> records[] = {{0, 4}, {2, 4}, {0, 0}, {4, -5}, {4, 17}};
  for (const auto& [meldEnd, start] : records) {
    for (const int p : {0, 3}) {
      model::PositionRecord& r = Pos(p);
      r.meldEnd = static_cast<std::int16_t>(meldEnd);
      r.handStart = static_cast<std::int16_t>(start), r.handCount = 4;
      // The changed record is the new state to keep, so it is copied after the change and before
      // the claims.
      before[static_cast<std::size_t>(p)] = r;
      for (const int kind : {4, 8, 16, 32, 64}) Claim(p, kind, {0x43, 0x43, 0x43});
    }
    ExpectNothingChanged("meld end " + std::to_string(meldEnd) + ", start " + std::to_string(start));
  }
}

TEST_F(Ignored, OwnChoicesOutsideTheRun) {
  // The run is in slots 4 to 16, so 18 and -3 lie outside it. The chow slots 9 and 5 are inside
  // but in falling order, which is refused as well.
  c().table.KongChoices[0] = 18;
  c().table.ChowChoices[0] = 9, c().table.ChowChoices[1] = 5;
  for (const int kind : {4, 16, 32, 64}) Claim(0, kind, {0x43, 0x43, 0x43});
  c().table.KongChoices[0] = -3;
  for (const int kind : {16, 32, 64}) Claim(0, kind, {0x43, 0x43, 0x43});
  ExpectNothingChanged("own choices");
}

TEST_F(Claims, TilesThatAreNoTilesShowBacksNeverFaces) {
  BeginPlain();
  Draw(2);
  Discard(2, 0x43);
  // Rank 0, rank 15 and a suit that does not exist. The meld is still laid out, but with picture 7
  // of the seat's set instead of a face worked out from the bad value.
  Claim(1, 8, {0x40, 0x4F, 0x35});
  EXPECT_EQ(SlotSprite(1, 2).picture, kFaceIds + 36 + 7);
  EXPECT_EQ(SlotSprite(1, 3).picture, kFaceIds + 36 + 7);
  EXPECT_EQ(SlotSprite(1, 4).picture, kFaceIds + 36 + 7);
  Claim(3, 16, {0x8F, 0x8F, 0x8F});
  EXPECT_EQ(SlotSprite(3, 2).picture, kFaceIds + 108 + 7);
}

// ---- A watched table ------------------------------------------------------------------------------------

class WatchClaims : public Claims {
 protected:
  void SetUp() override {
    // This launch string starts the table as a watched one. The check makes sure of it, and if it
    // fails gtest does not run the test's body.
    Begin(std::vector<int>(12, 0x81), 0x81, 1024, 768, "alice$key$127.0.0.1$9000$Room 1");
    ASSERT_TRUE(c().shell.WatchMode);
  }
};

TEST_F(WatchClaims, PungOfTheTopSeatLiesAtItsMeldPlacesAndTakesTheDiscardFromThePen) {
  Draw(3);
  // Copied before the discard: when the claim takes the tile away again, the pen's next free place
  // has to go back to what it was here.
  const model::PositionRecord pen = Pos(3);
  Discard(3, 0x43);
  const int discard = c().table.LastDiscardSprite;
  ASSERT_EQ(c().view.RightDiscardCount, 1);
  EXPECT_EQ(c().view.PenSprites[3], std::vector<std::int16_t>{static_cast<std::int16_t>(discard)});
  Claim(2, 8, {0x43, 0x43, 0x43});
  // The claimed tile must leave the pen's list too, since its sprite now belongs to the meld.
  EXPECT_TRUE(c().view.PenSprites[3].empty());

  const double xs[3] = {774, 740, 706};
  for (int k = 0; k < 3; ++k) {
    const scene::Control& s = SlotSprite(2, 2 + k);
    EXPECT_DOUBLE_EQ(s.x, xs[k]);
    EXPECT_DOUBLE_EQ(s.y, 122);
    EXPECT_DOUBLE_EQ(s.w, 34);
    EXPECT_DOUBLE_EQ(s.h, 40);
    EXPECT_EQ(s.picture, FaceId(2, 0x43));
  }
  EXPECT_EQ(Slot(2, 4).sprite, discard);
  EXPECT_EQ(Pos(3).discardX, pen.discardX);
  EXPECT_EQ(Pos(3).discardY, pen.discardY);
  EXPECT_EQ(c().view.RightDiscardCount, 0);
  EXPECT_EQ(Pos(2).meldEnd, 7);
  EXPECT_EQ(Pos(2).handStart, 7);
  EXPECT_EQ(Pos(2).handCount, 10);
  const int last = Pos(2).handStart + Pos(2).handCount - 1;
  EXPECT_DOUBLE_EQ(SlotSprite(2, last).x, 842 - (last + 1.3) * 34);
}

TEST_F(WatchClaims, NothingIsSpokenOrCountedAndTheWinAnnouncementIsSilent) {
  Draw(1);
  Discard(1, 0x43);
  const std::size_t voices = fake.sound.voices.size(), effects = fake.sound.effects.size();
  const int seen = SeenTotal();
  Claim(2, 8, {0x43, 0x43, 0x43});
  net::CommandFrame f = Frame(7, kSeatOfPosition[3], {2, 0, 0, 0});
  // A description that is not empty, so that the silence does not come from having nothing to say.
  f[16] = 1;
  Dispatch(f);
  EXPECT_EQ(SeenTotal(), seen);
  EXPECT_EQ(fake.sound.voices.size(), voices);  // before the snapshot nothing is announced
  EXPECT_EQ(fake.sound.effects.size(), effects);
}

TEST_F(WatchClaims, AnnouncementAfterTheSnapshotShowsTheWordForTwoSeconds) {
  // -1 means true: from here on the frames are live play and are announced.
  c().view.SnapshotDone = -1;
  Draw(2);
  Discard(2, 0x43);
  const long long start = fake.clock.NowMs();
  Claim(1, 8, {0x43, 0x43, 0x43});
  // On a watched table the claim itself waits for the two seconds, so the clock has moved on when
  // Claim returns and the bubble is already hidden. The word keeps its picture, which can still be
  // checked.
  EXPECT_GE(fake.clock.NowMs() - start, 2000);
  ASSERT_FALSE(fake.sound.voices.empty());
  EXPECT_EQ(fake.sound.voices.back().first, Voice(1, "02"));
  const scene::Control& bubble = c().scene.At("Speak", 0);
  EXPECT_DOUBLE_EQ(bubble.x, 8);
  EXPECT_DOUBLE_EQ(bubble.y, 280);
  EXPECT_FALSE(bubble.visible);
  EXPECT_EQ(c().scene.At("Words").picture, 184);
  EXPECT_FALSE(c().scene.At("Words").visible);
  Claim(3, 32, {0x44, 0x44, 0x44});
  EXPECT_EQ(fake.sound.voices.back().first, Voice(3, "06"));
  EXPECT_EQ(c().scene.At("Words").picture, 186);
}

TEST_F(WatchClaims, ConcealedKongIsFaceDownAtTheSideAndShowsItsTileAtTheWatchedSeat) {
  const int fourth = Slot(1, 15).sprite;
  Claim(1, 32, {0x43, 0x43, 0x43});
  for (int s = 2; s <= 4; ++s) EXPECT_EQ(SlotSprite(1, s).picture, kFaceIds + 36 + 8);
  // Unlike at a table one plays at, the fourth tile of a side seat's concealed kong is face down
  // too.
  EXPECT_EQ(Sprite(fourth).picture, kFaceIds + 36 + 8);
  EXPECT_DOUBLE_EQ(Sprite(fourth).y, SlotSprite(1, 3).y - 18);
  EXPECT_EQ(Pos(1).handCount, 8);
  EXPECT_EQ(c().table.FrontDraw, 0);

  // The watched seat has 13 tiles in slots 4 to 16. Nothing is staged for it, so the claim takes
  // the fourth tile from the end of the run; 13 - 4 leaves 9.
  const int own = Slot(0, 16).sprite;
  Claim(0, 32, {0x81, 0x81, 0x81});
  for (int s = 1; s <= 3; ++s) {
    EXPECT_EQ(SlotSprite(0, s).picture, kFaceIds + 8);
    // On a watched table the bottom seat's meld tile in slot s stands at s steps of 43, one step
    // further left than in the player's own view.
    EXPECT_DOUBLE_EQ(SlotSprite(0, s).x, 19 + 43 * s);
    EXPECT_DOUBLE_EQ(SlotSprite(0, s).h, 56);
  }
  EXPECT_EQ(Sprite(own).picture, FaceId(0, 0x81));
  EXPECT_DOUBLE_EQ(Sprite(own).x, 19 + 43 * 2);
  EXPECT_DOUBLE_EQ(Sprite(own).y, 564 - 18);
  EXPECT_EQ(Pos(0).handCount, 9);
  EXPECT_EQ(Pos(0).handStart, 7);
}

TEST_F(WatchClaims, ChowOfTheWatchedSeatTakesTheTwoLeftmostBacks) {
  // No choice is stored for a watched hand, so the first two tiles of the run, slots 4 and 5, are
  // used and get their faces from the frame.
  const int first = Slot(0, 4).sprite, second = Slot(0, 5).sprite;
  Draw(3);
  Discard(3, 0x83);
  Claim(0, 4, {0x81, 0x82, 0x83});
  EXPECT_EQ(Slot(0, 1).sprite, first);
  EXPECT_EQ(Slot(0, 2).sprite, second);
  EXPECT_EQ(Sprite(first).picture, FaceId(0, 0x81));
  EXPECT_EQ(Sprite(second).picture, FaceId(0, 0x82));
  EXPECT_DOUBLE_EQ(Sprite(first).x, 19 + 43);
  EXPECT_DOUBLE_EQ(Sprite(first).y, 564);
}

TEST_F(WatchClaims, AddedKongLiesOverThePungsMiddleTile) {
  Draw(1);
  Discard(1, 0x43);
  Claim(2, 8, {0x43, 0x43, 0x43});
  const int fourth = Slot(2, Pos(2).handStart + Pos(2).handCount - 1).sprite;
  Claim(2, 64, {0, 0, 0x43});
  // The place of slot 3, the middle of a pung in slots 2 to 4: 842 - 102 = 740.
  EXPECT_DOUBLE_EQ(Sprite(fourth).x, 842 - 34 * 3);
  EXPECT_DOUBLE_EQ(Sprite(fourth).y, 122 - 18);
  EXPECT_EQ(Sprite(fourth).picture, FaceId(2, 0x43));
  EXPECT_EQ(Pos(2).handCount, 9);
  EXPECT_EQ(c().table.FrontDraw, 0);
}

TEST_F(WatchClaims, WinMarksTheFirstWinnerOnly) {
  Claim(3, 128, {0, 0, 0});
  Claim(1, 128, {0, 0, 0});
  EXPECT_EQ(c().table.WinnerPosition, 3);
}

TEST_F(WatchClaims, FifthMeldAndUnknownKindsAreIgnored) {
  model::PositionRecord& r = Pos(2);
  // The record of a seat with four melds laid out: 4 + 4 * 3 = 16. A further meld must be refused
  // here just as at a table one plays at.
  r.meldEnd = 16, r.handStart = 16, r.handCount = 2;
  const model::PositionRecord before = r;
  for (const int kind : {4, 8, 16, 32}) Claim(2, kind, {0x43, 0x43, 0x43});
  EXPECT_TRUE(SameSlots(Pos(2), before));
  const model::PositionRecord other = Pos(1);
  for (const int kind : {0, 1, 2, 3, 5, 255}) Claim(1, kind, {0x43, 0x43, 0x43});
  Dispatch(Frame(7, 0, {8, 0x43, 0x43, 0x43}));
  EXPECT_TRUE(SameSlots(Pos(1), other));
}

}  // namespace
}  // namespace qimbo::testing
