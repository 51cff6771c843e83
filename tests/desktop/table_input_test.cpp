// The mouse on the table window reaches the game's rules: the pointer's place, the right button, the pointer
// shape over a tile that may be discarded.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>

#include "desktop_fixture.h"

namespace qimbo::desktop::testing {
namespace {

// Sends Qt mouse events to the table widget and checks what they change in the scene, the cursor,
// the table state and the send ring. Each test first sets up the game situation by hand, then
// moves or presses the pointer.
class TableInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w_ = std::make_unique<TableWindow>();
    w_->Start();
    w_->Sync();
  }
  Client& C() { return w_->client; }
  QWidget& Table() { return w_->form.Table(); }

  void Send(QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::NoButton) {
    // Qt lists a button among the held ones on its press, but no longer on its release.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, at, Table().mapToGlobal(at), button, held, Qt::NoModifier);
    // sendEvent returns after the event is handled, so tests can check results at once.
    QCoreApplication::sendEvent(&Table(), &event);
  }

  // Two own tiles on the discard turn, the first (sprite 10) standing at (100, 564) in the hand row.
  scene::Control& OwnTileOnTurn() {
    model::PositionRecord& own = C().table.custom[0];
    own.handY = 564;
    own.handStart = 4;
    own.handCount = 2;
    // The hand starts at slot 4 and has two tiles, so slots 4 and 5 are filled. The last value is
    // the tile's MJ_Image index.
    own.slots[4] = {model::kSlotConcealed, 0x81, 10};
    own.slots[5] = {model::kSlotConcealed, 0x82, 11};
    C().view.ButtonLocked[2] = -1;
    scene::Control& tile = C().scene.At("MJ_Image", 10);
    C().scene.Move(tile, 100, 564, 48, 78);
    C().scene.SetVisible(tile, true);
    C().scene.BringToFront(tile);
    return tile;
  }

  std::unique_ptr<TableWindow> w_;
};

TEST_F(TableInputTest, PointerOverATileThatMayGoRaisesItAndShowsTheHand) {
  scene::Control& tile = OwnTileOnTurn();
  Send(QEvent::MouseMove, {110, 600});
  // The tile rises by 10, from 564 to 554, and now covers 554 to 632.
  EXPECT_DOUBLE_EQ(tile.y, 554);
  EXPECT_EQ(Table().cursor().shape(), Qt::PointingHandCursor);

  // 635 lies below the raised tile but within its resting place, which ends at 642. Dropping it
  // here would put it under the pointer again, and it would jump up and down.
  Send(QEvent::MouseMove, {110, 635});  // in the gap it rose from
  EXPECT_DOUBLE_EQ(tile.y, 554);
  EXPECT_EQ(Table().cursor().shape(), Qt::ArrowCursor);

  Send(QEvent::MouseMove, {500, 100});
  EXPECT_DOUBLE_EQ(tile.y, 564);
}

TEST_F(TableInputTest, RightPressOnTheBareTablePassesAnOpenOffer) {
  model::TableState& t = C().table;
  C().shell.TableActive = true;
  t.ActionArmed[4] = 2;
  t.ResponseSent = model::kFalse;
  t.ClaimUiState = 0;
  const std::uint32_t before = C().link.SendRing.Unread();
  Send(QEvent::MouseButtonPress, {500, 100}, Qt::RightButton);
  Send(QEvent::MouseButtonRelease, {500, 100}, Qt::RightButton);
  // Press and release together queue exactly one frame.
  EXPECT_EQ(C().link.SendRing.Unread(), before + net::kFrameSize);
  EXPECT_EQ(t.ResponseSent, model::kTrue);
}

TEST_F(TableInputTest, LeftPressOnTheBareTableIsNoPass) {
  model::TableState& t = C().table;
  C().shell.TableActive = true;
  t.ActionArmed[4] = 2;
  Send(QEvent::MouseButtonPress, {500, 100}, Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, {500, 100}, Qt::LeftButton);
  EXPECT_EQ(t.ResponseSent, model::kFalse);
}

}  // namespace
}  // namespace qimbo::desktop::testing
