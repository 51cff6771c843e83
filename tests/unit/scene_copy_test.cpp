/*
 * Checks that a copied or assigned Scene holds its own controls and that lookups by name, index
 * and window land on them. The first two tests edit the copy and read the source. The last one
 * rolls a live scene back to a snapshot taken from it.
 */
#include <gtest/gtest.h>

#include "scene/scene.h"

namespace qimbo::scene {
namespace {

// A scene copied or assigned finds its own controls: a change through the copy never shows in the original.
TEST(SceneCopy, CopyFindsItsOwnControls) {
  Scene original;
  original.Add("MJ_Image", 0, ControlKind::Image);
  original.Add("Sysmsg", 1, ControlKind::List);
  Scene copy(original);
  copy.SetVisible(copy.At("MJ_Image", 0), true);
  EXPECT_FALSE(original.At("MJ_Image", 0).visible);
  EXPECT_TRUE(copy.At("MJ_Image", 0).visible);
  EXPECT_EQ(copy.Find("Sysmsg", 0), nullptr);
  EXPECT_NE(copy.Find("Sysmsg", 1), nullptr);
}

TEST(SceneCopy, AssignmentOverOtherControlsRebuildsTheIndex) {
  Scene source;
  source.Add("Speak", 3, ControlKind::Label);
  source.Add("Chat", -1, ControlKind::TextBox, "", "ChatWindow");
  source.SetText(source.At("Chat", -1, "ChatWindow"), "hello");
  Scene target;
  // "Other" exists only in the target, so still finding it after the assignment would mean that
  // the old index survived.
  target.Add("Other", -1, ControlKind::Label);
  target = source;
  EXPECT_EQ(target.Find("Other"), nullptr);
  target.SetText(target.At("Chat", -1, "ChatWindow"), "bye");
  EXPECT_EQ(source.At("Chat", -1, "ChatWindow").text, "hello");
  EXPECT_EQ(target.All().size(), 2u);
}

TEST(SceneCopy, AssignmentBetweenTwoMomentsOfOneSceneWindsBack) {
  Scene live;
  live.Add("Number", -1, ControlKind::Label);
  const Scene before(live);
  // Taken before the assignment and read after it, so the assignment has to reuse the existing
  // control rather than build a new one.
  Control& number = live.At("Number");
  live.SetText(number, "9");
  live = before;
  EXPECT_EQ(&live.At("Number"), &number);  // the controls stay where they were
  EXPECT_EQ(number.text, "");
  EXPECT_EQ(live.Revision(), before.Revision());
}

}  // namespace
}  // namespace qimbo::scene
