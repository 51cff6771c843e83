// The client's side of the item component: loading it with the own profile, carrying out its requests, and
// the treasure chests at the end of a hand before the settlement sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "items/item_flow.h"
#include "shell/input.h"
#include "unit/table_fixture.h"

namespace qimbo::testing {
namespace {

// The launch string with the item switch (field 14) and the item game id (field 15).
std::string Launch(int itemsEnabled) {
  // Fields are counted from 1 and empty ones between two $ count as well, so adding or dropping a
  // $ shifts the item switch and the game id. The 7 comes back as gameId in the loading tests.
  return "alice$key$127.0.0.1$9000$Room 1$0$$0$$$0$Hall$Caption$" + std::to_string(itemsEnabled) + "$7$";
}

// Seats are single bits, handed out as 1 << s in the order alice, bob, carol, dave. Positions run
// through them the other way round: position 1 is seat 8, dave, and position 3 is seat 2, bob.
constexpr int kSeatOfPosition[4] = {1, 8, 4, 2};

// The order of the helpers matters. ChestLayout and the answers of the fake component come before
// Seat, because the component is loaded while Seat delivers the profiles. Results comes after that
// and before PlayHandToItsEnd, and one more beat is needed before the chests or the sheet can be
// looked at.
class ItemFlow : public TableFixture {
 protected:
  // A started client whose game folder holds the recording component, seated at a table.
  void Seat(int itemsEnabled = 1, bool forbidItems = false) {
    Start(1024, 768, Launch(itemsEnabled));
    // Set after Start, which makes the client, and before the profiles, which make it ask for the
    // component. The fixture keeps ownership of the loader.
    c().items.loader = &loader;
    Dispatch(Frame(18, 0, {0, 0x17, 0, 1}));
    const char* names[4] = {"alice", "bob", "carol", "dave"};
    for (int s = 0; s < 4; ++s) {
      net::CommandFrame f = Frame(3, 1 << s);
      PutText(f, 16, names[s]);
      Dispatch(f);
    }
    for (int s = 0; s < 4; ++s) {
      // The own profile is addressed with all four seat bits, 15, and the others with the bit of
      // their seat.
      net::CommandFrame f = Profile(s == 0 ? 15 : 1 << s, names[s], std::string("nick-") + names[s]);
      if (forbidItems) f[255] = 1;
      Dispatch(f);
    }
  }

  // Fifteen chest places in three rows, 60 x 50 chests, opening in the middle of the table.
  void ChestLayout(bool pick) {
    platform::ChestInfo& info = plugin.chests;
    for (int i = 0; i < 15; ++i) {
      // Five to a row, the first row lowest on the table. Place 7 is column 2 of row 1: x = 300 +
      // 160 = 460, y = 400 - 80 = 320.
      info.placeX.push_back(300 + 80 * (i % 5));
      info.placeY.push_back(400 - 80 * (i / 5));
    }
    // Four x values, then four y values, by position. Position 0 gets x 480 and y 650, which the
    // picking test checks as the end of the flight.
    info.arrival = {480, 60, 480, 930, 650, 330, 60, 330};
    info.anchors = {512, 330, 512, 300};
    // Milliseconds for a step, then the number of steps: 4 * 40 = 160 ms for the whole count-up.
    info.animation = {40, 4};
    info.closedSize = {60, 50};
    info.openedSize = {70, 60};
    plugin.pickChest = pick;
  }

  // The frames go out in a fixed order: one 9 for each position, a single 46, then one 17 for each
  // position. No time passes in here, so what the client does on its timers waits for the caller's
  // Beats.
  void PlayHandToItsEnd(int dealer = 4) {
    StartHand(dealer);
    for (int p = 0; p < 4; ++p) {
      net::CommandFrame f = Frame(9, kSeatOfPosition[p], {0, p == 1 ? 1 : 0, 0, 0});
      PutLe(f, 16, 100, 8);
      Dispatch(f);
    }
    Dispatch(Frame(46, 0));
    for (int p = 0; p < 4; ++p) Dispatch(Frame(17, kSeatOfPosition[p], {0, 10, 0, 1}));
  }

  // The component's results: coins (and a prize) for the given positions.
  void Results(std::vector<int> winners, double coins = 300) {
    plugin.scoreAnswers = {1};
    // Starts from an empty result, so that nothing of an earlier call remains. The lists then get
    // one entry per position, and whoever is not in winners keeps 0 coins and an empty prize.
    plugin.scoreInfo = {};
    plugin.scoreInfo.lines.assign(4, "");
    plugin.scoreInfo.coins.assign(4, 0);
    plugin.scoreInfo.names.assign(4, "");
    plugin.scoreInfo.prizes.assign(4, "");
    for (int p : winners) {
      const auto pi = static_cast<std::size_t>(p);
      plugin.scoreInfo.coins[pi] = coins;
      plugin.scoreInfo.names[pi] = "winner" + std::to_string(p);
      // The bar separates prize lines; the picking test finds the second part as a log line of its
      // own.
      plugin.scoreInfo.prizes[pi] = "金宝箱|幸运星";
    }
  }

  // A sheet that has not been created counts as not shown, so tests may ask at any time.
  bool SheetShown() {
    const scene::Control* board = c().scene.Find("Score", -1, "Score");
    return board != nullptr && board->visible;
  }
  const scene::Control& Chest(int i) { return c().scene.At("ImgProp", i); }
  const scene::Control& Label() { return c().scene.At("LbProp"); }
  const std::vector<std::string>& Log() { return c().scene.At("Text1", -1, "Talk").lines; }
  // One beat is 50 ms, so 20 beats are one second of the chest countdown.
  void Beats(int n) { fake.clock.Advance(50LL * n); }

  // Hands out the fixture's fake component; a null plugin in it stands for a game folder that has
  // none.
  FakeItemPluginLoader loader{&plugin};
};

// ---- Loading with the own profile.

struct LoadCase {
  const char* name;
  int itemsEnabled;
  bool forbidItems;  // byte 255 of the profiles
  bool present;      // the game folder has a component
  bool starts;       // Initdll's answer
  bool pick;         // GetBaoInfo's answer
  // 2 when the player picks a chest, 1 when chests open by themselves, 0 when the component
  // declined and may be asked again, -1 when this client plays without items.
  int state;         // the plug-in state after the four profiles
  int creates;       // how often the component was created
  int warnings;      // lines on standard error
};

// Found by GoogleTest through the argument's type, so a failure prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const LoadCase& c, std::ostream* os) {
  *os << c.name;
}

class ItemLoading : public ItemFlow, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(ItemLoading, TheOwnProfileDecidesOnce) {
  const LoadCase& t = GetParam();
  // All answers have to be in place before Seat, since loading happens inside it.
  if (!t.present) loader.plugin = nullptr;
  plugin.initResult = t.starts;
  ChestLayout(t.pick);
  Seat(t.itemsEnabled, t.forbidItems);
  EXPECT_EQ(c().items.state, t.state);
  EXPECT_EQ(c().items.Loaded(), t.state > 0);
  EXPECT_EQ(loader.creates, t.creates);
  EXPECT_EQ(fake.process.warnings.size(), static_cast<std::size_t>(t.warnings));
  if (t.state > 0) {
    ASSERT_FALSE(plugin.inits.empty());
    EXPECT_EQ(plugin.inits[0].name, "alice");
    EXPECT_EQ(plugin.inits[0].sizeMode, 1);
    EXPECT_EQ(plugin.inits[0].gameId, 7);
    // Every chest place has its picture, hidden until the chest game.
    for (int i = 0; i < 15; ++i) {
      EXPECT_FALSE(Chest(i).visible);
      EXPECT_EQ(Chest(i).picture, items::kClosedChestPicture);
    }
  }
}

// With the switch off or the profile forbidding items the loader is not asked at all, hence 0
// creations. A missing component is settled after one attempt, while one that declines is tried
// with each of the four profiles but gives a single warning.
INSTANTIATE_TEST_SUITE_P(
    ItemFlow, ItemLoading,
    ::testing::Values(LoadCase{"ChestsOpenByThemselves", 1, false, true, true, false, 1, 1, 0},
                      LoadCase{"PlayerPicksChests", 1, false, true, true, true, 2, 1, 0},
                      LoadCase{"LaunchWithoutItems", 0, false, true, true, true, -1, 0, 0},
                      LoadCase{"ProfileForbidsItems", 1, true, true, true, true, -1, 0, 0},
                      LoadCase{"NoComponentInTheGameFolder", 1, false, false, true, true, -1, 1, 0},
                      // Asked again with every profile while it declines, said once.
                      LoadCase{"ComponentDeclinesToStart", 1, false, true, false, true, 0, 4, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ItemFlow, HandStartResetsTheItemDisplayOncePerHand) {
  Seat();
  StartHand(1);
  StartHand(1);  // the same hand's start again
  // The list holds one flag for each call, so a second reset for the same hand would show as a
  // second true. The chest tests look for false at its end.
  EXPECT_EQ(plugin.showNexts, std::vector<bool>{true});
  EXPECT_FALSE(Label().visible);
}

// ---- Requests.

class ItemRequests;

struct RequestCase {
  const char* name;
  platform::ItemRequest request;
  std::function<void(ItemRequests&)> check;  // none: the request changes nothing
};

void PrintTo(const RequestCase& c, std::ostream* os) {
  *os << c.name;
}

// The checks are lambdas outside the class and cannot reach the protected members of the fixture,
// so these public functions pass them on.
class ItemRequests : public ItemFlow, public ::testing::WithParamInterface<RequestCase> {
 public:
  Client& C() { return c(); }
  FakePlatform& F() { return fake; }
  FakeItemPlugin& P() { return plugin; }
  const scene::Control& L() { return Label(); }
  const std::vector<std::string>& ChatLog() { return Log(); }
  void B(int n) { Beats(n); }
};

platform::ItemRequest Request(int kind, std::string text, std::vector<std::int32_t> rect = {},
                              std::vector<std::uint8_t> bytes = {}) {
  platform::ItemRequest r;
  r.kind = kind;
  r.text = std::move(text);
  r.rect = std::move(rect);
  // The first two numbers give the label's life, 100 ms * 3 ticks. The fourth is its colour and
  // the fifth its alignment, 2 for centre and 1 for right.
  r.style = {100, 3, 12, 0x00FF00, 2};
  r.bytes = std::move(bytes);
  return r;
}

TEST_P(ItemRequests, AreCarriedOutOrIgnored) {
  Seat();
  // Forgets what was sent while sitting down, so that a check counts frames caused by the request
  // alone.
  fake.socket.sent.clear();
  const std::size_t logLines = Log().size();
  plugin.requests = {GetParam().request};
  // One beat is enough for the client to fetch the request and carry it out.
  Beats(1);
  EXPECT_TRUE(plugin.requests.empty());
  if (GetParam().check) {
    GetParam().check(*this);
  } else {
    EXPECT_EQ(Log().size(), logLines);
    EXPECT_FALSE(Label().visible);
  }
}

// The command number 19 stands in byte 3, and the B in byte 16 lets the check recognise the
// content. The size decides: 272 bytes go out, 271 do not.
std::vector<std::uint8_t> ItemFrame(std::size_t size) {
  std::vector<std::uint8_t> f(size, 0);
  f[3] = 19;
  f[16] = 'B';
  return f;
}

INSTANTIATE_TEST_SUITE_P(
    ItemFlow, ItemRequests,
    ::testing::Values(
        RequestCase{"NoticeGoesToTheLogAndTicker", Request(0, "道具已到账"),
                    [](ItemRequests& r) {
                      // The log puts a space before the text and the ticker does not.
                      EXPECT_EQ(r.ChatLog().back(), " 道具已到账");
                      EXPECT_EQ(r.C().scene.At("Sysmsg", 1).lines.back(), "道具已到账");
                    }},
        RequestCase{"EmptyNoticeIsIgnored", Request(0, ""), nullptr},
        // "金宝" passed on in the wire's code page, unconverted, then a broken UTF-8 character at the end.
        RequestCase{"NoticeInAnotherCodePageShowsOnlyWholeCharacters",
                    Request(0, "\xBD\xF0\xB1\xA6 ok \xE9\x87"),
                    [](ItemRequests& r) {
                      // The replacement character U+FFFD in UTF-8. Each unusable byte gives one:
                      // four for the bytes before " ok " and two for the unfinished character at
                      // the end, where two of three bytes are there.
                      const std::string replaced = "\xEF\xBF\xBD";
                      EXPECT_EQ(r.ChatLog().back(), " " + replaced + replaced + replaced + replaced + " ok " +
                                                        replaced + replaced);
                    }},
        RequestCase{"LabelWithItsGeometry", Request(1, "财神到", {200, 40, 100, 150}),
                    [](ItemRequests& r) {
                      const scene::Control& label = r.L();
                      EXPECT_TRUE(label.visible);
                      EXPECT_EQ(label.text, "财神到");
                      // The rectangle gives the width first and x third: 200 and 100.
                      EXPECT_DOUBLE_EQ(label.x, 100);
                      EXPECT_DOUBLE_EQ(label.w, 200);
                      EXPECT_EQ(label.color, 0x00FF00u);
                      EXPECT_EQ(label.align, scene::TextAlign::Center) << "style [4] = 2";
                      // Three ticks of 100 ms after it came, then it goes.
                      r.B(3);
                      EXPECT_TRUE(r.L().visible);
                      r.B(4);
                      // 150 ms after the first check's beats the label still stood; four beats
                      // more make 350 ms, past its 300 ms.
                      EXPECT_FALSE(r.L().visible);
                    }},
        RequestCase{"LabelStyleFourOneAlignsRight",
                    [] {
                      // Request fills in 2 for the alignment, so this case builds one and then
                      // changes that number.
                      platform::ItemRequest r = Request(1, "财神到", {200, 40, 100, 150});
                      r.style[4] = 1;
                      return r;
                    }(),
                    [](ItemRequests& r) { EXPECT_EQ(r.L().align, scene::TextAlign::Right); }},
        RequestCase{"LabelWithoutFourRectangleNumbersIsIgnored", Request(1, "财神到", {200, 40, 100}),
                    [](ItemRequests& r) { EXPECT_FALSE(r.L().visible); }},
        RequestCase{"WholeFrameGoesToTheServer", Request(2, "", {}, ItemFrame(272)),
                    [](ItemRequests& r) {
                      r.B(2);
                      const auto sent = r.F().socket.SentWithCommand(19);
                      ASSERT_EQ(sent.size(), 1u);
                      EXPECT_EQ(sent[0][16], 'B');
                    }},
        RequestCase{"ShortFrameIsNeverSent", Request(2, "", {}, ItemFrame(271)),
                    [](ItemRequests& r) {
                      // Looked at after the same two beats as the whole frame, so a frame sent
                      // late would still be noticed.
                      r.B(2);
                      EXPECT_TRUE(r.F().socket.SentWithCommand(19).empty());
                    }},
        RequestCase{"AvatarClickStartsAWhisper", Request(3, "2"),
                    [](ItemRequests& r) { EXPECT_EQ(r.C().chat.WhisperPrefix, "你对nick-carol说 ："); }},
        RequestCase{"AvatarClickOutOfRangeIsIgnored", Request(3, "4"),
                    [](ItemRequests& r) { EXPECT_TRUE(r.C().chat.WhisperPrefix.empty()); }},
        RequestCase{"KeyOnTheTable", Request(4, "112"),
                    [](ItemRequests& r) {
                      // The key has two effects: the client acts on it and the component is told
                      // as well.
                      EXPECT_TRUE(r.C().shell.bossFlag);
                      EXPECT_EQ(r.P().keys, std::vector<int>{112});
                    }},
        RequestCase{
            "PlayerInformation", Request(5, "1"),
            [](ItemRequests& r) { EXPECT_TRUE(r.C().scene.At("Information", -1, "Information").visible); }},
        RequestCase{
            "PlayerInformationOutOfRangeIsIgnored", Request(5, "x1"),
            [](ItemRequests& r) { EXPECT_FALSE(r.C().scene.At("Information", -1, "Information").visible); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ItemFlow, AComponentThatClaimsEndlessRequestsDoesNotHoldTheTable) {
  Seat();
  // The fake says that a million requests wait. Each beat has to stop fetching after a bounded
  // number, and the timer must still be running afterwards.
  plugin.claimed = 1'000'000;
  Beats(3);
  EXPECT_TRUE(c().TimerBong->Enabled());
}

// ---- The chest game.

TEST_F(ItemFlow, ChestsOpeningByThemselvesGoStraightToTheSheet) {
  ChestLayout(false);
  Seat();
  Results({0});
  PlayHandToItsEnd();
  Beats(1);
  EXPECT_TRUE(SheetShown());
  EXPECT_FALSE(Chest(0).visible);
  EXPECT_EQ(plugin.showNexts.back(), false);
}

TEST_F(ItemFlow, ThePlayerPicksAChestAndTheCoinsAreCountedUp) {
  ChestLayout(true);
  Seat();
  Results({0});
  PlayHandToItsEnd();
  Beats(1);
  ASSERT_FALSE(SheetShown());
  // A single winner gets one row, chests 0 to 4; the second row stays hidden.
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(Chest(i).visible) << i;
    EXPECT_TRUE(Chest(i).enabled) << i;
  }
  EXPECT_FALSE(Chest(5).visible);
  EXPECT_EQ(Label().text, "请选择一个宝箱打开\n5");
  EXPECT_EQ(Label().align, scene::TextAlign::Center);

  shell::OnControlClick(c(), "ImgProp", 2);
  // Indexed by position, with the number of the chest as the value.
  EXPECT_EQ(c().items.chosenChest[0], 2);
  EXPECT_FALSE(Chest(1).visible);  // the others of the row went
  EXPECT_EQ(plugin.gifs, (std::vector<std::pair<int, bool>>{{1, true}}));
  // A second click on another chest does nothing.
  shell::OnControlClick(c(), "ImgProp", 3);
  EXPECT_EQ(c().items.chosenChest[0], 2);
  EXPECT_EQ(plugin.gifs.size(), 1u);

  // Four steps of 40 ms count the 300 coins up; then the sheet.
  EXPECT_EQ(Label().text, "winner0   0金币");
  EXPECT_EQ(Label().align, scene::TextAlign::Center) << "the count-up is centred on its anchor";
  fake.clock.Advance(40);
  // 300 coins in four steps are 75 a step. The number is padded to the width of the final amount,
  // so the text does not jump while it counts.
  EXPECT_EQ(Label().text, "winner0  75金币");
  fake.clock.Advance(200);
  // After the first step three remain, 120 ms, so 200 ms carry the game past its end.
  EXPECT_TRUE(SheetShown());
  EXPECT_EQ(plugin.gifs.back(), (std::pair<int, bool>{1, false}));
  EXPECT_EQ(plugin.showNexts.back(), false);
  // The opened chest flew to the player's place.
  EXPECT_EQ(Chest(2).picture, items::kOpenedChestPicture);
  EXPECT_DOUBLE_EQ(Chest(2).x, 480);
  EXPECT_DOUBLE_EQ(Chest(2).y, 650);
  // The coins and each prize line are in the log.
  const auto& log = Log();
  EXPECT_NE(std::find(log.begin(), log.end(), " winner0 300金币"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), " 幸运星"), log.end());
  EXPECT_FALSE(Label().visible);
}

TEST_F(ItemFlow, WithoutAClickThePlayersChestOpensWhenTheTimeRunsOut) {
  ChestLayout(true);
  Seat();
  Results({0});
  PlayHandToItsEnd();
  Beats(1);
  // Four of the five seconds, 80 beats, leave 1 on the label and no chest chosen yet.
  Beats(20 * 4);
  EXPECT_EQ(Label().text, "请选择一个宝箱打开\n1");
  EXPECT_EQ(c().items.chosenChest[0], -1);
  Beats(20);
  const int chosen = c().items.chosenChest[0];
  // Which chest opens is not fixed here, so a range within the first row is checked instead of a
  // number.
  EXPECT_GE(chosen, 0);
  EXPECT_LE(chosen, 3);
  fake.clock.Advance(1500);
  EXPECT_TRUE(SheetShown());
}

TEST_F(ItemFlow, AWatcherSeesTheOtherPlayersChestsOpenWithTwoSecondsLeft) {
  ChestLayout(true);
  Seat();
  // Alice, at position 0, wins nothing and so becomes the watcher.
  Results({1, 3});
  PlayHandToItsEnd();
  Beats(1);
  EXPECT_EQ(Label().text, "请等待其他玩家打开宝箱\n5");
  // One row for each winner, shown but not to be clicked; each winner's chest lies in its own row.
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(Chest(i).visible) << i;
    EXPECT_FALSE(Chest(i).enabled) << i;
  }
  EXPECT_FALSE(Chest(10).visible);
  // The winners' chests are already settled while the countdown runs: position 1 has the first
  // row, chests 0 to 4, and position 3 the second, 5 to 9.
  EXPECT_LT(c().items.chosenChest[1], 5);
  EXPECT_GE(c().items.chosenChest[3], 5);
  shell::OnControlClick(c(), "ImgProp", 1);  // a watcher's click opens nothing
  EXPECT_TRUE(plugin.gifs.empty());
  Beats(20 * 2);
  EXPECT_EQ(Label().text, "请等待玩家打开宝箱\n3");
  Beats(20);
  // Two seconds brought the count from 5 to 3 and this third one to 2, where the chests open
  // without a click.
  EXPECT_EQ(plugin.gifs, (std::vector<std::pair<int, bool>>{{1, true}}));
  fake.clock.Advance(1500);
  EXPECT_TRUE(SheetShown());
}

TEST_F(ItemFlow, NobodyWithAPrizeMeansTheSheetAtOnce) {
  ChestLayout(true);
  Seat();
  // The component does answer, but with 0 coins and no prize for all four, so there is no chest to
  // offer even though picking is on.
  Results({});
  PlayHandToItsEnd();
  Beats(1);
  EXPECT_TRUE(SheetShown());
}

TEST_F(ItemFlow, TheComponentLeavingDuringTheChestGameStillBringsTheSheet) {
  ChestLayout(true);
  Seat();
  Results({0});
  PlayHandToItsEnd();
  Beats(1);
  ASSERT_TRUE(Chest(0).visible);
  // Leaving hides the chests and the label at once; the sheet follows with the next beat, so the
  // hand is not left hanging.
  items::EndItemGame(c(), 0);
  EXPECT_EQ(plugin.exits, std::vector<int>{0});
  EXPECT_EQ(c().items.state, 0);
  EXPECT_FALSE(Chest(0).visible);
  EXPECT_FALSE(Label().visible);
  Beats(1);
  EXPECT_TRUE(SheetShown());
}

// A layout from the component is taken only within the table's reach.
TEST_F(ItemFlow, AnOutlandishChestLayoutIsHeldWithinBounds) {
  ChestLayout(true);
  plugin.chests.placeX.assign(40, 1'000'000'000);  // more places than there are, far away
  plugin.chests.animation = {-5, 30000};
  plugin.chests.closedSize = {0, -3};
  Seat();
  const items::ChestLayout& l = c().items.layout;
  // Forty x values are cut to the fifteen places there are, numbered 0 to 14.
  EXPECT_EQ(l.lastChest, 14);
  EXPECT_LE(l.x[0], 4000);
  EXPECT_GE(l.interval, 10);
  EXPECT_LE(l.steps, 100);
  EXPECT_GE(l.closedW, 1);
  EXPECT_GE(l.closedH, 1);
  Results({0});
  // Has to follow Results, which fills scoreInfo anew. An amount that is not finite counts as 0
  // coins.
  plugin.scoreInfo.coins[0] = std::numeric_limits<double>::infinity();
  PlayHandToItsEnd();
  Beats(1);
  EXPECT_EQ(c().items.ItemResultAmount[0], 0);
}

// ---- The item store's picture.

TEST_F(ItemFlow, TheBankLightsUpUnderThePointerAndTellsTheComponentOfClicks) {
  Seat();
  shell::OnControlHover(c(), "Bank", -1);
  EXPECT_EQ(c().scene.At("Bank").picture, 451);
  // The pointer moving onto another control is what puts the normal picture back; the bank gets no
  // leave event of its own here.
  shell::OnControlHover(c(), "Pic1", -1, 10, 10);
  EXPECT_EQ(c().scene.At("Bank").picture, 450);
  shell::OnControlClick(c(), "Bank", -1);
  EXPECT_EQ(plugin.bankStates, std::vector<int>{0});
}

}  // namespace
}  // namespace qimbo::testing
