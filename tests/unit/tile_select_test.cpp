// Pointing at and discarding the own tiles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aids/aids.h"
#include "actions/tile_select.h"
#include "unit/actions_fixture.h"

namespace qimbo::testing {
namespace {

// The dealer's fourteen, sorted into slots 4-17: white (the wild tile) first, then 1d 3d 7d 2c 5c 9c 9c 1b 6b
// 7b 8b E S.
const std::vector<int> kHand = {Dots(1),   Dots(3),   Dots(7),   Chars(2),  Chars(5), Chars(9), Chars(9),
                                Bamboo(1), Bamboo(6), Bamboo(7), Bamboo(8), kEast,    kSouth,   kWhite};

// Every test starts with the fourteen tiles in slots 4-17 but without a turn; a test that needs
// one opens it with DiscardTurn.
class TileSelect : public ActionTable {
 protected:
  void SetUp() override {
    ActionTable::SetUp();
    DealOwn(kHand);
  }
  // The closing Drain empties the send queue, so a later Drain returns only what the test's own
  // clicks queued.
  void DiscardTurn(int flags = 0x01, std::vector<int> blast = {}) {
    OwnTurn(flags, false, blast);
    Drain();
  }
  const scene::Control& AtSlot(int slot) { return Sprite(SpriteAt(slot)); }
  // Raised means exactly 10 above the row's resting height; y grows downwards, hence the minus.
  bool RaisedAt(int slot) { return AtSlot(slot).y == HandY() - 10; }
  int TopSeatSprite() { return Pos(2).slots[static_cast<std::size_t>(Pos(2).handStart)].sprite; }
  void HoverSlot(int slot) { Hover("MJ_Image", SpriteAt(slot)); }
  void ClickSlot(int slot) { Click("MJ_Image", SpriteAt(slot)); }
};

TEST_F(TileSelect, PointedTileRisesUntilThePointerLeavesIt) {
  DiscardTurn();
  HoverSlot(6);
  EXPECT_TRUE(RaisedAt(6));
  EXPECT_TRUE(shell::PointerIsHand(c()));

  HoverSlot(8);  // the next tile: only one stands raised
  EXPECT_FALSE(RaisedAt(6));
  EXPECT_TRUE(RaisedAt(8));

  // Down into the gap the tile rose from: still raised. Anywhere else on the table: down again.
  const scene::Control& tile = AtSlot(8);
  // The raised tile's lower edge is at HandY() + h - 10, so this point lies 5 below it but still
  // inside the tile's resting area. The pointer is over the table picture there, which is why the
  // hand pointer goes while the tile stays up.
  Hover("Pic1", -1, tile.x + 2, HandY() + tile.h - 5);
  EXPECT_TRUE(RaisedAt(8));
  EXPECT_FALSE(shell::PointerIsHand(c()));
  Hover("Pic1", -1, 500, 100);
  EXPECT_FALSE(RaisedAt(8));
  EXPECT_DOUBLE_EQ(AtSlot(8).y, HandY());
}

TEST_F(TileSelect, TilesOffTheHandRowNeitherRiseNorTakeTheHandPointer) {
  DiscardTurn();
  const int other = TopSeatSprite();  // a tile of the seat opposite
  // The opposite row has its own height, so the test compares with the value before the hover
  // instead of HandY().
  const double y = Sprite(other).y;
  Hover("MJ_Image", other);
  EXPECT_DOUBLE_EQ(Sprite(other).y, y);
  EXPECT_FALSE(shell::PointerIsHand(c()));
}

TEST_F(TileSelect, PointerMovesThatChangeNothingLeaveTheSceneAlone) {
  DiscardTurn();
  HoverSlot(6);
  unsigned long long revision = c().scene.Revision();
  HoverSlot(6);
  EXPECT_EQ(c().scene.Revision(), revision);
  Hover("Pic1", -1, 500, 100);
  // Read again because lowering the tile has just changed the scene; from here nothing is raised,
  // so a further move over the table must write nothing.
  revision = c().scene.Revision();
  Hover("Pic1", -1, 510, 110);
  EXPECT_EQ(c().scene.Revision(), revision);
}

TEST_F(TileSelect, AfterTheStageOnlyTheTileJustDrawnMayGo) {
  DiscardTurn();
  // With this flag set, slot 17, the last of the fourteen, is the one tile that may still go; slot
  // 5 stands for the older ones.
  c().table.HandLocked = model::kTrue;
  HoverSlot(5);
  EXPECT_FALSE(RaisedAt(5));
  EXPECT_FALSE(shell::PointerIsHand(c()));
  ClickSlot(5);
  EXPECT_TRUE(Drain().empty());

  HoverSlot(17);
  EXPECT_TRUE(RaisedAt(17));
  // Read before the click, since the discard empties slot 17.
  const int last = TileAt(17);
  ClickSlot(17);
  const std::vector<Queued> sent = Drain();
  ASSERT_EQ(sent.size(), 2u);  // the open pass offer is declined first
  EXPECT_EQ(sent[1].value, (std::array<int, 4>{0, 0, 0, 0x4000 | last}));
}

TEST_F(TileSelect, LoneBlastRaisesTheListedTilesAndDeclaresWithOneOfThem) {
  DiscardTurn(0x01, {Dots(3), Bamboo(7)});
  Click("Operation", 6);
  const int three = FirstSlotOf(Dots(3));
  const int seven = FirstSlotOf(Bamboo(7));
  EXPECT_TRUE(RaisedAt(three));
  EXPECT_TRUE(RaisedAt(seven));
  EXPECT_FALSE(RaisedAt(4));

  // With the player's aids off nothing else on the table follows the pointer either.
  aids::SwitchAids(c(), {false, false, false, false, false});
  const unsigned long long revision = c().scene.Revision();
  HoverSlot(4);
  Hover("Pic1", -1, 500, 100);
  EXPECT_TRUE(RaisedAt(three));
  EXPECT_FALSE(RaisedAt(4));
  ClickSlot(4);  // not listed
  EXPECT_TRUE(Drain().empty());
  EXPECT_EQ(c().scene.Revision(), revision);

  ClickSlot(seven);
  const std::vector<Queued> sent = Drain();
  ASSERT_EQ(sent.size(), 2u);  // the open pass offer is declined first
  EXPECT_EQ(sent[1].command, 2);
  EXPECT_EQ(sent[1].value, (std::array<int, 4>{0, 2, 0, 0x4000 | Bamboo(7)}));
  EXPECT_EQ(c().table.BlastPending, model::kFalse);
  for (std::uint8_t b : c().table.BlastTiles) EXPECT_EQ(b, 0);
}

// The discard click: the tile goes to the middle, the run closes over the gap and stays in order.
TEST_F(TileSelect, DiscardClosesTheRunOverTheGap) {
  // The slots cover the three ways the gap can close: from slot 4 all the other tiles move down
  // one, from slot 9 only those in 10-17 move, and from slot 17 none do.
  const struct {
    const char* name;
    int slot;
    bool offerOpen;
  } kCases[] = {
      {"first tile, claim offer open", 4, true}, {"last tile", 17, false}, {"middle tile", 9, false}};
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.name);
    // The framework has run SetUp once for the whole test, so each case calls it again to get a
    // full hand and a fresh turn.
    SetUp();
    DiscardTurn(k.offerOpen ? 0x81 : 0x01);
    if (!k.offerOpen) {
      Click("Operation", 4);  // the pass first: nothing left open
      Drain();
    }
    // Tiles and sprites are copied before the click; erasing the clicked entry from the copies
    // then gives the row expected afterwards.
    std::vector<int> tiles = HandTiles();
    std::vector<int> sprites;
    for (int i = 4; i <= 17; ++i) sprites.push_back(SpriteAt(i));
    const int sprite = SpriteAt(k.slot);
    const int tile = TileAt(k.slot);
    HoverSlot(k.slot);
    ClickSlot(k.slot);

    const std::vector<Queued> sent = Drain();
    ASSERT_EQ(sent.size(), k.offerOpen ? 2u : 1u);
    if (k.offerOpen) {
      EXPECT_EQ(sent[0].value, (std::array<int, 4>{1, 0, 0, 0}));  // a discard also passes
    }
    EXPECT_EQ(sent.back().command, 2);
    EXPECT_EQ(sent.back().value, (std::array<int, 4>{0, 0, 0, 0x4000 | tile}));

    // The copies start at slot 4, so slot 9 is entry 5.
    tiles.erase(tiles.begin() + (k.slot - 4));
    sprites.erase(sprites.begin() + (k.slot - 4));
    EXPECT_EQ(Own().handCount, 13);
    EXPECT_EQ(HandTiles(), tiles);
    for (int i = 4; i <= 16; ++i) {
      EXPECT_EQ(SpriteAt(i), sprites[static_cast<std::size_t>(i - 4)]) << i;
      // Slots are 48 apart: slot 4 stands at x 211 and slot 16, the last one still filled, at 787.
      EXPECT_DOUBLE_EQ(AtSlot(i).x, 19 + 48 * i) << i;
      EXPECT_DOUBLE_EQ(AtSlot(i).y, HandY()) << i;
    }
    EXPECT_EQ(Own().slots[17].sprite, -1);
    EXPECT_EQ(c().table.LastDiscardSprite, sprite);
    EXPECT_EQ(c().table.LastDiscarderPosition, 0);
    // This comes to 488, 345, worked out from a 48 by 78 tile although the discard is shown 36
    // wide.
    EXPECT_DOUBLE_EQ(Sprite(sprite).x, (1024 - 48) / 2.0);
    EXPECT_DOUBLE_EQ(Sprite(sprite).y, (768 - 78) / 2.0);
    EXPECT_DOUBLE_EQ(Sprite(sprite).w, 36);
    EXPECT_EQ(c().table.OwnMayDiscard, 0);
    EXPECT_EQ(c().table.ClaimUiState, 2);
    EXPECT_FALSE(c().loop.turnCountdown.armed);
    EXPECT_EQ(c().table.FirstTurnsLeft, 1);  // the dealer's first discard ends the opening kongs
    EXPECT_EQ(c().table.OpeningKongPhase, 0);

    // Slot 4 is filled again or still filled, so this click does hit a tile and is refused because
    // the turn is spent.
    ClickSlot(4);  // once per turn
    EXPECT_TRUE(Drain().empty());
  }
}

// The server's echo of the own discard (command 2 for the own seat). It names the tile laid out, unless the
// server played for the player (a refused 上台, an answer that came too late) and threw a tile of its own:
// its table is the game, so the hand gives up the server's tile and takes the laid-out one back.
TEST_F(TileSelect, TheOwnDiscardIsTheOneTheServerEchoes) {
  const struct {
    const char* name;
    bool laidOut;  // the player clicked slot 9 before the echo
    int echoed;    // the tile the server threw
    std::vector<int> hand;
  } kCases[] = {
      {"the tile laid out",
       true,
       Chars(5),
       {kWhite, Dots(1), Dots(3), Dots(7), Chars(2), Chars(9), Chars(9), Bamboo(1), Bamboo(6), Bamboo(7),
        Bamboo(8), kEast, kSouth}},
      {"another tile",
       true,
       kSouth,
       {kWhite, Dots(1), Dots(3), Dots(7), Chars(2), Chars(5), Chars(9), Chars(9), Bamboo(1), Bamboo(6),
        Bamboo(7), Bamboo(8), kEast}},
      {"nothing laid out yet",
       false,
       Dots(3),
       {kWhite, Dots(1), Dots(7), Chars(2), Chars(5), Chars(9), Chars(9), Bamboo(1), Bamboo(6), Bamboo(7),
        Bamboo(8), kEast, kSouth}},
      {"a tile the hand lacks",
       true,
       Dots(9),
       {kWhite, Dots(1), Dots(3), Dots(7), Chars(2), Chars(9), Chars(9), Bamboo(1), Bamboo(6), Bamboo(7),
        Bamboo(8), kEast, kSouth}},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.name);
    SetUp();
    DiscardTurn();
    Click("Operation", 4);
    ASSERT_EQ(TileAt(9), Chars(5));
    const int laid = SpriteAt(9);
    int thrown = -1;
    for (int i = 4; i <= 17; ++i) {
      if (TileAt(i) == k.echoed) thrown = SpriteAt(i);
    }
    if (k.laidOut) ClickSlot(9);
    Drain();
    Dispatch(Frame(2, 1, {0, 0, 0, k.echoed}));

    EXPECT_EQ(Own().handCount, 13);
    EXPECT_EQ(HandTiles(), k.hand);
    const int discard = k.echoed == Dots(9) ? laid : thrown;
    EXPECT_EQ(c().table.LastDiscardSprite, discard);
    EXPECT_DOUBLE_EQ(Sprite(discard).x, (1024 - 48) / 2.0);
    for (int i = 4; i <= 16; ++i) {
      EXPECT_NE(SpriteAt(i), discard) << i;
      EXPECT_DOUBLE_EQ(AtSlot(i).x, 19 + 48 * i) << i;
      EXPECT_DOUBLE_EQ(AtSlot(i).y, HandY()) << i;
    }
    EXPECT_EQ(c().table.OwnMayDiscard, 0);
    EXPECT_FALSE(c().loop.turnCountdown.armed);
    EXPECT_TRUE(Drain().empty()) << "the echo sends nothing";
  }
}

TEST_F(TileSelect, ClicksOutOfTurnAreIgnored) {
  const struct {
    const char* name;
    void (*prepare)(Client&);
  } kCases[] = {
      {"no turn yet", [](Client&) {}},
      {"time ran out", [](Client& c) { c.table.ClaimUiState = 3; }},
      {"link down", [](Client& c) { c.shell.TableActive = false; }},
      {"thirteen tiles", [](Client& c) { --c.table.custom[0].handCount; }},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.name);
    SetUp();
    if (std::string(k.name) != "no turn yet") DiscardTurn();
    // Runs after the turn has opened, so that each case takes away a single condition from a hand
    // that could otherwise discard.
    k.prepare(c());
    ClickSlot(5);
    EXPECT_TRUE(Drain().empty());
    // The tile has stayed in the concealed run; slot 5 is inside it even with thirteen tiles,
    // which reach from 4 to 16.
    EXPECT_EQ(actions::SlotOfSprite(c(), SpriteAt(5)), 5);
  }
}

TEST_F(TileSelect, TableMoveKeepsTheRunInsideTheSlots) {
  DiscardTurn();
  Own().handCount = 16;  // would run past slot 17
  Hover("Pic1", -1, 500, 100);
  // From slot 4 to slot 17 there is room for 14 tiles, and a move over the table is enough to cut
  // the count back.
  EXPECT_EQ(Own().handCount, 14);
}

TEST_F(TileSelect, SlotOfSpriteFindsOnlyTheConcealedRun) {
  // No turn has been opened here, so the lookup does not depend on one.
  EXPECT_EQ(actions::SlotOfSprite(c(), SpriteAt(9)), 9);
  EXPECT_EQ(actions::SlotOfSprite(c(), TopSeatSprite()), -1);
  EXPECT_FALSE(actions::MayDiscard(c(), TopSeatSprite()));
}

}  // namespace
}  // namespace qimbo::testing
