// The table drawn larger on a screen with room for it: how much larger, where the pointer lands in the
// table's design pixels, and that what is drawn larger is painted at its size on the screen, not blown up.
// The screen-bound cases run on every screen the suite is run on (1024 x 768, 1920 x 1080 and 1920 x 1080 at
// a device pixel ratio of 2).
#include "desktop/table_scale.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <cmath>
#include <string>
#include <vector>

#include "aids/aids.h"
#include "desktop/hit_test.h"
#include "desktop_fixture.h"

namespace qimbo::desktop::testing {
namespace {

TEST(TableScale, TheFactorFitsTheScreenWithinTheChoice) {
  const QSize framed(1040, 796);  // the framed window of a screen larger than 1024 x 768
  struct Case {
    const char* what;
    int percent;
    QSize available, window;
    double scale;
  };
  const Case cases[] = {
      {"1024 x 768: the window is the screen", 0, {1024, 768}, {1024, 768}, 1.0},
      {"800 x 600 keeps its own smaller table", 0, {800, 600}, {800, 600}, 1.0},
      {"1280 x 1024: its width decides", 0, {1280, 1024}, framed, 1280.0 / 1040},
      {"1920 x 1080: its height decides", 0, {1920, 1080}, framed, 1080.0 / 796},
      {"3840 x 2160", 0, {3840, 2160}, framed, 2160.0 / 796},
      {"7680 x 4320 stops at three times", 0, {7680, 4320}, framed, 3.0},
      {"a panel leaves less than the window: never smaller", 0, {1280, 740}, framed, 1.0},
      {"125 % where it fits", 125, {1920, 1080}, framed, 1.25},
      {"200 % brought down to what fits", 200, {1920, 1080}, framed, 1080.0 / 796},
      {"200 % on 4K", 200, {3840, 2160}, framed, 2.0},
      {"100 % on 4K", 100, {3840, 2160}, framed, 1.0},
      {"no screen known", 0, {}, framed, 1.0},
      {"no window yet", 150, {1920, 1080}, {}, 1.0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(ChosenScale(c.percent, c.available, c.window), c.scale) << c.what;
}

// A tile of the own hand at (100, 564), 48 x 78, as the core places it; the pointer at a screen point of the
// scaled table reaches the control drawn under it.
TEST(TableScale, APointOnTheScreenIsTheDesignPixelDrawnThere) {
  scene::Scene s;
  scene::Control& tile = s.Add("MJ_Image", 7, scene::ControlKind::Image);
  s.Move(tile, 100, 564, 48, 78);
  s.SetVisible(tile, true);
  struct Case {
    double scale;
    QPointF screen;
    QPointF design;
    bool onTile;
  };
  const double fit = 1080.0 / 796;
  const Case cases[] = {
      {1.0, {100, 564}, {100, 564}, true},
      {2.0, {200, 1128}, {100, 564}, true},       // the tile's top left pixel
      {2.0, {199.9, 1128}, {99.95, 564}, false},  // just left of it
      {2.0, {295.9, 1283.9}, {147.95, 641.95}, true},
      {2.0, {296, 1200}, {148, 600}, false},  // just right of it
      {3.0, {450, 1800}, {150, 600}, false},
      {3.0, {440, 1800}, {146.667, 600}, true},
      {fit, {100 * fit, 564 * fit}, {100, 564}, true},
      {fit, {148 * fit - 0.01, 600 * fit}, {148 - 0.01 / fit, 600}, true},
      {fit, {148 * fit + 0.01, 600 * fit}, {148 + 0.01 / fit, 600}, false},
  };
  for (const Case& c : cases) {
    const QPointF design = ToDesign(c.screen, c.scale);
    EXPECT_NEAR(design.x(), c.design.x(), 0.001) << c.scale << " at " << c.screen.x();
    EXPECT_NEAR(design.y(), c.design.y(), 0.001) << c.scale << " at " << c.screen.y();
    EXPECT_EQ(HitTest(s, "Pic1", design, 1.0) != nullptr, c.onTile) << c.scale << " at " << c.screen.x();
  }
}

// A changed control's repaint covers every screen pixel its design rectangle is drawn on, whatever the
// factor; and mapped back, the region to repaint covers the design pixels drawn there.
TEST(TableScale, DamageCoversEveryScreenPixelItIsDrawnOn) {
  const std::vector<QRect> rects{{0, 0, 1, 1}, {100, 564, 48, 78}, {7, 3, 35, 50}, {1023, 767, 1, 1}};
  for (double scale : {1.0, 1.25, 1080.0 / 796, 2.0, 2160.0 / 796, 3.0}) {
    for (const QRect& r : rects) {
      const QRect screen = ToScreen(r, scale);
      const QRectF exact(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale);
      EXPECT_LE(screen.left(), exact.left()) << scale;
      EXPECT_LE(screen.top(), exact.top()) << scale;
      EXPECT_GE(screen.x() + screen.width(), exact.right()) << scale;
      EXPECT_GE(screen.y() + screen.height(), exact.bottom()) << scale;
      // No more than the pixels it touches.
      EXPECT_LT(screen.x() + screen.width() - exact.right(), 1.0) << scale;
      EXPECT_TRUE(ToDesign(QRegion(screen), scale).contains(r)) << scale;
    }
  }
  EXPECT_TRUE(ToScreen(QRect(), 2.0).isEmpty());
}

// Paints as they reach a widget.
class PaintRegions : public QObject {
 public:
  QRegion all;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) all += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

// The table on the screen the suite runs on, as large as fits.
class ScaledTable : public ::testing::Test {
 protected:
  void SetUp() override {
    CoreInput input;
    input.hover = [this](Client&, std::string_view name, int index, double x, double y) {
      hovered_ = std::string(name) + "#" + std::to_string(index);
      hoveredAt_ = {x, y};
    };
    w_ = std::make_unique<TableWindow>(QString(), input);
    w_->Start();
    w_->Sync();
    // Worked out here from the screen, apart from the window's own rule.
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    const QSize window = PixelRect(Form(), 15).size();
    scale_ = std::clamp(std::min(static_cast<double>(screen.width()) / window.width(),
                                 static_cast<double>(screen.height()) / window.height()),
                        1.0, 3.0);
  }
  scene::Scene& S() { return w_->client.scene; }
  scene::Control& Form() { return S().At(scene::kMainForm); }
  QWidget& Table() { return w_->form.Table(); }
  scene::Control& Tile(int picture) {
    scene::Control& c = S().At("MJ_Image", 10);
    S().Move(c, 100, 200, 48, 78);
    S().SetPicture(c, picture);
    S().SetVisible(c, true);
    S().BringToFront(c);
    return c;
  }
  // A place as exact as the core keeps it (pixels), on the screen at `scale`.
  static QRect Scaled(const QRectF& r, double scale) {
    const auto at = [scale](double v) { return static_cast<int>(std::lround(v * scale)); };
    return {at(r.x()), at(r.y()), at(r.x() + r.width()) - at(r.x()), at(r.y() + r.height()) - at(r.y())};
  }
  void Hover(QPointF at) {
    QMouseEvent event(QEvent::MouseMove, at, Table().mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&Table(), &event);
  }

  std::unique_ptr<TableWindow> w_;
  double scale_ = 1;
  std::string hovered_;
  QPointF hoveredAt_;
};

TEST_F(ScaledTable, WindowTableAndPopUpsAreDrawnAtTheScaleThatFits) {
  EXPECT_EQ(w_->form.geometry(), Scaled(PixelRect(Form(), 15), scale_));
  EXPECT_EQ(Table().geometry(), Scaled(PixelRect(S().At("Pic1"), 15), scale_));
  // The core's places stay as designed.
  EXPECT_EQ(PixelRect(S().At("Pic1"), 15).size(), QSize(1024, 768));

  aids::ToggleAidsWindow(w_->client);
  w_->Sync();
  const scene::Control& aidsWindow = S().At(aids::kAidsWindow, -1, aids::kAidsWindow);
  PopupWindow* popup = w_->form.Popup(std::string(aids::kAidsWindow));
  ASSERT_NE(popup, nullptr);
  const QRectF placed(aidsWindow.x / 15, aidsWindow.y / 15, aidsWindow.w / 15, aidsWindow.h / 15);
  EXPECT_EQ(popup->geometry(), Scaled(placed, scale_));
  // To look at: the window's lines, its last one the table's size, drawn at the table's scale.
  QDir().mkpath(QStringLiteral(QIMBO_SCREENSHOT_DIR));
  popup->grab().save(QStringLiteral(QIMBO_SCREENSHOT_DIR "/aids-window-%1-dpr%2.png")
                         .arg(scale_, 0, 'f', 3)
                         .arg(popup->devicePixelRatioF()));

  // The player's own choice of 100 % brings it all back to its design size.
  w_->client.aids.tableScale = 100;
  S().SetText(Form(), "Qimbo");  // any change of the scene
  S().SetText(Form(), "Qimbo 100");
  w_->Sync();
  EXPECT_EQ(w_->form.geometry(), PixelRect(Form(), 15));
  EXPECT_EQ(popup->geometry(), Scaled(placed, 1));
}

TEST_F(ScaledTable, ThePointerReachesTheTileDrawnUnderIt) {
  Tile(201);
  w_->Sync();
  const QRectF drawn(100 * scale_, 200 * scale_, 48 * scale_, 78 * scale_);
  Hover(drawn.center());
  EXPECT_EQ(hovered_, "MJ_Image#10");
  EXPECT_NEAR(hoveredAt_.x(), 124, 0.01);
  EXPECT_NEAR(hoveredAt_.y(), 239, 0.01);
  Hover(drawn.topLeft() + QPointF(-1, 1));
  EXPECT_EQ(hovered_, "Pic1#-1");
  Hover(drawn.bottomRight() + QPointF(1, -1));
  EXPECT_EQ(hovered_, "Pic1#-1");
}

// Our own tile picture, drawn on the screen exactly as painted for the screen pixels it covers there.
TEST_F(ScaledTable, ATileIsPaintedForTheScreenPixelsItCovers) {
  const int face = 201;
  Tile(face);
  w_->Sync();
  const qreal ratio = Table().devicePixelRatioF();
  const QImage shot = Table().grab().toImage().convertToFormat(QImage::Format_ARGB32);
  // In the screen's own pixels (two to a pixel at a ratio of 2).
  const QRect onScreen = Scaled(QRect(100, 200, 48, 78), scale_ * ratio);
  const QSize pixels = onScreen.size();
  const QImage painted = w_->pictures.Scaled(face, pixels).toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(painted.size(), pixels);
  const QPoint origin = onScreen.topLeft();
  int compared = 0, differing = 0;
  for (int y = 0; y < painted.height(); ++y) {
    for (int x = 0; x < painted.width(); ++x) {
      const QColor want = painted.pixelColor(x, y);
      if (want.alpha() != 255) continue;  // the rounded corners show the table through
      ++compared;
      if (shot.pixelColor(origin + QPoint(x, y)) != want) ++differing;
    }
  }
  EXPECT_GT(compared, pixels.width() * pixels.height() / 2);
  EXPECT_EQ(differing, 0) << "of " << compared << " pixels at " << scale_ << " x " << ratio;
  QDir().mkpath(QStringLiteral(QIMBO_SCREENSHOT_DIR));
  shot.copy(QRect(origin, pixels).adjusted(-20, -20, 20, 20))
      .save(
          QStringLiteral(QIMBO_SCREENSHOT_DIR "/scaled-tile-%1-dpr%2.png").arg(scale_, 0, 'f', 3).arg(ratio));
}

TEST_F(ScaledTable, AMovedTileRepaintsOnlyItsOldAndNewPlaceOnTheScreen) {
  scene::Control& tile = Tile(201);
  w_->Sync();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  PaintRegions painted;
  Table().installEventFilter(&painted);
  const QRect from = PixelRect(tile, 1.0);
  S().Move(tile, 300, 400);
  const QRect to = PixelRect(tile, 1.0);
  w_->Sync();
  EXPECT_TRUE(WaitUntil([&] { return !painted.all.isEmpty(); }, 2000)) << "the table was not repainted";
  const QRegion want = ToScreen(QRegion(from).united(to), scale_);
  EXPECT_TRUE(painted.all.contains(Scaled(from, scale_)) && painted.all.contains(Scaled(to, scale_)));
  EXPECT_TRUE(painted.all.subtracted(want).isEmpty())
      << "painted " << painted.all.boundingRect().width() << " x " << painted.all.boundingRect().height();
}

}  // namespace
}  // namespace qimbo::desktop::testing
