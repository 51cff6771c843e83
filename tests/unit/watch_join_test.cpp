#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "commands/seating.h"
#include "state/table_state.h"
#include "unit/table_fixture.h"

namespace qimbo::testing {
namespace {

// Own seat 0 (bit 1); position 1 is seat bit 8, position 2 bit 4, position 3 bit 2.
constexpr int kSeatOfPosition[4] = {1, 8, 4, 2};
constexpr const char* kWatchAlice = "alice$key$127.0.0.1$9000$Room 1$7001";
constexpr int kFaceIds = 201;  // picture id of tile picture index 0

// One pair of a snapshot frame.
struct Pair {
  int kind, tile;
};

net::CommandFrame SnapshotFrame(int seat, int discards, int front, int tail, const std::vector<Pair>& pairs) {
  net::CommandFrame f = MakeFrame(40, seat, {0, front, 0, tail});
  f[7] = static_cast<std::uint8_t>(discards);
  for (std::size_t k = 0; k < pairs.size() && k < 24; ++k) {
    f[16 + 2 * k] = static_cast<std::uint8_t>(pairs[k].kind);
    f[17 + 2 * k] = static_cast<std::uint8_t>(pairs[k].tile);
  }
  return f;
}

std::vector<Pair> Meld(int kind, std::initializer_list<int> tiles) {
  std::vector<Pair> pairs;
  for (const int t : tiles) pairs.push_back({kind, t});
  return pairs;
}

std::vector<Pair> Join(std::initializer_list<std::vector<Pair>> parts) {
  std::vector<Pair> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class WatchJoin : public TableFixture {
 protected:
  // The profile of a seated player as the join sends it: its seat bit and its user number.
  static net::CommandFrame SeatedProfile(int seat, const std::string& account, const std::string& avatar,
                                         unsigned long long userId) {
    net::CommandFrame f = Profile(seat, account, "nick-" + account, 1, avatar);
    PutLe(f, 226, userId, 8);
    return f;
  }

  // A watcher started for alice (user 7001) joining: the join start, then the four seated profiles.
  void JoinAsWatcher(int dealerBit, std::array<int, 4> values) {
    Start(1024, 768, kWatchAlice);
    Dispatch(Frame(18, 0, {0, 0x17, 0, 1}));
    Dispatch(Frame(41, dealerBit, values));
    const char* names[4] = {"alice", "erin", "dave", "carol"};  // by seat number 0-3
    const char* avatars[4] = {"m3", "w3", "m1", "w1"};
    for (int s = 0; s < 4; ++s) Dispatch(SeatedProfile(1 << s, names[s], avatars[s], 7001 + s));
  }

  // Slots are indexed only where they must be: a test that walks the records checks that first.
  void ExpectRecordsInRange() {
    std::set<int> used;
    for (int p = 0; p < 4; ++p) {
      const model::PositionRecord& r = Pos(p);
      EXPECT_GE(r.handStart, 1) << p;
      EXPECT_LE(r.handStart + r.handCount, model::kSlotCount) << p;
      EXPECT_GE(r.handCount, 0) << p;
      EXPECT_LE(r.meldEnd, model::kSlotCount - 1) << p;
      EXPECT_LE(r.asideRedCount, 4);
      EXPECT_LE(r.asideSpecialCount, 4);
      for (int i = r.handStart; i < r.handStart + r.handCount && i < model::kSlotCount; ++i) {
        const int sprite = r.slots[static_cast<std::size_t>(i)].sprite;
        ASSERT_TRUE(model::ValidSprite(sprite)) << "position " << p << " slot " << i;
        EXPECT_TRUE(used.insert(sprite).second) << "sprite " << sprite << " in two hands";
      }
    }
    for (const auto& row : c().view.AsideSprites) {
      for (const int sprite : row) EXPECT_TRUE(sprite >= -1 && sprite < 136);
    }
  }
};

// ---- One seat's snapshot, as laid out at each table position ---------------------------------------------

// The snapshot's sizes by position: meld tiles and the standing concealed hand.
constexpr double kMeldW[4] = {45, 45, 34, 45}, kMeldH[4] = {56, 35, 40, 35};
constexpr double kHandW[4] = {48, 35, 36, 35}, kHandH[4] = {78, 66, 50, 66};

// The face of a tile in picture set p, and the standing back of the set.
int Face(int p, int tile) {
  const int suit = (tile >> 4) == 1 ? 0 : (tile >> 4) == 2 ? 1 : (tile >> 4) == 4 ? 2 : 3;
  return kFaceIds + 36 * p + 9 * suit + (tile & 0xF) - 1;
}
int StandingBack(int p) {
  return kFaceIds + 36 * p + 7;
}

// What one sprite of the snapshot must show.
struct Want {
  double x, y;
  int picture = 0;
};

class SeatAtPosition : public WatchJoin, public ::testing::WithParamInterface<int> {
 protected:
  // Joined with the dealer opposite (the wall broken at 28) and row B of kind `rowB`; the seat at position
  // p is described first, so its sprites are handed out from 28 on.
  void JoinAndDescribe(int rowB, const std::vector<Pair>& pairs) {
    JoinAsWatcher(4, {7, 7, rowB, 0x25});
    ASSERT_EQ(c().table.SpriteCursor, 28);
    Dispatch(SnapshotFrame(kSeatOfPosition[GetParam()], 0, 60, 135, pairs));
  }
  void ExpectSprite(int sprite, const Want& w, double width, double height) {
    SCOPED_TRACE("sprite " + std::to_string(sprite));
    const scene::Control& s = Sprite(sprite);
    EXPECT_TRUE(s.visible);
    EXPECT_DOUBLE_EQ(s.x, w.x);
    EXPECT_DOUBLE_EQ(s.y, w.y);
    EXPECT_DOUBLE_EQ(s.w, width);
    EXPECT_DOUBLE_EQ(s.h, height);
    EXPECT_EQ(s.picture, w.picture);
  }
};

// A pung of 三万 and the three dragons, then three concealed tiles: the red dragon goes to row A, the other
// five meld tiles take a slot each from meldEnd on (the pung's three marked as a pung), and the concealed
// tiles stand from handStart 9 on.
TEST_P(SeatAtPosition, PungAndDragonsAndThreeConcealedTiles) {
  const int p = GetParam();
  JoinAndDescribe(0x26, Join({Meld(0x20, {0x43, 0x15, 0x43, 0x16, 0x43, 0x17}),
                              Meld(0x10, {p == 0 ? 0x81 : 0, p == 0 ? 0x82 : 0, p == 0 ? 0x83 : 0})}));
  const model::PositionRecord& r = Pos(p);
  const int first = p == 0 ? 3 : 4;  // meldEnd before the snapshot
  EXPECT_EQ(r.meldEnd, first + 5);
  EXPECT_EQ(r.handStart, 9);
  EXPECT_EQ(r.handCount, 3);
  EXPECT_EQ(r.asideRedCount, 1);
  EXPECT_EQ(r.asideSpecialCount, 0);
  EXPECT_EQ(c().view.AsideSprites[static_cast<std::size_t>(p)][0], 28);

  const Want rowA[4] = {{19, 564, Face(0, 0x15)},
                        {153, 192, Face(1, 0x15)},
                        {842, 122, Face(2, 0x15)},
                        {942, 560, Face(3, 0x15)}};
  ExpectSprite(28, rowA[p], kMeldW[p], kMeldH[p]);

  const int melds[5] = {0x43, 0x43, 0x43, 0x16, 0x17};  // sorted: characters before honours
  const Want meldPlaces[4][5] = {
      {{62, 564}, {105, 564}, {148, 564}, {191, 564}, {234, 564}},
      {{143, 228}, {138, 246}, {133, 264}, {128, 282}, {123, 300}},
      {{774, 122}, {740, 122}, {706, 122}, {672, 122}, {638, 122}},
      {{932, 524}, {927, 506}, {922, 488}, {917, 470}, {912, 452}},
  };
  for (int j = 0; j < 5; ++j) {
    const model::TileSlot& slot = r.slots[static_cast<std::size_t>(first + j)];
    EXPECT_EQ(slot.sprite, 29 + j) << "meld tile " << j;
    EXPECT_EQ(slot.tile, melds[j]) << "meld tile " << j;
    EXPECT_EQ(slot.state, j < 3 ? model::kSlotPung : model::kSlotEmpty) << "meld tile " << j;
    Want w = meldPlaces[p][j];
    w.picture = Face(p, melds[j]);
    ExpectSprite(29 + j, w, kMeldW[p], kMeldH[p]);
  }

  const Want hand[4][3] = {
      {{451, 564}, {499, 564}, {547, 564}},
      {{108, 349.5}, {103, 367}, {98, 384.5}},
      {{518, 122}, {482, 122}, {446, 122}},
      {{902, 385}, {897, 367.5}, {892, 350}},
  };
  for (int i = 0; i < 3; ++i) {
    const model::TileSlot& slot = r.slots[static_cast<std::size_t>(9 + i)];
    EXPECT_EQ(slot.sprite, 34 + i) << "concealed tile " << i;
    EXPECT_EQ(slot.tile, p == 0 ? 0x81 + i : 0) << "concealed tile " << i;
    EXPECT_EQ(slot.state, model::kSlotEmpty) << "the snapshot leaves a concealed slot's state as it was";
    Want w = hand[p][i];
    w.picture = StandingBack(p);
    ExpectSprite(34 + i, w, kHandW[p], kHandH[p]);
  }
  EXPECT_FALSE(Sprite(37).visible) << "a sprite more than the seat holds was handed out";
}

// Four equal meld tiles, listed in any order among the concealed ones: all four marked as a pung, the fourth
// lying 17 pixels above the second, and one slot less in the meld area than in the hand's start.
TEST_P(SeatAtPosition, FourEqualMeldTilesLieAsAKong) {
  const int p = GetParam();
  JoinAndDescribe(0x26, {{0x21, 0x21}, {0x10, 0}, {0x20, 0x21}, {0x10, 0}, {0x2F, 0x21}, {0x28, 0x21}});
  const model::PositionRecord& r = Pos(p);
  const int first = p == 0 ? 3 : 4;
  EXPECT_EQ(r.meldEnd, first + 3);
  EXPECT_EQ(r.handStart, 8);
  EXPECT_EQ(r.handCount, 2);
  for (int k = 0; k < 4; ++k) {
    const model::TileSlot& slot = r.slots[static_cast<std::size_t>(first + k)];
    EXPECT_EQ(slot.state, model::kSlotPung) << "slot " << first + k;
    EXPECT_EQ(slot.tile, 0x21) << "slot " << first + k;
    EXPECT_EQ(slot.sprite, 28 + k) << "slot " << first + k;
    EXPECT_EQ(Sprite(28 + k).picture, Face(p, 0x21));
  }
  const scene::Control& second = Sprite(29);
  const scene::Control& fourth = Sprite(31);
  EXPECT_DOUBLE_EQ(fourth.x, second.x);
  EXPECT_DOUBLE_EQ(fourth.y, second.y - 17);
  EXPECT_DOUBLE_EQ(fourth.w, kMeldW[p]);
  for (const int n : {28, 29, 30}) EXPECT_GT(fourth.z, Sprite(n).z) << "the fourth tile lies on top";
  EXPECT_EQ(r.slots[8].sprite, 32);  // the concealed tiles follow
  EXPECT_EQ(r.slots[9].sprite, 33);
}

// Red dragons to row A, tiles of the row-B kind to row B, each stacked 18 pixels up per tile.
TEST_P(SeatAtPosition, SetAsideRowsStackAboveTheHandsStart) {
  const int p = GetParam();
  JoinAndDescribe(0x26, Meld(0x20, {0x15, 0x26, 0x15, 0x26}));
  const model::PositionRecord& r = Pos(p);
  EXPECT_EQ(r.asideRedCount, 2);
  EXPECT_EQ(r.asideSpecialCount, 2);
  EXPECT_EQ(r.meldEnd, p == 0 ? 3 : 4) << "nothing was left for the meld area";
  EXPECT_EQ(r.handStart, 4);
  const auto& aside = c().view.AsideSprites[static_cast<std::size_t>(p)];
  EXPECT_EQ(aside[0], 28);
  EXPECT_EQ(aside[1], 30);
  EXPECT_EQ(aside[4], 29);
  EXPECT_EQ(aside[5], 31);
  const Want rowA[4][2] = {
      {{19, 564}, {19, 546}}, {{153, 192}, {153, 174}}, {{842, 122}, {842, 104}}, {{942, 560}, {942, 542}}};
  const Want rowB[4][2] = {
      {{62, 564}, {62, 546}}, {{148, 210}, {148, 192}}, {{808, 122}, {808, 104}}, {{937, 542}, {937, 524}}};
  for (int k = 0; k < 2; ++k) {
    Want a = rowA[p][k], b = rowB[p][k];
    a.picture = Face(p, 0x15);
    b.picture = Face(p, 0x26);
    ExpectSprite(aside[static_cast<std::size_t>(k)], a, kMeldW[p], kMeldH[p]);
    ExpectSprite(aside[static_cast<std::size_t>(4 + k)], b, kMeldW[p], kMeldH[p]);
  }
}

INSTANTIATE_TEST_SUITE_P(Positions, SeatAtPosition, ::testing::Values(0, 1, 2, 3),
                         [](const auto& info) { return "Position" + std::to_string(info.param); });

// The side seats' hands overlap their set-aside rows: the right seat's rows lie in front of its hand, the
// left seat's hand in front of its first tile of each row, the later tiles of its row B in front of the hand.
TEST_F(WatchJoin, SideSeatsStackTheirSetAsideRowsAndHands) {
  JoinAsWatcher(4, {7, 7, 0x26, 0x25});
  const std::vector<Pair> pairs = Join({Meld(0x20, {0x15, 0x26, 0x15, 0x26}), Meld(0x10, {0, 0, 0, 0})});
  Dispatch(SnapshotFrame(kSeatOfPosition[3], 0, 60, 135, pairs));
  Dispatch(SnapshotFrame(kSeatOfPosition[1], 0, 60, 135, pairs));
  const auto z = [&](int p, std::size_t entry) { return Sprite(c().view.AsideSprites[p][entry]).z; };
  const auto handZ = [&](int p) {
    std::vector<int> zs;
    const model::PositionRecord& r = Pos(p);
    for (int i = r.handStart; i < r.handStart + r.handCount; ++i)
      zs.push_back(Sprite(r.slots[static_cast<std::size_t>(i)].sprite).z);
    return zs;
  };
  ASSERT_EQ(handZ(3).size(), 4u);
  for (const int hz : handZ(3)) {
    for (const std::size_t e : {0u, 1u, 4u, 5u}) EXPECT_GT(z(3, e), hz) << "right seat, aside entry " << e;
  }
  const std::vector<int> left = handZ(1);
  ASSERT_EQ(left.size(), 4u);
  for (std::size_t i = 1; i < left.size(); ++i) EXPECT_GT(left[i], left[i - 1]) << "left hand in slot order";
  for (const int hz : left) {
    EXPECT_LT(z(1, 0), hz);
    EXPECT_LT(z(1, 4), hz);
    EXPECT_GT(z(1, 5), hz);
  }
}

// With row B of the red dragon's kind, every red dragon goes to row A and row B stays empty.
TEST_F(WatchJoin, RowBOfTheRedDragonsKindStaysEmpty) {
  JoinAsWatcher(4, {7, 7, 0x15, 0x25});
  Dispatch(SnapshotFrame(1, 0, 60, 135, Meld(0x20, {0x15, 0x81, 0x15, 0x15})));
  const model::PositionRecord& r = Pos(0);
  EXPECT_EQ(r.asideRedCount, 3);
  EXPECT_EQ(r.asideSpecialCount, 0);
  EXPECT_EQ(r.meldEnd, 4);
  EXPECT_EQ(r.slots[3].tile, 0x81);
  EXPECT_DOUBLE_EQ(Sprite(c().view.AsideSprites[0][2]).y, 564 - 36);
}

TEST(SortMeldTiles, DotsCharactersBambooHonoursEachInRisingRank) {
  std::vector<int> tiles = {0x17, 0x21, 0x89, 0x43, 0x11, 0x81, 0x29, 0x41, 0x15};
  commands::SortMeldTiles(tiles, 8);
  EXPECT_EQ(tiles, (std::vector<int>{0x81, 0x89, 0x41, 0x43, 0x21, 0x29, 0x11, 0x17, 0x15}))
      << "only the first n tiles are sorted";
}

// ---- The wall and the discards after the fourth snapshot ------------------------------------------------

struct FrontCase {
  const char* name;
  int front;         // the front count the frames give
  int discardsLaid;  // of the own seat's two
  bool nextStands;   // the sprite the next draw takes stands in the wall
};

void PrintTo(const FrontCase& c, std::ostream* os) {
  *os << c.name;
}

class FrontCount : public WatchJoin, public ::testing::WithParamInterface<FrontCase> {};

// The own seat holds three concealed tiles (sprites 28-30) and has made two discards. One sprite is passed
// over before the discards; they are laid face down into the pen until the sprites handed out pass the
// front count. The wall stands from the front count on, and the next draw comes from there.
TEST_P(FrontCount, DiscardsAreLaidUntilTheFrontCountAndTheWallStandsBehindIt) {
  const FrontCase& fc = GetParam();
  JoinAsWatcher(4, {7, 7, 0x26, 0x25});
  Dispatch(SnapshotFrame(1, 2, fc.front, 135, Meld(0x10, {0x81, 0x82, 0x83})));
  for (int s : {2, 4, 8}) Dispatch(SnapshotFrame(s, 0, fc.front, 135, {}));
  EXPECT_EQ(c().view.SnapshotDone, -1);
  EXPECT_FALSE(Sprite(31).visible) << "the sprite passed over";
  const double penX[2] = {358, 394};
  for (int k = 0; k < 2; ++k) {
    const scene::Control& s = Sprite(32 + k);
    if (k >= fc.discardsLaid) {
      EXPECT_NE(s.y, 438) << "discard " << k << " laid past the front count";
      continue;
    }
    EXPECT_TRUE(s.visible);
    EXPECT_DOUBLE_EQ(s.x, penX[k]);
    EXPECT_DOUBLE_EQ(s.y, 438);
    EXPECT_DOUBLE_EQ(s.w, 36);
    EXPECT_DOUBLE_EQ(s.h, 50);
    EXPECT_EQ(s.picture, kFaceIds + 8) << "a rebuilt discard lies face down";
  }
  EXPECT_EQ(c().game.SnapshotTaken, 4 + fc.discardsLaid);
  EXPECT_EQ(c().table.SpriteCursor, 28 + fc.front);
  if (!fc.nextStands) return;  // a front count short of the tiles taken: the next draw is a pen's tile
  const scene::Control& next = Sprite(28 + fc.front);
  EXPECT_TRUE(next.visible);
  EXPECT_EQ(next.picture, kFaceIds + 36 * ((28 + fc.front) / 34) + 8) << "the next draw stands in the wall";
  EXPECT_TRUE(Sprite(135).visible) << "the wall stands from there to its back end";
}

INSTANTIATE_TEST_SUITE_P(Counts, FrontCount,
                         ::testing::Values(FrontCase{"CoversEveryTileTaken", 6, 2, true},
                                           FrontCase{"OneShort", 5, 2, false},
                                           FrontCase{"TwoShort", 4, 1, false}),
                         [](const auto& info) { return info.param.name; });

// ---- The wall's back end after a join: no indicator slot is known -------------------------------------

// The dealer sits on the left and throws 7 and 12: the wall is broken at 4, the back end starts at 2. The
// watcher joined after the hand's command 14, so no wall slot is known to hold the indicator; draws from
// the back end run 2, 3, then the stack before (0, 1), and sprite 0 is a tile like any other.
TEST_F(WatchJoin, BackEndWalksPlainlyWhenTheIndicatorSlotIsUnknown) {
  JoinAsWatcher(8, {7, 12, 0x26, 0x25});
  ASSERT_EQ(c().table.SpriteCursor, 4);
  ASSERT_EQ(c().table.ReplacementCursor, 2);
  for (int s = 0; s < 4; ++s) Dispatch(SnapshotFrame(1 << s, 0, 1, 135, {}));
  ASSERT_EQ(c().table.ReplacementCursor, 2);
  const int top = kSeatOfPosition[2];
  const int drawn[] = {2, 3, 0, 1, 134};
  for (int k = 0; k < 5; ++k) {
    c().table.FrontDraw = 0;  // as after a kong
    Dispatch(Frame(5, top, {0, 0, 0, 0}));
    const model::PositionRecord& r = Pos(2);
    const model::TileSlot& slot = r.slots[static_cast<std::size_t>(r.handStart + r.handCount - 1)];
    EXPECT_EQ(slot.sprite, drawn[k]) << "draw " << k;
    EXPECT_EQ(Sprite(drawn[k]).picture, StandingBack(2)) << "draw " << k;
  }
  EXPECT_EQ(c().table.IndicatorLifted, 0) << "no indicator rides on the back end";
}

// ---- The join start and the rebuilt seats ---------------------------------------------------------------

TEST_F(WatchJoin, StartLocksTheMainButtonsAndShowsTheDealer) {
  Start(1024, 768, kWatchAlice);
  Dispatch(Frame(41, 0x44, {7, 5, 0x26, 0x25}));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(c().view.ButtonLocked[static_cast<std::size_t>(i)], -1);
    EXPECT_FALSE(c().scene.At("AnNiu", i).enabled);
    EXPECT_EQ(c().scene.At("AnNiu", i).picture,
              c().pictures.ButtonPictures[static_cast<std::size_t>(2 * i + 1)]);
  }
  EXPECT_EQ(c().scene.At("Zhuang").text, "北");  // seat 2
  EXPECT_TRUE(c().scene.At("Zhuang").visible);
  EXPECT_TRUE(c().scene.At("Host").visible);
  EXPECT_GT(c().scene.At("Zhuang").z, c().scene.At("Host").z);
  EXPECT_EQ(c().game.DealerSeat, 4);
  EXPECT_EQ(c().table.RepaintAll, 0x26);
  EXPECT_EQ(c().table.IndicatorTile, 0x25);
}

TEST_F(WatchJoin, FourthProfileSeatsEveryoneAroundTheWatchedPlayer) {
  Start(1024, 768, "bob$key$127.0.0.1$9000$Room 1$7003");
  Dispatch(Frame(41, 1, {7, 5, 0, 0}));
  const char* names[4] = {"alice", "erin", "dave", "carol"};
  const char* avatars[4] = {"m3", "w3", "m1", "w1"};
  for (int s = 0; s < 4; ++s) Dispatch(SeatedProfile(1 << s, names[s], avatars[s], 7001 + s));
  // Watching user 7003 (seat 2): seat 1 is on the left, seat 0 opposite, seat 3 on the right.
  EXPECT_EQ(Pos(0).Seat, 4);
  EXPECT_EQ(Pos(0).accountName, "dave");
  EXPECT_EQ(Pos(1).accountName, "erin");
  EXPECT_EQ(Pos(2).accountName, "alice");
  EXPECT_EQ(Pos(3).accountName, "carol");
  EXPECT_EQ(c().table.profiles[2].userId, 7001);
  EXPECT_EQ(c().scene.At("Nid", 2).text, "[] nick-alice");
  // The dealer (seat 0) sits opposite: the first throw of 7 counts round to the own side, 12 stacks in.
  EXPECT_EQ(Pos(2).isDealer, -1);
  EXPECT_EQ(c().table.SpriteCursor, 24);
  EXPECT_EQ(c().table.ReplacementCursor, 22);
  // The rebuilt panels count the second avatar set from five: "w3" is avatar 7 (the profile panel of a
  // player's table would give 12).
  EXPECT_EQ(c().game.avatarOf[1], 7);
  EXPECT_EQ(c().game.avatarOf[0], 0);
}

TEST_F(WatchJoin, UnknownWatchedUserLeavesTheSeatsAsTheyWere) {
  Start(1024, 768, "bob$key$127.0.0.1$9000$Room 1$999");
  Dispatch(Frame(41, 1, {7, 5, 0, 0}));
  for (int s = 0; s < 4; ++s) {
    std::string name(1, 'p');
    name += std::to_string(s);
    Dispatch(SeatedProfile(1 << s, name, "m1", 7001 + s));
  }
  for (int p = 0; p < 4; ++p) EXPECT_EQ(Pos(p).Seat, 0) << p;
  EXPECT_EQ(c().table.profiles[0].userId, 999);
}

// ---- The wall's back end --------------------------------------------------------------------------------

struct TailCase {
  const char* name;
  int tail;
  int cursor;  // the back end after the snapshot (the wall was broken at 28, back end 26)
  int shown;   // a sprite that stands in the wall
  int hidden;  // a sprite gone from it, -1 none
};

void PrintTo(const TailCase& c, std::ostream* os) {
  *os << c.name;
}

class TailCount : public WatchJoin, public ::testing::WithParamInterface<TailCase> {};

TEST_P(TailCount, PutsTheBackEndWhereTheReplacementsLeftIt) {
  const TailCase& tc = GetParam();
  JoinAsWatcher(4, {7, 7, 0, 0});  // dealer opposite alice: broken at 28
  ASSERT_EQ(c().table.ReplacementCursor, 26);
  for (int s = 0; s < 4; ++s) Dispatch(SnapshotFrame(1 << s, 0, 0, tc.tail, {}));
  EXPECT_EQ(c().table.ReplacementCursor, tc.cursor);
  EXPECT_TRUE(Sprite(tc.shown).visible);
  EXPECT_EQ(Sprite(tc.shown).picture, kFaceIds + 8);  // face down, as the bottom wall shows it
  if (tc.hidden >= 0) {
    EXPECT_FALSE(Sprite(tc.hidden).visible);
  }
}

INSTANTIATE_TEST_SUITE_P(Tails, TailCount,
                         ::testing::Values(TailCase{"NoReplacementYet", 135, 26, 27, -1},
                                           TailCase{"OneReplacement", 134, 27, 27, 26},
                                           TailCase{"TwoReplacements", 133, 24, 25, 26},
                                           TailCase{"TailZero", 0, 29, 29, 28},
                                           TailCase{"TailOne", 1, 28, 29, 27}),
                         [](const auto& info) { return info.param.name; });

// ---- Bad snapshots ---------------------------------------------------------------------------------------

struct BadCase {
  const char* name;
  std::vector<net::CommandFrame> frames;
  bool joined;  // the join start and the profiles came first
};

void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<net::CommandFrame> FourSeats(int front, int tail, const std::vector<Pair>& pairs,
                                         int discards = 0) {
  std::vector<net::CommandFrame> frames;
  for (int s = 0; s < 4; ++s) frames.push_back(SnapshotFrame(1 << s, discards, front, tail, pairs));
  return frames;
}

std::vector<Pair> Repeat(Pair pair, int n) {
  return std::vector<Pair>(static_cast<std::size_t>(n), pair);
}

class BadSnapshot : public WatchJoin, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadSnapshot, WritesNothingOutOfRange) {
  const BadCase& bc = GetParam();
  if (bc.joined) {
    JoinAsWatcher(4, {7, 7, 0x15, 0x25});
  } else {
    Start(1024, 768, kWatchAlice);
  }
  for (const net::CommandFrame& f : bc.frames) Dispatch(f);
  ExpectRecordsInRange();
  EXPECT_LE(c().game.SnapshotTaken, 136);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, BadSnapshot,
    ::testing::Values(
        BadCase{"SeatsThatAreNotOneBit",
                {SnapshotFrame(0, 3, 60, 130, Repeat({0x10, 0}, 13)),
                 SnapshotFrame(3, 3, 60, 130, Repeat({0x10, 0}, 13)),
                 SnapshotFrame(0x0F, 3, 60, 130, Repeat({0x10, 0}, 13))},
                true},
        BadCase{"TwentyFourConcealedTiles", FourSeats(100, 135, Repeat({0x10, 0x81}, 24)), true},
        BadCase{"EightPungs", FourSeats(136, 135, Repeat({0x23, 0x43}, 24)), true},
        BadCase{"SixKongs", FourSeats(136, 135, Repeat({0x24, 0x82}, 24)), true},
        BadCase{"AddedKongsWithoutRoom", FourSeats(255, 0, Repeat({0x26, 0x11}, 24), 255), true},
        BadCase{"SetAsideRowsOverflow", FourSeats(136, 135, Repeat({0x20, 0x15}, 24)), true},
        BadCase{"TilesOutOfRange",
                FourSeats(80, 135,
                          {{0x20, 0x00},
                           {0x2F, 0xFF},
                           {0x23, 0x18},
                           {0x22, 0x9A},
                           {0x21, 0x8A},
                           {0x10, 0xFF},
                           {0x10, 0x00},
                           {0xF0, 0x81},
                           {0x00, 0x81},
                           {0x2A, 0x0F},
                           {0x2E, 0xF1}}),
                true},
        BadCase{"WallCountsBeyondTheWall", FourSeats(255, 255, Repeat({0x10, 0}, 14), 200), true},
        BadCase{"SnapshotBeforeSeating",
                FourSeats(60, 130, Join({Meld(0x23, {0x43, 0x43, 0x43}), Repeat({0x10, 0}, 10)}), 4), false}),
    [](const auto& info) { return info.param.name; });

TEST_F(WatchJoin, SeatThatIsNotOneBitDoesNotCountTowardsTheFour) {
  JoinAsWatcher(4, {7, 7, 0, 0});
  for (int s = 0; s < 3; ++s) Dispatch(SnapshotFrame(1 << s, 0, 0, 135, {}));
  Dispatch(SnapshotFrame(6, 0, 0, 135, {}));
  EXPECT_EQ(c().view.SnapshotDone, 0);
  Dispatch(SnapshotFrame(8, 0, 0, 135, {}));
  EXPECT_EQ(c().view.SnapshotDone, -1);
}

}  // namespace
}  // namespace qimbo::testing
