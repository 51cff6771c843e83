// The score board after a hand: a window of its own over the table, its four columns readable whole.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include "desktop_fixture.h"
#include "results/hero_board.h"
#include "results/settlement_sheet.h"
#include "shell/input.h"

namespace qimbo::desktop::testing {
namespace {

// Writes a finished hand straight into the client's state, has results::ShowSettlement settle it,
// and checks the score and hero boards as real windows. SetUp fills in the whole hand; the hero
// test then rewrites only the hand number and the score changes before each settlement. After the
// game code has run, Sync and events.Ran come before the pop-up is looked up and awaited. Both
// tests also save a picture of their board.
class ScoreBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w_ = std::make_unique<TableWindow>();
    w_->Start();
    Client& c = w_->client;
    // The names differ in width and one holds markup characters, so the saved pictures show how
    // the columns cope with each.
    const char* nicknames[4] = {"小明", "<b>erin</b>", "雀神张三", "天下第一麻将高手独孤求败"};
    for (std::size_t p = 0; p < 4; ++p) {
      c.table.profiles[p].nickname = nicknames[p];
      c.table.profiles[p].coins = 123456;
      c.game.heroNames[p] = nicknames[p];
      c.game.avatarOf[p] = static_cast<std::int16_t>(p);
    }
    c.table.custom[2].isDealer = model::kTrue;
    results::ScoreRows& s = c.results.ScoreTable;
    // Score rows are indexed by row first and by position second.
    const auto set = [&](int row, std::size_t p, int v) { s[static_cast<std::size_t>(row)][p] = v; };
    for (std::size_t p = 0; p < 4; ++p) {
      set(results::kRowStake, p, 100);
      set(results::kRowCurrency, p, 1);
      set(results::kRowOutcome, p, p == 1 ? 1 : 2);
      set(results::kRowMultiplierLow, p, p == 1 ? 12 : 4);
    }
    // The winner's 杠开双混吊七对 after two stage declarations; a concealed kong of 5 dots at the own seat
    // and an added kong of 7 characters at position 3 make the columns long.
    set(results::kRowPatternA, 1, 0x01);
    set(results::kRowPatternC, 1, 0x20);
    set(results::kRowPatternD, 1, 0x04);
    set(results::kRowStages, 1, 2);
    set(results::kRowBlast, 3, 1);
    c.table.KongRecords[model::kConcealedKongsRow][0] = 1;
    c.table.KongRecords[19][0] = 5;
    c.table.KongRecords[20][0] = 8;
    c.table.KongRecords[model::kAddedKongsRow][3] = 1;
    c.table.KongRecords[10][3] = 7;
    c.table.KongRecords[11][3] = 4;
    const long long changes[4] = {-40000, 1234560, -400000, -790000};
    for (std::size_t p = 0; p < 4; ++p) {
      const long long m = changes[p] < 0 ? -changes[p] : changes[p];
      // The amount without its sign is split into eight bytes, lowest first, in rows 22 to 29; the
      // sign has a row of its own. For -40000 the amount is 0x9C40, so row 22 holds 64, row 23
      // holds 156, the other six hold 0 and the sign row holds 2.
      for (int i = 0; i < 8; ++i) set(22 + i, p, static_cast<int>((m >> (8 * i)) & 0xFF));
      set(results::kRowChangeSign, p, changes[p] < 0 ? 2 : 0);
      // The same change is kept here as one signed number, so it must agree with the bytes above.
      c.table.custom[p].handScore = static_cast<std::int32_t>(changes[p]);
    }
    // Position 1 challenged the dealer (拉庄) and the dealer at position 2 kicked back (庄踹).
    c.game.ChallengeState[1] = 1;
    c.game.ChallengeState[2] = 3;
    c.results.WinnerNote = "恭喜发财";
    c.results.WinnerPercent = 80;
    c.results.CapReached[3] = 1;
    c.game.DiceDoubling = 1;
    c.game.WealthValue = 3;
    c.game.keptWealthText = "10";
    c.scene.SetText(c.scene.At("lblDifen"), "2");
    c.scene.SetText(c.scene.At("lbwealth"), "10");
  }

  std::unique_ptr<TableWindow> w_;
};

TEST_F(ScoreBoardTest, BoardShowsOverTheTableWithEveryColumnWhole) {
  results::ShowSettlement(w_->client);
  w_->Sync();
  w_->events.Ran();
  PopupWindow* board = w_->form.Popup("Score");
  ASSERT_NE(board, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return board->isVisible(); }));
  EXPECT_EQ(board->size(), QSize(647, 471));
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_TRUE(screen.contains(board->geometry())) << "the board fits the screen";
  // Centred over the table picture.
  const QRect table(w_->form.Table().mapToGlobal(QPoint(0, 0)), w_->form.Table().size());
  // QRect::center works in whole pixels, so two centred rectangles may differ by one.
  EXPECT_LE(std::abs(board->geometry().center().x() - table.center().x()), 1);
  EXPECT_LE(std::abs(board->geometry().center().y() - table.center().y()), 1);

  const QImage shot = board->grab().toImage();
  QDir().mkpath(QStringLiteral(QIMBO_SCREENSHOT_DIR));
  // The screen size is part of the file name, so runs on different screens do not overwrite each
  // other's pictures.
  EXPECT_TRUE(shot.save(QStringLiteral(QIMBO_SCREENSHOT_DIR "/score-board-%1x%2.png")
                            .arg(screen.width())
                            .arg(screen.height())));
  // The close picture hides the board and nothing else.
  shell::OnWindowClick(w_->client, "Score", "Image1", -1);
  // The click changes the game's side; the window is checked only after Sync.
  w_->Sync();
  EXPECT_FALSE(board->isVisible());
  EXPECT_TRUE(w_->form.isVisible());
}

// Three hands settled one after the other: the hero board lists each seat's change per hand and the running
// totals, readable whole.
TEST_F(ScoreBoardTest, HeroBoardAfterThreeHands) {
  Client& c = w_->client;
  for (int p = 0; p < 4; ++p) {
    const auto pi = static_cast<std::size_t>(p);
    // The seats' names and avatars are handed to the hero board before the first hand is settled.
    results::ShowHeroSeat(c, p, c.game.heroNames[pi], c.pictures.AvatarPictures[pi]);
  }
  // One row per hand, one column per position. The last hand changes nothing for anybody and must
  // still get its line, which the count of three below checks.
  const long long changes[3][4] = {
      {-40000, 1234560, -400000, -790000}, {300, -100, -100, -100}, {0, 0, 0, 0}};
  for (int hand = 1; hand <= 3; ++hand) {
    c.game.HandNumber = hand;
    results::ScoreRows& s = c.results.ScoreTable;
    for (std::size_t p = 0; p < 4; ++p) {
      const long long change = changes[hand - 1][p];
      const long long m = change < 0 ? -change : change;
      for (int i = 0; i < 8; ++i)
        s[static_cast<std::size_t>(22 + i)][p] = static_cast<int>((m >> (8 * i)) & 0xFF);
      // Written for every hand, gains included, since the table keeps the last hand's values:
      // position 1 goes from 0 to 2 when its gain of 1234560 is followed by a loss of 100.
      s[results::kRowChangeSign][p] = change < 0 ? 2 : 0;
    }
    results::ShowSettlement(c);
  }
  shell::OnControlClick(c, "AnNiu", 6);
  w_->Sync();
  w_->events.Ran();
  PopupWindow* board = w_->form.Popup("Hero");
  ASSERT_NE(board, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return board->isVisible(); }));
  EXPECT_EQ(c.scene.At("Num", -1, "Hero").lines.size(), 3u);
  // The running total of position 1: 1234560 - 100 + 0 = 1234460.
  EXPECT_EQ(c.scene.At("sumScore", 1, "Hero").text, "1234460金币");
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_TRUE(screen.contains(board->geometry())) << "the board fits the screen";
  QDir().mkpath(QStringLiteral(QIMBO_SCREENSHOT_DIR));
  EXPECT_TRUE(
      board->grab().toImage().save(QStringLiteral(QIMBO_SCREENSHOT_DIR "/hero-board-three-hands-%1x%2.png")
                                       .arg(screen.width())
                                       .arg(screen.height())));
}

}  // namespace
}  // namespace qimbo::desktop::testing
