// What the scene reports as changed since the desktop last drew: the desktop repaints only there, so a change
// left out leaves an old picture on the table, and a change reported for nothing repaints for nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "scene/scene.h"

namespace qimbo::scene {
namespace {

// A scene with one tile and one list, drawn once (its first damage taken).
struct DrawnScene {
  DrawnScene() {
    tile = &s.Add("MJ_Image", 3, ControlKind::Image);
    s.Move(*tile, 10, 20, 30, 40);
    s.SetVisible(*tile, true);
    s.SetPicture(*tile, 201);
    list = &s.Add("Sysmsg", 0, ControlKind::List);
    s.AddLine(*list, "one");
    other = &s.Add("Speak", 1, ControlKind::Label);
    s.TakeDamage();
  }
  Scene s;
  Control* tile;
  Control* list;
  Control* other;
};

struct ChangeCase {
  const char* what;
  std::function<void(Scene&, Control& tile, Control& list)> change;
  bool damagesTile;
  bool damagesList;
};

const ChangeCase kChanges[] = {
    {"move", [](Scene& s, Control& t, Control&) { s.Move(t, 11, 20); }, true, false},
    {"resize", [](Scene& s, Control& t, Control&) { s.Move(t, 10, 20, 30, 41); }, true, false},
    {"hide", [](Scene& s, Control& t, Control&) { s.SetVisible(t, false); }, true, false},
    {"picture", [](Scene& s, Control& t, Control&) { s.SetPicture(t, 202); }, true, false},
    {"text", [](Scene& s, Control& t, Control&) { s.SetText(t, "x"); }, true, false},
    {"colour", [](Scene& s, Control& t, Control&) { s.SetColor(t, kRed); }, true, false},
    {"font size", [](Scene& s, Control& t, Control&) { s.SetFontSize(t, 12); }, true, false},
    {"to the front", [](Scene& s, Control& t, Control&) { s.BringToFront(t); }, true, false},
    {"to the back", [](Scene& s, Control& t, Control&) { s.SendToBack(t); }, true, false},
    {"a line added", [](Scene& s, Control&, Control& l) { s.AddLine(l, "two"); }, false, true},
    {"a line changed", [](Scene& s, Control&, Control& l) { s.SetLine(l, 0, "uno"); }, false, true},
    {"lines cleared", [](Scene& s, Control&, Control& l) { s.ClearLines(l); }, false, true},
    {"both, twice each",
     [](Scene& s, Control& t, Control& l) {
       s.Move(t, 12, 20);
       s.Move(t, 13, 20);
       s.AddLine(l, "two");
       s.AddLine(l, "three");
     },
     true, true},
    // What leaves the control as it was repaints nothing.
    {"the same place", [](Scene& s, Control& t, Control&) { s.Move(t, 10, 20, 30, 40); }, false, false},
    {"still visible", [](Scene& s, Control& t, Control&) { s.SetVisible(t, true); }, false, false},
    {"the same picture", [](Scene& s, Control& t, Control&) { s.SetPicture(t, 201); }, false, false},
    {"the same font size", [](Scene& s, Control& t, Control&) { s.SetFontSize(t, 9); }, false, false},
    {"a line changed past the end", [](Scene& s, Control&, Control& l) { s.SetLine(l, 5, "x"); }, false,
     false},
};

class SceneDamage : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(SceneDamage, NamesEachChangedControlOnce) {
  DrawnScene d;
  const unsigned long long before = d.s.Revision();
  GetParam().change(d.s, *d.tile, *d.list);
  const Damage damage = d.s.TakeDamage();
  EXPECT_FALSE(damage.all);
  std::vector<const Control*> expected;
  if (GetParam().damagesTile) expected.push_back(d.tile);
  if (GetParam().damagesList) expected.push_back(d.list);
  std::vector<const Control*> got = damage.controls;
  std::sort(got.begin(), got.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(got, expected);
  // The revision moves exactly when there is something to draw.
  EXPECT_EQ(d.s.Revision() != before, !expected.empty());
  // Taken once: the next look finds nothing new.
  EXPECT_TRUE(d.s.TakeDamage().controls.empty());
}

INSTANTIATE_TEST_SUITE_P(Changes, SceneDamage, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) {
                           std::string name;
                           for (const char ch : std::string(info.param.what))
                             name.push_back(std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_');
                           return name;
                         });

TEST(SceneDamageWhole, ANewOrCopiedSceneIsDamagedAllOver) {
  DrawnScene d;
  EXPECT_TRUE(Scene().TakeDamage().all);
  Scene copy(d.s);
  EXPECT_TRUE(copy.TakeDamage().all);
  // Assigned over a scene of the same controls (winding a replay back): every control may look different.
  d.s.SetText(*d.other, "later");
  d.s.TakeDamage();
  d.s = copy;
  const Damage wound = d.s.TakeDamage();
  EXPECT_TRUE(wound.all);
  EXPECT_FALSE(d.s.TakeDamage().all);
}

// A scene whose damage nobody takes (the core in a test, a replay run ahead) keeps a bounded list: past a few
// changes per control it reports everything instead.
TEST(SceneDamageWhole, ChangesNobodyTakesTurnIntoEverything) {
  DrawnScene d;
  for (int i = 0; i < 10000; ++i) d.s.Move(*d.tile, i % 2, 0);
  const Damage damage = d.s.TakeDamage();
  EXPECT_TRUE(damage.all);
  EXPECT_TRUE(damage.controls.empty());
}

}  // namespace
}  // namespace qimbo::scene
