// A hand played as a player plays it: the real client on an X server, the pointer moved and clicked with
// xdotool, the scenario server checking every frame the clicks send, and the client's own dumps showing what
// the table looks like after each step. The scripts are in scenarios/ (table.txt followed by one case).
#include <QDir>
#include <QFile>
#include <QImage>
#include <cmath>
#include <ostream>

#include "e2e_table.h"

// Screen sizes read as such in test listings.
inline void PrintTo(const QSize& s, std::ostream* os) {
  *os << s.width() << "x" << s.height();
}

namespace qimbo::testing {
namespace {

// The own hand at full scale: tiles 48 x 78 from (19 + 48 × slot, 564); a tile the pointer raised stands 10
// pixels (never scaled) higher.
constexpr double kHandX = 19, kHandY = 564, kRaise = 10;

bool Near(double a, double b, double tolerance) {
  return std::abs(a - b) <= tolerance;
}

// Jane's hand after her draw: the tile face she will point at and whether it is raised.
int OwnFace(int tile) {
  return FacePicture(4, tile);
}

class TablePlayTest : public E2eTable {
 protected:
  explicit TablePlayTest(QSize screen = {1024, 768}) : E2eTable(screen) {}

  // Positions at this screen's scale; on the small screen places are rounded, so allow a pixel.
  double S(double design) const { return design * Scale(); }
  double Tolerance() const { return Scale() < 1 ? 1.0 : 0.01; }
  double HandY() const { return std::round(S(kHandY)); }

  // The own tile showing `tile`, wherever it stands in the hand row.
  static const Shown* OwnTile(const SceneDump& d, int tile, double handY) {
    return d.OwnTileShowing(OwnFace(tile), handY);
  }
  bool Raised(const Shown* t) const { return t && Near(t->y, HandY() - kRaise, Tolerance()); }
  bool Lowered(const Shown* t) const { return t && Near(t->y, HandY(), Tolerance()); }

  // The own turn has been announced: the claim buttons stand (offered or not) and `tile` is in the hand.
  std::optional<SceneDump> WaitForOwnTurn(int tile) {
    return WaitForScene(
        [&](const SceneDump& d) { return d.Visible("Operation", 4) && OwnTile(d, tile, HandY()) != nullptr; },
        "jane's turn");
  }

  // An offer: the button of `index` is shown and may be clicked.
  std::optional<SceneDump> WaitForOffer(int index) {
    return WaitForScene(
        [index](const SceneDump& d) {
          const Shown* b = d.Find("Operation", index);
          return b && b->visible && b->enabled;
        },
        "the offered claim button");
  }

  // Three tiles of a meld at their places, each showing `picture`.
  struct Place {
    double x, y, w, h;
  };
  void ExpectMeld(const SceneDump& d, const char* who, const std::vector<Place>& places, int picture) {
    for (const Place& p : places) {
      int found = 0;
      for (const auto& [key, c] : d.controls) {
        if (key.first != "MJ_Image" || !c.visible) continue;
        if (!Near(c.x, S(p.x), Tolerance()) || !Near(c.y, S(p.y), Tolerance()) ||
            !Near(c.w, S(p.w), Tolerance()) || !Near(c.h, S(p.h), Tolerance())) {
          continue;
        }
        ++found;
        EXPECT_EQ(c.picture, picture)
            << who << "'s meld tile at (" << p.x << ", " << p.y << ") is sprite " << c.index;
      }
      EXPECT_EQ(found, 1) << who << ": no single meld tile at (" << p.x << ", " << p.y << ") " << p.w << "x"
                          << p.h << " (dump " << d.number << ")";
    }
  }
};

// ---- What works without the player's actions: the window on a real screen, a real pointer, the dump.

TEST_F(TablePlayTest, WindowComesUpAndFollowsThePointer) {
  StartTable(QStringLiteral("smoke.txt"));
  std::optional<SceneDump> d = WaitForOwnTurn(0x25);
  ASSERT_TRUE(d);

  // The window fills this screen, and the table picture fills the window.
  const std::optional<QString> geometry =
      display_.Xdo({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window_});
  ASSERT_TRUE(geometry);
  EXPECT_TRUE(geometry->contains(QStringLiteral("WIDTH=1024"))) << qPrintable(*geometry);
  EXPECT_TRUE(geometry->contains(QStringLiteral("HEIGHT=768"))) << qPrintable(*geometry);

  // Fourteen own tiles in a row, face up.
  int own = 0;
  for (const auto& [key, c] : d->controls) {
    if (key.first == "MJ_Image" && c.visible && Near(c.y, kHandY, 0.01) && c.picture >= 345 &&
        c.picture <= 380)
      ++own;
  }
  EXPECT_EQ(own, 14);

  // The pointer goes where the test puts it, over the client's window.
  const Shown* tile = OwnTile(*d, 0x25, kHandY);
  ASSERT_NE(tile, nullptr);
  PointAt(*tile);
  const std::optional<QString> at =
      display_.Xdo({QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
  ASSERT_TRUE(at);
  EXPECT_TRUE(at->contains(QStringLiteral("X=%1\n").arg(std::lround(tile->x + tile->w / 2))))
      << qPrintable(*at);
  EXPECT_TRUE(at->contains(QStringLiteral("Y=%1\n").arg(std::lround(tile->y + tile->h / 2))))
      << qPrintable(*at);

  // The dump still answers, and the X screen shows what the client drew: the hand row is the same in the
  // client's own picture of its window and in the screen's.
  d = Dump();
  ASSERT_TRUE(d);
  SaveScreenshots(QStringLiteral("e2e-smoke"), *d);
  const QImage window(d->picture);
  const QImage screen(QStringLiteral(QIMBO_SCREENSHOT_DIR "/e2e-smoke-1024x768-screen.png"));
  ASSERT_EQ(screen.size(), QSize(1024, 768));
  ASSERT_EQ(window.size(), QSize(1024, 768));
  int differ = 0;
  for (int y = 560; y < 642; y += 3) {
    for (int x = 211; x < 211 + 14 * 48; x += 3) {
      if (window.pixel(x, y) != screen.pixel(x, y)) ++differ;
    }
  }
  EXPECT_EQ(differ, 0) << "the screen's hand row differs from the client's picture";

  ExpectScenarioPassed();
}

// ---- The player's actions.

TEST_F(TablePlayTest, PointedTileRisesAndItsClickDiscardsIt) {
  StartTable(QStringLiteral("discard.txt"));
  std::optional<SceneDump> d = WaitForOwnTurn(0x23);
  ASSERT_TRUE(d);
  const Shown* two = OwnTile(*d, 0x22, kHandY);
  const Shown* three = OwnTile(*d, 0x23, kHandY);
  ASSERT_TRUE(two && three);
  const Shown twoAt = *two, threeAt = *three;

  PointAt(twoAt);
  d = WaitForScene([&](const SceneDump& s) { return Raised(s.Find("MJ_Image", twoAt.index)); },
                   "2 bamboo raised under the pointer");
  ASSERT_TRUE(d);
  // Only the tile under the pointer rises.
  EXPECT_TRUE(Lowered(d->Find("MJ_Image", threeAt.index)));

  PointAt(threeAt);
  d = WaitForScene(
      [&](const SceneDump& s) {
        return Raised(s.Find("MJ_Image", threeAt.index)) && Lowered(s.Find("MJ_Image", twoAt.index));
      },
      "3 bamboo raised and 2 bamboo lowered again");
  ASSERT_TRUE(d);
  EXPECT_DOUBLE_EQ(d->Find("MJ_Image", threeAt.index)->y, kHandY - kRaise);

  // The click throws it: the server checks the frames (a pass, then the discard of 0x23 | 0x4000), accepts
  // it, and with the next seat's draw the tile goes to jane's discards.
  Click(1);
  d = WaitForScene([](const SceneDump& s) { return s.TilesAt(358, 438, 36, 50).size() == 1; },
                   "3 bamboo in jane's discards");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->TilesAt(358, 438, 36, 50).front()->picture, FacePicture(0, 0x23));
  ExpectScenarioPassed();
}

// The sample item component in the game folder: after a click on a tile (which throws it) the table still
// hands the item keys to the component, here F2.
class ItemKeysTest : public TablePlayTest {
 protected:
  ItemKeysTest() { items_ = true; }
  QProcessEnvironment Environment() const override {
    QProcessEnvironment env = TablePlayTest::Environment();
    env.insert(QStringLiteral("QIMBO_HOME"), QStringLiteral(QIMBO_GAME_FOLDER));
    env.insert(QStringLiteral("QIMBO_PROP_LOG"), PropLog());
    return env;
  }
  QString PropLog() const { return QDir(DataDir()).filePath(QStringLiteral("prop.log")); }
};

TEST_F(ItemKeysTest, F2AfterAClickOnATileReachesTheComponent) {
  // The component asks the bank through the table's link as the hand starts.
  const QString handStart = QStringLiteral("send 4 seat=8 values=2,3,4,4");
  scriptEdits_ = {{handStart, handStart + QStringLiteral("\nseek 19 @16=\"BANK\" timeout=30000")}};
  StartTable(QStringLiteral("discard.txt"));
  std::optional<SceneDump> d = WaitForOwnTurn(0x23);
  ASSERT_TRUE(d);
  const Shown three = *OwnTile(*d, 0x23, kHandY);
  PointAt(three);
  ASSERT_TRUE(WaitForScene([&](const SceneDump& s) { return Raised(s.Find("MJ_Image", three.index)); },
                           "3 bamboo raised under the pointer"));
  Click(1);
  ASSERT_TRUE(WaitForScene([](const SceneDump& s) { return s.TilesAt(358, 438, 36, 50).size() == 1; },
                           "3 bamboo in jane's discards"));
  PressKey(QStringLiteral("F2"));
  const bool heard = SpinUntil(
      [&] {
        QFile log(PropLog());
        return log.open(QIODevice::ReadOnly) && log.readAll().contains("SetKeyDown 113");
      },
      20000);
  EXPECT_TRUE(heard) << "the component never heard of F2";
  ExpectScenarioPassed();
}

// A hand in progress on a large and a small screen: the dealer's badge by the dealer (ming, on the left), the
// drawn-hand banner under the wild tile, the clock at each seat's turn in turn, and no settlement sheet. Each
// turn is photographed; no clock, banner or badge covers another control of the table.
class HandInProgressShots : public TablePlayTest, public ::testing::WithParamInterface<QSize> {
 protected:
  HandInProgressShots() : TablePlayTest(GetParam()) {}
};

TEST_P(HandInProgressShots, BadgeBannerAndAClockAtEachSeat) {
  StartTable(QStringLiteral("layout.txt"));
  for (int p : {1, 2, 3, 0}) {
    SCOPED_TRACE(p);
    const std::optional<SceneDump> d = WaitForScene(
        [&](const SceneDump& s) { return ClockPosition(s, Scale()) == p && s.Visible("imgShowHuangGang"); },
        "the seat's clock");
    ASSERT_TRUE(d);
    const Shown* badge = d->Find("Host");
    const Shown* avatar = d->Find("Tou", 1);
    ASSERT_TRUE(badge && avatar);
    EXPECT_TRUE(badge->visible);
    EXPECT_NEAR(badge->y + badge->h / 2, avatar->y + avatar->h / 2, 1) << "the badge stands by ming";
    const Shown* sheet = d->InWindow("Score", "Score");
    EXPECT_TRUE(sheet == nullptr || !sheet->visible);
    SaveScreenshots(QStringLiteral("hand-in-progress-seat%1").arg(p), *d);
  }
  ExpectScenarioPassed();
}

INSTANTIATE_TEST_SUITE_P(Screens, HandInProgressShots, ::testing::Values(QSize(1280, 1024), QSize(800, 600)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                           return std::to_string(info.param.width()) + "x" +
                                  std::to_string(info.param.height());
                         });

TEST_F(TablePlayTest, PungButtonClaimsTheDiscardAndTheMeldIsLaid) {
  StartTable(QStringLiteral("pung.txt"));
  std::optional<SceneDump> d = WaitForOffer(1);
  ASSERT_TRUE(d);
  PointAt(*d->Find("Operation", 1));
  Click(1);

  // The server echoes the pung: its three tiles lie in jane's first meld places (45 x 60, 43 apart).
  d = WaitForScene([](const SceneDump& s) { return s.TilesAt(105, 564, 45, 60).size() == 1; },
                   "jane's pung in her meld places");
  ASSERT_TRUE(d);
  ExpectMeld(*d, "jane", {{105, 564, 45, 60}, {148, 564, 45, 60}, {191, 564, 45, 60}}, FacePicture(0, 0x41));

  // Then she throws east: point, and click.
  d = WaitForOwnTurn(0x11);
  ASSERT_TRUE(d);
  const Shown east = *OwnTile(*d, 0x11, kHandY);
  PointAt(east);
  ASSERT_TRUE(WaitForScene([&](const SceneDump& s) { return Raised(s.Find("MJ_Image", east.index)); },
                           "east raised under the pointer"));
  Click(1);
  ExpectScenarioPassed();
}

TEST_F(TablePlayTest, ChowButtonShowsTwoChoicesAndTheSecondIsSent) {
  StartTable(QStringLiteral("chow.txt"));
  std::optional<SceneDump> d = WaitForOffer(0);
  ASSERT_TRUE(d);
  // The chow button has no picture in this rule set, but its place takes the click.
  const Shown* chow = d->Find("Operation", 0);
  EXPECT_DOUBLE_EQ(chow->x, 358);
  EXPECT_DOUBLE_EQ(chow->y, 461);
  PointAt(*chow);
  Click(1);

  // Two pairs of small own-hand pictures (0.8 of 48 x 78), the first pair level with the chow button, the
  // second above it, both starting at the pung button's left.
  d = WaitForScene([](const SceneDump& s) { return s.Visible("Chi", 3); }, "the chow choices");
  ASSERT_TRUE(d);
  const int faces[4] = {OwnFace(0x83), OwnFace(0x84), OwnFace(0x84), OwnFace(0x86)};
  for (int e = 0; e < 4; ++e) {
    const Shown* chi = d->Find("Chi", e);
    ASSERT_TRUE(chi && chi->visible && chi->enabled) << "Chi(" << e << ")";
    EXPECT_EQ(chi->picture, faces[e]) << "Chi(" << e << ")";
    EXPECT_NEAR(chi->w, 38.4, 0.01);
    EXPECT_NEAR(chi->h, 62.4, 0.01);
    EXPECT_NEAR(chi->x, 408 + 38.4 * (e % 2), 0.01) << "Chi(" << e << ")";
    EXPECT_NEAR(chi->y, 461 - 0.8 * 62.4 * (e / 2), 0.01) << "Chi(" << e << ")";
  }
  EXPECT_FALSE(d->Visible("Chi", 4));
  EXPECT_FALSE(d->Visible("Chi", 5));

  // The second pair's right picture (4-6 dots), above the first pair where the two overlap nothing.
  const Shown* second = d->Find("Chi", 3);
  PointAt(second->x + second->w / 2, second->y + 15);
  Click(1);
  d = WaitForScene([](const SceneDump& s) { return s.TilesAt(105, 564, 45, 60).size() == 1; },
                   "jane's chow in her meld places");
  ASSERT_TRUE(d);
  EXPECT_FALSE(d->Visible("Chi", 0));
  ExpectMeld(*d, "jane", {{105, 564, 45, 60}}, FacePicture(0, 0x84));
  ExpectMeld(*d, "jane", {{148, 564, 45, 60}}, FacePicture(0, 0x86));
  ExpectMeld(*d, "jane", {{191, 564, 45, 60}}, FacePicture(0, 0x85));
  ExpectScenarioPassed();
}

TEST_F(TablePlayTest, ConcealedKongAndWinAreDeclaredWithTheirButtons) {
  StartTable(QStringLiteral("kong-win.txt"));
  std::optional<SceneDump> d = WaitForOffer(2);
  ASSERT_TRUE(d);
  PointAt(*d->Find("Operation", 2));
  Click(1);

  // The kong lies face down in the meld places, its fourth tile face up over the middle one.
  d = WaitForScene([](const SceneDump& s) { return s.TilesAt(105, 564, 45, 60).size() == 1; },
                   "jane's kong in her meld places");
  ASSERT_TRUE(d);
  ExpectMeld(*d, "jane", {{105, 564, 45, 60}, {148, 564, 45, 60}, {191, 564, 45, 60}}, 201 + 8);
  ExpectMeld(*d, "jane", {{148, 564 - 18, 45, 60}}, FacePicture(0, 0x47));

  d = WaitForOffer(3);
  ASSERT_TRUE(d);
  PointAt(*d->Find("Operation", 3));
  Click(1);
  ExpectScenarioPassed();
}

TEST_F(TablePlayTest, RobotSwitchedOnFromTheEnvironmentPlaysTheTurn) {
  robot_ = true;
  StartTable(QStringLiteral("robot.txt"));
  // The server checks the answer; the thrown tile waits in the middle of the table, face up at the discard
  // size, and has left her hand.
  std::optional<SceneDump> d = WaitForScene(
      [](const SceneDump& s) {
        for (const auto& [key, c] : s.controls) {
          if (key.first == "MJ_Image" && c.visible && c.picture == FacePicture(0, 0x11) && c.w == 36 &&
              c.h == 50)
            return true;
        }
        return false;
      },
      "east thrown by the computer player");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->OwnTileShowing(OwnFace(0x11), kHandY), nullptr);
  ExpectScenarioPassed();
}

// The two ways to decline a claim: a right click anywhere on the bare table, or the pass button.
struct PassCase {
  const char* name;
  bool rightClick;
};

void PrintTo(const PassCase& c, std::ostream* os) {
  *os << c.name;
}

class PassTest : public TablePlayTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(PassTest, DeclinesTheOffer) {
  StartTable(QStringLiteral("pass.txt"));
  std::optional<SceneDump> d = WaitForOffer(4);
  ASSERT_TRUE(d);
  if (GetParam().rightClick) {
    PointAt(600, 330);  // bare cloth between the discards
  } else {
    PointAt(*d->Find("Operation", 4));
  }
  Click(GetParam().rightClick ? 3 : 1);
  d = WaitForScene([](const SceneDump& s) { return !s.Visible("Operation", 4); }, "the claim buttons gone");
  ASSERT_TRUE(d);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(d->Visible("Operation", i)) << "Operation(" << i << ")";
  ExpectScenarioPassed();
}

INSTANTIATE_TEST_SUITE_P(Pass, PassTest,
                         ::testing::Values(PassCase{"RightClickOnTheTable", true},
                                           PassCase{"PassButton", false}),
                         [](const ::testing::TestParamInfo<PassCase>& info) { return info.param.name; });

// ---- Melds at all four positions, on both screen sizes, with pictures for people to look at.

class FourMeldsTest : public TablePlayTest, public ::testing::WithParamInterface<QSize> {
 protected:
  FourMeldsTest() : TablePlayTest(GetParam()) {}
};

TEST_P(FourMeldsTest, EverySeatsMeldLiesAtItsPlace) {
  StartTable(QStringLiteral("melds.txt"));
  std::optional<SceneDump> d = WaitForOffer(1);
  ASSERT_TRUE(d);

  // The others' pungs, each in front of its hand: left (ming) climbing down the side, top (mei) to the
  // left, right (wang) climbing up the side; their own picture sets.
  ExpectMeld(*d, "ming (left)", {{143, 228, 45, 35}, {138, 246, 45, 35}, {133, 264, 45, 35}},
             FacePicture(1, 0x13));
  ExpectMeld(*d, "mei (top)", {{774, 122, 34, 40}, {740, 122, 34, 40}, {706, 122, 34, 40}},
             FacePicture(2, 0x28));
  ExpectMeld(*d, "wang (right)", {{932, 524, 45, 35}, {927, 506, 45, 35}, {922, 488, 45, 35}},
             FacePicture(3, 0x89));

  PointAt(*d->Find("Operation", 1));
  Click(1);
  d = WaitForOwnTurn(0x11);
  ASSERT_TRUE(d);
  ExpectMeld(*d, "jane", {{105, 564, 45, 60}, {148, 564, 45, 60}, {191, 564, 45, 60}}, FacePicture(0, 0x41));

  const Shown east = *OwnTile(*d, 0x11, HandY());
  PointAt(east);
  d = WaitForScene([&](const SceneDump& s) { return Raised(s.Find("MJ_Image", east.index)); },
                   "east raised under the pointer");
  ASSERT_TRUE(d);
  SaveScreenshots(QStringLiteral("e2e-four-melds"), *d);
  ExpectScenarioPassed();
}

std::string ScreenName(const ::testing::TestParamInfo<QSize>& info) {
  return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
}

INSTANTIATE_TEST_SUITE_P(Screens, FourMeldsTest, ::testing::Values(QSize(1024, 768), QSize(800, 600)),
                         ScreenName);

}  // namespace
}  // namespace qimbo::testing
