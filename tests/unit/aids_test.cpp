// The player's aids: waits and discard hints, the wall count, the newest discard, wild tiles and the banner
// of the hand's end, read off the table the frames drew.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "aids/aids.h"
#include "unit/actions_fixture.h"

namespace qimbo::testing {
namespace {

constexpr int B(int rank) {
  return 0x20 | rank;
}
constexpr int D(int rank) {
  return 0x80 | rank;
}
constexpr int C(int rank) {
  return 0x40 | rank;
}
constexpr int kEast = 0x11, kSouth = 0x12, kWhite = 0x17;
constexpr int kSeatOfPosition[4] = {1, 8, 4, 2};

class Aids : public ActionTable {
 protected:
  // What the main loop does after every tick.
  void Refresh() { aids::RefreshAids(c()); }
  const scene::Control* Aid(std::string_view name, int index = -1) {
    const scene::Control* control = c().scene.Find(name, index);
    return control != nullptr && control->visible ? control : nullptr;
  }
  std::vector<std::string> WaitLines() {
    const scene::Control* list = Aid(aids::kWaits);
    return list == nullptr ? std::vector<std::string>{} : list->lines;
  }
  int SlotOf(int tile) {
    for (int i = Own().handStart; i < Own().handStart + Own().handCount; ++i)
      if (TileAt(i) == tile) return i;
    return -1;
  }
};

// 23 bamboo beside 456 bamboo, 789 characters, three east and a pair of 5 dots: waiting on 1, 4 and 7
// bamboo, and on the wild tile (white here), which stands for any of them. The own 4 bamboo is one copy seen.
const std::vector<int> kReadyThirteen{B(2), B(3),  B(4),  B(5),  B(6), C(7), C(8),
                                      C(9), kEast, kEast, kEast, D(5), D(5)};

TEST_F(Aids, AReadyHandShowsItsWaitsWithTheCopiesNotSeen) {
  DealOwn(kReadyThirteen, false);
  Refresh();
  EXPECT_EQ(WaitLines(), (std::vector<std::string>{"听牌:", "白板 ×4", "1条 ×4", "4条 ×3", "7条 ×4"}));

  // A 4 bamboo discarded by another seat is one more copy gone.
  OtherDiscard(2, B(4));
  Refresh();
  EXPECT_EQ(WaitLines(), (std::vector<std::string>{"听牌:", "白板 ×4", "1条 ×4", "4条 ×2", "7条 ×4"}));
}

TEST_F(Aids, NoWaitsForAHandThatIsNotReadyOrAWatcherOrWithTheAidOff) {
  std::vector<int> notReady = kReadyThirteen;
  notReady[0] = C(1);  // 1 characters instead of the 2 bamboo
  DealOwn(notReady, false);
  Refresh();
  EXPECT_EQ(Aid(aids::kWaits), nullptr);

  SetUp();
  DealOwn(kReadyThirteen, false);
  aids::SwitchAids(c(), {false, true, true, true, true});
  EXPECT_EQ(Aid(aids::kWaits), nullptr);

  SetUp();
  DealOwn(kReadyThirteen, false);
  c().shell.WatchMode = true;
  aids::SwitchAids(c(), {});
  EXPECT_EQ(Aid(aids::kWaits), nullptr);
}

TEST_F(Aids, WhileDiscardingTheTilesThatLeaveAReadyHandAreMarkedAndPointingShowsTheirWaits) {
  std::vector<int> fourteen = kReadyThirteen;
  fourteen.push_back(kSouth);
  DealOwn(fourteen, true);
  Refresh();
  const int south = SlotOf(kSouth);
  ASSERT_GE(south, 0);
  for (int slot = 0; slot < model::kSlotCount; ++slot)
    EXPECT_EQ(Aid(aids::kHintMark, slot) != nullptr, slot == south) << "slot " << slot;
  EXPECT_EQ(Aid(aids::kWaits), nullptr);  // nothing until the pointer rests on a tile

  Hover("MJ_Image", SpriteAt(south));
  EXPECT_EQ(WaitLines(), (std::vector<std::string>{"打南风 听:", "白板 ×4", "1条 ×4", "4条 ×3", "7条 ×4"}));
  Hover("MJ_Image", SpriteAt(SlotOf(D(5))));  // its discard leaves no ready hand
  EXPECT_EQ(Aid(aids::kWaits), nullptr);
}

TEST_F(Aids, WildTilesOfTheOwnHandCarryTheMarkAtTheirTopRightCorner) {
  std::vector<int> hand = kReadyThirteen;
  hand[11] = kWhite;  // the wild tile of this table
  DealOwn(hand, false);
  Refresh();
  for (int slot = 0; slot < model::kSlotCount; ++slot) {
    const bool wild =
        slot >= Own().handStart && slot < Own().handStart + Own().handCount && TileAt(slot) == kWhite;
    const scene::Control* mark = Aid(aids::kWildMark, slot);
    ASSERT_EQ(mark != nullptr, wild) << "slot " << slot;
    if (!wild) continue;
    EXPECT_EQ(mark->text, "混");
    const scene::Control& tile = Sprite(SpriteAt(slot));
    EXPECT_GE(mark->x, tile.x + tile.w / 2);
    EXPECT_LE(mark->x + mark->w, tile.x + tile.w);
    EXPECT_GE(mark->y, tile.y);
    EXPECT_GT(mark->z, tile.z);
    EXPECT_TRUE(mark->passesPointer);  // a click on the corner still discards the tile
  }
}

TEST_F(Aids, TheNewestDiscardIsMarkedInItsPenUntilTheNextDiscard) {
  DealOwn(kReadyThirteen, false);
  OtherDiscard(2, C(1));
  Refresh();
  EXPECT_EQ(Aid(aids::kLastDiscard), nullptr);  // in the middle of the table until the next draw
  Draw(4);                                      // nobody claimed it: it goes into its owner's pen
  Refresh();
  const int first = c().view.laidDiscardSprite;
  ASSERT_GE(first, 0);
  const scene::Control* mark = Aid(aids::kLastDiscard);
  ASSERT_NE(mark, nullptr);
  const scene::Control& tile = Sprite(first);
  EXPECT_NEAR(mark->x + mark->w / 2, tile.x + tile.w / 2, 1);
  EXPECT_LE(mark->y, tile.y);

  Dispatch(Frame(2, 4, {0, 0, 0, C(2)}));
  Refresh();
  EXPECT_EQ(Aid(aids::kLastDiscard), nullptr);
  Draw(8);
  Refresh();
  ASSERT_NE(c().view.laidDiscardSprite, first);
  const scene::Control& second = Sprite(c().view.laidDiscardSprite);
  mark = Aid(aids::kLastDiscard);
  ASSERT_NE(mark, nullptr);
  EXPECT_NEAR(mark->x + mark->w / 2, second.x + second.w / 2, 1);
}

TEST_F(Aids, TheWinBannerNamesTheWinnerAndTheDiscard) {
  DealOwn(kReadyThirteen, false);
  OtherDiscard(4, B(4));
  Dispatch(Frame(7, 1, {128, 0, 0, 0}));  // the own seat wins on it
  Refresh();
  const scene::Control* banner = Aid(aids::kWinBanner);
  ASSERT_NE(banner, nullptr);
  ASSERT_EQ(banner->lines.size(), 1u);
  EXPECT_EQ(banner->lines[0], "nick-alice 胡 nick-dave 打出的 4条");
}

// Another seat's self-drawn tile lies face down until the hands open: the banner names the winner at once
// and the tile once the winner's hand has come, its newest tile last (each frame's values last first). A
// banner switched on only after the hands opened reads the same.
TEST_F(Aids, TheWinBannerNamesAnotherSeatsSelfDrawnTileOnceItsHandIsLaidOpen) {
  for (const bool onFromTheWin : {true, false}) {
    SCOPED_TRACE(onFromTheWin ? "banner on from the win" : "banner switched on after the reveal");
    SetUp();
    DealOwn(kReadyThirteen, false);
    if (!onFromTheWin) aids::SwitchAids(c(), {true, true, true, true, false});
    Draw(4);                                // position 2 draws ...
    Dispatch(Frame(7, 4, {128, 0, 0, 0}));  // ... and wins on it
    Refresh();
    const std::string winner = c().table.profiles[2].nickname + " 自摸";
    if (onFromTheWin) {
      ASSERT_NE(Aid(aids::kWinBanner), nullptr);
      EXPECT_EQ(Aid(aids::kWinBanner)->lines, std::vector<std::string>{winner});
    }
    const std::vector<int> plain{C(1), C(2), C(3), C(4), C(5), C(6), C(7),
                                 C(8), C(9), D(1), D(2), D(3), D(4)};
    for (int p = 1; p < 4; ++p) {
      std::vector<int> tiles = plain;
      tiles.resize(static_cast<std::size_t>(Pos(p).handCount), kEast);
      if (p == 2) {
        ASSERT_EQ(tiles.size(), 14u);
        tiles = {B(5), B(5), C(2), C(3), C(4), D(6), D(7), D(8), kEast, kEast, kEast, B(1), B(3), B(2)};
      }
      for (std::size_t i = 0; i < tiles.size(); i += 4) {
        std::array<int, 4> values{};
        for (std::size_t j = 0; j < 4 && i + j < tiles.size(); ++j) values[3 - j] = tiles[i + j];
        Dispatch(Frame(15, kSeatOfPosition[p], values));
        Refresh();
        if (onFromTheWin && (p < 3 || i + 4 < tiles.size())) {
          EXPECT_EQ(Aid(aids::kWinBanner)->lines, std::vector<std::string>{winner})
              << "before the last frame";
        }
      }
    }
    if (!onFromTheWin) aids::SwitchAids(c(), {});
    ASSERT_NE(Aid(aids::kWinBanner), nullptr);
    EXPECT_EQ(Aid(aids::kWinBanner)->lines, std::vector<std::string>{winner + " 2条"});
  }
}

// The aids button stands in the button row beside the main buttons, covering none of them, and opens the
// aids window; the wall count opens it too.
TEST_F(Aids, TheAidsButtonInTheButtonRowOpensTheAidsWindowWhoseLinesSwitchAidsAndAreKept) {
  DealOwn(kReadyThirteen, false);
  Refresh();
  const scene::Control* button = Aid(aids::kAidsButton);
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->passesPointer);
  const auto apart = [](const scene::Control& a, const scene::Control& b) {
    return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
  };
  for (const scene::Control& other : c().scene.All()) {
    if (&other == button || other.window != scene::kMainForm || other.parent != "Pic1" || !other.visible ||
        other.name == "Pic2")
      continue;
    EXPECT_TRUE(apart(*button, other))
        << "the aids button covers " << other.name << "(" << other.index << ")";
  }
  // In the row: level with the chat button's top and the exit button's foot, left of both rows.
  EXPECT_DOUBLE_EQ(button->y, c().scene.At("AnNiu", 1).y);
  EXPECT_DOUBLE_EQ(button->y + button->h, c().scene.At("AnNiu", 8).y + c().scene.At("AnNiu", 8).h);
  EXPECT_LT(button->x + button->w, c().scene.At("AnNiu", 1).x);
  EXPECT_GT(button->x, c().scene.At("AnNiu", 0).x + c().scene.At("AnNiu", 0).w);

  Click(aids::kAidsButton);
  const scene::Control* window = c().scene.Find(aids::kAidsWindow, -1, aids::kAidsWindow);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->visible);
  Click(aids::kAidsButton);
  EXPECT_FALSE(window->visible);
  Click(aids::kWallCount);
  EXPECT_TRUE(window->visible);
  const scene::Control& tracker = c().scene.At(aids::kTrackerList, -1, aids::kAidsWindow);
  ASSERT_GE(tracker.lines.size(), 6u);
  EXPECT_EQ(tracker.lines[2], "条 4 3 3 3 3 3 4 4 4");  // the own 2-6 bamboo are seen
  EXPECT_EQ(tracker.lines[5], "   1 4 4 4 4 3 4");      // three east in hand, the green turned up

  shell::OnWindowClick(c(), aids::kAidsWindow, aids::kSwitchList, 0);  // the waits off
  EXPECT_EQ(Aid(aids::kWaits), nullptr);
  EXPECT_EQ(c().scene.At(aids::kSwitchList, -1, aids::kAidsWindow).lines[0], "☐ 听牌与出牌提示");
  ASSERT_TRUE(fake.files.Has(aids::kAidsFileName));
  EXPECT_NE(fake.files.files.at(aids::kAidsFileName).find("Waits=0"), std::string::npos);

  // The next start reads them back; a damaged value leaves its aid on.
  fake.files.files[aids::kAidsFileName] = "[Aids]\r\nWaits=0\r\nWildMarks=x\r\n";
  Start();
  EXPECT_FALSE(c().aids.on.waits);
  EXPECT_TRUE(c().aids.on.wildMarks);
  EXPECT_TRUE(c().aids.on.winBanner);
}

// The window's last line steps the table's size through as large as fits, 100, 125, 150 and 200 % and back;
// the choice is kept, and a stored size the table does not offer reads as as large as fits.
TEST_F(Aids, TheLastLineOfTheAidsWindowStepsTheTableSizeAndKeepsIt) {
  Click(aids::kWallCount);
  const auto line = [&] { return c().scene.At(aids::kSwitchList, -1, aids::kAidsWindow).lines.back(); };
  EXPECT_EQ(c().aids.tableScale, 0);
  EXPECT_EQ(line(), "   显示大小：适合屏幕");
  const struct {
    int scale;
    const char* shown;
    const char* stored;
  } steps[] = {{100, "100%", "Scale=100"},
               {125, "125%", "Scale=125"},
               {150, "150%", "Scale=150"},
               {200, "200%", "Scale=200"},
               {0, "适合屏幕", "Scale=fit"}};
  for (const auto& step : steps) {
    shell::OnWindowClick(c(), aids::kAidsWindow, aids::kSwitchList, 5);
    EXPECT_EQ(c().aids.tableScale, step.scale);
    EXPECT_EQ(line(), std::string("   显示大小：") + step.shown);
    EXPECT_NE(fake.files.files.at(aids::kAidsFileName).find(step.stored), std::string::npos) << step.stored;
  }
  // The size is no aid: the aids stay as they were.
  EXPECT_TRUE(c().aids.on.waits && c().aids.on.wallCount && c().aids.on.winBanner);

  for (const auto& [stored, scale] : {std::pair{"150", 150}, std::pair{"fit", 0}, std::pair{"175", 0},
                                      std::pair{"", 0}, std::pair{"2000", 0}}) {
    fake.files.files[aids::kAidsFileName] = std::string("[Table]\r\nScale=") + stored + "\r\n";
    Start();
    EXPECT_EQ(c().aids.tableScale, scale) << stored;
  }
}

struct WallCase {
  const char* name;
  int front, back, indicator;
  int left;
};

class WallCount : public Aids, public ::testing::WithParamInterface<WallCase> {};

// Dealer at seat 0, throws 3+4 and 2+5, wild throw 1+1: front 96, back 94, indicator 92.
TEST_P(WallCount, CountsWhatTheFrontCanStillGive) {
  const WallCase& k = GetParam();
  c().table.SpriteCursor = static_cast<std::int16_t>(k.front);
  c().table.ReplacementCursor = static_cast<std::int16_t>(k.back);
  c().table.IndicatorSlot = static_cast<std::int16_t>(k.indicator);
  EXPECT_EQ(aids::TilesLeftToDraw(c()), k.left);
}

INSTANTIATE_TEST_SUITE_P(
    Walls, WallCount,
    ::testing::Values(WallCase{"BeforeTheDeal", 96, 94, 92, 132},  // 93-95 are the back end's
                      WallCase{"AfterTheDeal", 13, 94, 92, 79},    // 53 tiles dealt
                      WallCase{"BackEndAboveTheIndicator", 13, 92 + 2, 92, 79},
                      WallCase{"BackEndTookTheUpperTileBelowIt", 13, 91, 92, 77},  // slot 90 taken
                      WallCase{"BackEndTookAWholeStackBelowIt", 13, 88, 92, 77},
                      WallCase{"FrontAtTheIndicator", 92, 94, 92, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qimbo::testing
