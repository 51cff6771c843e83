// The table drawn larger on large and high-density screens: the real client on an X server of 1920 x 1080
// and 3840 x 2160 (the second also with Qt scaling everything by 2, as on a high-density screen), set to
// as large as fits. The table fills the screen's height, and a click where a tile is drawn throws that tile,
// as the scenario server checks.
#include <QImage>
#include <algorithm>
#include <cmath>
#include <ostream>

#include "e2e_table.h"

namespace qimbo::testing {
namespace {

struct ScreenCase {
  QSize screen;
  int ratio;  // the device pixel ratio Qt is told to use
};

void PrintTo(const ScreenCase& c, std::ostream* os) {
  *os << c.screen.width() << "x" << c.screen.height() << "@" << c.ratio;
}

constexpr double kHandY = 564, kRaise = 10;

class TableScaleTest : public E2eTable, public ::testing::WithParamInterface<ScreenCase> {
 protected:
  TableScaleTest() : E2eTable(GetParam().screen) {
    tableScale_ = 0;
    // Worked out here from the screen: the framed 1040 x 796 window as large as fits, up to 3 times.
    const QSizeF logical = QSizeF(GetParam().screen) / GetParam().ratio;
    scale_ = std::clamp(std::min(logical.width() / 1040, logical.height() / 796), 1.0, 3.0);
    screenPixels_ = scale_ * GetParam().ratio;
  }
  QProcessEnvironment Environment() const override {
    QProcessEnvironment env = E2eTable::Environment();
    if (GetParam().ratio != 1)
      env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(GetParam().ratio));
    return env;
  }
  double scale_ = 1;
};

TEST_P(TableScaleTest, TheTableFillsTheScreenAndAClickOnATileThrowsIt) {
  StartTable(QStringLiteral("discard.txt"));
  const int three = FacePicture(4, 0x23);
  std::optional<SceneDump> d = WaitForScene(
      [&](const SceneDump& s) { return s.Visible("Operation", 4) && s.OwnTileShowing(three, kHandY); },
      "jane's turn");
  ASSERT_TRUE(d);

  // The window is the framed window drawn larger: it fills the screen's height (or its width, whichever
  // runs out first), at the top left where the table puts it.
  const std::optional<QString> geometry =
      display_.Xdo({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window_});
  ASSERT_TRUE(geometry);
  const int ratio = GetParam().ratio;
  const long width = std::lround(1040 * scale_) * ratio, height = std::lround(796 * scale_) * ratio;
  EXPECT_TRUE(geometry->contains(QStringLiteral("WIDTH=%1\n").arg(width))) << qPrintable(*geometry);
  EXPECT_TRUE(geometry->contains(QStringLiteral("HEIGHT=%1\n").arg(height))) << qPrintable(*geometry);
  EXPECT_TRUE(height == GetParam().screen.height() || width == GetParam().screen.width());
  // The client's own picture of its window has every pixel of the screen's.
  EXPECT_EQ(QImage(d->picture).size(), QSize(static_cast<int>(width), static_cast<int>(height)));
  // The core lays the table out as designed, whatever the screen.
  const Shown* table = d->Find("Pic1");
  ASSERT_NE(table, nullptr);
  EXPECT_DOUBLE_EQ(table->w, 1024 * 15.0);

  const Shown* tile = d->OwnTileShowing(three, kHandY);
  ASSERT_NE(tile, nullptr);
  const int index = tile->index;
  PointAt(*tile);
  d = WaitForScene(
      [&](const SceneDump& s) {
        const Shown* t = s.Find("MJ_Image", index);
        return t && std::abs(t->y - (kHandY - kRaise)) < 0.01;
      },
      "3 bamboo raised under the pointer");
  ASSERT_TRUE(d);
  const QString name = QStringLiteral("scaled-table-dpr%1").arg(ratio);
  SaveScreenshots(name, *d);

  // The click throws it: the scenario expects the pass and the discard of 0x23, and with the next seat's
  // draw the tile lies in jane's discards.
  Click(1);
  d = WaitForScene([](const SceneDump& s) { return s.TilesAt(358, 438, 36, 50).size() == 1; },
                   "3 bamboo in jane's discards");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->TilesAt(358, 438, 36, 50).front()->picture, FacePicture(0, 0x23));
  SaveScreenshots(name + QStringLiteral("-thrown"), *d);
  ExpectScenarioPassed();
}

INSTANTIATE_TEST_SUITE_P(Screens, TableScaleTest,
                         ::testing::Values(ScreenCase{{1920, 1080}, 1}, ScreenCase{{3840, 2160}, 1},
                                           ScreenCase{{3840, 2160}, 2}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                           return std::to_string(info.param.screen.width()) + "x" +
                                  std::to_string(info.param.screen.height()) + "_dpr" +
                                  std::to_string(info.param.ratio);
                         });

}  // namespace
}  // namespace qimbo::testing
