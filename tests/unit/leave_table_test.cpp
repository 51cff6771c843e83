// Leaving the table: the exit dialogs, the boss key, the hall's leave requests and the session reset that
// must leave nothing of the old table behind.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "shell/exit_dialogs.h"
#include "shell/input.h"
#include "shell/session.h"
#include "support/param_names.h"
#include "table/player_panels.h"
#include "table/seat_bubble.h"
#include "unit/table_fixture.h"

namespace qimbo::testing {
namespace {

using shell::kExitDialog;
using shell::kOtherExitDialog;

// A seated table in the middle of a hand: alice at seat 0, dave (seat bit 4) opposite at position 2, erin
// (bit 8) on her left, carol (bit 2) on her right. The wealth multiplier is on and a few marks of the hand
// are shown, so that the reset has something to clear.
class LeaveTable : public TableFixture {
 protected:
  // Order matters here: the table is seated before the hand starts, the visible marks are set by
  // hand once the frames have been handled, and the list of sent frames is emptied last. Because
  // of that final step LeaveFrames counts only what a test itself causes, not the traffic of the
  // set-up. InGame is true afterwards, so a test about the time between hands has to lower it
  // first.
  void SetUp() override {
    Start();
    SeatTable(0);
    net::CommandFrame opening = Frame(16, 0, {0, 0, 0, 0});
    PutLe(opening, 16, 3, 4);  // a wealth table
    Dispatch(opening);
    StartHand(1);
    Dispatch(Frame(14, 0, {1, 1, 0x85, 0x84}));
    Dispatch(Deal(12, {0x11, 0x12, 0x13, 0x14, 0x21, 0x22, 0x23, 0x24, 0x41, 0x42, 0x43, 0x44}));
    c().game.SeatWealth = {3, 5, 3, 4};
    for (int i : {0, 4}) c().scene.SetVisible(c().scene.At("Speak", i), true);
    c().scene.SetVisible(c().scene.At("Words"), true);
    c().scene.SetText(c().scene.At("Chat"), "half a line");
    c().scene.AddLine(c().scene.At("Sysmsg", 1), "a line of the old table");
    fake.socket.sent.clear();
  }

  const scene::Control& Window(std::string_view w) { return c().scene.At(w, -1, w); }
  // The window is part of the lookup, so a label is found in the dialog that is meant and not
  // merely by its name.
  const scene::Control& InWindow(std::string_view w, std::string_view name) {
    return c().scene.At(name, -1, w);
  }
  // The third argument of OnKey is the control that has the keyboard. Pic1 is the usual one here;
  // tests about where keys go pass "MainForm", "Chat" or another name instead.
  void Key(int key, const char* control = "Pic1") { shell::OnKey(c(), key, control, -1); }
  void PopupClick(std::string_view window, const char* button) {
    shell::OnWindowClick(c(), window, button, -1);
  }

  // Everything a later table must not find of this one.
  void ExpectNothingOfTheOldTable() {
    // Find yields a pointer that is dereferenced at once, so the names below must exist in the
    // scene; a missing control would crash the test instead of failing it.
    const scene::Scene& s = c().scene;
    for (int p = 0; p < 4; ++p) {
      SCOPED_TRACE("position " + std::to_string(p));
      EXPECT_EQ(s.Find("Tou", p)->picture, -1);
      for (const char* label : {"Nid", "Cash", "Level"}) EXPECT_EQ(s.Find(label, p)->text, "") << label;
      EXPECT_FALSE(s.Find("OK", p)->visible);
      EXPECT_EQ(Pos(p).accountName, "");
      EXPECT_EQ(Pos(p).Seat, 0);
      EXPECT_EQ(c().table.profiles[static_cast<std::size_t>(p)].nickname, "");
      EXPECT_EQ(c().table.profiles[static_cast<std::size_t>(p)].coins, 0);
      EXPECT_EQ(c().game.SeatWealth[static_cast<std::size_t>(p)], 0);
      EXPECT_EQ(Pos(p).handCount, 0);
    }
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(s.Find("Speak", i)->visible) << "bubble " << i;
    EXPECT_FALSE(s.Find("Words")->visible);
    for (const char* indicator : {"HunFrame", "Hun_Image", "HunPi_Image", "imgShowHuangGang"})
      EXPECT_FALSE(s.Find(indicator)->visible) << indicator;
    EXPECT_FALSE(s.Find("lbwealth")->visible);
    EXPECT_EQ(s.Find("lbwealth")->text, "0");
    EXPECT_FALSE(s.Find("Imgwealth")->visible);
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(s.Find("Sysmsg", i)->lines.empty()) << "ticker line " << i;
    EXPECT_EQ(s.Find("Chat")->text, "");
    // ASSERT stops at the first tile still visible instead of reporting each of the sprites. It
    // leaves only this helper, so the checks below are skipped while the calling test goes on.
    for (int k = 0; k < model::kSpriteCount; ++k) ASSERT_FALSE(s.Find("MJ_Image", k)->visible) << k;
    EXPECT_FALSE(Window(kExitDialog).visible);
    EXPECT_FALSE(Window(kOtherExitDialog).visible);
    EXPECT_TRUE(s.Find(scene::kMainForm)->minimized);
    EXPECT_FALSE(s.Find("AnNiu", 2)->enabled);
    EXPECT_EQ(c().game.HandNumber, 0);
    EXPECT_EQ(c().game.OthersPresent, 0);
    EXPECT_FALSE(c().shell.InGame);
    EXPECT_FALSE(c().shell.bossFlag);
    EXPECT_FALSE(c().TimerBong->Enabled());
    EXPECT_FALSE(c().TimerKeepAlive->Enabled());
    EXPECT_EQ(fake.socket.state, platform::kSocketClosed);
  }

  // The leave frames sent: command 16 with the own seat bit and nothing else.
  int LeaveFrames() {
    // Leave and ready frames share command 16, and byte 15 tells them apart. A frame with wrong
    // bytes fails the expectations but is still counted, so the number returned is that of all
    // command 16 frames sent since the list was last emptied.
    int n = 0;
    for (const auto& f : fake.socket.SentWithCommand(16)) {
      EXPECT_EQ(f[6], 1);
      EXPECT_EQ(f[15], 0) << "a leave frame is not the ready frame";
      ++n;
    }
    return n;
  }
};

// ---- The exit dialog.

TEST_F(LeaveTable, EscapeOpensTheExitDialogCentredAndEscapeAgainClosesIt) {
  Key(shell::kKeyEscape);
  // A reference into the scene, not a copy: the check after the second Escape reads the new
  // visibility through it.
  const scene::Control& dialog = Window(kExitDialog);
  ASSERT_TRUE(dialog.visible);
  EXPECT_EQ(dialog.text, "退出");
  EXPECT_EQ(InWindow(kExitDialog, "lblText").text, "您真的要退出吗？");
  const scene::Control& form = c().scene.At(scene::kMainForm);
  EXPECT_DOUBLE_EQ(dialog.x + dialog.w / 2, form.x + form.w / 2);
  EXPECT_DOUBLE_EQ(dialog.y + dialog.h / 2, form.y + form.h / 2);
  Key(shell::kKeyEscape);
  EXPECT_FALSE(dialog.visible);
  EXPECT_EQ(LeaveFrames(), 0);
}

// Opened between hands the dialog warns of nothing; once the next hand starts that no longer holds, so the
// hand's start closes it (the other players' dialog stays: it tells of players who have gone).
TEST_F(LeaveTable, ANewHandClosesTheExitDialogOpenedBetweenHands) {
  // Four hands with the round finished is the case in which Escape shows no warning, which the
  // second ASSERT relies on. An unfinished round would show the penalty text.
  c().shell.InGame = false;
  c().game.HandNumber = 4;
  c().game.RoundFinished = true;
  Key(shell::kKeyEscape);
  ASSERT_TRUE(Window(kExitDialog).visible);
  ASSERT_FALSE(InWindow(kExitDialog, "lblWarn").visible);
  shell::ShowOtherExitDialog(c());
  StartHand(1);
  EXPECT_FALSE(Window(kExitDialog).visible);
  EXPECT_TRUE(Window(kOtherExitDialog).visible);
}

struct WarningCase {
  const char* name;
  bool inGame, watching;
  shell::ExitOpener opener;
  int hands;
  bool roundFinished;
  const char* warning;  // empty: hidden
};

class ExitWarning : public LeaveTable, public ::testing::WithParamInterface<WarningCase> {};

TEST_P(ExitWarning, NamesThePenaltyForLeaving) {
  const WarningCase& w = GetParam();
  c().shell.InGame = w.inGame;
  c().shell.WatchMode = w.watching;
  c().game.HandNumber = w.hands;
  c().game.RoundFinished = w.roundFinished;
  shell::ToggleExitDialog(c(), w.opener);
  const scene::Control& warn = InWindow(kExitDialog, "lblWarn");
  // An empty warning text in the table stands for a hidden label, so visibility and text are
  // checked from the one field.
  EXPECT_EQ(warn.visible, std::string(w.warning) != "");
  if (warn.visible) {
    EXPECT_EQ(warn.text, w.warning);
  }
}

constexpr auto kEsc = shell::ExitOpener::kEscapeKey;
constexpr auto kClose = shell::ExitOpener::kCloseButton;
// The rows show two rules. During a hand a player is warned whichever way the dialog was opened,
// even with roundFinished set (HandOnEscape). Between hands the warning needs Escape, at least one
// hand and an unfinished round: the two RoundUnfinished rows differ only in the opener, and only
// the Escape one has a text. Someone watching gets no warning in either state.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExitWarning,
    ::testing::Values(WarningCase{"HandOn", true, false, kClose, 1, false, "游戏正在进行，逃跑会扣分！"},
                      WarningCase{"HandOnEscape", true, false, kEsc, 1, true, "游戏正在进行，逃跑会扣分！"},
                      WarningCase{"WatchingAHand", true, true, kClose, 1, false, ""},
                      WarningCase{"WatchingAHandEscape", true, true, kEsc, 1, false, ""},
                      WarningCase{"WatchingBetweenHandsEscape", false, true, kEsc, 2, false, ""},
                      WarningCase{"RoundUnfinishedEscape", false, false, kEsc, 2, false,
                                  "您未打完一圈，逃跑会扣分！"},
                      WarningCase{"RoundUnfinishedCloseButton", false, false, kClose, 2, false, ""},
                      WarningCase{"RoundFinishedEscape", false, false, kEsc, 4, true, ""},
                      WarningCase{"NoHandYetEscape", false, false, kEsc, 0, false, ""}),
    [](const ::testing::TestParamInfo<WarningCase>& info) { return std::string(info.param.name); });

// With the hall present, leaving sends one frame, clears the table and gives the screen back, and
// the process keeps running. The test with the hall gone expects the process to end instead.
TEST_F(LeaveTable, ConfirmingTheExitDialogLeavesAndHandsTheScreenBack) {
  UsePlugin();
  Key(shell::kKeyEscape);
  PopupClick(kExitDialog, "pbCloseMe");
  EXPECT_EQ(LeaveFrames(), 1);
  ExpectNothingOfTheOldTable();
  EXPECT_EQ(fake.hall.Count(platform::kSysCommand, platform::kScRestore), 2);  // start-up, then now
  EXPECT_EQ(plugin.exits, std::vector<int>{0});
  EXPECT_EQ(plugin.propUpdates, 1);
  EXPECT_EQ(fake.process.ended, 0);
}

TEST_F(LeaveTable, CancellingTheExitDialogChangesNothing) {
  Key(shell::kKeyEscape);
  PopupClick(kExitDialog, "pbCancel");
  EXPECT_FALSE(Window(kExitDialog).visible);
  EXPECT_EQ(LeaveFrames(), 0);
  EXPECT_TRUE(c().shell.InGame);
  EXPECT_EQ(Pos(2).accountName, "dave");
}

TEST_F(LeaveTable, ConfirmingWithTheHallGoneEndsTheProgram) {
  fake.hall.present = false;
  shell::ToggleExitDialog(c(), kClose);
  PopupClick(kExitDialog, "pbCloseMe");
  EXPECT_EQ(LeaveFrames(), 1);
  EXPECT_EQ(fake.process.ended, 1);
}

// Between hands in an unfinished round, Escape would warn once a hand has been played, while the
// close button does not. The hidden label therefore shows which opener the button uses.
TEST_F(LeaveTable, ExitButtonOpensTheDialogLikeTheCloseButton) {
  c().shell.InGame = false;
  c().game.RoundFinished = false;
  shell::OnControlClick(c(), "AnNiu", 8);
  EXPECT_TRUE(Window(kExitDialog).visible);
  EXPECT_FALSE(InWindow(kExitDialog, "lblWarn").visible);
}

// ---- The hall's leave requests.

TEST_F(LeaveTable, HallLeaveRequestDuringAHandIsRefusedWith1125) {
  // This test and the next both clear loginPending and differ in InGame alone, so the hand is what
  // turns the answer from leaving into 1125.
  c().link.loginPending = false;
  fake.hall.handler(771, 0, 0);
  EXPECT_EQ(fake.hall.posted.back().message, 1125u);
  EXPECT_EQ(LeaveFrames(), 0);
  EXPECT_EQ(Pos(2).accountName, "dave");
}

TEST_F(LeaveTable, HallLeaveRequestBetweenHandsLeavesNothingBehind) {
  c().link.loginPending = false;
  c().shell.InGame = false;
  fake.hall.handler(771, 0, 0);
  EXPECT_EQ(LeaveFrames(), 1);
  ExpectNothingOfTheOldTable();
  EXPECT_EQ(fake.hall.posted.back().message, 1024u);
}

// 1024 goes both ways: here the hall sends it as an order that a running hand cannot refuse, while
// in the test above it is the last message posted to the hall after leaving.
TEST_F(LeaveTable, HallLeaveNowLeavesEvenDuringAHand) {
  fake.hall.handler(1024, 0, 0);
  EXPECT_EQ(LeaveFrames(), 1);
  ExpectNothingOfTheOldTable();
}

// ---- The other-exit dialog.

TEST_F(LeaveTable, OtherExitButtonsDoNothingWhileAHandIsOn) {
  // InGame is still true from SetUp, which is why neither button closes the dialog or raises
  // GameOverFlag.
  shell::SetOtherExitText(c(), "有用户退出");
  shell::ShowOtherExitDialog(c());
  PopupClick(kOtherExitDialog, "imgOK");
  PopupClick(kOtherExitDialog, "imgCancel");
  EXPECT_TRUE(Window(kOtherExitDialog).visible);
  EXPECT_FALSE(c().shell.GameOverFlag);
  EXPECT_EQ(Pos(2).accountName, "dave");
}

TEST_F(LeaveTable, CancellingTheOtherExitKeepsTheTableAndTheStartButtonLeadsToTheHall) {
  c().shell.InGame = false;
  // Minimized beforehand so that the later check proves that Cancel itself brings the table back.
  c().scene.SetMinimized(c().scene.At(scene::kMainForm), true);
  shell::ShowOtherExitDialog(c());
  PopupClick(kOtherExitDialog, "imgCancel");
  EXPECT_FALSE(Window(kOtherExitDialog).visible);
  EXPECT_TRUE(c().shell.GameOverFlag);
  EXPECT_FALSE(c().scene.At(scene::kMainForm).minimized);

  // Counted just before the click, so the comparison below measures the start button alone,
  // whatever restores came earlier. With GameOverFlag raised, that button resets the table instead
  // of sending a ready frame.
  const int restores = fake.hall.Count(platform::kSysCommand, platform::kScRestore);
  shell::OnControlClick(c(), "AnNiu", 2);
  EXPECT_EQ(fake.hall.Count(platform::kSysCommand, platform::kScRestore), restores + 1);
  EXPECT_TRUE(fake.socket.SentWithCommand(16).empty()) << "no ready frame: the game is over";
  ExpectNothingOfTheOldTable();
}

TEST_F(LeaveTable, ConfirmingTheOtherExitResetsAndReturnsToTheHall) {
  c().shell.InGame = false;
  shell::ShowOtherExitDialog(c());
  PopupClick(kOtherExitDialog, "imgOK");
  ExpectNothingOfTheOldTable();
  EXPECT_EQ(fake.hall.Count(platform::kSysCommand, platform::kScRestore), 2);
}

// ---- The boss key.

TEST_F(LeaveTable, BossKeyOnTheTableHidesEverythingAndLetsTheGamePlayItself) {
  UsePlugin();
  // Both windows are opened first so that F1 has something to hide.
  shell::ToggleExitDialog(c(), kClose);
  table::ShowPlayerInfo(c(), 2);
  ASSERT_TRUE(Window("Information").visible);
  Key(shell::kKeyF1);
  EXPECT_TRUE(c().shell.bossFlag);
  EXPECT_TRUE(c().scene.At(scene::kMainForm).minimized);
  EXPECT_FALSE(Window("Information").visible);
  EXPECT_FALSE(Window(kExitDialog).visible);
  EXPECT_EQ(plugin.keys, std::vector<int>{112});
  // Zero leaves the turn no waiting time, so the game plays on by itself. F1 sent to the window
  // itself does not touch this value.
  EXPECT_EQ(c().table.CountdownReset, 0);
  EXPECT_EQ(fake.hall.Count(platform::kSysCommand, platform::kScMinimize), 1);
}

TEST_F(LeaveTable, FunctionKeysOnTheWindowGoToTheItemsAndF1HidesTheTable) {
  UsePlugin();
  // Six keys, F2 to F7, are pressed but five codes are expected: 113 to 117, with 118 held back.
  for (int key = shell::kKeyF1 + 1; key <= shell::kKeyF1 + 6; ++key) Key(key, "MainForm");
  EXPECT_EQ(plugin.keys, (std::vector<int>{113, 114, 115, 116, 117}));  // F7 is not the items'
  Key(shell::kKeyF1 + 2, "Chat");  // typing: F3 stays with the chat input
  EXPECT_EQ(plugin.keys.size(), 5u);
  EXPECT_FALSE(c().shell.bossFlag);

  // Remembered before F1, because the check is that the value stays as it was, not that it has a
  // certain number.
  const int reset = c().table.CountdownReset;
  Key(shell::kKeyF1, "MainForm");
  EXPECT_EQ(plugin.keys.back(), 112);
  EXPECT_TRUE(c().shell.bossFlag);
  EXPECT_TRUE(c().scene.At(scene::kMainForm).minimized);
  EXPECT_EQ(c().table.CountdownReset, reset) << "the window's own boss key leaves the turn time alone";
}

// The window previews the keys of all its controls: after a click on a tile, on the ticker or on a button
// the item keys still reach the component, and the table's F1 tells it of the key once.
TEST_F(LeaveTable, ItemKeysReachTheComponentFromEveryControlOfTheWindow) {
  UsePlugin();
  for (const char* control : {"Pic1", "Pic2", "Sysmsg", "MJ_Image", "AnNiu", "List1"}) {
    SCOPED_TRACE(control);
    // Emptied for each control, so the exact comparison also catches a key passed on twice.
    plugin.keys.clear();
    for (int key = shell::kKeyF1 + 1; key <= shell::kKeyF1 + 5; ++key) Key(key, control);
    EXPECT_EQ(plugin.keys, (std::vector<int>{113, 114, 115, 116, 117}));
  }
  plugin.keys.clear();
  Key(shell::kKeyF1, "Pic1");
  EXPECT_EQ(plugin.keys, std::vector<int>{112});
  EXPECT_TRUE(c().shell.bossFlag);
}

TEST_F(LeaveTable, HideButtonIsTheWindowsBossKey) {
  UsePlugin();
  // No key is pressed here, yet the component is told of 112 just as if F1 had been.
  shell::OnControlClick(c(), "AnNiu", 4);
  EXPECT_EQ(plugin.keys, std::vector<int>{112});
  EXPECT_TRUE(c().shell.bossFlag);
  EXPECT_TRUE(c().scene.At(scene::kMainForm).minimized);
}

TEST_F(LeaveTable, RestoringTheWindowLowersTheBossFlag) {
  Key(shell::kKeyF1);
  // Set by hand so that the return to zero below is visible. Coming back counts as the player
  // being present, and earlier time-outs no longer add up towards auto-play.
  c().loop.ConsecutiveTimeouts = 2;
  shell::OnMainWindowResized(c(), false);
  EXPECT_FALSE(c().shell.bossFlag);
  EXPECT_EQ(c().table.CountdownReset, 8);
  EXPECT_EQ(c().loop.ConsecutiveTimeouts, 0);
  EXPECT_FALSE(c().scene.At(scene::kMainForm).minimized);
  // F1 minimizes the hall once and coming back to the table does so again, hence two.
  EXPECT_EQ(fake.hall.Count(platform::kSysCommand, platform::kScMinimize), 2);

  c().shell.RobotMode = true;  // the robot plays on without waiting
  Key(shell::kKeyF1);
  shell::OnMainWindowResized(c(), false);
  EXPECT_EQ(c().table.CountdownReset, 0);
}

TEST_F(LeaveTable, MinimisingTheWindowKeepsTheBossFlagAndHidesSpeechBubbles) {
  table::ShowPhraseBubble(c(), 1, "hello");
  // Each bubble is a window of its own, looked up under its own name, so it has to be hidden
  // separately when the main form is minimized.
  const std::string window = table::BubbleWindow(1);
  ASSERT_TRUE(c().scene.At(window, -1, window).visible);
  shell::OnMainWindowResized(c(), true);
  EXPECT_FALSE(c().scene.At(window, -1, window).visible);
  EXPECT_TRUE(c().scene.At(scene::kMainForm).minimized);
}

// A player who keeps timing out has the table hidden for them and every turn played at once; coming back to
// the window gives the next turns their full time again.
TEST_F(LeaveTable, AfterTheTimeOutLimitRestoringTheWindowEndsTheAutoPlay) {
  // With a limit of one, the first time-out is already enough to start the auto-play.
  c().loop.TimeoutsBeforeAutoPlay = 1;
  Dispatch(Frame(5, 1, {0, 0, 0, 0x81}));  // the dealer's thirteenth, then the others'
  for (int seat : {2, 4, 8}) Dispatch(Frame(5, seat));
  // One own turn takes two frames: command 5 brings the tile, then command 6 opens the turn, with
  // its time in seconds in byte 100. That is a single byte, so no more than 255 fits.
  const auto ownTurn = [&](int seconds) {
    Dispatch(Frame(5, 1, {0, 0, 0, 0x27}));
    net::CommandFrame f = Frame(6, 1, {0, 0, 0, 0});
    f[100] = static_cast<std::uint8_t>(seconds);
    Dispatch(f);
  };
  const auto discards = [&] { return fake.socket.SentWithCommand(2).size(); };
  // Shown first, so that the minimized form found after the time-out is the time-out's doing.
  c().scene.SetMinimized(c().scene.At(scene::kMainForm), false);

  // Two seconds are allowed and four pass, so the turn runs out and one discard is sent.
  ownTurn(2);
  fake.clock.Advance(4000);
  ASSERT_EQ(discards(), 1u) << "the time-out plays the turn";
  ASSERT_TRUE(c().shell.bossFlag) << "and hides the table for the player who is away";
  EXPECT_TRUE(c().scene.At(scene::kMainForm).minimized);

  // Only 4 of 30 seconds pass, so a second discard can come from the auto-play alone and not from
  // the clock running out.
  ownTurn(30);
  fake.clock.Advance(4000);
  ASSERT_EQ(discards(), 2u) << "while away, a turn is played at once whatever its time";

  shell::OnMainWindowResized(c(), false);  // the player is back
  // The same 30 seconds as before, now with 10 gone: no third discard is sent and the countdown
  // stands at 20.
  ownTurn(30);
  fake.clock.Advance(10000);
  EXPECT_EQ(discards(), 2u) << "a turn after coming back waits for the player";
  EXPECT_EQ(c().table.Countdown, 30 - 10);
}

}  // namespace
}  // namespace qimbo::testing
