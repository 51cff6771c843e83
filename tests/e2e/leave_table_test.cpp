// Leaving and hiding the table as a player does it, with the real keyboard and pointer on an X server: Escape
// opens the exit dialog and its confirm button leaves the table; F1 hides the table from a passer-by and
// bringing the window back gives the player's turns their time again.
#include <QDir>
#include <QStandardPaths>
#include <cmath>

#include "e2e_table.h"

namespace qimbo::testing {
namespace {

class LeaveTableTest : public E2eTable {
 protected:
  // The own hand has been dealt and ming's white dragon lies in the middle.
  std::optional<SceneDump> WaitForTable() {
    return WaitForScene(
        [](const SceneDump& d) {
          int own = 0;
          for (const auto& [key, c] : d.controls) {
            if (key.first == "MJ_Image" && c.visible && std::abs(c.y - 564) < 0.01 && c.picture >= 345 &&
                c.picture <= 380)
              ++own;
          }
          return own >= 13;
        },
        "jane's dealt hand");
  }

  // A key pressed with the pointer resting on the bare table, which has the keyboard.
  void PressKey(const char* key) {
    PointAt(600, 330);
    EXPECT_TRUE(display_.Xdo({QStringLiteral("key"), QString::fromLatin1(key)})) << "xdotool could not type";
  }

  // Moves the pointer to a control of a pop-up window (placed on the screen in twips) and clicks it.
  void ClickPopup(const Shown& window, const Shown& control) {
    const int x = static_cast<int>(std::lround((window.x + control.x + control.w / 2) / 15));
    const int y = static_cast<int>(std::lround((window.y + control.y + control.h / 2) / 15));
    EXPECT_TRUE(display_.Xdo({QStringLiteral("mousemove"), QString::number(x), QString::number(y)}));
    Click(1);
  }

  int ServerReceived(int command) const {
    return server_->StdoutLines().filter(QStringLiteral("] recv %1 ").arg(command)).size();
  }
};

TEST_F(LeaveTableTest, EscapeOpensTheExitDialogAndConfirmingLeaves) {
  StartTable(QStringLiteral("leave.txt"));
  ASSERT_TRUE(WaitForTable());
  PressKey("Escape");
  std::optional<SceneDump> d = WaitForScene(
      [](const SceneDump& s) {
        const Shown* w = s.InWindow("frmExit", "frmExit");
        return w != nullptr && w->visible;
      },
      "the exit dialog");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->InWindow("frmExit", "lblWarn")->text, "游戏正在进行，逃跑会扣分！");
  SaveScreenshots(QStringLiteral("exit-dialog"), *d);

  ClickPopup(*d->InWindow("frmExit", "frmExit"), *d->InWindow("frmExit", "pbCloseMe"));
  // The scenario server has checked the leave frame and seen the link closed.
  ASSERT_TRUE(server_->WaitForExit(kStepMs + 30000)) << "the client never left";
  EXPECT_EQ(server_->ExitCode(), 0) << qPrintable(server_->Stderr());

  d = Dump();
  ASSERT_TRUE(d);
  const Shown* gone = d->InWindow("frmExit", "frmExit");
  EXPECT_TRUE(gone == nullptr || !gone->visible);
  EXPECT_TRUE(d->Find("MainForm")->minimized);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(d->Find("Nid", p)->text, "") << p;
  EXPECT_FALSE(d->Visible("Hun_Image"));
  EXPECT_TRUE(hall_->StdoutLines().endsWith(QStringLiteral("restore"))) << "the hall comes back";
}

TEST_F(LeaveTableTest, BossKeyHidesTheTableAndComingBackEndsTheAutoPlay) {
  // Minimising and restoring are the window manager's: run one on this screen.
  const QString wm = QStandardPaths::findExecutable(QStringLiteral("openbox"));
  if (wm.isEmpty()) GTEST_SKIP() << "no window manager (openbox) to minimise and restore the window";
  ChildProcess openbox(QStringLiteral("openbox"));
  ASSERT_TRUE(openbox.Start(wm, {QStringLiteral("--sm-disable")}, Environment()));
  SpinUntil([] { return false; }, 1000);

  StartTable(QStringLiteral("boss.txt"));
  ASSERT_TRUE(WaitForTable());
  PressKey("F1");
  ASSERT_TRUE(
      WaitForScene([](const SceneDump& s) { return s.Find("MainForm")->minimized; }, "the table hidden"));

  // The player comes back: the window manager brings the window up again.
  EXPECT_TRUE(display_.Xdo({QStringLiteral("windowactivate"), window_}));
  ASSERT_TRUE(
      WaitForScene([](const SceneDump& s) { return !s.Find("MainForm")->minimized; }, "the table back"));

  // Jane's turn of thirty seconds: nothing is played for her.
  std::optional<SceneDump> d =
      WaitForScene([](const SceneDump& s) { return s.Visible("Operation", 4) && s.Visible("Number"); },
                   "jane's turn", 40000);
  ASSERT_TRUE(d);
  SpinUntil([] { return false; }, 4000);
  EXPECT_EQ(ServerReceived(7), 0) << "no pass played for her";
  EXPECT_EQ(ServerReceived(2), 0) << "no tile thrown for her";
  d = Dump();
  ASSERT_TRUE(d);
  const int left = std::stoi(d->Find("Number")->text);
  EXPECT_GE(left, 20);
  EXPECT_LE(left, 27);
  ExpectScenarioPassed();
}

}  // namespace
}  // namespace qimbo::testing
