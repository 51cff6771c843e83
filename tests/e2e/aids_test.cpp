// The player's aids at a real table: the waits of a ready hand, a discard's hint under the pointer, the wall
// count, the newest discard and the wild tile marked, and the banner of a win, with the pointer as a player
// moves it.
#include <QDir>
#include <cmath>
#include <ostream>

#include "e2e_table.h"

inline void PrintTo(const QSize& s, std::ostream* os) {
  *os << s.width() << "x" << s.height();
}

namespace qimbo::testing {
namespace {

class AidsTest : public E2eTable, public ::testing::WithParamInterface<QSize> {
 protected:
  AidsTest() : E2eTable(GetParam()) {
    // Jane's deal: 3 4 5 dots and a 1 characters, two more 1 characters and 7 8 characters, 9 characters,
    // 2 3 bamboo and the green dragon; east comes as her thirteenth tile.
    scriptEdits_ = {{"send 1 values=0,4 @16=0083008400860041", "send 1 values=0,4 @16=0083008400850041"},
                    {"send 1 values=0,4 @16=0041004700470047", "send 1 values=0,4 @16=0041004100470048"},
                    {"send 1 values=0,4 @16=0047002200230029", "send 1 values=0,4 @16=0049002200230016"}};
  }
  static int OwnFace(int tile) { return FacePicture(4, tile); }
  // The own hand's row: 564 at full scale, rounded on the small table.
  double HandY() const { return std::round(564 * Scale()); }
  static int WallCount(const SceneDump& d) {
    const Shown* label = d.Find("AidWallCount");
    if (label == nullptr || !label->visible || label->text.rfind("余牌 ", 0) != 0) return -1;
    return std::stoi(label->text.substr(std::string("余牌 ").size()));
  }
  static std::vector<std::string> Waits(const SceneDump& d) {
    const Shown* list = d.Find("AidWaits");
    return list != nullptr && list->visible ? list->lines : std::vector<std::string>{};
  }
};

TEST_P(AidsTest, AReadyHandItsHintsTheWallTheLastDiscardTheWildTileAndTheWinBanner) {
  StartTable(QStringLiteral("aids.txt"));
  const std::vector<std::string> waits{"听牌:", "东风 ×3", "发财 ×3", "1条 ×4", "4条 ×4"};
  std::optional<SceneDump> d =
      WaitForScene([&](const SceneDump& s) { return Waits(s) == waits; }, "the ready hand's waits");
  ASSERT_TRUE(d);
  // The green dragon is this hand's wild tile: its corner carries 混.
  const Shown* green = d->OwnTileShowing(OwnFace(0x16), HandY());
  ASSERT_NE(green, nullptr);
  bool marked = false;
  for (const auto& [key, c] : d->controls) {
    if (key.first == "AidWild" && c.visible && c.x >= green->x && c.x + c.w <= green->x + green->w &&
        c.y >= green->y && c.text == "混")
      marked = true;
  }
  EXPECT_TRUE(marked);

  // The aids button in the button row opens the aids window, its tracker counting the unseen copies; its
  // close label shuts it.
  const Shown* button = d->Find("AidButton");
  ASSERT_TRUE(button != nullptr && button->visible);
  const Shown* send = d->Find("AnNiu", 0);
  const Shown* chat = d->Find("AnNiu", 1);
  ASSERT_TRUE(send != nullptr && chat != nullptr);
  EXPECT_GE(button->x, send->x + send->w);
  EXPECT_LE(button->x + button->w, chat->x);
  PointAt(*button);
  Click(1);
  d = WaitForScene(
      [](const SceneDump& s) {
        const Shown* window = s.InWindow("Aids", "Aids");
        const Shown* tracker = s.InWindow("Aids", "AidTracker");
        return window != nullptr && window->visible && tracker != nullptr && tracker->lines.size() >= 6;
      },
      "the aids window opened by its button");
  ASSERT_TRUE(d);
  // Her 7 8 characters, three 1 characters and the 9 characters in hand, the green dragon turned up and
  // one in hand.
  EXPECT_EQ(d->InWindow("Aids", "AidTracker")->lines[3], "筒 4 4 3 3 3 4 4 4 4");
  SaveScreenshots(QStringLiteral("aids-window"), *d);
  // The window stands on the screen, placed in twips.
  const Shown& window = *d->InWindow("Aids", "Aids");
  const Shown& close = *d->InWindow("Aids", "AidClose");
  EXPECT_TRUE(display_.Xdo({QStringLiteral("mousemove"),
                            QString::number(std::lround((window.x + close.x + close.w / 2) / 15)),
                            QString::number(std::lround((window.y + close.y + close.h / 2) / 15))}));
  Click(1);
  ASSERT_TRUE(WaitForScene(
      [](const SceneDump& s) {
        const Shown* window = s.InWindow("Aids", "Aids");
        return window != nullptr && !window->visible;
      },
      "the aids window closed"));

  // Her draw: one tile fewer in the wall, ming's discard laid in his pen and marked, and every tile whose
  // discard keeps her ready carries a hint; pointing at the 9 dots shows what throwing it leaves.
  d = WaitForScene(
      [&](const SceneDump& s) {
        return s.OwnTileShowing(OwnFace(0x89), HandY()) != nullptr && s.Visible("Operation", 4) &&
               s.Visible("AidLastDiscard");
      },
      "jane's turn with ming's discard in his pen");
  ASSERT_TRUE(d);
  // Ming's wild-tile throw 1 + 2 turned up the tile three stacks behind the front's start: the front could
  // give 130 tiles, 53 went in the deal and one to jane.
  EXPECT_EQ(WallCount(*d), 76);
  const Shown nine = *d->OwnTileShowing(OwnFace(0x89), HandY());
  PointAt(nine);
  d = WaitForScene([](const SceneDump& s) { return !Waits(s).empty() && Waits(s)[0] == "打9筒 听:"; },
                   "the hint of the 9 dots under the pointer");
  ASSERT_TRUE(d);
  EXPECT_EQ(Waits(*d), (std::vector<std::string>{"打9筒 听:", "东风 ×3", "发财 ×3", "1条 ×4", "4条 ×4"}));
  SaveScreenshots(QStringLiteral("aids-hint"), *d);
  Click(1);  // the click on the tile under the hint still throws it (the server checks the frame)
  ASSERT_TRUE(WaitForScene([](const SceneDump& s) { return WallCount(s) == 75; }, "wang's draw counted"));

  // Wang throws 1 bamboo; she wins on it, and the banner names her and wang's tile.
  d = WaitForScene(
      [](const SceneDump& s) {
        const Shown* b = s.Find("Operation", 3);
        return b && b->visible && b->enabled;
      },
      "the win offered");
  ASSERT_TRUE(d);
  PointAt(*d->Find("Operation", 3));
  Click(1);
  d = WaitForScene([](const SceneDump& s) { return s.Visible("AidWinBanner"); }, "the win banner");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->Find("AidWinBanner")->lines, (std::vector<std::string>{"简妮 胡 老王 打出的 1条"}));
  SaveScreenshots(QStringLiteral("aids-banner"), *d);
  ExpectScenarioPassed();
}

INSTANTIATE_TEST_SUITE_P(Screens, AidsTest,
                         ::testing::Values(QSize(1280, 1024), QSize(1024, 768), QSize(800, 600)),
                         [](const auto& info) {
                           return std::to_string(info.param.width()) + "x" +
                                  std::to_string(info.param.height());
                         });

}  // namespace
}  // namespace qimbo::testing
