#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "state/table_state.h"
#include "unit/table_fixture.h"

namespace qimbo::testing {
namespace {

// Own seat 0 (bit 1); position 1 is seat bit 8, position 2 bit 4, position 3 bit 2.
constexpr int kSeatOfPosition[4] = {1, 8, 4, 2};
constexpr const char* kWatchAlice = "alice$key$127.0.0.1$9000$Room 1$7001";
constexpr const char* kWatchAnyone = "alice$key$127.0.0.1$9000$Room 1";
constexpr int kFaceIds = 201;  // picture id of tile picture index 0

// How a sprite looks on the table, whatever its number.
using Look = std::tuple<bool, double, double, double, double, int>;

Look LookOf(const scene::Control& s) {
  if (!s.visible) return {false, 0, 0, 0, 0, 0};
  return {true, s.x, s.y, s.w, s.h, s.picture};
}

// One pair of a snapshot frame.
struct Pair {
  int kind, tile;
};

net::CommandFrame SnapshotFrame(int seat, int discards, int front, int tail, const std::vector<Pair>& pairs,
                                const std::vector<int>& pen = {}) {
  net::CommandFrame f = MakeFrame(40, seat, {0, front, 0, tail});
  f[7] = static_cast<std::uint8_t>(discards);
  for (std::size_t k = 0; k < pairs.size() && k < 24; ++k) {
    f[16 + 2 * k] = static_cast<std::uint8_t>(pairs[k].kind);
    f[17 + 2 * k] = static_cast<std::uint8_t>(pairs[k].tile);
  }
  for (std::size_t k = 0; k < pen.size() && k < 24; ++k) f[64 + k] = static_cast<std::uint8_t>(pen[k]);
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

  std::vector<Look> AllLooks() {
    std::vector<Look> looks;
    for (int n = 0; n < 136; ++n) looks.push_back(LookOf(Sprite(n)));
    std::sort(looks.begin(), looks.end());
    return looks;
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

// ---- A hand watched from its start, and the same hand joined in the middle
// ---------------------------------

// The hand: the dealer sits opposite (position 2) and throws 3 + 4, then 2 + 5, so the wall is broken at
// sprite 28 and the back end starts at 26. Every kind of meld is made: a pung (left), a chow (own seat), a
// kong with the discard (right), a concealed kong (top), the three dragons (left), the four winds (own seat)
// and a pung that becomes an added kong (top); each kong draws its replacement from the back end. The
// watcher joining sees none of these frames, only the table they left.
class WholeHand : public WatchJoin {
 protected:
  void Draw(int p, int tile = 0) { Dispatch(Frame(5, kSeatOfPosition[p], {0, 0, 0, tile})); }
  void Discard(int p, int tile) { Dispatch(Frame(2, kSeatOfPosition[p], {0, 0, 0, tile})); }
  void Claim(int p, int kind, std::array<int, 3> tiles) {
    Dispatch(Frame(7, kSeatOfPosition[p], {kind, tiles[0], tiles[1], tiles[2]}));
  }

  void PlayWholeHand() {
    Start(1024, 768, kWatchAnyone);
    SeatTable(0);
    StartHand(kSeatOfPosition[2]);
    std::vector<int> own = {0x81, 0x83, 0x84, 0x27, 0x28, 0x31, 0x11, 0x12, 0x13, 0x14, 0x41, 0x42};
    Dispatch(Deal(12, own));
    Draw(0, 0x43);
    for (int p : {1, 2, 3, 2}) Draw(p);
    Discard(2, 0x43);
    Claim(1, 8, {0x43, 0x43, 0x43});
    Discard(1, 0x29);
    Claim(0, 4, {0x27, 0x28, 0x29});
    Discard(0, 0x11);
    Claim(3, 16, {0x11, 0x11, 0x11});
    Draw(3);  // from the back end
    Discard(3, 0x45);
    Draw(2);
    Claim(2, 32, {0x82, 0x82, 0x82});
    Draw(2);
    Discard(2, 0x46);
    Draw(1);
    Claim(1, 32, {0x15, 0x16, 0x17});
    Draw(1);
    Discard(1, 0x47);
    Draw(0, 0x12);
    Claim(0, 32, {0x11, 0x12, 0x13});
    Draw(0, 0x86);
    Discard(0, 0x86);
    Draw(3);
    Discard(3, 0x48);
    Claim(2, 8, {0x48, 0x48, 0x48});
    Discard(2, 0x49);
    Draw(1);
    Discard(1, 0x21);
    Draw(0, 0x22);
    Discard(0, 0x22);
    Draw(3);
    Discard(3, 0x23);
    Draw(2);
    Claim(2, 64, {0, 0, 0x48});
    Draw(2);
    Discard(2, 0x24);
  }

  // What the server knows of the table the hand left, one frame per seat.
  std::vector<net::CommandFrame> Snapshot(int front, int tail, const std::vector<int>& ownConcealed) {
    const auto hidden = [](int n) { return std::vector<Pair>(static_cast<std::size_t>(n), Pair{0x10, 0}); };
    std::vector<Pair> own;
    for (const int t : ownConcealed) own.push_back({0x10, t});
    return {
        SnapshotFrame(kSeatOfPosition[0], 2, front, tail,
                      Join({Meld(0x22, {0x27, 0x28, 0x29}), Meld(0x25, {0x11, 0x12, 0x13, 0x14}), own}),
                      {0x86, 0x22}),
        SnapshotFrame(kSeatOfPosition[1], 2, front, tail,
                      Join({Meld(0x23, {0x43, 0x43, 0x43}), Meld(0x25, {0x15, 0x16, 0x17}), hidden(8)}),
                      {0x47, 0x21}),
        SnapshotFrame(
            kSeatOfPosition[2], 3, front, tail,
            Join({Meld(0x25, {0x82, 0x82, 0x82, 0x82}), Meld(0x26, {0x48, 0x48, 0x48, 0x48}), hidden(7)}),
            {0x46, 0x49, 0x24}),
        SnapshotFrame(kSeatOfPosition[3], 2, front, tail,
                      Join({Meld(0x24, {0x11, 0x11, 0x11, 0x11}), hidden(10)}), {0x45, 0x23}),
    };
  }
};

TEST_F(WholeHand, JoiningInTheMiddleLeavesTheTableAWatcherOfTheWholeHandSees) {
  PlayWholeHand();
  ASSERT_EQ(c().table.SpriteCursor, 28 + 61);  // 53 dealt, eight more drawn from the front
  ASSERT_EQ(c().table.ReplacementCursor, 23);  // five replacements: 26, 27, 24, 25, 22
  std::vector<int> ownConcealed;
  for (int i = Pos(0).handStart; i < Pos(0).handStart + Pos(0).handCount; ++i)
    ownConcealed.push_back(Pos(0).slots[static_cast<std::size_t>(i)].tile);
  const std::vector<Look> seen = AllLooks();
  const std::unique_ptr<Client> live =
      std::move(client);  // the whole-hand watcher stays beside the joining one

  JoinAsWatcher(kSeatOfPosition[2], {7, 7, 0x26, 0x25});
  for (const net::CommandFrame& f : Snapshot(61, 135 - 5, ownConcealed)) Dispatch(f);

  EXPECT_EQ(c().view.SnapshotDone, -1);
  EXPECT_EQ(c().table.SpriteCursor, live->table.SpriteCursor);
  EXPECT_EQ(c().table.ReplacementCursor, live->table.ReplacementCursor);
  EXPECT_EQ(c().game.SnapshotTaken, 61 + 5);
  for (int p = 0; p < 4; ++p) {
    SCOPED_TRACE("position " + std::to_string(p));
    const model::PositionRecord& want = live->table.custom[static_cast<std::size_t>(p)];
    const model::PositionRecord& got = Pos(p);
    EXPECT_EQ(got.Seat, want.Seat);
    EXPECT_EQ(got.isDealer, want.isDealer);
    EXPECT_EQ(got.handCount, want.handCount);
    EXPECT_EQ(got.handStart, want.handStart);
    EXPECT_EQ(got.meldEnd, want.meldEnd);
    EXPECT_EQ(got.discardX, want.discardX);
    EXPECT_EQ(got.discardY, want.discardY);
    // The melds made and the concealed run: each slot's kind, tile and the look of its sprite.
    const int firstMeld = p == 0 ? 1 : 2;
    std::vector<int> slots;
    for (int i = firstMeld; i <= want.meldEnd - 3; ++i) slots.push_back(i);
    for (int i = want.handStart; i < want.handStart + want.handCount; ++i) slots.push_back(i);
    for (const int i : slots) {
      const model::TileSlot& a = want.slots[static_cast<std::size_t>(i)];
      const model::TileSlot& b = got.slots[static_cast<std::size_t>(i)];
      EXPECT_EQ(b.state, a.state) << "slot " << i;
      EXPECT_EQ(b.tile, a.tile) << "slot " << i;
      ASSERT_TRUE(model::ValidSprite(a.sprite) && model::ValidSprite(b.sprite)) << "slot " << i;
      EXPECT_EQ(LookOf(Sprite(b.sprite)), LookOf(live->scene.At("MJ_Image", a.sprite))) << "slot " << i;
    }
  }
  EXPECT_EQ(c().view.RightDiscardCount, live->view.RightDiscardCount);
  // Every sprite: the wall that is left at its place face down, the kongs' fourth tiles, the pens' faces.
  EXPECT_EQ(AllLooks(), seen);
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
  for (int s = 0; s < 4; ++s) Dispatch(SeatedProfile(1 << s, "p" + std::to_string(s), "m1", 7001 + s));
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

TEST_F(WatchJoin, RedDragonsAndTheRowBKindWithoutAMeldKindAreSetAside) {
  JoinAsWatcher(4, {7, 7, 0x26, 0x25});
  Dispatch(SnapshotFrame(
      1, 0, 60, 135, {{0x20, 0x15}, {0x20, 0x26}, {0x20, 0x15}, {0x23, 0x44}, {0x23, 0x44}, {0x23, 0x44}}));
  for (int s : {2, 4, 8}) Dispatch(SnapshotFrame(s, 0, 60, 135, {}));
  const model::PositionRecord& r = Pos(0);
  EXPECT_EQ(r.asideRedCount, 2);
  EXPECT_EQ(r.asideSpecialCount, 1);
  const scene::Control& second = Sprite(c().view.AsideSprites[0][1]);
  EXPECT_DOUBLE_EQ(second.x, 19);
  EXPECT_DOUBLE_EQ(second.y, 564 - 18);
  EXPECT_EQ(second.picture, kFaceIds + 4);
  const scene::Control& rowB = Sprite(c().view.AsideSprites[0][4]);
  EXPECT_DOUBLE_EQ(rowB.x, 19 + 45 - 2);
  // The pung after them is still a meld in slots 1-3.
  EXPECT_EQ(r.meldEnd, 6);
  EXPECT_EQ(r.slots[1].state, model::kSlotPung);
  EXPECT_EQ(r.slots[3].tile, 0x44);
}

}  // namespace
}  // namespace qimbo::testing
