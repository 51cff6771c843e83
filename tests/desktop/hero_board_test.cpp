// The hero board on the desktop: a window of its own over the table, listing every hand; the pointer on its
// rows selects a hand and a double click brings back that hand's score board.
#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <vector>

#include "desktop/scene_painter.h"
#include "desktop_fixture.h"
#include "results/boards.h"
#include "results/hand_record.h"
#include "results/hero_board.h"
#include "shell/input.h"

namespace qimbo::desktop::testing {
namespace {

using results::kHeroBoard;
using results::kScoreBoard;

// The scale handed to PixelRect. A twip is 1/1440 inch, so at 96 dots per inch a pixel is 1440 /
// 96 = 15 twips.
constexpr double kTwips = 15;

class HeroBoardWindow : public ::testing::Test {
 protected:
  // Plays five hands into the scene and then opens the hero board. For each hand the score board's
  // lines are filled first and SaveHandRecord runs after them, because all hands share the same
  // score board controls.
  void SetUp() override {
    w_.Start();
    const char* names[4] = {"小明", "<b>erin</b>", "dave", "天下第一麻将高手独孤求败"};
    for (int p = 0; p < 4; ++p) {
      const auto pi = static_cast<std::size_t>(p);
      w_.client.game.heroNames[pi] = names[p];
      w_.client.game.avatarOf[pi] = static_cast<std::int16_t>(p * 5 + 1);
      results::ShowHeroSeat(w_.client, p, names[p], w_.client.pictures.AvatarPictures[pi * 5 + 1]);
    }
    std::array<double, 4> totals{};
    // One row per hand, one column per player, and each row adds up to 0. Player 0's running total
    // goes 120, 60, 60, 35, 335.
    const double changes[5][4] = {{120, -40, -40, -40},
                                  {-60, 180, -60, -60},
                                  {0, 0, 0, 0},
                                  {-25, -25, 75, -25},
                                  {300, -100, -100, -100}};
    for (int hand = 1; hand <= 5; ++hand) {
      results::HeroRow row;
      row.hand = hand;
      for (std::size_t p = 0; p < 4; ++p) {
        row.change[p] = changes[hand - 1][p];
        totals[p] += row.change[p];
        row.gameTotal[p] = totals[p];
        row.word[p] = "金币";
        scene::Control& detail = S().At("State", static_cast<int>(p), kScoreBoard);
        // Without this the lines of the hand before would stay above the new ones.
        S().ClearLines(detail);
        S().AddLine(detail, "第" + std::to_string(hand) + "局");
        S().AddLine(detail, "最终分:" + std::to_string(static_cast<int>(row.change[p])) + "金币");
      }
      results::AddHeroRow(w_.client, row);
      results::SaveHandRecord(w_.client, hand);
    }
    // The click goes straight to the shell and not through the window, so Ran() is needed for the
    // form to follow the changed scene.
    shell::OnControlClick(w_.client, "AnNiu", 6);
    w_.events.Ran();
  }

  scene::Scene& S() { return w_.client.scene; }
  PopupWindow* Board(const char* name) { return w_.form.Popup(name); }

  // The window-relative pixel at the middle of line `row` of a list of the hero board.
  QPoint RowPoint(const scene::Control& list, int row) {
    const QRect r = PixelRect(list, kTwips);
    const int line = ScenePainter::ListLineHeight(list, r);
    return {r.center().x(), r.top() + 1 + line * row + line / 2};
  }

  void Send(QWidget* to, QEvent::Type type, QPoint at) {
    // On a release the left button is still the one that caused the event, but it is no longer
    // among those held down, hence NoButton in the second place. sendEvent returns after the event
    // is handled, so a test can check the scene at once.
    QMouseEvent e(type, QPointF(at), to->mapToGlobal(QPointF(at)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &e);
  }

  // The table with the pop-up windows laid over it as the desktop shows them (the offscreen screen composes
  // no windows).
  QImage Screenshot() {
    QImage shot = w_.form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QPainter p(&shot);
    std::vector<const char*> windows = {kScoreBoard.data(), kHeroBoard.data()};
    // Sorted by rising z, so the window in front is painted last and covers the others.
    std::sort(windows.begin(), windows.end(),
              [&](const char* a, const char* b) { return S().At(a, -1, a).z < S().At(b, -1, b).z; });
    for (const char* name : windows) {
      PopupWindow* popup = Board(name);
      if (popup == nullptr || !popup->isVisible()) continue;
      p.setOpacity(popup->windowOpacity());
      // A pop-up's geometry is in screen coordinates while the picture starts at the form's
      // corner, so the form's position is subtracted.
      p.drawPixmap(popup->geometry().topLeft() - w_.form.geometry().topLeft(), popup->grab());
    }
    return shot;
  }

  TableWindow w_;
};

TEST_F(HeroBoardWindow, OpensCentredOverTheTable) {
  PopupWindow* hero = Board("Hero");
  ASSERT_NE(hero, nullptr);
  EXPECT_TRUE(hero->isVisible());
  EXPECT_TRUE(hero->isWindow());
  // The table's geometry is relative to the form and the pop-up's to the screen, so the table is
  // moved by the form's position before the centres are compared. One pixel of difference is
  // allowed for rounding.
  const QRect table = w_.form.Table().geometry().translated(w_.form.geometry().topLeft());
  EXPECT_LE(std::abs(hero->geometry().center().x() - table.center().x()), 1);
  EXPECT_LE(std::abs(hero->geometry().center().y() - table.center().y()), 1);
  EXPECT_EQ(hero->size(), QSize(500, 420));

  const QImage shot = Screenshot();
  // save() does not create folders, so the folder has to be there first.
  QDir().mkpath(QStringLiteral(QIMBO_SCREENSHOT_DIR));
  EXPECT_TRUE(shot.save(QStringLiteral(QIMBO_SCREENSHOT_DIR "/hero-board.png")));
  EXPECT_EQ(shot.size(), QSize(1024, 768));
}

TEST_F(HeroBoardWindow, DoubleClickOnARowShowsThatHandsSheet) {
  PopupWindow* hero = Board("Hero");
  ASSERT_NE(hero, nullptr);
  // Row 1 is the second line, which is hand 2.
  const QPoint second = RowPoint(S().At("Num", -1, kHeroBoard), 1);
  Send(hero, QEvent::MouseButtonPress, second);
  Send(hero, QEvent::MouseButtonRelease, second);
  EXPECT_EQ(S().At("Num", -1, kHeroBoard).listIndex, 1);
  EXPECT_EQ(S().At("Grade", 2, kHeroBoard).listIndex, 1) << "a click selects the row in every list";
  // The events come in the order of a real double click: press, release, double click, release.
  // The first pair selects the row and the double click opens the sheet.
  Send(hero, QEvent::MouseButtonDblClick, second);
  Send(hero, QEvent::MouseButtonRelease, second);

  PopupWindow* score = Board("Score");
  ASSERT_NE(score, nullptr);
  EXPECT_TRUE(score->isVisible());
  // Hand 5 was the last one written to these controls, so seeing hand 2 proves its saved record
  // came back. The 180 is player 1's change in the second row of `changes`.
  EXPECT_EQ(S().At("State", 1, kScoreBoard).lines, (std::vector<std::string>{"第2局", "最终分:180金币"}));
  EXPECT_EQ(S().At("ID", 3, kScoreBoard).text, "天下第一麻将高手独孤求败");
  QDir().mkpath(QStringLiteral(QIMBO_SCREENSHOT_DIR));
  EXPECT_TRUE(Screenshot().save(QStringLiteral(QIMBO_SCREENSHOT_DIR "/hero-board-hand-2.png")));

  // A row of a player's column: the fourth row is hand 4.
  const QPoint fourth = RowPoint(S().At("Grade", 0, kHeroBoard), 3);
  // No single click comes first this time, so the double click has to pick the row by itself.
  Send(hero, QEvent::MouseButtonDblClick, fourth);
  EXPECT_EQ(S().At("State", 2, kScoreBoard).lines[0], "第4局");
}

TEST_F(HeroBoardWindow, ItsClosePictureHidesIt) {
  PopupWindow* hero = Board("Hero");
  ASSERT_NE(hero, nullptr);
  const QPoint close = PixelRect(S().At("Image1", 1, kHeroBoard), kTwips).center();
  Send(hero, QEvent::MouseButtonPress, close);
  Send(hero, QEvent::MouseButtonRelease, close);
  // Checked on both sides: the scene's control must be hidden, and the real window must have
  // followed it.
  EXPECT_FALSE(S().At(kHeroBoard, -1, kHeroBoard).visible);
  EXPECT_FALSE(hero->isVisible());
}

}  // namespace
}  // namespace qimbo::desktop::testing
