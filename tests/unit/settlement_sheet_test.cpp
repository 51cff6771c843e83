#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "model/tiles.h"
#include "results/hand_record.h"
#include "results/record_file.h"
#include "results/settlement_sheet.h"
#include "shell/input.h"
#include "table/player_panels.h"
#include "text/gbk.h"
#include "unit/table_fixture.h"

namespace qimbo::testing {
namespace {

// Own seat 0 (bit 1); position 1 is seat bit 8, position 2 bit 4, position 3 bit 2.
constexpr int kSeatOfPosition[4] = {1, 8, 4, 2};
const std::string kDashes(30, '-');

using Lines = std::vector<std::string>;

// One seat's end of the hand as the server sends it: the result (command 9) and the scoring detail
// (command 17).
struct SeatEnd {
  int kind = 0;          // result kind: 1 the winner, 0 a loser sent unsigned
  long long amount = 0;  // the hand total as sent
  long long change = 0;  // the coins actually moved
  int outcome = 0;       // 1 winner, 2 payer
  int multiplier = 0;    // the hand multiplier of the seat's share
  int currency = 1;      // 1 coins, else gold bars
  std::array<int, 4> pattern{};
  std::string levelGbk;  // the new level name, code page 936
};

class SettlementSheet : public TableFixture {
 protected:
  void SetUp() override {
    Start();
    SeatTable(0);
    StartHand(kSeatOfPosition[2]);  // the dealer sits at position 2
    Dispatch(Frame(14, 0, {1, 1, 0x85, 0x84}));
    Dispatch(Deal(12, OwnTiles()));
  }

  static std::vector<int> OwnTiles() {
    std::vector<int> own;
    for (int k = 0; k < 12; ++k) own.push_back(0x41 + k % 9);
    return own;
  }

  static net::CommandFrame Result(int seat, const SeatEnd& e, int percent, const std::string& note) {
    net::CommandFrame f = Frame(9, seat, {0, e.kind, 0, 0});
    PutLe(f, 16, static_cast<unsigned long long>(e.amount), 8);
    f[26] = static_cast<std::uint8_t>(percent);
    if (e.kind == 1) PutText(f, 27, note);
    return f;
  }

  static net::CommandFrame Detail(int seat, int stake, const SeatEnd& e) {
    net::CommandFrame f = Frame(17, seat, {stake >> 8, stake & 0xFF, 0, e.currency});
    for (std::size_t i = 0; i < 4; ++i) f[17 + i] = static_cast<std::uint8_t>(e.pattern[i]);
    f[31] = static_cast<std::uint8_t>(e.outcome);
    f[32] = static_cast<std::uint8_t>(e.multiplier >> 8);
    f[33] = static_cast<std::uint8_t>(e.multiplier & 0xFF);
    const long long magnitude = e.change < 0 ? -e.change : e.change;
    PutLe(f, 36, static_cast<unsigned long long>(magnitude), 8);
    f[44] = e.change < 0 ? 2 : 0;
    PutText(f, 45, e.levelGbk);
    return f;
  }

  // The whole end of a hand: four results, a reveal, four details.
  void EndHand(const std::array<SeatEnd, 4>& seats, int stake = 10, int percent = 40) {
    for (int p = 0; p < 4; ++p) Dispatch(Result(kSeatOfPosition[p], seats[p], percent, "lucky"));
    Dispatch(Frame(15, kSeatOfPosition[1], {0x41, 0x41, 0x41, 0}));
    for (int p = 0; p < 4; ++p) Dispatch(Detail(kSeatOfPosition[p], stake, seats[p]));
  }

  // A hand won by position 1 with 杠开双混吊七对 at multiplier 6, each other seat paying twice the stake.
  static std::array<SeatEnd, 4> WonByPositionOne() {
    SeatEnd winner{1, 60, 60, 1, 6, 1, {0x01, 0, 0x20, 0x04}, "\xC8\xB8\xCA\xA5"};
    SeatEnd payer{0, 20, -20, 2, 2, 1, {}, ""};
    return {payer, winner, payer, payer};
  }

  // The server's coin change of position p written straight into the score table.
  static void PutChange(results::ResultState& r, int p, long long change) {
    const auto pi = static_cast<std::size_t>(p);
    const long long magnitude = change < 0 ? -change : change;
    for (int i = 0; i < 8; ++i)
      r.ScoreTable[static_cast<std::size_t>(22 + i)][pi] = (magnitude >> (8 * i)) & 0xFF;
    r.ScoreTable[results::kRowChangeSign][pi] = change < 0 ? 2 : 0;
  }

  const scene::Control& Board() { return *c().scene.Find("Score", -1, "Score"); }
  const Lines& Column(int i) { return c().scene.At("State", i, "Score").lines; }
  std::string Text(const char* name, int index = -1) { return c().scene.At(name, index).text; }
};

TEST_F(SettlementSheet, FourthDetailShowsEachColumnOfTheHand) {
  EndHand(WonByPositionOne());
  ASSERT_NE(c().scene.Find("Score", -1, "Score"), nullptr);
  EXPECT_TRUE(Board().visible);
  EXPECT_FALSE(c().results.SettlementPending);

  const Lines header{"   房间底金:  10", " ", "初始金币:500", " "};
  const auto column = [&](Lines middle, Lines tail) {
    Lines all = header;
    all.insert(all.end(), middle.begin(), middle.end());
    all.push_back(kDashes);
    all.push_back(" ");
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
  };
  // Non-dealers carry two blank challenge lines, the dealer its mark and one; no doublings at this table.
  EXPECT_EQ(Column(0), column({" ", " ", "杠开双混吊七对：-20金币"},
                              {"", " 总分:-20金币", "", " ", " ", "最终分:-20金币"}));
  EXPECT_EQ(Column(1), column({" ", " ", "杠开双混吊七对：60金币"},
                              {"", " 总分:60金币", "", " ", "lucky40%", "最终分:60金币"}));
  EXPECT_EQ(Column(2), column({"         庄家   ", " ", "杠开双混吊七对：-20金币"},
                              {"", " 总分:-20金币", "", " ", " ", "最终分:-20金币"}));
  EXPECT_EQ(Column(4), Lines{"最终分：-20金币"});
  EXPECT_EQ(Column(5), Lines{"最终分：60金币"});

  // The table's labels follow the settled coins and the new level.
  EXPECT_EQ(Text("Cash", 1), "560金币");
  EXPECT_EQ(Text("Cash", 3), "480金币");
  EXPECT_EQ(Text("Level", 1), "雀圣");
  EXPECT_EQ(c().table.profiles[1].wins, 1);
  EXPECT_EQ(c().table.profiles[3].losses, 1);
  EXPECT_EQ(c().game.gameTotals[1], 60);
  EXPECT_EQ(c().scene.At("ID", 1, "Score").text, "nick-erin");  // own seat 0: position 1 is seat 3

  // Between hands: 继续 is offered, the countdown runs, and a departure waiting in the ring may go on.
  EXPECT_EQ(c().scene.At("Sysmsg", 0).lines, Lines{"请点击【继续】按钮继续游戏！"});
  EXPECT_EQ(c().scene.At("Sysmsg", 1).lines, Lines{"游戏将在15秒内开始"});
  EXPECT_EQ(c().view.ButtonLocked[2], 0);
  EXPECT_TRUE(c().scene.At("AnNiu", 2).enabled);
  EXPECT_FALSE(c().link.deferPlayerLeft);
  EXPECT_TRUE(c().loop.startCountdown.armed);
  EXPECT_FALSE(c().loop.turnCountdown.armed);
  EXPECT_EQ(Text("Number"), "15");
  EXPECT_EQ(c().scene.At("Number").color, scene::kGreen);
  EXPECT_TRUE(c().scene.At("Number").visible);
}

TEST_F(SettlementSheet, BoardIsCentredOverTheTable) {
  EndHand(WonByPositionOne());
  const scene::Control& form = c().scene.At(scene::kMainForm);
  const scene::Control& table = c().scene.At("Pic1");
  EXPECT_DOUBLE_EQ(Board().w, 647 * 15);
  EXPECT_DOUBLE_EQ(Board().h, 471 * 15);
  EXPECT_DOUBLE_EQ(Board().x, form.x + table.x + (table.w - Board().w) / 2);
  EXPECT_DOUBLE_EQ(Board().y, form.y + table.y + (table.h - Board().h) / 2);
}

TEST_F(SettlementSheet, ThreeDetailsShowNothingYet) {
  const auto seats = WonByPositionOne();
  for (int p = 0; p < 4; ++p) Dispatch(Result(kSeatOfPosition[p], seats[p], 0, ""));
  for (int p = 0; p < 3; ++p) Dispatch(Detail(kSeatOfPosition[p], 10, seats[p]));
  const scene::Control* board = c().scene.Find("Score", -1, "Score");
  EXPECT_TRUE(board == nullptr || !board->visible);
  EXPECT_EQ(Text("Cash", 1), "500金币");
  EXPECT_TRUE(c().link.deferPlayerLeft);
}

TEST_F(SettlementSheet, MinimisedWindowFillsTheColumnsButShowsNoBoard) {
  c().scene.SetMinimized(c().scene.At(scene::kMainForm), true);
  EndHand(WonByPositionOne());
  EXPECT_FALSE(Board().visible);
  EXPECT_EQ(Column(1).back(), "最终分:60金币");
  EXPECT_EQ(Text("Cash", 1), "560金币");
}

TEST_F(SettlementSheet, WatcherGetsNoCountdown) {
  c().shell.WatchMode = true;
  EndHand(WonByPositionOne());
  EXPECT_FALSE(c().loop.startCountdown.armed);
  EXPECT_EQ(c().view.ButtonLocked[2], 0);
}

TEST_F(SettlementSheet, CloseHidesTheBoardOnly) {
  EndHand(WonByPositionOne());
  shell::OnWindowClick(c(), "Score", "Image1", -1);
  EXPECT_FALSE(Board().visible);
  EXPECT_TRUE(c().loop.startCountdown.armed);
}

// The countdown runs out: the ready frame goes out once and the table is cleared, so the next hand deals
// into the empty records from slot 4 on.
struct CountdownCase {
  const char* name;
  bool robot;
  int seconds;
};

class NextHandCountdown : public SettlementSheet, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(NextHandCountdown, SendsReadyAndResetsTheTable) {
  c().shell.RobotMode = GetParam().robot;
  EndHand(WonByPositionOne());
  EXPECT_EQ(Text("Number"), std::to_string(GetParam().seconds));
  const std::size_t before = fake.socket.SentWithCommand(16).size();
  c().results.ScoreTable[16].fill(3);
  fake.clock.Advance(1000LL * GetParam().seconds);
  EXPECT_EQ(fake.socket.SentWithCommand(16).size(), before);  // "0" is still on show
  EXPECT_EQ(Text("Number"), "0");
  fake.clock.Advance(1100);
  const auto ready = fake.socket.SentWithCommand(16);
  ASSERT_EQ(ready.size(), before + 1);
  EXPECT_EQ(ready.back()[6], 1);   // the own seat bit
  EXPECT_EQ(ready.back()[15], 1);  // value[3]: ready
  EXPECT_FALSE(c().loop.startCountdown.armed);
  EXPECT_EQ(c().table.TableResetDone, model::kTrue);
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(Pos(p).handStart, 4) << p;
    EXPECT_EQ(Pos(p).handCount, 0) << p;
    EXPECT_EQ(c().results.HandChange[static_cast<std::size_t>(p)], 0) << p;
    EXPECT_EQ(c().results.ScoreTable[16][static_cast<std::size_t>(p)], 0) << p;
  }
  EXPECT_EQ(c().game.gameTotals[1], 60) << "the game's totals outlive the hand";

  StartHand(kSeatOfPosition[3]);
  Dispatch(Deal(12, OwnTiles()));
  EXPECT_EQ(Pos(0).handStart, 4);
  EXPECT_EQ(Pos(0).handCount, 12);
  for (int slot = 1; slot < 4; ++slot)
    EXPECT_EQ(Pos(0).slots[static_cast<std::size_t>(slot)].state, 0) << slot;
  EXPECT_EQ(Pos(0).slots[4].state, model::kSlotConcealed);
}

INSTANTIATE_TEST_SUITE_P(Settlement, NextHandCountdown,
                         ::testing::Values(CountdownCase{"Player", false, 15},
                                           CountdownCase{"Robot", true, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// Making ready after the sheet, by the start button or when the countdown runs out: at a table that changes
// seats at random every seat is emptied and the shuffle shows with its growing dots; elsewhere nothing of it.
struct ReadyCase {
  const char* name;
  bool byCountdown;
  bool randomSeats;  // the table opening announced random seats
};

void PrintTo(const ReadyCase& c, std::ostream* os) {
  *os << c.name;
}

class ReadyAfterSheet : public SettlementSheet, public ::testing::WithParamInterface<ReadyCase> {};

TEST_P(ReadyAfterSheet, StartsTheAnnouncedSeatChange) {
  const ReadyCase& t = GetParam();
  EndHand(WonByPositionOne());
  Dispatch(Frame(16, 0, {0, t.randomSeats ? 1 : 0, 0, 0}));  // the table opens for the next hand
  if (t.byCountdown) {
    fake.clock.Advance(16100);
  } else {
    shell::OnControlClick(c(), "AnNiu", 2);
    fake.clock.Advance(100);  // the send pump's next heartbeat
  }
  ASSERT_FALSE(fake.socket.SentWithCommand(16).empty()) << "no ready frame";
  const scene::Control& caption = c().scene.At("LblShuffle");
  EXPECT_EQ(caption.visible, t.randomSeats);
  EXPECT_EQ(c().scene.At("ImgShuffle").visible, t.randomSeats);
  EXPECT_EQ(c().TimerShuffle->Enabled(), t.randomSeats);
  EXPECT_EQ(c().game.SeatChangeAnimating, t.randomSeats);
  EXPECT_EQ(Pos(0).Seat == 0, t.randomSeats);
  if (!t.randomSeats) return;
  EXPECT_FALSE(c().game.SeatChangePrepared) << "one seat change per announcement";
  for (int p = 0; p < 4; ++p) EXPECT_EQ(Pos(p).Seat, 0) << p;
  EXPECT_EQ(caption.text, "正在随机换座中..");
  fake.clock.Advance(300);
  EXPECT_EQ(caption.text, "正在随机换座中...");
}

INSTANTIATE_TEST_SUITE_P(Settlement, ReadyAfterSheet,
                         ::testing::Values(ReadyCase{"StartButtonRandomSeats", false, true},
                                           ReadyCase{"CountdownRandomSeats", true, true},
                                           ReadyCase{"StartButtonSameSeats", false, false},
                                           ReadyCase{"CountdownSameSeats", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The totals under the dashes: subtotal, doublings, hand total, cap mark, winners' note and final line.
struct TotalsCase {
  const char* name;
  bool dice;
  const char* diceCaption;
  std::int32_t wealth;
  const char* wealthCaption;
  std::int32_t handScore;
  long long change;
  std::uint8_t cap;
  int currency;
  Lines tail;
};

class SheetTotals : public SettlementSheet, public ::testing::WithParamInterface<TotalsCase> {};

TEST_P(SheetTotals, ShowTheDoublingsAndTheCap) {
  const TotalsCase& t = GetParam();
  scene::Scene& s = c().scene;
  c().game.DiceDoubling = t.dice ? 1 : 0;
  c().game.WealthValue = t.wealth;
  c().game.keptWealthText = t.wealthCaption;
  s.SetText(s.At("lblDifen"), t.diceCaption);
  s.SetText(s.At("lbwealth"), t.wealthCaption);
  results::ResultState& r = c().results;
  r.WinnerNote = std::string("好运\0xx", 8);  // the sheet stops at the character of code 0
  r.WinnerPercent = 75;
  r.CapReached[1] = t.cap;
  r.ScoreTable[results::kRowCurrency][1] = t.currency;
  PutChange(r, 1, t.change);
  Pos(1).handScore = t.handScore;

  results::ShowSettlement(c());
  const Lines& column = Column(1);
  const auto dashes = std::find(column.begin(), column.end(), kDashes);
  ASSERT_NE(dashes, column.end());
  EXPECT_EQ(Lines(dashes + 2, column.end()), t.tail);
}

INSTANTIATE_TEST_SUITE_P(
    Settlement, SheetTotals,
    ::testing::Values(TotalsCase{"NoDoublingsNoSubtotal",
                                 false,
                                 "2",
                                 0,
                                 "1",
                                 150,
                                 150,
                                 0,
                                 1,
                                 {"", " 总分:150金币", "", " ", "好运75%", "最终分:150金币"}},
                      TotalsCase{"BothDoublingsRoundHalfUpToEven",
                                 true,
                                 "2",
                                 3,
                                 "10",
                                 150,
                                 150,
                                 0,
                                 1,
                                 {"小计:8金币", "骰子加倍 ×2", "财富加倍 ×10", "", " 总分:150金币", "", " ",
                                  "好运75%", "最终分:150金币"}},
                      TotalsCase{"QuarterRoundsDown",
                                 true,
                                 "2",
                                 3,
                                 "10",
                                 125,
                                 125,
                                 0,
                                 1,
                                 {"小计:6金币", "骰子加倍 ×2", "财富加倍 ×10", "", " 总分:125金币", "", " ",
                                  "好运75%", "最终分:125金币"}},
                      TotalsCase{"DiceOnly",
                                 true,
                                 "4",
                                 0,
                                 "1",
                                 -80,
                                 -80,
                                 0,
                                 1,
                                 {"小计:-20金币", "骰子加倍 ×4", "", " 总分:-80金币", "", " ", " ",
                                  "最终分:-80金币"}},
                      TotalsCase{"WealthOnlyCapped",
                                 false,
                                 "1",
                                 5,
                                 "5",
                                 500,
                                 500,
                                 1,
                                 1,
                                 {"小计:100金币", "财富加倍 ×5", "", " 总分:500金币", "", "封顶", "好运75%",
                                  "最终分:500金币"}},
                      TotalsCase{"CapWithoutWealthIsNoCap",
                                 false,
                                 "1",
                                 0,
                                 "1",
                                 500,
                                 500,
                                 1,
                                 1,
                                 {"", " 总分:500金币", "", " ", "好运75%", "最终分:500金币"}},
                      TotalsCase{"GoldBarRoomNamesItsCurrency",
                                 false,
                                 "1",
                                 0,
                                 "1",
                                 30,
                                 30,
                                 0,
                                 2,
                                 {"", " 总分:30金条", "", " ", "好运75%", "最终分:30金条"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettlementSheet, GoldBarRoomLabelsTheCoinsInBars) {
  c().results.ScoreTable[results::kRowCurrency][2] = 2;
  results::ShowSettlement(c());
  EXPECT_EQ(Text("Cash", 2), "500金条");
  EXPECT_EQ(Column(6), Lines{"最终分：0金条"});
}

TEST_F(SettlementSheet, LosingMoreThanTheCoinsEndsAtZeroAndAnEvenHandOfNothingIsALoss) {
  results::ResultState& r = c().results;
  r.ScoreTable[results::kRowCurrency].fill(1);
  PutChange(r, 3, -900);
  results::ShowSettlement(c());
  EXPECT_EQ(c().table.profiles[3].coins, 0);
  EXPECT_EQ(Text("Cash", 3), "0金币");
  EXPECT_EQ(c().table.profiles[3].points, 1);
  EXPECT_EQ(c().table.profiles[0].losses, 1);  // no change and a hand total of 0
  EXPECT_EQ(c().game.gameTotals[3], -900);
}

// The settled hand is the hero board's next row and the record's next section, written from the board as the
// sheet left it: a sheet brought back from the record is the sheet the player saw.
TEST_F(SettlementSheet, SettledHandsGoOnTheHeroBoardAndIntoTheGameRecord) {
  EndHand(WonByPositionOne());
  const int hand = c().game.HandNumber;
  ASSERT_GE(hand, 1);
  std::array<Lines, 8> shown;
  for (int k = 0; k < 8; ++k) shown[static_cast<std::size_t>(k)] = Column(k);
  EXPECT_EQ(c().scene.At("Num", -1, "Hero").lines, Lines{model::PadRight(std::to_string(hand), 12)});
  EXPECT_EQ(c().scene.At("Grade", 1, "Hero").lines, Lines{"60       金币"});
  EXPECT_EQ(c().scene.At("Grade", 0, "Hero").lines, Lines{"-20      金币"});
  EXPECT_EQ(c().scene.At("sumScore", 1, "Hero").text, "60金币");

  // The next hand settles the same way: the board lists both, the totals run on, the record holds both.
  c().game.HandNumber = hand + 1;
  results::ShowSettlement(c());
  EXPECT_EQ(c().scene.At("Num", -1, "Hero").lines.size(), 2u);
  EXPECT_EQ(c().scene.At("sumScore", 1, "Hero").text, "120金币");
  EXPECT_EQ(c().scene.At("sumScore", 3, "Hero").text, "-40金币");
  ASSERT_TRUE(fake.files.Has(results::kRecordFileName));
  const results::RecordRead read = results::ReadRecordFile(fake.files.files[results::kRecordFileName]);
  EXPECT_EQ(read.problem, "");
  ASSERT_EQ(read.hands.size(), 2u);
  EXPECT_EQ(read.hands.begin()->first, hand);

  for (int k = 0; k < 8; ++k) {
    scene::Control& list = c().scene.At("State", k, "Score");
    c().scene.ClearLines(list);
    c().scene.AddLine(list, "old");
  }
  // Back from the record: every line as the sheet showed it, but for the blanks around it, which an INI
  // value does not keep (an empty line comes back as one blank).
  results::LoadHandRecord(c(), hand);
  for (int k = 0; k < 8; ++k) {
    Lines expected;
    for (const std::string& line : shown[static_cast<std::size_t>(k)]) {
      const std::string_view trimmed = text::TrimBlanks(line);
      expected.emplace_back(trimmed.empty() ? " " : std::string(trimmed));
    }
    EXPECT_EQ(Column(k), expected) << "list " << k;
  }
}

// The item component's lines under a column: each piece ends in the column's colour as eight digits, a
// Windows colour 0x00BBGGRR (255 is red); a piece without a colour number is shown whole. The items' coins
// count towards the hand only for a seat with item lines, and its score data is spent there.
TEST_F(SettlementSheet, ItemResultsColourTheColumnAndCountTowardsTheHand) {
  struct Row {
    const char* text;
    double amount;
    Lines lines;  // after "最终分:"
    std::uint32_t colour;
    bool counted;  // the amount counts towards the hand
  };
  const Row rows[] = {
      {"道具加成:+100金币00065280|宝箱00000255",
       100,
       {"", "道具加成:+100金币", "宝箱", ""},
       scene::kRed,
       true},
      {"蓝色16711680", 20, {"", "蓝色", ""}, 0x0000FF, true},
      {"绿色00065280", 0, {"", "绿色", ""}, scene::kGreen, true},
      {"没有颜色的一行", 0, {"", "没有颜色的一行", ""}, scene::kBlack, true},
      {"颜色太大99999999", 0, {"", "颜色太大99999999", ""}, scene::kBlack, true},
      {"", -30, {}, scene::kBlack, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    c().items.ItemResultText[1] = row.text;
    c().items.ItemResultAmount[1] = row.amount;
    c().items.ItemResultName[1] = "winner1";
    c().items.ItemPrizeText[1] = "幸运星";
    const double coinsBefore = c().table.profiles[1].coins;
    const double totalBefore = c().game.gameTotals[1];
    EndHand(WonByPositionOne());
    const Lines& column = Column(1);
    const auto final = std::find(column.begin(), column.end(), "最终分:60金币");
    ASSERT_NE(final, column.end());
    EXPECT_EQ(Lines(final + 1, column.end()), row.lines);
    EXPECT_EQ(c().scene.At("State", 1, "Score").color, row.colour);
    const double change = 60 + (row.counted ? row.amount : 0);
    EXPECT_EQ(Column(5), Lines{"最终分：" + table::FormatNumber(change) + "金币"});
    EXPECT_DOUBLE_EQ(c().table.profiles[1].coins, coinsBefore + change);
    EXPECT_DOUBLE_EQ(c().game.gameTotals[1], totalBefore + change);
    EXPECT_EQ(c().scene.At("Grade", 1, "Hero").lines.back(),
              model::PadRight(table::FormatNumber(change), 9) + "金币");
    EXPECT_EQ(c().items.ItemResultText[1], "");
    EXPECT_EQ(c().items.ItemResultAmount[1], row.counted ? 0 : row.amount);
    EXPECT_EQ(c().items.ItemResultName[1].empty(), row.counted);
    EXPECT_EQ(c().items.ItemPrizeText[1].empty(), row.counted);
    c().items.ItemResultAmount[1] = 0;
  }
}

}  // namespace
}  // namespace qimbo::testing
