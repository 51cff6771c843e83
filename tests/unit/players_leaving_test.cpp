// Other players leaving, the end of the game, coin changes outside a hand and the reconnect answer.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "items/item_flow.h"
#include "shell/exit_dialogs.h"
#include "unit/table_fixture.h"

namespace qimbo::testing {
namespace {

// Alice at seat 0 (bit 1); erin (bit 8) on her left at position 1, dave (bit 4) opposite at position 2, carol
// (bit 2) on her right at position 3. Nicknames are "nick-" + account. The table clock reads 9:05:07.
class PlayersLeaving : public TableFixture {
 protected:
  // Seating the table may itself send frames, so the record of sent frames is cleared last. Later
  // checks such as SentWithCommand(16) being empty then speak only of what the test's own frames
  // caused.
  void SetUp() override {
    Start();
    SeatTable(0);
    fake.socket.sent.clear();
  }

  // Builds the leave frame with the account name from byte 16 on. A nonzero `shift` sets the mark
  // in byte 8 and raises only the first letter by one; the rest of the name stays plain.
  static net::CommandFrame Left(const std::string& account, int shift = 0, int soon = 0) {
    net::CommandFrame f = Frame(21, 0, {0, soon, 0, 0});
    PutText(f, 16, account);
    if (shift) {
      f[8] = 1;
      f[16] = static_cast<std::uint8_t>(f[16] + 1);
    }
    return f;
  }
  // Table status kind `kind`; `remain` lists the seats that stay.
  static net::CommandFrame Status(int kind, int remain, int rooms = 0) {
    // Both `remain` and `rooms` are seat masks, with bit n standing for seat n and not for a
    // screen position. For example 0x0B is 1011 in binary, so seat 2 is the one missing.
    return Frame(16, remain, {0, rooms, 0, kind});
  }
  // The amount travels as sign and magnitude, not as two's complement: byte 16 is 1 for a loss,
  // bytes 17 to 24 hold the absolute value, and the account follows from byte 25. A change of -500
  // gives f[16] = 1, f[17] = 0xF4, f[18] = 0x01.
  static net::CommandFrame Coins(int command, long long change, const std::string& account = "") {
    net::CommandFrame f = Frame(command);
    f[16] = change < 0 ? 1 : 0;
    PutLe(f, 17, static_cast<unsigned long long>(change < 0 ? -change : change), 8);
    PutText(f, 25, account);
    return f;
  }

  std::vector<std::string> Ticker(int line) { return c().scene.At("Sysmsg", line).lines; }
  const scene::Control& OtherExit() {
    return c().scene.At(shell::kOtherExitDialog, -1, shell::kOtherExitDialog);
  }
  std::string OtherExitText() { return c().scene.At("lblText", -1, shell::kOtherExitDialog).text; }
  // A seat counts as empty only when the position record, the name label, the picture and the
  // profile are all cleared, since these are held separately. `q` is a screen position, so carol
  // at seat 1 is asked for as 3.
  bool Empty(int q) {
    return Pos(q).accountName.empty() && c().scene.At("Nid", q).text.empty() &&
           c().scene.At("Tou", q).picture == -1 &&
           c().table.profiles[static_cast<std::size_t>(q)].nickname.empty();
  }
};

// ---- A player leaves between games (command 21).

TEST_F(PlayersLeaving, PlayerLeavingEmptiesTheirSeatOnly) {
  // The fake component must be in place before the frame is dispatched, or the call that clears
  // the player's items would not be recorded.
  FakeItemPlugin& items = UsePlugin();
  c().game.OthersPresent = 3;
  Dispatch(Left("dave"));
  EXPECT_TRUE(Empty(2));
  EXPECT_FALSE(c().scene.At("OK", 2).visible);
  EXPECT_FALSE(Empty(1));
  EXPECT_FALSE(Empty(3));
  // The time is written without leading zeros: 09:05:07 on the table clock becomes 9:5:7.
  EXPECT_EQ(Ticker(0), std::vector<std::string>{"nick-dave退出了游戏 9:5:7"});
  EXPECT_TRUE(Ticker(1).empty());
  EXPECT_EQ(c().game.OthersPresent, 2);
  // Dave is at position 2 but his name is entry 1 here, so the index is one less than the
  // position.
  EXPECT_EQ(c().game.OtherAccountNames[1], "");
  EXPECT_EQ(items.clearedUsers, std::vector<int>{2});
  for (int p = 0; p < 4; ++p) EXPECT_EQ(Pos(p).Seat, 0) << "redrawn by the next seat names";
  EXPECT_TRUE(c().TimerKeepAlive->Enabled());
  EXPECT_EQ(fake.process.ended, 0);
}

// The mark in byte 8 has to be undone before the name is looked up. Taken as sent, "eave" would
// match nobody and dave's seat would stay filled, as with the unknown name in the next test.
TEST_F(PlayersLeaving, NameSentOneHigherIsReadBack) {
  // "eave" with its first byte one higher than "dave"'s.
  Dispatch(Left("dave", 1));
  EXPECT_TRUE(Empty(2));
  EXPECT_EQ(Ticker(0), std::vector<std::string>{"nick-dave退出了游戏 9:5:7"});
}

// Resetting the seat numbers does not depend on finding the name: no panel is emptied, yet the own
// Seat still becomes 0.
TEST_F(PlayersLeaving, UnknownNameChangesOnlyTheSeats) {
  Dispatch(Left("zed"));
  for (int q = 1; q < 4; ++q) EXPECT_FALSE(Empty(q));
  EXPECT_EQ(Pos(0).Seat, 0);
  EXPECT_TRUE(c().game.GameStarting);
}

TEST_F(PlayersLeaving, OwnNameEndsTheProgramWithoutALeaveFrame) {
  Dispatch(Left("alice"));
  EXPECT_EQ(fake.process.ended, 1);
  EXPECT_TRUE(fake.socket.SentWithCommand(16).empty());
}

TEST_F(PlayersLeaving, WealthFallsToTheSmallestOfThoseWhoStay) {
  c().game.WealthValue = 2;
  // Indexed by position. Dave's 2 is the smallest, so his leaving must raise the shown value to
  // min(4, 3, 5) = 3. His entry becomes 0 and has to be left out of the minimum, or 0 would win.
  c().game.SeatWealth = {4, 3, 2, 5};
  Dispatch(Left("dave"));  // position 2, the smallest
  EXPECT_EQ(c().game.SeatWealth[2], 0);
  EXPECT_EQ(c().scene.At("lbwealth").text, "3");
  EXPECT_TRUE(c().scene.At("lbwealth").visible);
}

struct RestartCase {
  const char* name;
  int soon;
  // Takes precedence over `soon`: with both set the countdown is 1, not 10.
  bool boss;
  int countdown;
};

class GameAboutToStart : public PlayersLeaving, public ::testing::WithParamInterface<RestartCase> {};

// A game about to start waits for a fourth player again: the start countdown runs anew.
TEST_P(GameAboutToStart, RestartsTheStartCountdown) {
  c().game.GameStarting = true;
  c().shell.InGame = true;
  // Starts at a value other than the expected 0, as InGame starts true, so that the checks below
  // prove a reset and not a state that was already there.
  c().view.ButtonLocked[2] = -1;
  c().shell.bossFlag = GetParam().boss;
  Dispatch(Left("erin", 0, GetParam().soon));
  EXPECT_TRUE(c().loop.startCountdown.armed);
  EXPECT_EQ(c().table.Countdown, GetParam().countdown);
  EXPECT_EQ(c().scene.At("Number").text, std::to_string(GetParam().countdown));
  EXPECT_TRUE(c().scene.At("Number").visible);
  EXPECT_TRUE(c().scene.At("Time_Img").visible);
  EXPECT_GT(c().scene.At("Number").z, c().scene.At("Time_Img").z) << "the seconds are drawn on the clock";
  EXPECT_EQ(c().view.ButtonLocked[2], 0);
  EXPECT_FALSE(c().shell.InGame);
  EXPECT_TRUE(c().game.GameStarting);
}

INSTANTIATE_TEST_SUITE_P(Cases, GameAboutToStart,
                         ::testing::Values(RestartCase{"TenSeconds", 1, false, 10},
                                           RestartCase{"FifteenSeconds", 0, false, 15},
                                           RestartCase{"AwayPlayer", 1, true, 1}),
                         [](const ::testing::TestParamInfo<RestartCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- Players quit during the game (command 16, kind 1).

TEST_F(PlayersLeaving, QuitAfterTheRoundEndsTheGameWithTheHistoryBoardAndTheDialog) {
  // This flag picks the wording. With the round finished the players merely quit; with it false,
  // as in the running away test, the text says they ran and lost points.
  c().game.RoundFinished = true;
  c().shell.InGame = true;
  c().game.OthersPresent = 3;
  // The two seconds pass inside Dispatch, which moves the fake clock itself, so the time has to be
  // taken before the call.
  const long long before = fake.clock.NowMs();
  Dispatch(Status(1, 0x0B));  // seat 2, dave at position 2, left
  EXPECT_EQ(Ticker(0), std::vector<std::string>{"玩家nick-dave退出了游戏！ 9:5:7"});
  EXPECT_EQ(OtherExitText(), "玩家nick-dave退出了游戏！游戏结束！");
  EXPECT_TRUE(OtherExit().visible);
  EXPECT_TRUE(c().shell.GameOverFlag);
  EXPECT_FALSE(c().shell.InGame);
  EXPECT_EQ(c().game.OthersPresent, 0);
  for (int q = 1; q < 4; ++q) EXPECT_TRUE(Empty(q)) << q;
  EXPECT_EQ(fake.socket.state, platform::kSocketClosed);
  EXPECT_TRUE(fake.socket.SentWithCommand(16).empty()) << "the link is closed before the leave";
  EXPECT_GE(fake.clock.NowMs() - before, 2000) << "the history board stands two seconds first";
  EXPECT_FALSE(c().TimerBong->Enabled());

  // The link was closed on purpose: nothing tries to resume the game.
  const int connects = fake.socket.connects;
  // Ten seconds is well past the point where a lost link would be noticed and a first reconnect
  // made, about five seconds in the reconnect test below.
  fake.clock.Advance(10000);
  EXPECT_EQ(fake.socket.connects, connects);
  EXPECT_EQ(fake.process.ended, 0);
}

TEST_F(PlayersLeaving, QuitBeforeTheRoundIsOverIsRunningAway) {
  c().game.RoundFinished = false;
  Dispatch(Status(1, 0x01));  // seats 1, 2 and 3 ran
  // Names come in seat order, not by position: carol (seat 1), dave (seat 2), erin (seat 3), who
  // sit at positions 3, 2 and 1.
  EXPECT_EQ(OtherExitText(), "一圈未打完，玩家nick-carol、nick-dave、nick-erin逃跑，已被扣分，游戏结束！");
  EXPECT_EQ(Ticker(0), std::vector<std::string>{
                           "一圈未打完，玩家nick-carol、nick-dave、nick-erin逃跑，已被扣分！ 9:5:7"});
}

TEST_F(PlayersLeaving, QuitWithEverySeatRemainingChangesNothing) {
  // 0x0F keeps all four seat bits, so nobody is missing and the frame must neither open the dialog
  // nor close the link.
  Dispatch(Status(1, 0x0F));
  EXPECT_FALSE(OtherExit().visible);
  EXPECT_FALSE(Empty(2));
  EXPECT_EQ(fake.socket.state, platform::kSocketConnected);
}

TEST_F(PlayersLeaving, OwnSeatQuittingEndsTheProgram) {
  // 0x0E lacks bit 0, alice's own seat. That ends the program at once, without the dialog that
  // other players' quitting brings up.
  Dispatch(Status(1, 0x0E));
  EXPECT_EQ(fake.process.ended, 1);
  EXPECT_EQ(fake.socket.state, platform::kSocketClosed);
}

// ---- Coins too low (command 16, any other kind).

TEST_F(PlayersLeaving, OwnCoinsTooLowEndsTheGameWithTheDialog) {
  Dispatch(Status(3, 0x0E));
  // The own player is named by the plain account, others by nickname, and this ticker line carries
  // no time.
  EXPECT_EQ(Ticker(0), std::vector<std::string>{"玩家alice金币不够，退出游戏！"});
  EXPECT_TRUE(OtherExit().visible);
  EXPECT_EQ(OtherExitText(), "您的金币不够，请领取低保或充值后继续游戏！");
  EXPECT_TRUE(c().shell.GameOverFlag);
  EXPECT_EQ(fake.socket.state, platform::kSocketClosed);
  for (int q = 1; q < 4; ++q) EXPECT_TRUE(Empty(q)) << q;
  EXPECT_FALSE(c().TimerBong->Enabled());
  EXPECT_FALSE(c().TimerKeepAlive->Enabled());
}

TEST_F(PlayersLeaving, OwnCoinsTooLowForTheRoomSaysChangeRooms) {
  Dispatch(Status(3, 0x06, 0x01));  // seats 0 and 3 are out; seat 0 should change rooms
  // The mask 0x06 leaves out seats 0 and 3. The own name comes last although seat 0 is the lowest,
  // after the others who are out. The own bit in `rooms` changes only the dialog's advice, from
  // claiming relief coins to changing rooms.
  EXPECT_EQ(Ticker(0), std::vector<std::string>{"玩家nick-erin，alice金币不够，退出游戏！"});
  EXPECT_EQ(OtherExitText(), "您的金币不够，请更换房间或充值后继续游戏！");
}

TEST_F(PlayersLeaving, OthersCoinsTooLowOnlySaysSo) {
  // 0x09 still contains bit 0, so alice stays: the ticker names the two who are out, and the link
  // and the game go on.
  Dispatch(Status(3, 0x09));  // seats 1 and 2
  EXPECT_EQ(Ticker(0), std::vector<std::string>{"玩家nick-carol，nick-dave金币不够，退出游戏！"});
  EXPECT_FALSE(OtherExit().visible);
  EXPECT_FALSE(c().shell.GameOverFlag);
  EXPECT_EQ(fake.socket.state, platform::kSocketConnected);
}

// ---- The server ends the game (command 22).

TEST_F(PlayersLeaving, GameOverWithoutATextExplainsThePenalty) {
  // Set to false so that the later check shows the end of the game itself marking the round as
  // finished.
  c().game.RoundFinished = false;
  c().shell.InGame = true;
  Dispatch(Frame(22));
  EXPECT_EQ(OtherExitText(), "一圈未打完,有用户退出已被扣分，请退出重新开始游戏!");
  EXPECT_TRUE(OtherExit().visible);
  EXPECT_TRUE(c().shell.GameOverFlag);
  EXPECT_FALSE(c().shell.InGame);
  EXPECT_TRUE(c().game.RoundFinished);
  EXPECT_EQ(fake.socket.state, platform::kSocketClosed);
  EXPECT_EQ(c().scene.At("Cash", 2).text, "500金币") << "the panels stay as they were";
  // The position record is emptied while the panel keeps its text, so Empty(2) would not hold
  // here, unlike after the quits and low coins above.
  EXPECT_TRUE(Pos(2).accountName.empty());
  const int connects = fake.socket.connects;
  fake.clock.Advance(10000);
  EXPECT_EQ(fake.socket.connects, connects) << "a finished game is not resumed";
}

TEST_F(PlayersLeaving, GameOverShowsTheServersText) {
  net::CommandFrame f = Frame(22);
  // A text at byte 16 replaces the built-in penalty message completely; nothing is added to it.
  PutText(f, 16, "bye");
  Dispatch(f);
  EXPECT_EQ(OtherExitText(), "bye");
}

// ---- The item component when the game ends.

// A game that ends while the component shows its own end of the hand lets that display finish: the component
// is shut down with the sheet that ends it. Without such a display it is shut down at once.
struct EndingCase {
  const char* name;
  int statusKind;  // 0: the server ends the game (command 22); else command 16 of this kind
  // Seat mask for command 16; not used when statusKind is 0.
  int remain;
  bool displaying;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const EndingCase& e, std::ostream* os) {
  *os << e.name;
}

class GameEndingWithItems : public PlayersLeaving, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(GameEndingWithItems, LetsTheItemEndOfHandFinish) {
  const EndingCase& e = GetParam();
  // The component has to be loaded before the end of hand begins, since it is the component's
  // display that delays its own shutdown.
  FakeItemPlugin& items = UsePlugin();
  if (e.displaying) {
    c().results.SettlementPending = true;
    items::BeginItemEndOfHand(c());
  }
  Dispatch(e.statusKind == 0 ? Frame(22) : Status(e.statusKind, e.remain));
  EXPECT_EQ(c().items.Loaded(), e.displaying);
  // A delayed shutdown leaves `exits` empty at this point; otherwise exactly one exit has already
  // been made when Dispatch returns.
  EXPECT_EQ(items.exits, e.displaying ? std::vector<int>{} : std::vector<int>{0});
}

INSTANTIATE_TEST_SUITE_P(Cases, GameEndingWithItems,
                         ::testing::Values(EndingCase{"GameOverDuringTheDisplay", 0, 0, true},
                                           EndingCase{"GameOver", 0, 0, false},
                                           EndingCase{"OthersQuitDuringTheDisplay", 1, 0x0B, true},
                                           EndingCase{"OthersQuit", 1, 0x0B, false},
                                           EndingCase{"OwnCoinsTooLowDuringTheDisplay", 3, 0x0E, true},
                                           EndingCase{"OwnCoinsTooLow", 3, 0x0E, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayersLeaving, TheComponentMarkedToCloseGoesWithTheSheet) {
  FakeItemPlugin& items = UsePlugin();
  c().results.SettlementPending = true;
  items::BeginItemEndOfHand(c());
  Dispatch(Frame(22));
  // Without this check the loop below could end at once and the test would pass even if the
  // component had been shut down too early.
  ASSERT_TRUE(c().items.Loaded());
  // At most ten steps of 50 ms, so a component that is never unloaded fails the check below after
  // half a second instead of hanging the test.
  for (int beat = 0; beat < 10 && c().items.Loaded(); ++beat) fake.clock.Advance(50);
  EXPECT_TRUE(c().scene.At("Score", -1, "Score").visible);
  EXPECT_FALSE(c().items.Loaded());
  EXPECT_EQ(items.exits, std::vector<int>{0});
  EXPECT_EQ(items.showNexts, std::vector<bool>{false});  // the display was told to go on first
}

// ---- Coin changes outside a hand (commands 91 and 92).

struct CoinCase {
  const char* name;
  int command;
  long long change;
  const char* account;
  int position;  // whose coins change, -1 none
  // Expected text of the Cash label; unused when position is -1.
  const char* label;
};

class CoinChange : public PlayersLeaving, public ::testing::WithParamInterface<CoinCase> {};

TEST_P(CoinChange, MovesTheCoinsAndTheirLabel) {
  const CoinCase& k = GetParam();
  // The own coins differ from the others' 500, so a change booked to the wrong player shows. From
  // 300, a gain of 10000 gives 10300, while a loss of 500 would give -200 and is held at 0.
  c().table.profiles[0].coins = 300;
  const std::vector<double> before = {300, 500, 500, 500};
  Dispatch(Coins(k.command, k.change, k.account));
  for (int p = 0; p < 4; ++p) {
    if (p == k.position) {
      EXPECT_EQ(c().scene.At("Cash", p).text, k.label);
    } else {
      EXPECT_EQ(c().table.profiles[static_cast<std::size_t>(p)].coins, before[static_cast<std::size_t>(p)])
          << p;
    }
  }
}

// Command 91 moves the own coins without an account, and command 92 moves only another player's:
// alice's own account sent with 92 changes nobody, just like an unknown or empty one.
INSTANTIATE_TEST_SUITE_P(Cases, CoinChange,
                         ::testing::Values(CoinCase{"OwnGain", 91, 10000, "", 0, "10300金币"},
                                           CoinCase{"OwnLossBelowNothing", 91, -500, "", 0, "0金币"},
                                           CoinCase{"OtherGain", 92, 25, "dave", 2, "525金币"},
                                           CoinCase{"OtherLoss", 92, -100, "carol", 3, "400金币"},
                                           CoinCase{"OwnAccountByCommand92", 92, 50, "alice", -1, ""},
                                           CoinCase{"UnknownAccount", 92, 50, "zed", -1, ""},
                                           CoinCase{"NoAccount", 92, 50, "", -1, ""}),
                         [](const ::testing::TestParamInfo<CoinCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(PlayersLeaving, CoinAmountIsEightBytesLeastSignificantFirst) {
  net::CommandFrame f = Frame(91);
  // 0x27 * 256 + 0x10 = 10000. Byte 16 stays 0, which makes it a gain.
  f[17] = 0x10;
  f[18] = 0x27;
  Dispatch(f);
  EXPECT_EQ(c().table.profiles[0].coins, 500 + 10000);
  // The low bytes are still set, so the second frame adds 10000 again on top of 2^56. Doubles of
  // that size are 16 apart and cannot hold the sum exactly, hence the comparison with a tolerance.
  f[24] = 1;  // 2^56 more: held as a floating-point number, never wrapped
  Dispatch(f);
  EXPECT_DOUBLE_EQ(c().table.profiles[0].coins, 500 + 20000 + 72057594037927936.0);
}

// ---- The reconnect answer (command 29) resumes the hand where it stopped.

TEST_F(PlayersLeaving, ResumedReconnectCarriesOnWithTheHand) {
  StartHand(1);
  Dispatch(Frame(14, 0, {1, 1, 0x85, 0x84}));
  Dispatch(Deal(12, {0x11, 0x12, 0x13, 0x14, 0x21, 0x22, 0x23, 0x24, 0x41, 0x42, 0x43, 0x44}));
  // A copy, not a reference: the record has to keep the hand as it was before the link broke, to
  // be compared after the resume.
  const model::PositionRecord hand = Pos(0);
  fake.socket.PeerCloses();
  fake.clock.Advance(2000 + 3000 + 500);  // noticed, the first attempt, its connect stage
  // One command 28 means one attempt so far. The table stays inactive until the answer arrives;
  // reaching the server alone does not resume play.
  const auto requests = fake.socket.SentWithCommand(28);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_FALSE(c().shell.TableActive);

  net::CommandFrame answer = Frame(29);
  // Byte 15 set to 1 is the acceptance; it makes the table active again.
  answer[15] = 1;
  // Sent as raw bytes through the socket rather than by Dispatch, so the answer takes the real
  // receive path. The 150 ms that follow give the table time to read and handle it.
  fake.socket.Deliver(std::vector<std::uint8_t>(answer.begin(), answer.end()));
  fake.clock.Advance(150);
  EXPECT_TRUE(c().shell.TableActive);
  EXPECT_TRUE(c().link.resumed);
  // The notice of the reconnect is the only ticker line: a successful resume adds nothing to it.
  EXPECT_EQ(Ticker(0), std::vector<std::string>{"正在重连服务器，请等待...！"});
  EXPECT_EQ(Pos(0).handCount, hand.handCount);
  for (int i = 0; i < model::kSlotCount; ++i)
    EXPECT_EQ(Pos(0).slots[static_cast<std::size_t>(i)].tile, hand.slots[static_cast<std::size_t>(i)].tile);

  // The hand goes on: the own turn's countdown runs again.
  Dispatch(Frame(5, 1, {0, 0, 0, 0x81}));
  net::CommandFrame turn = Frame(6, 1);
  // Byte 100 carries the seconds for the turn: from 5, one second on the clock leaves 4, which
  // shows that the countdown is really running again.
  turn[100] = 5;
  Dispatch(turn);
  fake.clock.Advance(1000);
  EXPECT_EQ(c().table.Countdown, 4);
}

}  // namespace
}  // namespace qimbo::testing
