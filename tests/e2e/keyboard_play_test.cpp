// A hand played without the mouse: the real client on an X server, driven by xdotool key presses only,
// against the scenario server, which checks that every frame the keys send is the frame the clicks send.
#include <cmath>

#include "e2e_table.h"

namespace qimbo::testing {
namespace {

constexpr double kHandY = 564, kRaise = 10;

class KeyboardPlayTest : public E2eTable {
 protected:
  // The table window gets the keyboard; the pointer is never moved.
  void FocusTable() {
    EXPECT_TRUE(display_.Xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window_}));
  }

  // The claim button `index` is offered and shows its key letter above it.
  std::optional<SceneDump> WaitForLetter(int index) {
    return WaitForScene(
        [index](const SceneDump& d) {
          const Shown* b = d.Find("Operation", index);
          return b && b->visible && b->enabled && d.Visible("KeyHint", index);
        },
        "the offered claim button with its key letter");
  }

  static const Shown* RaisedOwnTile(const SceneDump& d) {
    for (const auto& [key, c] : d.controls) {
      if (key.first == "MJ_Image" && c.visible && std::abs(c.y - (kHandY - kRaise)) < 0.01) return &c;
    }
    return nullptr;
  }
};

TEST_F(KeyboardPlayTest, PassPungAndDiscardByKeysSendTheFramesOfClicks) {
  StartTable(QStringLiteral("keys.txt"));
  FocusTable();

  // Ming's 1 characters: pung and pass are offered and show P and G; G passes.
  std::optional<SceneDump> d = WaitForLetter(4);
  ASSERT_TRUE(d);
  for (const auto& [i, letter] : {std::pair{1, "P"}, std::pair{4, "G"}}) {
    const Shown* hint = d->Find("KeyHint", i);
    ASSERT_TRUE(hint && hint->visible) << letter;
    EXPECT_EQ(hint->text, letter);
    // The letter stands above the button's corner, off the button, so it never takes its click.
    const Shown* button = d->Find("Operation", i);
    EXPECT_LE(hint->y + hint->h, button->y + 0.01) << letter;
    EXPECT_GE(hint->x, button->x - 0.01) << letter;
    EXPECT_LE(hint->x + hint->w, button->x + button->w + 0.01) << letter;
  }
  for (int i : {0, 2, 3, 5, 6}) EXPECT_FALSE(d->Visible("KeyHint", i)) << i;
  SaveScreenshots(QStringLiteral("keys-offer"), *d);
  PressKey(QStringLiteral("g"));
  d = WaitForScene([](const SceneDump& s) { return !s.Visible("Operation", 4) && !s.Visible("KeyHint", 4); },
                   "the claim buttons and their letters gone");
  ASSERT_TRUE(d);

  // Mei's 1 characters: P takes the pung.
  d = WaitForLetter(1);
  ASSERT_TRUE(d);
  PressKey(QStringLiteral("p"));

  // The own turn after the pung: Right steps over the hand until east stands raised, Return throws it.
  const int east = FacePicture(4, 0x11);
  d = WaitForScene(
      [&](const SceneDump& s) {
        return s.TilesAt(105, 564, 45, 60).size() == 1 && s.OwnTileShowing(east, kHandY) != nullptr;
      },
      "jane's pung laid and her turn");
  ASSERT_TRUE(d);
  bool raised = false;
  int previous = -1;  // the sprite raised before, so that each press is seen to move on
  for (int step = 0; step < 14 && !raised; ++step) {
    PressKey(QStringLiteral("Right"));
    d = WaitForScene(
        [&](const SceneDump& s) {
          const Shown* t = RaisedOwnTile(s);
          return t != nullptr && t->index != previous;
        },
        "the next tile raised by the arrow");
    ASSERT_TRUE(d);
    previous = RaisedOwnTile(*d)->index;
    raised = RaisedOwnTile(*d)->picture == east;
  }
  ASSERT_TRUE(raised) << "the arrows never reached east";
  SaveScreenshots(QStringLiteral("keys-east-raised"), *d);
  PressKey(QStringLiteral("Return"));
  ExpectScenarioPassed();
}

}  // namespace
}  // namespace qimbo::testing
