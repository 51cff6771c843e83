// Which chows and kongs the own hand offers when the player presses the chow or kong button: one choice is
// claimed at once, several wait as small pictures with half the time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table/sprites.h"
#include "unit/actions_fixture.h"

namespace qimbo::testing {
namespace {

// Flag added to each tile value a claim sends, as 0x2000 | tile. An added kong sends it on its
// last value only and leaves the two before it at 0.
constexpr int kMeld = 0x2000;

// The expected face of a kong choice: the tile's picture index in set 4, moved up by 201, the id
// of picture index 0.
int HandFace(int tile) {
  return 201 + table::TilePictureIndex(4, tile);
}

// Sets up the hand and the server's offer, so that a test only has to press a button and then look
// at the stored choices, the pictures and the queued frames. The bits of an offer are the claim
// kinds sent back: 1 pass, 4 chow, 8 pung, 16 kong with the discard, 32 concealed kong, 64 added
// kong.
class ClaimChoices : public ActionTable {
 protected:
  // The own hand of 13 (not the dealer), the left seat's discard of `tile`, and an offer of pass and chow.
  void ChowOffer(const std::vector<int>& hand, int tile) {
    DealOwn(hand, false);
    // The discard comes after the deal and before the offer, because the offer is about this tile.
    // 0x05 below is pass (1) plus chow (4).
    OtherDiscard(8, tile);
    OwnTurn(0x05);
    // Empties the queue, so that the test's next Drain holds only what its click has sent.
    Drain();
  }
  // The three copies of `tile` in the hand are laid out as the own first meld, an exposed pung.
  void ExposePung(int tile) {
    model::PositionRecord& r = Own();
    std::vector<model::TileSlot> meld, rest;
    for (int i = r.handStart; i < r.handStart + r.handCount; ++i) {
      // The slot is copied whole, sprite included. The first three copies go to the meld; a fourth
      // stays in the rest, where it can become an added kong.
      const model::TileSlot& s = r.slots[static_cast<std::size_t>(i)];
      (s.tile == tile && meld.size() < 3 ? meld : rest).push_back(s);
    }
    ASSERT_EQ(meld.size(), 3u);
    for (auto& s : r.slots) s = model::TileSlot{};
    for (std::size_t k = 0; k < 3; ++k) {
      r.slots[1 + k] = meld[k];
      r.slots[1 + k].state = model::kSlotPung;
    }
    // With the first meld in slots 1 to 3, meldEnd names the last slot of the next meld (4 to 6)
    // and the run starts behind it at 7. A hand of 14 leaves 11 tiles, in slots 7 to 17.
    r.meldEnd = 6;
    r.handStart = 7;
    r.handCount = static_cast<std::int16_t>(rest.size());
    for (std::size_t k = 0; k < rest.size(); ++k) r.slots[7 + k] = rest[k];
  }
  // Integer half of the full countdown, expected after a press that does not lead to a claim at
  // once.
  int Halved() { return c().table.CountdownReset / 2; }
};

// Chows: the run of the discard's suit read in rank order; each choice only if both ranks are held.
struct ChowCase {
  // Used as the last part of the test's name, so gtest accepts only letters, digits and
  // underscores here.
  const char* name;
  std::vector<int> dots;  // the dots of the hand, the rest of the hand is never dots
  int discard;
  int choices;             // 1: claimed at once
  std::vector<int> meld;   // the frame's three tiles when claimed at once
  std::vector<int> slots;  // ChowChoices' first pair (slots from handStart = 4)
};

class ChowChoicesTest : public ClaimChoices, public ::testing::WithParamInterface<ChowCase> {};

TEST_P(ChowChoicesTest, FindsTheHandsChowsInOrder) {
  const ChowCase& k = GetParam();
  std::vector<int> hand = k.dots;
  // None of the ten fillers is a dot, so none can join a chow of dots. A case needs at least three
  // dots to reach 13 tiles: 3 + 10 in the case with 1, 2 and 4.
  for (int t :
       {Chars(1), Chars(2), Chars(3), Chars(7), Chars(8), Chars(9), Bamboo(1), Bamboo(5), Bamboo(9), kEast}) {
    if (hand.size() < 13) hand.push_back(t);
  }
  ChowOffer(hand, Dots(k.discard));
  Click("Operation", 0);

  const std::vector<Queued> sent = Drain();
  // The first pair is stored in both outcomes. When the claim is echoed by the server, these slots
  // tell which two tiles leave the run.
  EXPECT_EQ(c().table.ChowChoices[0], k.slots[0]);
  EXPECT_EQ(c().table.ChowChoices[1], k.slots[1]);
  if (k.choices == 1) {
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, 7);
    EXPECT_EQ(sent[0].seat, 1);
    // The kind, the two tiles from the hand, then the discard, whatever its rank: a 1 taken with 2
    // and 3 goes out as 2, 3, 1.
    EXPECT_EQ(sent[0].value,
              (std::array<int, 4>{4, kMeld | k.meld[0], kMeld | k.meld[1], kMeld | k.meld[2]}));
    EXPECT_FALSE(Control("Chi", 0).visible);
    EXPECT_EQ(Own().slots[3].sprite, c().table.LastDiscardSprite);  // the discard staged as the third tile
    EXPECT_EQ(Own().slots[1].state, model::kSlotChow);
  } else {
    EXPECT_TRUE(sent.empty());
    // Each choice takes two pictures: two choices show pictures 0 to 3, three choices show all
    // six.
    for (int e = 0; e < 6; ++e) EXPECT_EQ(Control("Chi", e).visible, e < 2 * k.choices) << e;
    EXPECT_EQ(c().table.Countdown, Halved());
    EXPECT_TRUE(c().loop.turnCountdown.armed);
    EXPECT_GT(Control("Number").z, Control("Time_Img").z) << "the halved seconds are drawn on the clock";
    EXPECT_FALSE(Control("Operation", 1).visible);
  }
}

// The dots lie first in the run, so the dot with index i is in slot 4 + i: in the hand 2, 3, 5, 7,
// 8 the 7 and 8 are slots 7 and 8. A discarded 5 beside 3, 4, 6 and 7 gives 3-4, 4-6 and 6-7.
// Where several choices wait, meld stays empty because nothing is sent yet.
INSTANTIATE_TEST_SUITE_P(
    Hands, ChowChoicesTest,
    ::testing::Values(
        // 3-4-4-5 and a 5: only 3-4 (6 and 7 are missing); the second 4 is the one used.
        ChowCase{"ThreeFourFourFiveTakesFive",
                 {Dots(3), Dots(4), Dots(4), Dots(5)},
                 5,
                 1,
                 {Dots(3), Dots(4), Dots(5)},
                 {4, 6}},
        ChowCase{"OneTakesOnlyTwoThree",
                 {Dots(2), Dots(3), Dots(5), Dots(7), Dots(8)},
                 1,
                 1,
                 {Dots(2), Dots(3), Dots(1)},
                 {4, 5}},
        ChowCase{"NineTakesOnlySevenEight",
                 {Dots(2), Dots(3), Dots(5), Dots(7), Dots(8)},
                 9,
                 1,
                 {Dots(7), Dots(8), Dots(9)},
                 {7, 8}},
        ChowCase{
            "FiveBetweenThreeFourSixSevenHasThree", {Dots(3), Dots(4), Dots(6), Dots(7)}, 5, 3, {}, {4, 5}},
        ChowCase{"TwoChoicesShowFourPictures", {Dots(1), Dots(2), Dots(4)}, 3, 2, {}, {4, 5}}),
    [](const ::testing::TestParamInfo<ChowCase>& info) { return std::string(info.param.name); });

TEST_F(ClaimChoices, PickingOneOfSeveralChowsClaimsThatPair) {
  std::vector<int> hand = {Dots(3),  Dots(4),  Dots(6),  Dots(7),   Chars(1),  Chars(2), Chars(3),
                           Chars(7), Chars(8), Chars(9), Bamboo(1), Bamboo(5), Bamboo(9)};
  ChowOffer(hand, Dots(5));
  Click("Operation", 0);
  Click("Chi", 3);  // the second picture of the second choice: 4 and 6
  const std::vector<Queued> sent = Drain();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].value, (std::array<int, 4>{4, kMeld | Dots(4), kMeld | Dots(6), kMeld | Dots(5)}));
  // The picked pair replaces the first entry, where the echo looks for it. The dots 3, 4, 6 and 7
  // are in slots 4 to 7, so 4 and 6 are slots 5 and 6.
  EXPECT_EQ(c().table.ChowChoices[0], 5);
  EXPECT_EQ(c().table.ChowChoices[1], 6);
  for (int e = 0; e < 6; ++e) EXPECT_FALSE(Control("Chi", e).visible);
}

// The run starts at slot 4 with three dots, so the four 2s of characters are slots 7 to 10, the 9
// is slot 11 and the four 6s of bamboo start at slot 12. A choice is stored as the first slot of
// its quadruple.
TEST_F(ClaimChoices, TwoConcealedQuadruplesWaitInSlotOrder) {
  DealOwn({Dots(1), Dots(3), Dots(7), Chars(2), Chars(2), Chars(2), Chars(2), Chars(9), Bamboo(6), Bamboo(6),
           Bamboo(6), Bamboo(6), kEast, kSouth});
  OwnTurn(0x20);
  Click("Operation", 2);
  EXPECT_TRUE(Drain().empty());
  EXPECT_EQ(c().table.KongChoices[0], 7);
  EXPECT_EQ(c().table.KongChoices[1], 12);
  EXPECT_EQ(Control("Gang", 0).picture, HandFace(Chars(2)));
  EXPECT_EQ(Control("Gang", 1).picture, HandFace(Bamboo(6)));
  EXPECT_TRUE(Control("Gang", 1).visible);
  EXPECT_FALSE(Control("Gang", 2).visible);
  EXPECT_DOUBLE_EQ(Control("Gang", 0).x, Control("Operation", 3).x);
  EXPECT_DOUBLE_EQ(Control("Gang", 0).w, 0.8 * 48);
  EXPECT_EQ(c().table.Countdown, Halved());

  Click("Gang", 1);
  const std::vector<Queued> sent = Drain();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].value, (std::array<int, 4>{32, kMeld | Bamboo(6), kMeld | Bamboo(6), kMeld | Bamboo(6)}));
  // The clicked choice has moved to entry 0, and three of its four tiles are copied to the meld
  // slots 1 to 3.
  EXPECT_EQ(c().table.KongChoices[0], 12);
  for (int s = 1; s <= 3; ++s) {
    EXPECT_EQ(Own().slots[static_cast<std::size_t>(s)].state, model::kSlotConcealedKong);
    EXPECT_EQ(Own().slots[static_cast<std::size_t>(s)].tile, Bamboo(6));
  }
  EXPECT_EQ(Own().handCount, 14);  // the run waits for the server's confirmation
  EXPECT_FALSE(Control("Gang", 0).visible);
}

// The hand of the test before, now with the 2 of characters as the wild tile: its quadruple is
// passed over, which leaves a single choice and so no pictures.
TEST_F(ClaimChoices, FourWildTilesAreNoKongSoTheOtherQuadrupleGoesAtOnce) {
  DealOwn({Dots(1), Dots(3), Dots(7), Chars(2), Chars(2), Chars(2), Chars(2), Chars(9), Bamboo(6), Bamboo(6),
           Bamboo(6), Bamboo(6), kEast, kSouth},
          true, Chars(2), Dots(9));
  OwnTurn(0x20);
  Click("Operation", 2);
  const std::vector<Queued> sent = Drain();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].value, (std::array<int, 4>{32, kMeld | Bamboo(6), kMeld | Bamboo(6), kMeld | Bamboo(6)}));
  EXPECT_FALSE(Control("Gang", 0).visible);
  EXPECT_FALSE(Control("Operation", 2).visible);
  ASSERT_FALSE(fake.sound.effects.empty());
  EXPECT_NE(fake.sound.effects.back().first.find("03.wav"), std::string::npos);  // the kong call
}

TEST_F(ClaimChoices, ThreeCopiesTakeTheDiscardAsAKong) {
  DealOwn({Dots(1), Dots(3), Dots(7), Chars(2), Chars(5), Chars(9), Chars(9), Chars(9), Bamboo(6), Bamboo(7),
           Bamboo(8), kEast, kSouth},
          false);
  OtherDiscard(8, Chars(9));
  // 0x19 is pass (1), pung (8) and kong with the discard (16). The kong button answers with kind
  // 16 and the three tiles from the hand.
  OwnTurn(0x19);
  Click("Operation", 2);
  const std::vector<Queued> sent = Drain();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].value, (std::array<int, 4>{16, kMeld | Chars(9), kMeld | Chars(9), kMeld | Chars(9)}));
  EXPECT_EQ(Own().slots[1].state, model::kSlotKongFromDiscard);
  EXPECT_EQ(c().table.ResponseSent, model::kTrue);
}

// The opening sets: all four winds, then all three dragons, from tiles held since the deal.
TEST_F(ClaimChoices, FourWindsThenThreeDragonsDuringTheOpening) {
  DealOwn({Dots(1), Dots(2), Dots(3), Chars(4), kEast, kEast, kSouth, kWest, kNorth, kRed, kGreen, kWhite,
           Bamboo(7), Chars(5)},
          true, Dots(9), Dots(8));
  OwnTurn(0x20);
  Click("Operation", 2);
  EXPECT_TRUE(Drain().empty());
  // A reference to the live table, so the checks after the second click read the new state through
  // it.
  const model::TableState& t = c().table;
  // Each set stores the index of its picture here, and -1 when it is not offered. The winds come
  // first, so the dragons get picture 1.
  EXPECT_EQ(t.WindSetChoice, 0);
  EXPECT_EQ(t.DragonSetChoice, 1);
  EXPECT_EQ(t.FirstKongKind, 4);
  EXPECT_EQ(Control("Gang", 0).picture, 445);
  EXPECT_EQ(Control("Gang", 1).picture, 446);
  EXPECT_EQ(t.WindSetSlots[0], FirstSlotOf(kEast));  // the first of the two easts
  EXPECT_EQ(t.WindSetSlots[3], FirstSlotOf(kNorth));

  Click("Gang", 1);
  const std::vector<Queued> sent = Drain();
  ASSERT_EQ(sent.size(), 1u);
  // An opening set goes out as kind 32 like a concealed kong; three different tiles instead of
  // three equal ones mark it as a set.
  EXPECT_EQ(sent[0].value, (std::array<int, 4>{32, kMeld | kRed, kMeld | kGreen, kMeld | kWhite}));
  EXPECT_EQ(t.OpeningKongPhase, 1);
}

TEST_F(ClaimChoices, TilesDrawnInTheOpeningMakeNoSet) {
  // The second entry of 0 is no drawn tile: a list of two only asks for a second north in the
  // hand.
  const struct {
    const char* name;
    std::vector<int> drawn;
    bool windSet;
  } kCases[] = {
      {"lone north drawn", {kNorth}, false},
      {"one of two norths drawn", {kNorth, 0}, true},
      {"nothing drawn", {}, true},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.name);
    // Each case starts from a fresh table, so that no choice or queued frame of the case before is
    // left over.
    SetUp();
    std::vector<int> hand = {Dots(1), Dots(2), Dots(3),   Chars(4),  Chars(5),  kEast,     kSouth,
                             kWest,   kNorth,  Bamboo(1), Bamboo(2), Bamboo(3), Bamboo(7), Bamboo(9)};
    if (k.drawn.size() == 2) hand.back() = kNorth;
    DealOwn(hand, true, Dots(9), Dots(8));
    c().table.OpeningDraws.fill(0);
    // Entry 0 is the number of drawn tiles and the tiles follow it. The count is 1 even for the
    // list of two, whose 0 must not be counted.
    c().table.OpeningDraws[0] = static_cast<std::uint8_t>(k.drawn.empty() ? 0 : 1);
    if (!k.drawn.empty()) c().table.OpeningDraws[1] = static_cast<std::uint8_t>(k.drawn[0]);
    c().table.FirstTurnsLeft = 1;
    OwnTurn(0x20);
    Click("Operation", 2);
    EXPECT_EQ(c().table.WindSetChoice, k.windSet ? 0 : -1);
    if (k.drawn.size() == 2) {
      // The first north is the drawn one; the set uses the one held since the deal.
      EXPECT_EQ(c().table.WindSetSlots[3], FirstSlotOf(kNorth) + 1);
    }
    const std::vector<Queued> sent = Drain();
    EXPECT_EQ(sent.size(), k.windSet ? 1u : 0u);  // one choice goes at once
  }
}

// The hand holds all four winds, as in the case above with nothing drawn, but with FirstTurnsLeft
// at 0 no set is offered.
TEST_F(ClaimChoices, OpeningSetsAreOverAfterTheFirstTurns) {
  DealOwn({Dots(1), Dots(2), Dots(3), Chars(4), Chars(5), kEast, kSouth, kWest, kNorth, Bamboo(1), Bamboo(2),
           Bamboo(3), Bamboo(7), Bamboo(9)},
          true, Dots(9), Dots(8));
  c().table.FirstTurnsLeft = 0;
  OwnTurn(0x20);
  Click("Operation", 2);
  EXPECT_EQ(c().table.WindSetChoice, -1);
  EXPECT_TRUE(Drain().empty());
}

// A fourth tile for an exposed pung, and a concealed quadruple beside it: the choice's neighbour tells them
// apart.
TEST_F(ClaimChoices, AddedKongAndConcealedKongAreToldApartByTheNeighbour) {
  // With the pung laid out, the run from slot 7 is 1 and 3 of dots, the single 7 of characters in
  // slot 9 and the four 9s from slot 10. Slot 10 differs from slot 9, so choice 0 is an added
  // kong; slot 11 equals slot 10, so choice 1 is a concealed one.
  for (int pick : {0, 1}) {
    SCOPED_TRACE(pick);
    SetUp();
    DealOwn({Dots(1), Dots(3), Chars(7), Chars(7), Chars(7), Chars(7), Chars(9), Chars(9), Chars(9), Chars(9),
             Bamboo(2), Bamboo(5), kEast, kSouth});
    ExposePung(Chars(7));
    OwnTurn(0x60);
    Click("Operation", 2);
    ASSERT_EQ(c().table.KongChoices[0], FirstSlotOf(Chars(7)));
    ASSERT_EQ(c().table.KongChoices[1], FirstSlotOf(Chars(9)));
    EXPECT_EQ(c().table.FirstKongKind, 2);
    Click("Gang", pick);
    const std::vector<Queued> sent = Drain();
    ASSERT_EQ(sent.size(), 1u);
    if (pick == 0) {
      // An added kong names its tile once, in the last value, and stages only that tile, in slot
      // 4, the first behind the pung.
      EXPECT_EQ(sent[0].value, (std::array<int, 4>{64, 0, 0, kMeld | Chars(7)}));
      EXPECT_EQ(Own().slots[4].state, model::kSlotAddedKong);
    } else {
      EXPECT_EQ(sent[0].value,
                (std::array<int, 4>{32, kMeld | Chars(9), kMeld | Chars(9), kMeld | Chars(9)}));
    }
  }
}

TEST_F(ClaimChoices, TheOnlyAddedKongGoesAtOnce) {
  DealOwn({Dots(1), Dots(3), Chars(7), Chars(7), Chars(7), Chars(7), Chars(2), Chars(3), Chars(4), Chars(6),
           Bamboo(2), Bamboo(5), kEast, kSouth});
  ExposePung(Chars(7));
  OwnTurn(0x40);
  Click("Operation", 2);
  const std::vector<Queued> sent = Drain();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].value, (std::array<int, 4>{64, 0, 0, kMeld | Chars(7)}));
  EXPECT_EQ(Own().slots[4].tile, Chars(7));
}

// No tile is held more than twice and the opening is over, so the press finds nothing to claim. It
// still halves the countdown.
TEST_F(ClaimChoices, KongWithoutAChoiceSendsNothing) {
  DealOwn({Dots(1), Dots(3), Dots(7), Chars(2), Chars(5), Chars(9), Chars(9), Bamboo(1), Bamboo(6), Bamboo(7),
           Bamboo(8), kEast, kSouth, kWest});
  c().table.FirstTurnsLeft = 0;
  OwnTurn(0x20);
  Click("Operation", 2);
  EXPECT_TRUE(Drain().empty());
  EXPECT_FALSE(Control("Gang", 0).visible);
  EXPECT_EQ(c().table.Countdown, Halved());
}

}  // namespace
}  // namespace qimbo::testing
