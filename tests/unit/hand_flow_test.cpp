/*
 * Plays hands of the table by dispatching command frames to the client and then reads back table
 * state, sprite geometry, voices and timers. HandFlow and the suites derived from it start from a
 * seated table with twelve own tiles dealt, so a test only adds draws (command 5), discards
 * (command 2) and turns (command 6). Order matters: a discard waits in the middle until a later
 * draw lays it, and some flags serve one draw only. WatchFlow repeats the deal in watch mode,
 * while DiscardPens skips the frames and calls the laying code directly on a client of its own.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <string>
#include <vector>

#include "support/param_names.h"
#include "table/discard_pen.h"
#include "unit/table_fixture.h"

namespace qimbo::testing {
namespace {

// Own seat 0 (bit 1); position 1 is seat bit 8, position 2 bit 4, position 3 bit 2.
constexpr int kSeatOfPosition[4] = {1, 8, 4, 2};

class HandFlow : public TableFixture {
 protected:
  void SetUp() override {
    Start();
    SeatTable(0);
    StartHand(kSeatOfPosition[dealer]);
    Dispatch(Frame(14, 0, {1, 1, 0x85, 0x84}));
    std::vector<int> own;
    // The remainder by 9 keeps the codes valid: k = 0 to 8 gives 0x41 to 0x49, and k = 9 to 11
    // starts again with 0x41 to 0x43. The hand is thus already in order, which the sorting checks
    // rely on.
    for (int k = 0; k < 12; ++k) own.push_back(0x41 + k % 9);
    Dispatch(Deal(12, own));
  }

  // The tile is the fourth value of the frame. It stays 0 for the other seats, whose draws are
  // hidden from this client.
  void Draw(int p, int tile = 0) { Dispatch(Frame(5, kSeatOfPosition[p], {0, 0, 0, tile})); }
  // The kind is the second value: 0 is a plain discard, 1 a stage declaration and 2 a blast. A
  // non-zero first value marks a chan discard.
  void Discard(int p, int tile, int kind = 0, int first = 0) {
    Dispatch(Frame(2, kSeatOfPosition[p], {first, kind, 0, tile}));
  }
  // The seconds travel in byte 100, well behind the four leading values, so they are written into
  // the finished frame.
  void Turn(int p, int flags, int seconds, int stage = 0, int blast = 0) {
    net::CommandFrame f = Frame(6, kSeatOfPosition[p], {flags, 0, stage, blast});
    f[100] = static_cast<std::uint8_t>(seconds);
    Dispatch(f);
  }
  // Needs at least one tile in the hand: with handCount 0 the index would point one slot before
  // handStart.
  int LastSprite(int p) {
    return Pos(p).slots[static_cast<std::size_t>(Pos(p).handStart + Pos(p).handCount - 1)].sprite;
  }
  std::string LastVoice() { return fake.sound.voices.empty() ? "" : fake.sound.voices.back().first; }

  // SetUp reads this before the test body runs, so assigning it inside a test comes too late to
  // change the dealer.
  int dealer = 2;
};

TEST_F(HandFlow, AnotherSeatsDiscardWaitsInTheMiddleUntilTheNextDraw) {
  Draw(3);
  const int sprite = LastSprite(3);
  Discard(3, 0x43);
  EXPECT_EQ(Pos(3).handCount, 12);
  EXPECT_EQ(c().table.LastDiscardSprite, sprite);
  EXPECT_EQ(c().table.LastDiscardTile, 0x43);
  // Pictures start at 201 with 36 to a seat's set, so set 3 begins 108 further on. Within a set
  // 0x43 lies at 18 + 2: 18 for the high digit 4, then the low digit less one.
  EXPECT_EQ(Sprite(sprite).picture, 201 + 108 + 18 + 2);  // the right seat's set
  EXPECT_DOUBLE_EQ(Sprite(sprite).x, (1024 - 35) / 2.0);  // centred by its hand size, then shrunk
  EXPECT_DOUBLE_EQ(Sprite(sprite).w, 48);

  // The fake clock moves during the dispatch itself, because laying the waiting discard takes at
  // least 400 ms before the draw is finished.
  const long long before = fake.clock.NowMs();
  Draw(2);
  EXPECT_GE(fake.clock.NowMs() - before, 400);
  EXPECT_DOUBLE_EQ(Sprite(sprite).x, 758);
  EXPECT_DOUBLE_EQ(Sprite(sprite).y, 438);
  EXPECT_EQ(c().loop.blinkPeriodsLeft, 3);
  // The right seat's pen grows upwards, so after one tile the next place is 18 pixels higher: 420.
  EXPECT_EQ(Pos(3).discardY, 438 - 18);
  EXPECT_EQ(c().view.RightDiscardCount, 1);

  Draw(1);  // a second draw with no discard between lays nothing twice
  EXPECT_EQ(Pos(3).discardY, 438 - 18);
  EXPECT_EQ(c().view.RightDiscardCount, 1);
}

TEST_F(HandFlow, OwnDiscardIsLaidOnlyByTheRightHandSeatsDraw) {
  // No click is simulated, so the two fields that a click would leave behind are set by hand.
  // Position 2's draw must leave the tile alone; position 3's lays it at the pen's first place.
  const int sprite = Pos(0).slots[4].sprite;  // as the click leaves it in the middle
  c().table.LastDiscardSprite = static_cast<std::int16_t>(sprite);
  c().table.LastDiscarderPosition = 0;
  Draw(2);
  EXPECT_NE(Sprite(sprite).x, 358);
  Draw(3);
  EXPECT_DOUBLE_EQ(Sprite(sprite).x, 358);
  EXPECT_DOUBLE_EQ(Sprite(sprite).y, 438);
}

TEST_F(HandFlow, DiscardTakenByAKongIsNeverLaid) {
  Draw(3);
  Discard(3, 0x43);
  const int sprite = c().table.LastDiscardSprite;
  const scene::Control before = Sprite(sprite);
  // These two settings stand for a kong having taken the discard. One draw uses them up:
  // afterwards DiscardClaimed is 0 and the following draw takes its sprite from SpriteCursor
  // again. Both cursors are read before the draw they are compared with, since a draw moves them.
  c().table.DiscardClaimed = -1;
  c().table.FrontDraw = 0;
  const int back = c().table.ReplacementCursor;
  Draw(2);
  EXPECT_DOUBLE_EQ(Sprite(sprite).x, before.x);
  EXPECT_EQ(c().table.DiscardClaimed, 0);
  EXPECT_EQ(LastSprite(2), back);  // the replacement comes from the back end
  const int front = c().table.SpriteCursor;
  Draw(1);
  EXPECT_EQ(LastSprite(1), front);  // and the next one from the front again
}

TEST_F(HandFlow, OpeningRevealThenPartialRepaintFromTheFifthDraw) {
  EXPECT_EQ(c().table.RepaintAll, -1);
  const long long before = fake.clock.NowMs();
  Draw(0, 0x82);  // the non-dealer's thirteenth tile
  EXPECT_GE(fake.clock.NowMs() - before, 1000);
  // The order is not numeric: 0x82 goes before 0x41, so the new tile takes the hand's first slot,
  // 4, and pushes the others up by one.
  EXPECT_EQ(Pos(0).slots[4].tile, 0x82);  // sorted: dots before characters
  EXPECT_EQ(Pos(0).slots[5].tile, 0x41);
  EXPECT_EQ(Sprite(Pos(0).slots[4].sprite).picture, 201 + 144 + 27 + 1);
  // These bring the count to four draws with the own one; the next Draw(2) is the fifth and
  // switches RepaintAll from -1 to 1.
  for (int p : {3, 2, 1}) Draw(p);
  EXPECT_EQ(c().table.RepaintAll, -1);
  Draw(2);
  EXPECT_EQ(c().table.RepaintAll, 1);
}

TEST_F(HandFlow, DealersFourteenthStandsApartAtAnotherSeat) {
  Draw(2);
  const int sprite = LastSprite(2);
  EXPECT_EQ(Pos(2).handCount, 13);
  Draw(2);
  const int fourteenth = LastSprite(2);
  // Slots run leftwards in steps of 36 from 842. The thirteenth tile is in slot 4 + 12 = 16, at
  // 266; the fourteenth in slot 17 would be at 230 and stands 10 further off, at 220.
  EXPECT_DOUBLE_EQ(Sprite(fourteenth).x, 842 - 36 * 17 - 10);
  EXPECT_DOUBLE_EQ(Sprite(sprite).x, 842 - 36 * 16);
}

// The side hands overlap by half a tile: each tile must lie on the right side of its neighbour or the row
// looks jagged. The left hand's later tiles lie in front, the right hand's behind, as a watcher sees them.
TEST_F(HandFlow, SideHandsAreStackedAsOneSlantedRow) {
  Draw(1);
  Draw(3);
  for (int p : {1, 3}) {
    // With thirteen tiles in slots 4 to 16, the loop stops at slot 15 so that slot + 1 is still a
    // tile of the hand.
    for (int slot = 4; slot < 4 + Pos(p).handCount - 1; ++slot) {
      const long long z = Sprite(Pos(p).slots[static_cast<std::size_t>(slot)].sprite).z;
      const long long next = Sprite(Pos(p).slots[static_cast<std::size_t>(slot + 1)].sprite).z;
      if (p == 1) {
        EXPECT_LT(z, next) << "left hand, slot " << slot;
      } else {
        EXPECT_GT(z, next) << "right hand, slot " << slot;
      }
    }
  }
}

TEST_F(HandFlow, DrawIntoAFullHandIsRefused) {
  // A further tile would need slot 19. The refusal must come before a sprite is taken, or the wall
  // would lose a tile; hence the check that the cursor stays put.
  Pos(1).handCount = 15;  // slots 4-18 in use
  const int cursor = c().table.SpriteCursor;
  Draw(1);
  EXPECT_EQ(Pos(1).handCount, 15);
  EXPECT_EQ(c().table.SpriteCursor, cursor);
}

struct VoiceCase {
  int tile;
  const char* code;
};

void PrintTo(const VoiceCase& c, std::ostream* os) {
  *os << "tile 0x" << std::hex << c.tile << std::dec;
}

class SpokenTiles : public HandFlow, public ::testing::WithParamInterface<VoiceCase> {};

// The high digits 4 and 8 change places in the recordings' names, so 0x43 is spoken by 83 and 0x85
// by 45, while 0x27 and 0x11 keep their digits. The last six characters compared are the two
// digits and ".wav".
TEST_P(SpokenTiles, ExchangeCharactersAndDotsInTheFileName) {
  Draw(1);
  Discard(1, GetParam().tile);
  const std::string& file = LastVoice();
  EXPECT_EQ(file.substr(file.size() - 6), std::string(GetParam().code) + ".wav");
  EXPECT_EQ(fake.sound.voices.back().second, 1);
}

INSTANTIATE_TEST_SUITE_P(Tiles, SpokenTiles,
                         ::testing::Values(VoiceCase{0x43, "83"}, VoiceCase{0x85, "45"},
                                           VoiceCase{0x27, "27"}, VoiceCase{0x11, "11"}),
                         [](const auto& info) { return "Tile" + std::string(info.param.code); });

TEST_F(HandFlow, ChanDiscardSpeaksItsLineAndShowsTheBubble) {
  Draw(1);
  Discard(1, 0x43, 0, 3);
  // The chan mark lasts only until the voice has used it, so position 1's entry is already back to
  // 0 here while the next entry still holds -1.
  EXPECT_EQ(c().table.FirstDiscardMark[0], 0);  // used by the voice
  EXPECT_EQ(c().table.FirstDiscardMark[1], -1);
  EXPECT_EQ(c().link.Msg[9], 0);
  EXPECT_EQ(LastVoice().substr(LastVoice().size() - 6), "37.wav");
  EXPECT_TRUE(c().scene.At("Speak", 3).visible);
  EXPECT_EQ(c().scene.At("Speak", 3).picture, 440);
  EXPECT_EQ(c().loop.bubbleTicks[0], 40);
  // 0x43 is counted in row 2, column 2: the column is the low digit less one.
  EXPECT_EQ(c().table.SeenTileCounts[2][2], 1);
}

TEST_F(HandFlow, BadDiscardCodesCountNothing) {
  Draw(1);
  // 0x80 has low digit 0, 0x8F has 15, and 0x35 has a high digit that names no suit. Each still
  // takes a tile out of the hand, 13 down to 10, but must not reach SeenTileCounts, where it would
  // index a wrong place.
  for (int tile : {0x80, 0x8F, 0x35}) Discard(1, tile);
  int seen = 0;
  for (const auto& row : c().table.SeenTileCounts) {
    for (int n : row) seen += n;
  }
  EXPECT_EQ(seen, 0);
  EXPECT_EQ(Pos(1).handCount, 10);
}

TEST_F(HandFlow, StageDeclarationsSpeakTheirLineAndLayTheTile) {
  Draw(2);
  Discard(2, 0x85, 1);
  EXPECT_EQ(LastVoice().substr(LastVoice().size() - 6), "01.wav");
  Draw(2);
  Discard(2, 0x85, 1);
  // The second declaration by the same seat speaks a different recording, 012 instead of 01, so
  // seven characters are compared here.
  EXPECT_EQ(LastVoice().substr(LastVoice().size() - 7), "012.wav");
  EXPECT_EQ(c().game.StageRowCount[2], 2);
  EXPECT_EQ(c().table.StageCount, 2);
  const scene::Control& second = c().scene.At("img_ShangTai", 1);
  EXPECT_TRUE(second.visible);
  EXPECT_EQ(second.picture, 201 + 72 + 27 + 4);
  // Stage tiles lie like discards: the top seat's row is made of its discard-sized tiles.
  EXPECT_DOUBLE_EQ(second.x, (1024 - 30) / 2.0 + 30);
  EXPECT_DOUBLE_EQ(second.w, 30);
  EXPECT_DOUBLE_EQ(second.h, 36);
  EXPECT_TRUE(c().scene.At("Speak", 1).visible);
  EXPECT_EQ(c().scene.At("Words").picture, 506);
  EXPECT_TRUE(c().loop.claimWordShown);
}

// Every seat's stage tile has that seat's discard size, whatever the hand's tiles measured before; the side
// seats' tiles lie across (48 x 35), never stretched to the standing hand's 35 x 66.
struct StageSizeCase {
  const char* name;
  int position;
  double w, h;
};

void PrintTo(const StageSizeCase& c, std::ostream* os) {
  *os << c.name;
}

class StageTileSize : public HandFlow, public ::testing::WithParamInterface<StageSizeCase> {};

TEST_P(StageTileSize, IsTheDiscardSizeOfTheSeat) {
  const StageSizeCase& sc = GetParam();
  // The own hand already holds its dealt tiles and discards from them; the other seats draw first.
  if (sc.position != 0) Draw(sc.position);
  Discard(sc.position, 0x85, 1);
  const scene::Control& tile = c().scene.At("img_ShangTai", 0);
  EXPECT_TRUE(tile.visible);
  EXPECT_DOUBLE_EQ(tile.w, sc.w);
  EXPECT_DOUBLE_EQ(tile.h, sc.h);
  // For the other seats TileWidths ends up as the discard's width. The own seat keeps 48, although
  // its stage tile is 36 wide.
  EXPECT_EQ(c().table.TileWidths[static_cast<std::size_t>(sc.position)], sc.position == 0 ? 48 : sc.w);
}

INSTANTIATE_TEST_SUITE_P(Seats, StageTileSize,
                         ::testing::Values(StageSizeCase{"Own", 0, 36, 50}, StageSizeCase{"Left", 1, 48, 35},
                                           StageSizeCase{"Top", 2, 30, 36},
                                           StageSizeCase{"Right", 3, 48, 35}),
                         [](const auto& info) { return info.param.name; });

TEST_F(HandFlow, OwnBlastLocksTheHand) {
  Discard(0, 0x85, 2);
  EXPECT_EQ(c().table.BlastDeclared[0], -1);
  EXPECT_EQ(c().table.HandLocked, -1);
  EXPECT_EQ(c().scene.At("Words").picture, 507);
  EXPECT_EQ(LastVoice(), "");  // the own line goes to the effects channel
  EXPECT_EQ(fake.sound.CountEffect("00.wav"), 1);
}

struct PromptCase {
  const char* name;
  int flags;
  // Indices of the Operation buttons expected to be armed; those not listed must be 0 and
  // disabled.
  std::vector<int> armed;
  int kongKinds;
};

void PrintTo(const PromptCase& c, std::ostream* os) {
  *os << c.name;
}

class OwnTurnOffers : public HandFlow, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(OwnTurnOffers, ArmTheButtonsOfTheOfferedBits) {
  const PromptCase& pc = GetParam();
  Turn(0, pc.flags, 10);
  for (int i = 0; i < 7; ++i) {
    const bool offered = std::find(pc.armed.begin(), pc.armed.end(), i) != pc.armed.end();
    EXPECT_EQ(c().table.ActionArmed[static_cast<std::size_t>(i)], offered ? 2 : 0) << i;
    EXPECT_EQ(c().scene.At("Operation", i).enabled, offered) << i;
  }
  // The first five buttons appear whether offered or not; only their enabled state tells the
  // offers apart.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(c().scene.At("Operation", i).visible) << i;
  EXPECT_EQ(c().table.OfferedKongKinds, pc.kongKinds);
}

// 0x14 is 0x10 and 0x04 together: it arms buttons 0 and 2, and both bits are kept in
// OfferedKongKinds. 0x89 has three bits set, arms three buttons and leaves the kong kinds at 0.
INSTANTIATE_TEST_SUITE_P(Bits, OwnTurnOffers,
                         ::testing::Values(PromptCase{"ChowAndKong", 0x14, {0, 2}, 0x14},
                                           PromptCase{"BitOneOffersNothing", 0x02, {}, 0},
                                           PromptCase{"PungWinPass", 0x89, {1, 3, 4}, 0}),
                         [](const auto& info) { return info.param.name; });

struct CountdownCase {
  int position;
  int seconds;
  int countdown;
};

void PrintTo(const CountdownCase& c, std::ostream* os) {
  *os << "position " << c.position << ", " << c.seconds << " s";
}

class TurnCountdown : public HandFlow, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(TurnCountdown, ByteOneHundredGivesTheSeconds) {
  Turn(GetParam().position, 0x01, GetParam().seconds);
  EXPECT_EQ(c().table.Countdown, GetParam().countdown);
  EXPECT_EQ(c().table.OwnTurnTimer, GetParam().position == 0 ? -1 : 0);
  EXPECT_EQ(c().scene.At("Number").text, std::to_string(GetParam().countdown));
  EXPECT_TRUE(c().scene.At("Time_Img").visible);
  EXPECT_TRUE(c().loop.turnCountdown.armed);
}

// For the own seat 0 and 1 second become 8, while 2 and 15 are taken as sent. The other seats get
// no such floor: 0 stays 0 and 1 stays 1.
INSTANTIATE_TEST_SUITE_P(Seconds, TurnCountdown,
                         ::testing::Values(CountdownCase{0, 0, 8}, CountdownCase{0, 1, 8},
                                           CountdownCase{0, 2, 2}, CountdownCase{0, 15, 15},
                                           CountdownCase{1, 0, 0}, CountdownCase{3, 1, 1},
                                           CountdownCase{2, 12, 12}),
                         [](const auto& info) {
                           return "Position" + std::to_string(info.param.position) + "Sends" +
                                  std::to_string(info.param.seconds);
                         });

// With the hand locked, flags 0x01 give no time at all, though ten seconds were sent. With 0x10
// there is something to decide, and the countdown is the login's 14, again not the 10 of the
// frame.
TEST_F(HandFlow, AfterTheOwnStageOnlyADecisionGetsTime) {
  c().table.HandLocked = -1;
  Turn(0, 0x01, 10);
  EXPECT_EQ(c().table.Countdown, 0);
  Turn(0, 0x10, 10);
  EXPECT_EQ(c().table.Countdown, 14);  // CountdownReset of the login
}

TEST_F(HandFlow, TurnClockStandsByTheSeat) {
  Turn(3, 0, 10);
  const scene::Control& frame = c().scene.At("HunFrame");
  const scene::Control& clock = c().scene.At("Time_Img");
  EXPECT_DOUBLE_EQ(clock.y + clock.h, frame.y + frame.h);  // beside the wild-tile panel's foot
  EXPECT_LT(clock.x + clock.w, frame.x);
  Turn(0, 0x01, 10);
  EXPECT_DOUBLE_EQ(c().scene.At("Time_Img").y, 617 + 200 / 15.0);  // 200 twips below the wealth picture
  EXPECT_DOUBLE_EQ(c().scene.At("Number").x, 4 + 48);
}

TEST_F(HandFlow, BlastOfferKeepsAtMostFourteenListedTiles) {
  net::CommandFrame f = Frame(6, 1, {0x01, 0, 0, 1});
  // Byte 16 is the length of the list and byte 17 its first tile. BlastTiles keeps the same
  // layout, length first, so a length of 200 has to be cut to 14 before anything is copied.
  f[16] = 200;
  f[17] = 0x43;
  Dispatch(f);
  EXPECT_EQ(c().table.BlastTiles[0], 14);
  EXPECT_EQ(c().table.BlastTiles[1], 0x43);
  EXPECT_TRUE(c().scene.At("Operation", 6).visible);
  EXPECT_EQ(c().table.ActionArmed[6], 2);
}

TEST(DiscardPens, NinthDiscardStartsANewLine) {
  FakePlatform fake;
  Client client(fake.services, "/game");
  shell::Startup(client, "alice$key$127.0.0.1$9000$Room 1$");
  table::ResetTable(client);
  for (int n = 0; n < 9; ++n) table::LayDiscard(client, 0, n);
  // Eight tiles fill a line: number 7 lies at 358 + 7 * 36 = 610, and number 8 returns to 358 one
  // line up, 438 - 32 = 406.
  EXPECT_DOUBLE_EQ(client.scene.At("MJ_Image", 8).x, 358);
  EXPECT_DOUBLE_EQ(client.scene.At("MJ_Image", 8).y, 406);
  EXPECT_DOUBLE_EQ(client.scene.At("MJ_Image", 7).x, 358 + 7 * 36);
  for (int n = 0; n < 9; ++n) table::LayDiscard(client, 1, 20 + n);
  // The left pen runs downwards and slants: each tile is 18 lower and 5 further left, so the
  // eighth lies at y 364, x 252.
  EXPECT_DOUBLE_EQ(client.scene.At("MJ_Image", 27).y, 238 + 7 * 18);
  EXPECT_DOUBLE_EQ(client.scene.At("MJ_Image", 27).x, 287 - 7 * 5);
  EXPECT_DOUBLE_EQ(client.scene.At("MJ_Image", 28).x, 287 + 43);  // a new column 43 pixels right
  EXPECT_DOUBLE_EQ(client.scene.At("MJ_Image", 28).y, 238);
  for (int n = 0; n < 30; ++n) table::LayDiscard(client, 3, 40 + n);  // more than the right pen's list
  EXPECT_EQ(client.view.RightDiscardCount, 24);
  // Position 5 and sprite 136 are both out of range. Nothing is compared afterwards; the calls
  // only have to return.
  table::LayDiscard(client, 5, 0);  // refused
  table::LayDiscard(client, 0, 136);
}

class WatchFlow : public HandFlow {
 protected:
  // Replaces HandFlow's SetUp without calling it, so the dealer field has no effect here and
  // position 2 always deals.
  void SetUp() override {
    Start(1024, 768, "alice$key$127.0.0.1$9000$Room 1");
    // A fatal failure here ends SetUp and keeps the test body from running, so no test goes on in
    // the ordinary playing mode.
    ASSERT_TRUE(c().shell.WatchMode);
    SeatTable(0);
    StartHand(kSeatOfPosition[2]);
    Dispatch(Frame(14, 0, {1, 1, 0x85, 0x84}));
    Dispatch(Deal(12, std::vector<int>(12, 0x81)));
  }
};

TEST_F(WatchFlow, DiscardTurnsTheLastBackFaceUpIntoThePen) {
  const int sprite = LastSprite(0);
  // A watcher sees backs: picture 201 + 7 is shown although 0x81 was dealt. The discard turns the
  // sprite to 0x43's face and puts it straight into the pen, without waiting for the next draw.
  EXPECT_EQ(Sprite(sprite).picture, 201 + 7);
  Discard(0, 0x43);
  EXPECT_EQ(Sprite(sprite).picture, 201 + 18 + 2);
  EXPECT_DOUBLE_EQ(Sprite(sprite).x, 358);
  EXPECT_DOUBLE_EQ(Sprite(sprite).y, 438);
  EXPECT_EQ(Pos(0).handCount, 11);
  EXPECT_EQ(c().table.LastDiscarderPosition, 0);
}

TEST_F(WatchFlow, ReplacementDrawAtTheRightSeatLandsHalfATileLower) {
  Draw(3);
  const double frontY = Sprite(LastSprite(3)).y;
  // Brings the hand back to its earlier count, so the next draw lands in the same slot and the two
  // heights differ only by the replacement's offset of 17.5, half of 35.
  Discard(3, 0x43);
  c().table.FrontDraw = 0;
  Draw(3);
  EXPECT_DOUBLE_EQ(Sprite(LastSprite(3)).y, frontY + 17.5);
  EXPECT_EQ(c().table.FrontDraw, -1);
}

}  // namespace
}  // namespace qimbo::testing
