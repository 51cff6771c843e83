#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "results/result_frames.h"
#include "table/sprites.h"
#include "unit/table_fixture.h"

namespace qimbo::testing {
namespace {

// Own seat 0 (bit 1); position 1 is seat bit 8, position 2 bit 4, position 3 bit 2.
constexpr int kSeatOfPosition[4] = {1, 8, 4, 2};

struct AmountCase {
  const char* name;
  std::array<std::uint8_t, 8> bytes;
  int kind;
  std::int32_t score;
};

class HandAmounts : public ::testing::TestWithParam<AmountCase> {};

TEST_P(HandAmounts, ReadTwosComplementAndTurnTheSignForKindZero) {
  net::CommandFrame f{};
  for (std::size_t i = 0; i < 8; ++i) f[16 + i] = GetParam().bytes[i];
  EXPECT_EQ(results::HandAmount(f, GetParam().kind), GetParam().score);
}

constexpr std::array<std::uint8_t, 8> kThousand{0xE8, 0x03, 0, 0, 0, 0, 0, 0};
constexpr std::array<std::uint8_t, 8> kMinusThousand{0x18, 0xFC, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr std::array<std::uint8_t, 8> kHuge{0, 0, 0, 0, 0x01, 0, 0, 0};          // 2^32
constexpr std::array<std::uint8_t, 8> kMostNegative{0, 0, 0, 0, 0, 0, 0, 0x80};  // -2^63

INSTANTIATE_TEST_SUITE_P(
    HandResult, HandAmounts,
    ::testing::Values(AmountCase{"WinnerGetsItAsSent", kThousand, 1, 1000},
                      AmountCase{"KindZeroTurnsTheSign", kThousand, 0, -1000},
                      AmountCase{"NegativeAmountAsSent", kMinusThousand, 2, -1000},
                      AmountCase{"KindZeroTurnsANegativeAmount", kMinusThousand, 0, 1000},
                      AmountCase{"BeyondThirtyTwoBitsHeldAtTheEdge", kHuge, 1, 2147483647},
                      AmountCase{"MostNegativeTurnedStaysInRange", kMostNegative, 0, 2147483647}),
    [](const auto& info) { return std::string(info.param.name); });

class HandEnd : public TableFixture {
 protected:
  void SetUp() override {
    Start();
    SeatTable(0);
    StartHand(kSeatOfPosition[2]);
    Dispatch(Frame(14, 0, {1, 1, 0x85, 0x84}));
    std::vector<int> own;
    for (int k = 0; k < 12; ++k) own.push_back(0x41 + k % 9);
    Dispatch(Deal(12, own));
  }

  static net::CommandFrame Result(int seat, int kind, long long amount) {
    net::CommandFrame f = Frame(9, seat, {0, kind, 0, 0});
    PutLe(f, 16, static_cast<unsigned long long>(amount), 8);
    return f;
  }
  static net::CommandFrame Detail(int seat, int stake = 10) {
    net::CommandFrame f = Frame(17, seat, {stake >> 8, stake & 0xFF, 0, 1});
    return f;
  }
  void AllResults() {
    for (int p = 0; p < 4; ++p) Dispatch(Result(kSeatOfPosition[p], p == 1 ? 1 : 0, 100));
  }

  results::ResultState& R() { return c().results; }
  bool SheetShown() {
    const scene::Control* board = c().scene.Find("Score", -1, "Score");
    return board != nullptr && board->visible;
  }
};

TEST_F(HandEnd, ResultEndsTheHandAndCreditsTheSeatsPosition) {
  ASSERT_TRUE(c().shell.InGame);
  c().game.WealthValue = 5;
  net::CommandFrame f = Result(kSeatOfPosition[2], 1, 1000);
  f[25] = 1;
  f[26] = 40;
  PutText(f, 27, "lucky");
  Dispatch(f);
  EXPECT_EQ(Pos(2).handScore, 1000);
  EXPECT_EQ(R().CapReached[2], 1);
  EXPECT_EQ(R().WinnerPercent, 40);
  EXPECT_EQ(R().WinnerNote.substr(0, 5), "lucky");
  EXPECT_TRUE(c().shell.InGame);  // the game lasts until the sheet is up
  EXPECT_FALSE(c().game.HandInProgress);
  EXPECT_TRUE(c().game.resultShown);
  EXPECT_TRUE(c().link.deferPlayerLeft);
  EXPECT_TRUE(c().link.heldA.hold);
  EXPECT_TRUE(c().link.heldB.hold);

  c().game.WealthValue = 0;  // without the wealth multiplier there is no cap to keep
  net::CommandFrame loser = Result(kSeatOfPosition[3], 0, 300);
  loser[25] = 1;
  PutText(loser, 27, "other");
  Dispatch(loser);
  EXPECT_EQ(Pos(3).handScore, -300);
  EXPECT_EQ(R().CapReached[3], 0);
  EXPECT_EQ(R().WinnerNote.substr(0, 5), "lucky");  // only the winner's frame carries the note
}

TEST_F(HandEnd, ResultForNoSingleSeatCreditsNobody) {
  for (int seat : {0, 3, 12, 15}) {
    net::CommandFrame f = Result(seat, 1, 500);
    f[26] = 99;
    Dispatch(f);
  }
  for (int p = 0; p < 4; ++p) EXPECT_EQ(Pos(p).handScore, 0) << p;
  EXPECT_EQ(R().WinnerPercent, 0);
  EXPECT_TRUE(R().WinnerNote.empty());
  EXPECT_TRUE(c().game.resultShown);  // still the end of the hand
  EXPECT_FALSE(c().game.HandInProgress);
}

TEST_F(HandEnd, WinnerNoteKeepsZeroBytesAndEndsWithItsField) {
  net::CommandFrame f = Result(1, 1, 0);
  f[27] = 0xC4;
  f[28] = 0xE3;
  f[29] = 0;
  f[30] = 'A';
  Dispatch(f);
  EXPECT_EQ(R().WinnerNote.substr(0, 5), std::string("你\0A", 5));

  // A double-byte character starting at byte 46 takes 47 with it; nothing past 47 is read.
  f.fill(0);
  f = Result(1, 1, 0);
  for (std::size_t i = 27; i < 46; ++i) f[i] = 'x';
  f[46] = 0xC4;
  f[47] = 0xE3;
  f[48] = 'Z';
  Dispatch(f);
  EXPECT_EQ(R().WinnerNote, std::string(19, 'x') + "你");

  // One ending at byte 46 leaves 47 out.
  f = Result(1, 1, 0);
  for (std::size_t i = 27; i < 45; ++i) f[i] = 'x';
  f[45] = 0xC4;
  f[46] = 0xE3;
  f[47] = 'Z';
  Dispatch(f);
  EXPECT_EQ(R().WinnerNote, std::string(18, 'x') + "你");
}

TEST_F(HandEnd, DetailFillsTheSeatsColumn) {
  AllResults();
  net::CommandFrame f = Frame(17, kSeatOfPosition[3], {-1, 0x38, 7, 2});
  f[16] = 11;
  f[66] = 200;
  f[67] = 99;  // past the detail
  Dispatch(f);
  EXPECT_EQ(R().ScoreTable[0][3], -200);
  EXPECT_EQ(R().ScoreTable[1][3], 2);
  EXPECT_EQ(R().ScoreTable[2][3], 11);
  EXPECT_EQ(R().ScoreTable[52][3], 200);
  for (int p : {0, 1, 2}) EXPECT_EQ(R().ScoreTable[0][static_cast<std::size_t>(p)], 0);

  // A stake beyond the protocol's range wraps into 16 bits instead of spilling.
  Dispatch(Frame(17, kSeatOfPosition[1], {0x7FFF, 0x7FFF, 0, 0}));
  EXPECT_GE(R().ScoreTable[0][1], -32768);
  EXPECT_LE(R().ScoreTable[0][1], 32767);
}

TEST_F(HandEnd, FourthDetailShowsTheSheetAtOnce) {
  AllResults();
  for (int p = 0; p < 3; ++p) Dispatch(Detail(kSeatOfPosition[p]));
  EXPECT_FALSE(SheetShown());
  EXPECT_EQ(R().ScoreFramesSeen, 3);
  Dispatch(Detail(kSeatOfPosition[3]));
  EXPECT_TRUE(SheetShown());
  EXPECT_FALSE(R().SettlementPending);  // shown within the same dispatch: nothing left due
  EXPECT_EQ(R().ScoreFramesSeen, 0);
}

TEST_F(HandEnd, WithTheItemComponentItsOwnEndOfHandShowsFirst) {
  FakeItemPlugin plugin;
  c().items.plugin = &plugin;
  AllResults();
  for (int p = 0; p < 4; ++p) Dispatch(Detail(kSeatOfPosition[p]));
  EXPECT_EQ(plugin.showEnds, 1);
  EXPECT_TRUE(R().SettlementPending);
  EXPECT_FALSE(SheetShown());
  c().items.plugin = nullptr;
}

// With the item component the sheet waits for its own end of the hand; the heartbeat brings the sheet once
// the component has given its results, at once when it has none or has gone, and asks again while it is
// not ready. The sheet is the component's cue to go on (InitShowNext(false)).
struct ItemEndCase {
  const char* name;
  bool scoresComing;         // command 46 told of item results
  std::vector<int> answers;  // GetScoreInfo's answers in turn
  bool componentGone;        // shut down while the sheet was due
  int asksUntilSheet;        // the sheet comes with the answer 1, not before
};

void PrintTo(const ItemEndCase& c, std::ostream* os) {
  *os << c.name;
}

class ItemEndOfHand : public HandEnd, public ::testing::WithParamInterface<ItemEndCase> {};

TEST_P(ItemEndOfHand, SheetFollowsTheComponentsDisplay) {
  const ItemEndCase& t = GetParam();
  FakeItemPlugin plugin;
  plugin.scoreAnswers = t.answers;
  plugin.scoreInfo.lines = {"", "宝箱00000255", "", ""};
  plugin.scoreInfo.coins = {0, 100, 0, 0};
  c().items.plugin = &plugin;
  AllResults();
  if (t.scoresComing) Dispatch(Frame(46, 0));
  for (int p = 0; p < 4; ++p) Dispatch(Detail(kSeatOfPosition[p]));
  ASSERT_TRUE(R().SettlementPending);
  if (t.componentGone) c().items.plugin = nullptr;
  for (int beat = 0; beat < 10 && !SheetShown(); ++beat) fake.clock.Advance(50);
  EXPECT_TRUE(SheetShown());
  EXPECT_FALSE(R().SettlementPending);
  EXPECT_FALSE(c().items.endDisplayRunning);
  const bool gotScores = t.scoresComing && !t.componentGone;
  // The details moved no coins: whatever position 1 won came from its items.
  EXPECT_EQ(c().scene.At("State", 5, "Score").lines.back(), gotScores ? "最终分：100金币" : "最终分：0金币");
  EXPECT_EQ(R().HandChange[1], gotScores ? 100 : 0);
  EXPECT_EQ(plugin.showNexts, t.componentGone ? std::vector<bool>{} : std::vector<bool>{false});
  EXPECT_EQ(plugin.scoreAsks, t.asksUntilSheet);
  // Nothing further is due: later heartbeats neither ask nor show again.
  fake.clock.Advance(200);
  EXPECT_EQ(plugin.scoreAsks, t.asksUntilSheet);
  EXPECT_EQ(plugin.showNexts.size(), t.componentGone ? 0u : 1u);
  c().items.plugin = nullptr;
}

INSTANTIATE_TEST_SUITE_P(HandEnd, ItemEndOfHand,
                         ::testing::Values(ItemEndCase{"ResultsReady", true, {1}, false, 1},
                                           ItemEndCase{"ResultsAfterTwoMoreAsks", true, {0, 2, 1}, false, 3},
                                           ItemEndCase{"NoItemResults", false, {0}, false, 0},
                                           ItemEndCase{"ComponentGone", true, {1}, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandEnd, DetailsOfAHandThatNeverEndedAreIgnored) {
  // No result came before them: they belong to no hand this table saw.
  for (int p = 0; p < 4; ++p) Dispatch(Detail(kSeatOfPosition[p], 77));
  EXPECT_FALSE(R().SettlementPending);
  EXPECT_EQ(R().ScoreFramesSeen, 0);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(R().ScoreTable[0][static_cast<std::size_t>(p)], 0);
}

TEST_F(HandEnd, DetailForNoSingleSeatIsNotCounted) {
  AllResults();
  for (int seat : {0, 3, 9, 15}) Dispatch(Detail(seat, 77));
  EXPECT_EQ(R().ScoreFramesSeen, 0);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(R().ScoreTable[0][static_cast<std::size_t>(p)], 0);
}

TEST_F(HandEnd, AnUnfinishedHandsDetailsDoNotCountTowardsTheNext) {
  AllResults();
  Dispatch(Detail(kSeatOfPosition[0]));
  Dispatch(Detail(kSeatOfPosition[1]));
  AllResults();  // the next hand's results
  for (int p = 0; p < 2; ++p) Dispatch(Detail(kSeatOfPosition[p]));
  EXPECT_FALSE(SheetShown());
  for (int p = 2; p < 4; ++p) Dispatch(Detail(kSeatOfPosition[p]));
  EXPECT_TRUE(SheetShown());
}

class HallBetweenHands : public HandEnd {
 protected:
  void FromHall(std::uint32_t message) { fake.hall.handler(message, 0, 0); }
};

// The results and the sheet's wait (the item component's own display among it) still belong to the game:
// the hall hears "in a game" and its leave request is refused; once the sheet is up the player is between
// games and may be taken away.
TEST_F(HallBetweenHands, TheGameLastsUntilTheSettlementSheet) {
  FakeItemPlugin plugin;
  c().items.plugin = &plugin;
  AllResults();
  for (int p = 0; p < 4; ++p) Dispatch(Detail(kSeatOfPosition[p]));
  ASSERT_TRUE(c().items.endDisplayRunning);
  for (std::uint32_t message : {1125u, 771u}) {
    FromHall(message);
    EXPECT_EQ(fake.hall.posted.back().message, 1125u) << message;
  }
  EXPECT_TRUE(fake.socket.SentWithCommand(16).empty());
  c().items.plugin = nullptr;  // the component has gone: the heartbeat brings the sheet
  for (int beat = 0; beat < 10 && !SheetShown(); ++beat) fake.clock.Advance(50);
  ASSERT_TRUE(SheetShown());
  FromHall(1125);
  EXPECT_EQ(fake.hall.posted.back().message, 1024u);
  FromHall(771);
  EXPECT_EQ(fake.hall.posted.back().message, 1024u);
  EXPECT_EQ(fake.socket.SentWithCommand(16).size(), 1u);
}

// The reveal: positions 1-3 hold 13 hidden tiles each after one more draw.
class Reveal : public HandEnd {
 protected:
  void SetUp() override {
    HandEnd::SetUp();
    for (int p = 1; p < 4; ++p) Dispatch(Frame(5, kSeatOfPosition[p], {0, 0, 0, 0}));
    c().table.custom[2].handCount = 13;  // the dealer discarded his fourteenth
  }
  void Show(int p, std::array<int, 4> values) { Dispatch(Frame(15, kSeatOfPosition[p], values)); }
  int Picture(int set, int tile) {
    return c().pictures.TilePictures[static_cast<std::size_t>(table::TilePictureIndex(set, tile))];
  }
  // Thirteen tiles for position p in four frames, each frame's values last first.
  void ShowWhole(int p, const std::vector<int>& tiles) {
    Show(p, {tiles[3], tiles[2], tiles[1], tiles[0]});
    Show(p, {tiles[7], tiles[6], tiles[5], tiles[4]});
    Show(p, {tiles[11], tiles[10], tiles[9], tiles[8]});
    Show(p, {0x19, 0x19, 0x19, tiles[12]});  // the rest of the last frame is beyond the hand
  }
  std::vector<int> Column(int p) {
    std::vector<int> v;
    for (const auto& row : c().table.RevealedTiles) v.push_back(row[static_cast<std::size_t>(p - 1)]);
    return v;
  }
};

TEST_F(Reveal, FramesFillTheHandLastValueFirstAndStopAtItsCount) {
  ASSERT_EQ(Pos(1).handCount, 13);
  const int start = Pos(1).handStart;
  Show(1, {0x81, 0x82, 0x83, 0x84});
  EXPECT_EQ(Pos(1).handCount, 9);
  EXPECT_EQ(Column(1)[0], 0x84);
  EXPECT_EQ(Column(1)[3], 0x81);
  EXPECT_EQ(Pos(1).slots[static_cast<std::size_t>(start)].tile, 0x84);
  ShowWhole(1, {0x81, 0x82, 0x83, 0x84, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29});
  // With the first frame's four already in, two more frames and the last value of a third fill the hand; the
  // rest is ignored.
  EXPECT_EQ(Pos(1).handCount, 0);
  EXPECT_EQ(Column(1)[12], 0x25);
  EXPECT_EQ(Column(1)[13], 0);
}

TEST_F(Reveal, ZeroValuesAreNoTilesAndOtherSeatsAreUntouched) {
  Show(3, {0x81, 0, 0, 0});
  EXPECT_EQ(Pos(3).handCount, 12);
  EXPECT_EQ(Column(3)[0], 0x81);
  EXPECT_EQ(Column(3)[1], 0);
  EXPECT_EQ(Pos(1).handCount, 13);
  Dispatch(Frame(15, 5, {0x81, 0x81, 0x81, 0x81}));  // two seats at once: no one's
  Dispatch(Frame(15, 0, {0x81, 0x81, 0x81, 0x81}));
  for (int p = 1; p < 4; ++p) EXPECT_EQ(Column(p)[1], 0) << p;
}

TEST_F(Reveal, EveryHandOpensOnceAllAreKnownWithTheWinnersTileApart) {
  c().table.WinnerPosition = 2;
  Dispatch(Frame(2, kSeatOfPosition[3], {0, 0, 0, 0x45}));  // an earlier discard
  const std::vector<int> hand = {0x29, 0x28, 0x27, 0x26, 0x25, 0x24, 0x23,
                                 0x22, 0x21, 0x49, 0x48, 0x47, 0x46};
  ShowWhole(1, hand);
  ShowWhole(3, hand);
  const int ownSprite = Pos(0).slots[static_cast<std::size_t>(Pos(0).handStart)].sprite;
  const int ownTile = Pos(0).slots[static_cast<std::size_t>(Pos(0).handStart)].tile;
  EXPECT_NE(Sprite(ownSprite).picture, Picture(0, ownTile));  // position 2 still hidden: nothing opens

  // The winner drew his fourteenth: it stays apart and no discard moves.
  c().table.custom[2].handCount = 14;
  const scene::Control discardBefore = Sprite(c().table.LastDiscardSprite);
  std::vector<int> won = hand;
  won.push_back(0x11);
  Show(2, {won[3], won[2], won[1], won[0]});
  Show(2, {won[7], won[6], won[5], won[4]});
  Show(2, {won[11], won[10], won[9], won[8]});
  Show(2, {0, 0, won[13], won[12]});

  EXPECT_EQ(Sprite(ownSprite).picture, Picture(0, ownTile));  // the own hand in the small upright faces
  EXPECT_DOUBLE_EQ(Sprite(ownSprite).h, 60);
  const int start1 = Pos(1).handStart;
  EXPECT_EQ(Pos(1).slots[static_cast<std::size_t>(start1)].tile, 0x46);  // sorted: bamboo after characters
  EXPECT_EQ(Pos(1).slots[static_cast<std::size_t>(start1 + 12)].tile, 0x29);
  const int s1 = Pos(1).slots[static_cast<std::size_t>(start1)].sprite;
  EXPECT_EQ(Sprite(s1).picture, Picture(1, Pos(1).slots[static_cast<std::size_t>(start1)].tile));
  EXPECT_DOUBLE_EQ(Sprite(s1).w, 45);
  const int start2 = Pos(2).handStart;
  EXPECT_EQ(Pos(2).slots[static_cast<std::size_t>(start2 + 13)].tile, 0x11);  // the winning tile apart
  EXPECT_DOUBLE_EQ(Sprite(c().table.LastDiscardSprite).x, discardBefore.x);
}

TEST_F(Reveal, WinOnADiscardLaysTheDiscardAfterTheHand) {
  c().table.WinnerPosition = 2;
  const std::vector<int> hand = {0x29, 0x28, 0x27, 0x26, 0x25, 0x24, 0x23,
                                 0x22, 0x21, 0x49, 0x48, 0x47, 0x46};
  Dispatch(Frame(2, kSeatOfPosition[3], {0, 0, 0, 0x45}));  // the discard he wins on
  ShowWhole(1, hand);
  ShowWhole(3, hand);
  ShowWhole(2, hand);
  const int start2 = Pos(2).handStart;
  const int last = Pos(2).slots[static_cast<std::size_t>(start2 + 12)].sprite;
  const scene::Control& won = Sprite(c().table.LastDiscardSprite);
  EXPECT_EQ(won.picture, Picture(2, 0x45));
  EXPECT_DOUBLE_EQ(won.x, Sprite(last).x - 36);  // one tile further along the top row
  EXPECT_DOUBLE_EQ(won.y, Sprite(last).y);
}

}  // namespace
}  // namespace qimbo::testing
