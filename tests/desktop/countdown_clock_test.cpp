// The countdown clock's seconds: a turn of 100 seconds or more (and the votes' first second) shows all three
// digits on the clock picture, at the full and at the small table.
#include <gtest/gtest.h>

#include <QImage>
#include <ostream>
#include <string>

#include "desktop/scene_painter.h"
#include "desktop_fixture.h"
#include "table/layout.h"

namespace qimbo::desktop::testing {
namespace {

struct ClockCase {
  const char* name;
  bool placedForATurn;  // placed by a turn prompt, or where start-up left it (the votes' clock)
  const char* seconds;
};

void PrintTo(const ClockCase& c, std::ostream* os) {
  *os << c.name;
}

class CountdownClockTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(CountdownClockTest, ShowsEveryDigitOnTheClockPicture) {
  TableWindow w;
  w.Start();
  Client& c = w.client;
  scene::Scene& s = c.scene;
  if (GetParam().placedForATurn) {
    table::PlaceOwnClock(c);
    table::PlaceClockNumber(c);
  }
  scene::Control& number = s.At("Number");
  const scene::Control& clock = s.At("Time_Img");
  s.SetText(number, GetParam().seconds);
  s.SetColor(number, scene::kGreen);
  table::ShowClockInFront(c);
  s.SetVisible(number, false);
  const QImage without = w.RenderTable();
  s.SetVisible(number, true);
  const QImage with = w.RenderTable();

  ScenePainter painter(w.pictures);
  const QRect box = PixelRect(number, 1.0);
  const auto [shown, pixels] = painter.ShownText(number, box, with.width() - 1);
  EXPECT_EQ(shown.toStdString(), GetParam().seconds) << "the seconds are cut";
  // Two digits keep the label's own size; three may be a little smaller, never too small to read.
  const int ownPixels = ScenePainter::TableFont(number.fontSize).pixelSize();
  if (std::string(GetParam().seconds).size() < 3) {
    EXPECT_EQ(pixels, ownPixels);
  } else {
    EXPECT_GE(pixels, ownPixels * 3 / 4);
  }

  // What the seconds draw stays on the clock picture.
  const QRect picture = PixelRect(clock, 1.0);
  int drawn = 0, off = 0;
  for (int y = 0; y < with.height(); ++y) {
    for (int x = 0; x < with.width(); ++x) {
      if (with.pixel(x, y) == without.pixel(x, y)) continue;
      ++drawn;
      if (!picture.contains(x, y)) ++off;
    }
  }
  EXPECT_GT(drawn, 0);
  EXPECT_EQ(off, 0) << "the seconds spill off the clock";
  const QString shot = QStringLiteral(QIMBO_SCREENSHOT_DIR "/clock-%1-%2x%3.png")
                           .arg(QString::fromLatin1(GetParam().name))
                           .arg(with.width())
                           .arg(with.height());
  EXPECT_TRUE(with.copy(picture.adjusted(-20, -10, 20, 10)).scaled(picture.size() * 4).save(shot));
}

INSTANTIATE_TEST_SUITE_P(Seconds, CountdownClockTest,
                         ::testing::Values(ClockCase{"turn_120", true, "120"},
                                           ClockCase{"turn_10", true, "10"},
                                           ClockCase{"vote_160", false, "160"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qimbo::desktop::testing
