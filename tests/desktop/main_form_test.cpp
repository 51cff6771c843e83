// The table window: where it sits on each screen, how it follows the core, what it paints and in which order.
#include <gtest/gtest.h>

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <vector>

#include "desktop/scene_painter.h"
#include "desktop_fixture.h"

namespace qimbo::desktop::testing {
namespace {

struct ScreenCase {
  QSize screen;
  QRect window;  // pixels on the screen
  QRect table;   // Pic1 inside the window
};

// The table is designed for 1024 x 768: smaller screens get it full screen, larger ones a framed window of
// exactly that table (1040 x 796 with the table at 8, 20), drawn as much larger as fits: on 1280 x 1024
// 1280 / 1040 times. Each screen size runs in its own test process (Qt's offscreen screen is per process).
const ScreenCase kScreens[] = {
    {{1024, 768}, {0, 0, 1024, 768}, {0, 0, 1024, 768}},
    {{800, 600}, {0, 0, 800, 600}, {0, 0, 800, 600}},
    {{1280, 1024}, {0, 0, 1280, 980}, {10, 25, 1260, 945}},
};

const ScreenCase* CaseForThisScreen() {
  const QSize size = QGuiApplication::primaryScreen()->size();
  for (const ScreenCase& c : kScreens) {
    if (c.screen == size) return &c;
  }
  return nullptr;
}

TEST(MainFormGeometry, WindowAndTableFitTheScreen) {
  const ScreenCase* expected = CaseForThisScreen();
  ASSERT_NE(expected, nullptr) << "no expectation for a screen of "
                               << QGuiApplication::primaryScreen()->size().width() << " x "
                               << QGuiApplication::primaryScreen()->size().height();
  TableWindow w;
  w.Start("Test Table");

  EXPECT_EQ(w.form.geometry(), expected->window);
  EXPECT_EQ(w.form.Table().geometry(), expected->table);
  EXPECT_TRUE(w.form.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(w.form.isVisible());
  EXPECT_FALSE(w.form.isMinimized());
  EXPECT_TRUE(w.form.Table().isVisible());
  EXPECT_EQ(w.form.windowTitle(), QStringLiteral("Test Table"));

  // A picture of the window as started, for people to look at.
  const QImage shot = w.form.grab().toImage();
  EXPECT_EQ(shot.size(), expected->window.size());
  QDir().mkpath(QStringLiteral(QIMBO_SCREENSHOT_DIR));
  EXPECT_TRUE(shot.save(QStringLiteral(QIMBO_SCREENSHOT_DIR "/main-window-%1x%2.png")
                            .arg(expected->screen.width())
                            .arg(expected->screen.height())));

  // And with every mark of a hand shown at once (ready marks, the dealer's plaque and wind, the clock, the
  // declaration bubbles with their words, the base score and wealth strip, the ready-hand marks), to look at
  // how they sit on this table.
  scene::Scene& s = w.client.scene;
  for (int p = 0; p < 4; ++p) {
    s.SetVisible(s.At("OK", p), true);
    s.SetVisible(s.At("imgTing", p), true);
  }
  for (const char* name :
       {"Host", "Zhuang", "ZhiNan", "Time_Img", "Number", "imgBeishu", "lblDifen", "Imgwealth", "lbwealth"}) {
    s.SetVisible(s.At(name), true);
  }
  s.SetPicture(s.At("ZhiNan"), 126);
  s.SetText(s.At("Zhuang"), "东");
  s.SetText(s.At("Number"), "15");
  s.SetColor(s.At("Number"), scene::kGreen);
  s.SetText(s.At("lblDifen"), "11");
  s.SetText(s.At("lbwealth"), "3");
  for (int i = 0; i < 3; ++i) s.SetVisible(s.At("Speak", i), true);
  s.SetPicture(s.At("Words"), 506);
  s.Move(s.At("Words"), s.At("Speak", 2).x + 0.17 * s.At("Speak", 2).w,
         s.At("Speak", 2).y + 0.24 * s.At("Speak", 2).h);
  s.SetVisible(s.At("Words"), true);
  s.BringToFront(s.At("Words"));
  w.Sync();
  EXPECT_TRUE(w.form.grab().toImage().save(QStringLiteral(QIMBO_SCREENSHOT_DIR "/marks-%1x%2.png")
                                               .arg(expected->screen.width())
                                               .arg(expected->screen.height())));
}

class MainFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pictures_.Add(201, Qt::red);
    pictures_.Add(202, Qt::blue);
    w_ = std::make_unique<TableWindow>(pictures_.Folder());
    w_->Start();
  }
  scene::Scene& S() { return w_->client.scene; }
  scene::Control& Form() { return S().At(scene::kMainForm); }
  // A tile-sized picture control on the table.
  scene::Control& Tile(const char* name, double x, double y, int picture) {
    scene::Control& c = S().Add(name, -1, scene::ControlKind::Image);
    S().Move(c, x, y, 50, 58);
    S().SetPicture(c, picture);
    S().SetVisible(c, true);
    return c;
  }

  SolidPictures pictures_;
  std::unique_ptr<TableWindow> w_;
};

TEST_F(MainFormTest, ShowsMinimisesAndHidesAsTheCoreSays) {
  S().SetMinimized(Form(), true);
  w_->Sync();
  EXPECT_TRUE(w_->form.isMinimized());

  S().SetMinimized(Form(), false);
  w_->Sync();
  EXPECT_FALSE(w_->form.isMinimized());
  EXPECT_TRUE(w_->form.isVisible());

  S().SetVisible(Form(), false);
  w_->Sync();
  EXPECT_FALSE(w_->form.isVisible());
}

// The player brings back a window the boss key hid: the game hears of it and gives the turns their time
// again. The game's own minimising is not reported back to it.
TEST_F(MainFormTest, RestoringTheWindowIsReportedToTheGame) {
  w_->client.shell.bossFlag = true;
  w_->client.table.CountdownReset = 0;
  S().SetMinimized(Form(), true);
  w_->Sync();
  ASSERT_TRUE(w_->form.isMinimized());
  EXPECT_TRUE(w_->client.shell.bossFlag);

  w_->form.showNormal();
  EXPECT_FALSE(Form().minimized);
  EXPECT_FALSE(w_->client.shell.bossFlag);
  EXPECT_EQ(w_->client.table.CountdownReset, 8);

  w_->form.showMinimized();  // the player minimises it through the desktop
  EXPECT_TRUE(Form().minimized);
  EXPECT_FALSE(w_->client.shell.bossFlag);
}

TEST_F(MainFormTest, CaptionIsTheTextAsGiven) {
  S().SetText(Form(), "<b>Room</b> & 大厅");
  w_->Sync();
  EXPECT_EQ(w_->form.windowTitle(), QStringLiteral("<b>Room</b> & 大厅"));
}

TEST_F(MainFormTest, RepaintsOnlyAfterTheSceneChanged) {
  PaintCounter counter;
  w_->form.Table().installEventFilter(&counter);
  w_->Sync();
  QCoreApplication::processEvents();
  const int settled = counter.paints;

  // Core events that change nothing (an idle heartbeat) draw nothing.
  w_->RunIdleEvents();
  EXPECT_EQ(counter.paints, settled);

  // A change of what shows (a hidden control's text changes nothing on the screen).
  S().SetText(S().At("Number"), "7");
  S().SetVisible(S().At("Number"), true);
  w_->events.Ran();
  EXPECT_TRUE(WaitUntil([&] { return counter.paints > settled; }, 2000));
}

TEST_F(MainFormTest, PaintsVisibleTableControlsBackToFront) {
  const QPoint onlyA(105, 205), overlap(130, 230);
  const QImage before = w_->RenderTable();
  scene::Control& a = Tile("TestA", 100.4, 200, 201);
  scene::Control& b = Tile("TestB", 120, 210, 202);

  QImage table = w_->RenderTable();
  EXPECT_EQ(table.pixelColor(overlap), QColor(Qt::blue)) << "the later control is in front";
  EXPECT_EQ(table.pixelColor(onlyA), QColor(Qt::red));
  EXPECT_EQ(table.pixelColor(100, 205), QColor(Qt::red)) << "a placed position is rounded";

  S().BringToFront(a);
  EXPECT_EQ(w_->RenderTable().pixelColor(overlap), QColor(Qt::red));

  S().SetVisible(a, false);
  table = w_->RenderTable();
  EXPECT_EQ(table.pixelColor(overlap), QColor(Qt::blue));
  EXPECT_EQ(table.pixelColor(onlyA), before.pixelColor(onlyA));

  // Controls of other windows, and of the window around the table, are not drawn on the table.
  S().SetVisible(b, false);
  for (const auto& [name, parent, window] :
       {std::tuple{"OnForm", "MainForm", "MainForm"}, std::tuple{"OnBoard", "Pic1", "ScoreBoard"}}) {
    scene::Control& other = S().Add(name, -1, scene::ControlKind::Image, parent, window);
    S().Move(other, 100, 200, 50, 58);
    S().SetPicture(other, 202);
    S().SetVisible(other, true);
  }
  EXPECT_EQ(w_->RenderTable().pixelColor(overlap), before.pixelColor(overlap));
}

// Paints as they reach a widget: how many, and the region of each.
class PaintRecorder : public QObject {
 public:
  std::vector<QRegion> regions;
  QRegion All() const {
    QRegion all;
    for (const QRegion& r : regions) all += r;
    return all;
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) regions.push_back(static_cast<QPaintEvent*>(event)->region());
    return false;
  }
};

// A change on the table repaints only where the changed control was and is, never the window around the
// table, and leaves nothing of what was there before on the screen.
class TableRepaintTest : public MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    w_->form.Table().installEventFilter(&table_);
    w_->form.installEventFilter(&window_);
    Settle();
  }
  // Lets every paint the last change asked for arrive, then starts counting afresh.
  void Settle() {
    w_->Sync();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    table_.regions.clear();
    window_.regions.clear();
  }
  // The table as it is on the screen now (the window's backing store, not a fresh rendering).
  QImage OnScreen() {
    const QImage shot = w_->form.screen()->grabWindow(w_->form.winId()).toImage();
    return shot.copy(w_->form.Table().geometry()).convertToFormat(QImage::Format_RGB32);
  }
  void SyncAndPaint() {
    w_->Sync();
    EXPECT_TRUE(WaitUntil([&] { return !table_.regions.empty(); }, 2000)) << "the table was not repainted";
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  PaintRecorder table_, window_;
};

TEST_F(TableRepaintTest, AMovedTileRepaintsItsOldAndNewPlaceOnly) {
  scene::Control& tile = Tile("TestA", 100, 200, 201);
  Settle();
  const QImage before = OnScreen();
  const QRect from = PixelRect(tile, 1.0);
  S().Move(tile, 300, 400);
  const QRect to = PixelRect(tile, 1.0);
  SyncAndPaint();

  const QRegion painted = table_.All();
  EXPECT_TRUE(painted.contains(from) && painted.contains(to));
  EXPECT_TRUE(painted.subtracted(QRegion(from).united(to)).isEmpty())
      << "painted " << painted.boundingRect().width() << " x " << painted.boundingRect().height();
  EXPECT_TRUE(window_.regions.empty()) << "the window around the table was repainted";
  const QImage after = OnScreen();
  EXPECT_EQ(after.pixelColor(to.center()), QColor(Qt::red));
  EXPECT_NE(after.pixelColor(from.center()), QColor(Qt::red)) << "the tile is still where it was";
}

// A label that sizes itself to its text: a shorter text repaints where the longer one ran, so no letters of
// it stay behind.
TEST_F(TableRepaintTest, AShorterSelfSizedTextLeavesNothingOfTheLongerOne) {
  scene::Control& label = S().Add("TestLabel", -1, scene::ControlKind::Label);
  S().Move(label, 200, 300, 0, 0);
  Settle();
  const QImage empty = OnScreen();
  S().SetText(label, "一二三四五六七八九十 long text");
  S().SetVisible(label, true);
  SyncAndPaint();
  const QImage longText = OnScreen();
  Settle();
  S().SetText(label, "一");
  SyncAndPaint();
  const QImage shortText = OnScreen();

  int left = 0, stayed = 0;
  const QRect ran(250, 300, 150, 20);  // beyond the one character, where the long text ran
  for (int y = ran.top(); y <= ran.bottom(); ++y) {
    for (int x = ran.left(); x <= ran.right(); ++x) {
      left += longText.pixel(x, y) != empty.pixel(x, y);
      stayed += shortText.pixel(x, y) != empty.pixel(x, y);
    }
  }
  EXPECT_GT(left, 0) << "the long text was drawn there";
  EXPECT_EQ(stayed, 0) << "pixels of the long text stayed";
  EXPECT_TRUE(window_.regions.empty());
}

// A seat's name has one line: a name too long for it ends in "…" on that line instead of wrapping onto a
// second line that the label would cut through.
TEST_F(MainFormTest, ALongNameStaysOnItsOneLine) {
  scene::Control& name = S().At("Nid", 3);
  const QRect box = PixelRect(name, 1.0);
  ASSERT_FALSE(box.isEmpty());
  const QImage before = w_->RenderTable();
  S().SetText(name, "[新手] 天下第一麻将高手独孤求败寂寞如雪");
  S().SetVisible(name, true);
  const QImage after = w_->RenderTable();
  const int lineHeight = QFontMetrics(ScenePainter::TableFont(name.fontSize)).height();
  int firstLine = 0, below = 0;
  for (int y = box.top(); y <= box.bottom(); ++y) {
    for (int x = box.left(); x <= box.right(); ++x) {
      if (after.pixelColor(x, y) == before.pixelColor(x, y)) continue;
      (y < box.top() + lineHeight ? firstLine : below) += 1;
    }
  }
  EXPECT_GT(firstLine, 0) << "the name is drawn";
  EXPECT_EQ(below, 0) << "nothing of a second line";
}

// The item label and the count-up are set across their box as the scene says: the painter honours a label's
// alignment instead of drawing every label from its left edge.
TEST_F(MainFormTest, LabelTextStandsWhereItsAlignmentPutsIt) {
  struct Case {
    scene::TextAlign align;
    double at;  // where the drawn text's middle must lie across the box, 0 left edge, 1 right edge
  };
  scene::Control& label = S().At("LbProp");
  S().Move(label, 200, 300, 330, 40);
  S().SetText(label, "财神到");
  S().SetVisible(label, true);
  S().BringToFront(label);
  const QRect box = PixelRect(label, 1.0);
  for (const Case& k : {Case{scene::TextAlign::Left, 0.1}, Case{scene::TextAlign::Center, 0.5},
                        Case{scene::TextAlign::Right, 0.9}}) {
    SCOPED_TRACE(static_cast<int>(k.align));
    S().SetVisible(label, false);
    const QImage before = w_->RenderTable();
    S().SetAlignment(label, k.align);
    S().SetVisible(label, true);
    const QImage after = w_->RenderTable();
    int left = box.right(), right = box.left();
    for (int y = box.top(); y <= box.bottom(); ++y) {
      for (int x = box.left(); x <= box.right(); ++x) {
        if (after.pixelColor(x, y) == before.pixelColor(x, y)) continue;
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    ASSERT_LT(left, right) << "the text is drawn";
    const double middle = ((left + right) / 2.0 - box.left()) / box.width();
    EXPECT_NEAR(middle, k.at, 0.1);
  }
}

}  // namespace
}  // namespace qimbo::desktop::testing
