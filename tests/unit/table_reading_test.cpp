// What a screen reader is told of the table: the own tiles in words with the wild tile marked, the keys' pick
// among them, the claims on offer with their keys, and each seat's name, coins, melds and pen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "access/table_reading.h"
#include "actions/key_play.h"
#include "unit/actions_fixture.h"

namespace qimbo::testing {
namespace {

using access::Role;

// Plays short scripted hands and checks that the reading of the table agrees with the table and
// scene state behind it. A test deals tiles, moves the game on with turn flags, frames or key
// presses, then takes a fresh reading, filters it by role and compares the words. ReadTable
// supplies the items themselves, while Watch supplies the current pick and the mask of open
// offers, so the two are checked against each other. A reading is a snapshot, so it has to be
// taken again after each step.
class TableReading : public ActionTable {
 protected:
  std::vector<access::Item> Of(Role role) {
    std::vector<access::Item> out;
    for (access::Item& item : access::ReadTable(c())) {
      if (item.role == role) out.push_back(std::move(item));
    }
    return out;
  }
  std::vector<std::string> Names(Role role) {
    std::vector<std::string> out;
    for (const access::Item& item : Of(role)) out.push_back(item.name);
    return out;
  }
  // The pointer leads into items_, which the next call overwrites, so callers fetch it again after
  // each key. Null means nothing is selected. A second selected item fails the test without
  // stopping it.
  const access::Item* Selected() {
    items_ = access::ReadTable(c());
    const access::Item* found = nullptr;
    for (const access::Item& item : items_) {
      if (!item.selected) continue;
      EXPECT_EQ(found, nullptr) << "a second item is selected: " << item.name;
      found = &item;
    }
    return found;
  }
  // at(0) throws when there is no notice item, so an expected empty string means the item is
  // present but has nothing to say.
  std::string Notice() { return Of(Role::Notice).at(0).name; }
  void Key(int key) { shell::OnKey(c(), key, "Pic1", -1); }

  std::vector<access::Item> items_;
};

TEST(TileWords, SayEveryKindOfTileAndNothingForACodeThatIsNoTile) {
  const struct {
    int tile;
    const char* words;
  } cases[] = {{Chars(3), "三万"}, {Chars(1), "一万"}, {Bamboo(9), "九条"}, {Dots(5), "五筒"},
               {kEast, "东风"},    {kNorth, "北风"},   {kRed, "红中"},      {kGreen, "发财"},
               {kWhite, "白板"},   {0x00, ""},         {0x18, ""},          {0x2A, ""},
               {0x30, ""}};
  for (const auto& k : cases) EXPECT_EQ(access::TileWords(k.tile), k.words) << std::hex << k.tile;
}

TEST_F(TableReading, OwnTilesReadInHandOrderWithTheWildTileMarked) {
  // White is the wild tile; the hand sorts it to the front.
  DealOwn({Chars(3), Chars(3), Dots(7), Bamboo(2), kEast, kEast, kRed, Chars(9), Dots(1), Bamboo(5),
           Bamboo(5), kSouth, kWhite, Dots(9)});
  const std::vector<access::Item> tiles = Of(Role::Tile);
  // Fatal on a mismatch, because the loop below indexes the items by hand position.
  ASSERT_EQ(static_cast<int>(tiles.size()), Own().handCount);
  int wild = 0;
  for (int i = 0; i < Own().handCount; ++i) {
    SCOPED_TRACE(i);
    const int tile = TileAt(Own().handStart + i);
    const access::Item& item = tiles[static_cast<std::size_t>(i)];
    EXPECT_EQ(item.name, access::TileWords(tile));
    // The item carries the sprite's index, not the slot number, which is why the same index also
    // finds the scene control.
    EXPECT_EQ(item.index, SpriteAt(Own().handStart + i));
    const scene::Control& sprite = Control("MJ_Image", item.index);
    EXPECT_EQ(item.x, sprite.x);
    EXPECT_EQ(item.w, sprite.w);
    // rfind from position 0 matches only at the very start, so the wild mark must open the
    // description.
    const bool isWild = item.description.rfind("混牌", 0) == 0;
    EXPECT_EQ(isWild, tile == kWhite) << item.description;
    wild += isWild;
    EXPECT_NE(item.description.find("共14张"), std::string::npos) << item.description;
  }
  // The hand holds one white tile. Without this count the loop would also pass if that tile were
  // missing from the run.
  EXPECT_EQ(wild, 1);
}

TEST_F(TableReading, TheKeysPickIsTheSelectedItemAndMovesWithTheArrows) {
  DealOwn({Chars(3), Chars(3), Dots(7), Bamboo(2), kEast, kEast, kRed, Chars(9), Dots(1), Bamboo(5),
           Bamboo(5), kSouth, kNorth, Dots(9)});
  OwnTurn(0x01);
  // Having the turn picks nothing by itself; the first arrow key does.
  EXPECT_EQ(access::Watch(c()).selectedTile, -1);
  EXPECT_EQ(Selected(), nullptr);

  Key(shell::kKeyRight);
  const int first = SpriteAt(Own().handStart);
  EXPECT_EQ(access::Watch(c()).selectedTile, first);
  const access::Item* picked = Selected();
  ASSERT_NE(picked, nullptr);
  EXPECT_EQ(picked->index, first);
  EXPECT_EQ(picked->name, access::TileWords(TileAt(Own().handStart)));

  // Left from the first goes round to the newest tile.
  Key(shell::kKeyLeft);
  const int last = SpriteAt(Own().handStart + Own().handCount - 1);
  EXPECT_EQ(access::Watch(c()).selectedTile, last);
  picked = Selected();
  ASSERT_NE(picked, nullptr);
  EXPECT_EQ(picked->index, last);

  // Tab's main button is the pick once the arrows have let go.
  Key(shell::kKeyTab);
  picked = Selected();
  ASSERT_NE(picked, nullptr);
  EXPECT_EQ(picked->control, "AnNiu");
  EXPECT_EQ(access::Watch(c()).selectedButton, picked->index);
}

TEST_F(TableReading, OfferedClaimsAreReadWithTheirKeysAndGoWhenAnswered) {
  // Two 9 characters are held, so the one thrown next completes a pung.
  DealOwn({Dots(1), Dots(3), Dots(7), Chars(2), Chars(5), Chars(9), Chars(9), Bamboo(1), Bamboo(6), Bamboo(7),
           Bamboo(8), kEast, kSouth},
          false);
  OtherDiscard(8, Chars(9));
  // The discard alone opens no claim; the offer arrives with the turn flags.
  EXPECT_EQ(access::Watch(c()).offered, 0u);
  EXPECT_EQ(Notice(), "");
  OwnTurn(0x08 | 0x01);

  // The offer mask numbers its bits differently from the turn flags: 0x09 goes in, and bits 1 and
  // 4, or 0x12, come out for pung and pass.
  EXPECT_EQ(access::Watch(c()).offered, (1u << 1) | (1u << 4));
  EXPECT_EQ(Notice(), "请选择：碰 P，过 G");
  std::vector<std::string> claims;
  for (const access::Item& b : Of(Role::Button)) {
    // Other controls are read as buttons too, so the claims are told apart by their control name.
    if (b.control != "Operation") continue;
    claims.push_back(b.name + "/" + b.description);
    const scene::Control& button = Control("Operation", b.index);
    EXPECT_TRUE(button.visible && button.enabled) << b.name;
  }
  EXPECT_EQ(claims, (std::vector<std::string>{"碰/按 P", "过/按 G"}));

  // Passing answers the whole offer, so the pung goes along with the pass.
  Key('G');
  EXPECT_EQ(access::Watch(c()).offered, 0u);
  EXPECT_EQ(Notice(), "");
  for (const access::Item& b : Of(Role::Button)) EXPECT_NE(b.control, "Operation") << b.name;
}

TEST_F(TableReading, ChowAndKongChoicesAreReadWithTheirNumbers) {
  // Four 2 characters and four 6 bamboos make two concealed kongs, so K has to ask which one is
  // meant.
  DealOwn({Dots(1), Dots(3), Dots(7), Chars(2), Chars(2), Chars(2), Chars(2), Chars(9), Bamboo(6), Bamboo(6),
           Bamboo(6), Bamboo(6), kEast, kSouth});
  OwnTurn(0x20);
  Key('K');
  std::vector<std::string> choices;
  for (const access::Item& b : Of(Role::Button)) {
    if (b.control == "Gang") choices.push_back(b.name + "/" + b.description);
  }
  EXPECT_EQ(choices, (std::vector<std::string>{"第1种杠法/按 1", "第2种杠法/按 2"}));
}

TEST_F(TableReading, SeatsSayNameCoinsMeldsAndTheirPen) {
  DealOwn({Dots(1), Dots(3), Dots(7), Chars(2), Chars(5), Chars(9), Chars(9), Bamboo(1), Bamboo(6), Bamboo(7),
           Bamboo(8), kEast, kSouth},
          false);
  // The left seat throws 9 characters and the own seat pungs it, then throws east, which the right seat's
  // draw lays into the own pen.
  OtherDiscard(8, Chars(9));
  OwnTurn(0x08 | 0x01);
  Key('P');
  Dispatch(Frame(7, 1, {8, 0x2049, 0x2049, 0x2049}));
  // East leaves the hand through this frame, with no tile clicked first; the fourth value names
  // the tile.
  Dispatch(Frame(2, 1, {0, 0, 0, kEast}));
  Draw(2);

  const std::vector<access::Item> seats = Of(Role::Seat);
  ASSERT_EQ(seats.size(), 4u);
  for (const access::Item& seat : seats) {
    SCOPED_TRACE(seat.name);
    const std::string nick = Control("Nid", seat.index).text;
    // An empty nick would be found in any name, and the check below would prove nothing.
    ASSERT_FALSE(nick.empty());
    EXPECT_NE(seat.name.find(nick), std::string::npos);
    EXPECT_NE(seat.description.find(Control("Cash", seat.index).text), std::string::npos);
  }
  // The own seat is read first and addressed as "you"; the left seat follows at index 1.
  EXPECT_EQ(seats[0].name.rfind("你：", 0), 0u) << seats[0].name;
  EXPECT_NE(seats[0].description.find("碰 九万"), std::string::npos) << seats[0].description;
  EXPECT_NE(seats[0].description.find("打出：东风"), std::string::npos) << seats[0].description;
  // The claimed 9 characters never went into the left seat's pen.
  EXPECT_NE(seats[1].description.find("没有打出的牌"), std::string::npos) << seats[1].description;
}

}  // namespace
}  // namespace qimbo::testing
