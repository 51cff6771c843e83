// Where the player's pointer goes: every press, click, double click and move on the table picture reaches
// the core's entry point for the topmost enabled control under the pointer, with the right button and the
// pointer's place in the table's pixels; and the window's pointer follows the core's choice of shape.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <sstream>
#include <string>
#include <vector>

#include "desktop_fixture.h"

namespace qimbo::desktop::testing {
namespace {

enum class Act { kMove, kPress, kRelease, kDouble };

struct Pointer {
  Act act;
  Qt::MouseButton button;
  QPointF at;  // on the table picture
};

struct RouteCase {
  const char* name;
  std::vector<Pointer> events;
  std::vector<std::string> calls;  // what the core heard, in order
};

void PrintTo(const RouteCase& c, std::ostream* os) {
  *os << c.name;
}

// Two own tiles side by side, a claim button that is shown but not offered (disabled) lying over a third
// tile, and bare table elsewhere.
constexpr QPointF kTile5(110, 600), kTile6(160, 600), kDisabledButton(320, 330), kBare(10, 300);

const RouteCase kRoutes[] = {
    {"RightPressOnATile",
     {{Act::kPress, Qt::RightButton, kTile5}, {Act::kRelease, Qt::RightButton, kTile5}},
     {"press MJ_Image 5 right"}},
    {"RightPressOnTheBareTable", {{Act::kPress, Qt::RightButton, kBare}}, {"press Pic1 -1 right"}},
    {"LeftClickOnATile",
     {{Act::kPress, Qt::LeftButton, kTile5}, {Act::kRelease, Qt::LeftButton, kTile5}},
     {"press MJ_Image 5 left", "click MJ_Image 5"}},
    {"ReleaseOnAnotherTileIsNoClick",
     {{Act::kPress, Qt::LeftButton, kTile5}, {Act::kRelease, Qt::LeftButton, kTile6}},
     {"press MJ_Image 5 left"}},
    {"DoubleClickOnATile",
     {{Act::kPress, Qt::LeftButton, kTile6},
      {Act::kRelease, Qt::LeftButton, kTile6},
      {Act::kDouble, Qt::LeftButton, kTile6},
      {Act::kRelease, Qt::LeftButton, kTile6}},
     {"press MJ_Image 6 left", "click MJ_Image 6"}},
    {"RightDoubleClickIsTwoPresses",
     {{Act::kPress, Qt::RightButton, kBare},
      {Act::kRelease, Qt::RightButton, kBare},
      {Act::kDouble, Qt::RightButton, kBare},
      {Act::kRelease, Qt::RightButton, kBare}},
     {"press Pic1 -1 right", "press Pic1 -1 right"}},
    {"DisabledButtonPassesToTheTable",
     {{Act::kPress, Qt::LeftButton, kDisabledButton}, {Act::kRelease, Qt::LeftButton, kDisabledButton}},
     {"press Pic1 -1 left", "click Pic1 -1"}},
    {"MiddleButtonIsIgnored",
     {{Act::kPress, Qt::MiddleButton, kTile5}, {Act::kRelease, Qt::MiddleButton, kTile5}},
     {}},
    {"MovesCarryThePlaceOnTheTable",
     {{Act::kMove, Qt::NoButton, {123.5, 600.25}}, {Act::kMove, Qt::NoButton, kBare}},
     {"hover MJ_Image 5 at 123.5,600.25", "hover Pic1 -1 at 10,300"}},
};

class ControlInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoreInput recorder;
    recorder.press = [this](Client&, std::string_view name, int index, shell::MouseButton b) {
      Record("press", name, index, b == shell::MouseButton::kLeft ? " left" : " right");
    };
    recorder.click = [this](Client&, std::string_view name, int index) { Record("click", name, index, ""); };
    recorder.hover = [this](Client&, std::string_view name, int index, double x, double y) {
      std::ostringstream at;
      at << " at " << x << "," << y;
      Record("hover", name, index, at.str());
    };
    recorder.pointerIsHand = [this](const Client&) { return hand_; };
    w_ = std::make_unique<TableWindow>(QString(), std::move(recorder));
    w_->Start();

    Place(S().At("MJ_Image", 5), 100, 560, 48, 78);
    Place(S().At("MJ_Image", 6), 148, 560, 48, 78);
    Place(S().At("MJ_Image", 7), 300, 300, 48, 78);
    scene::Control& button = S().At("Operation", 1);
    Place(button, 300, 300, 50, 71);
    S().SetEnabled(button, false);
    w_->Sync();
    calls_.clear();
  }

  scene::Scene& S() { return w_->client.scene; }
  void Place(scene::Control& c, double x, double y, double w, double h) {
    S().Move(c, x, y, w, h);
    S().SetVisible(c, true);
    S().SetEnabled(c, true);
    S().BringToFront(c);
  }
  void Record(const char* what, std::string_view name, int index, const std::string& more) {
    calls_.push_back(std::string(what) + " " + std::string(name) + " " + std::to_string(index) + more);
  }

  void Send(const Pointer& e) {
    QWidget& table = w_->form.Table();
    const QEvent::Type type = e.act == Act::kMove      ? QEvent::MouseMove
                              : e.act == Act::kPress   ? QEvent::MouseButtonPress
                              : e.act == Act::kRelease ? QEvent::MouseButtonRelease
                                                       : QEvent::MouseButtonDblClick;
    const Qt::MouseButtons held = e.act == Act::kRelease ? Qt::NoButton : Qt::MouseButtons(e.button);
    QMouseEvent event(type, e.at, table.mapToGlobal(e.at), e.button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&table, &event);
  }

  std::vector<std::string> calls_;
  bool hand_ = false;
  std::unique_ptr<TableWindow> w_;
};

class ControlRouteTest : public ControlInputTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(ControlRouteTest, ReachesTheCoreForTheControlUnderThePointer) {
  for (const Pointer& e : GetParam().events) Send(e);
  EXPECT_EQ(calls_, GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(Routes, ControlRouteTest, ::testing::ValuesIn(kRoutes),
                         [](const ::testing::TestParamInfo<RouteCase>& info) { return info.param.name; });

TEST_F(ControlInputTest, HoverArrivesWithoutAButtonHeld) {
  EXPECT_TRUE(w_->form.Table().hasMouseTracking());
  EXPECT_TRUE(w_->form.hasMouseTracking());
}

TEST_F(ControlInputTest, PointerShapeFollowsTheCoreAfterEveryEvent) {
  QWidget& table = w_->form.Table();
  EXPECT_EQ(table.cursor().shape(), Qt::ArrowCursor);

  hand_ = true;  // the core now says the pointer is over a tile that may go
  Send({Act::kMove, Qt::NoButton, kTile5});
  EXPECT_EQ(table.cursor().shape(), Qt::PointingHandCursor);

  // A click that discards the tile leaves the pointer over bare table.
  hand_ = false;
  Send({Act::kPress, Qt::LeftButton, kTile5});
  EXPECT_EQ(table.cursor().shape(), Qt::ArrowCursor);

  hand_ = true;
  Send({Act::kRelease, Qt::LeftButton, kTile5});
  EXPECT_EQ(table.cursor().shape(), Qt::PointingHandCursor);

  // A change the core makes by itself (a frame, a tick) shows at the next redraw, without a move.
  hand_ = false;
  S().SetText(S().At("Number"), "3");
  w_->events.Ran();
  EXPECT_EQ(table.cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
}  // namespace qimbo::desktop::testing
