// The pop-up windows over the table: real windows of their own that follow their Window control in the core,
// shown here with the player information pop-up.
#include <gtest/gtest.h>

#include <cmath>

#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "desktop/hit_test.h"
#include "desktop_fixture.h"
#include "table/player_panels.h"

namespace qimbo::desktop::testing {
namespace {

constexpr const char* kInformation = "Information";

class PopupWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pictures_.Add(201, Qt::red);
    pictures_.Add(202, Qt::blue);
    w_ = std::make_unique<TableWindow>(pictures_.Folder());
    w_->Start();
    const char* nicknames[4] = {"小明", "<b>erin</b>", "dave", "天下第一麻将高手独孤求败寂寞如雪"};
    for (int p = 0; p < 4; ++p) {
      model::PlayerProfile& profile = w_->client.table.profiles[static_cast<std::size_t>(p)];
      profile.nickname = nicknames[p];
      profile.sex = p % 2;
      profile.location = "广东 广州";
      profile.points = 1200 + p;
      profile.credit = 99.5;
      profile.logins = 310;
      profile.wins = 52;
      profile.losses = 47;
      S().SetText(S().At("Nid", p), std::string("[新手] ") + nicknames[p]);
      S().SetText(S().At("Cash", p), "500金币");
      S().SetText(S().At("Level", p), "雀童");
    }
    w_->Sync();
  }
  scene::Scene& S() { return w_->client.scene; }
  scene::Control& Window() { return S().At(kInformation, -1, kInformation); }
  PopupWindow* Popup() { return w_->form.Popup(kInformation); }

  // The pointer moving over the table picture, as the window system reports it.
  void MoveOverTable(QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, w_->form.Table().mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w_->form.Table(), &move);
  }

  SolidPictures pictures_;
  std::unique_ptr<TableWindow> w_;
};

TEST_F(PopupWindowTest, InformationWindowFollowsTheCore) {
  EXPECT_EQ(Popup(), nullptr) << "no window before the core first shows it";

  // On the 1024 x 768 table: the other seats' thirds of the table, 0.11 of its height down; the own seat at
  // the left edge, 0.42 down. The window is 3600 x 3300 twips, wider for the right seat's long nickname, and
  // then moved in to end at the table's edge.
  const struct {
    int position;
    QRect place;
  } kCases[] = {
      {1, {0, 84, 240, 220}}, {2, {341, 84, 240, 220}}, {3, {0, 84, 0, 220}}, {0, {0, 323, 240, 220}}};
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.position);
    table::ShowPlayerInfo(w_->client, k.position);
    w_->events.Ran();
    ASSERT_NE(Popup(), nullptr);
    EXPECT_TRUE(Popup()->isVisible());
    EXPECT_TRUE(Popup()->isWindow());
    if (k.position == 3) {
      EXPECT_GT(Popup()->width(), 240);
      const scene::Control& form = S().At(scene::kMainForm);
      const scene::Control& table = S().At("Pic1");
      EXPECT_EQ(Popup()->geometry().right() + 1, std::lround((form.x + table.x + table.w) / 15.0));
      EXPECT_EQ(Popup()->geometry().top(), k.place.top());
    } else {
      EXPECT_EQ(Popup()->geometry(), k.place);
    }

    table::HidePlayerInfo(w_->client);
    w_->events.Ran();
    EXPECT_FALSE(Popup()->isVisible());
    EXPECT_TRUE(w_->form.isVisible()) << "the table stays";
  }

  const Qt::WindowFlags flags = Popup()->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_NEAR(Popup()->windowOpacity(), 200.0 / 255.0, 0.005);
}

TEST_F(PopupWindowTest, PointerOverAnAvatarOpensItAndTheBareTableClosesIt) {
  const QRect avatar = PixelRect(S().At("Tou", 2), 1.0);
  MoveOverTable(avatar.center());
  ASSERT_NE(Popup(), nullptr);
  EXPECT_TRUE(Popup()->isVisible());
  EXPECT_EQ(S().At("Inf", 0, kInformation).text, "dave");

  const QPoint bare(avatar.center().x(), 400);
  ASSERT_EQ(HitTest(S(), "Pic1", bare, 1.0), nullptr) << "the test needs a spot of bare table";
  MoveOverTable(bare);
  EXPECT_FALSE(Popup()->isVisible());
}

// The name, coins and level labels are part of a seat's panel too: each has a size, so the pointer finds it.
TEST_F(PopupWindowTest, PointerOverANameCoinsOrLevelOpensIt) {
  const char* nicknames[4] = {"小明", "<b>erin</b>", "dave", "天下第一麻将高手独孤求败寂寞如雪"};
  const QPoint bare(385, 400);
  ASSERT_EQ(HitTest(S(), "Pic1", bare, 1.0), nullptr) << "the test needs a spot of bare table";
  for (const char* label : {"Nid", "Cash", "Level"}) {
    for (int p = 0; p < 4; ++p) {
      SCOPED_TRACE(std::string(label) + " " + std::to_string(p));
      const QRect place = PixelRect(S().At(label, p), 1.0);
      ASSERT_FALSE(place.isEmpty());
      MoveOverTable(place.center());
      ASSERT_NE(Popup(), nullptr);
      EXPECT_TRUE(Popup()->isVisible());
      EXPECT_EQ(S().At("Inf", 0, kInformation).text, nicknames[p]);
      MoveOverTable(bare);
      EXPECT_FALSE(Popup()->isVisible());
    }
  }
}

// Each value label is as wide as its text in the pop-up's font, and the pop-up holds the widest: a long
// nickname or place shows whole instead of being cut at a fixed width.
TEST_F(PopupWindowTest, ValueLabelsAreAsWideAsTheirText) {
  for (int p : {3, 0}) {
    SCOPED_TRACE(p);
    table::HidePlayerInfo(w_->client);
    table::ShowPlayerInfo(w_->client, p);
    w_->Sync();
    const QRect window(QPoint(0, 0), PixelRect(Window(), 15.0).size());
    for (int i = 0; i < 9; ++i) {
      const scene::Control& value = S().At("Inf", i, kInformation);
      const QRect box = PixelRect(value, 15.0);
      const QFontMetrics metrics(ScenePainter::TableFont(value.fontSize));
      EXPECT_GE(box.width(), metrics.horizontalAdvance(QString::fromStdString(value.text))) << value.text;
      EXPECT_TRUE(window.contains(box)) << value.text;
    }
  }
}

TEST_F(PopupWindowTest, PaintsItsOwnControlsBackToFront) {
  table::ShowPlayerInfo(w_->client, 1);
  // Two tile-sized pictures on the pop-up (twips, relative to the window), overlapping; and one of the main
  // window at the same place, which the pop-up must not show.
  auto add = [&](const char* name, std::string_view window, double x, double y,
                 int picture) -> scene::Control& {
    scene::Control& c = S().Add(name, -1, scene::ControlKind::Image, window, window);
    S().Move(c, x, y, 750, 870);
    S().SetPicture(c, picture);
    S().SetVisible(c, true);
    return c;
  };
  scene::Control& red = add("TestRed", kInformation, 1500, 1500, 201);
  add("TestBlue", kInformation, 1800, 1800, 202);
  add("TestForm", scene::kMainForm, 300, 300, 201);
  w_->events.Ran();

  const QPoint onlyRed(105, 105), overlap(130, 130), onlyForm(30, 30);
  QImage shot = Popup()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(overlap), QColor(Qt::blue)) << "the later control is in front";
  EXPECT_EQ(shot.pixelColor(onlyRed), QColor(Qt::red));
  EXPECT_NE(shot.pixelColor(onlyForm), QColor(Qt::red));

  S().BringToFront(red);
  w_->events.Ran();
  shot = Popup()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(overlap), QColor(Qt::red));
}

TEST_F(PopupWindowTest, RepaintsOnlyAfterTheSceneChanged) {
  table::ShowPlayerInfo(w_->client, 3);
  w_->events.Ran();
  ASSERT_NE(Popup(), nullptr);
  PaintCounter counter;
  Popup()->installEventFilter(&counter);
  QCoreApplication::processEvents();
  const int settled = counter.paints;

  w_->RunIdleEvents();
  EXPECT_EQ(counter.paints, settled);

  S().SetText(S().At("Inf", 3, kInformation), "1300");
  w_->events.Ran();
  EXPECT_TRUE(WaitUntil([&] { return counter.paints > settled; }, 2000));
}

TEST_F(PopupWindowTest, ScreenshotOfTheTableWithTheInformationPopup) {
  table::ShowPlayerInfo(w_->client, 3);
  w_->events.Ran();
  ASSERT_NE(Popup(), nullptr);

  // The offscreen screen composes no windows: lay the pop-up over the table as the desktop would show it.
  QImage shot = w_->form.grab().toImage().convertToFormat(QImage::Format_RGB32);
  {
    QPainter p(&shot);
    p.setOpacity(Popup()->windowOpacity());
    p.drawPixmap(Popup()->geometry().topLeft() - w_->form.geometry().topLeft(), Popup()->grab());
  }
  QDir().mkpath(QStringLiteral(QIMBO_SCREENSHOT_DIR));
  EXPECT_TRUE(shot.save(QStringLiteral(QIMBO_SCREENSHOT_DIR "/information-popup.png")));
  EXPECT_TRUE(Popup()->grab().save(QStringLiteral(QIMBO_SCREENSHOT_DIR "/information-popup-window.png")));
}

}  // namespace
}  // namespace qimbo::desktop::testing
