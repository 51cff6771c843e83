// The table window's own frame on a screen larger than the table: the painted border, the title buttons that
// light under the pointer, the drag strip, minimising and the rules button.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "shell/chrome.h"
#include "shell/exit_dialogs.h"
#include "shell/input.h"
#include "support/param_names.h"
#include "unit/table_fixture.h"

namespace qimbo::testing {
namespace {

using shell::MouseButton;

// Starts the table on a 1280 x 1024 screen and checks what is painted round it and how the title
// controls react, while UnframedWindow starts two smaller screens and expects no frame at all.
// Pointer events go in through the shell's hover, press, release and click functions. The outcome
// is read back from the scene's controls, the shell state and the fixture's fakes. TitleButtons
// and HidingTheTable inherit this SetUp, so their cases begin with the framed table already
// started.
class FramedWindow : public TableFixture {
 protected:
  void SetUp() override { Start(1280, 1024); }
  // Index -1 is for a control that is not an element of an array. The title buttons are array
  // elements and need 0.
  const scene::Control& At(std::string_view name, int index = -1) { return c().scene.At(name, index); }
  // A window is looked up as a control inside itself, which is why its name is passed twice.
  bool WindowShown(std::string_view w) { return c().scene.At(w, -1, w).visible; }
};

TEST_F(FramedWindow, FrameIsPaintedRoundTheTable) {
  // The s fields are the rectangle taken from the frame picture, the other four the rectangle it
  // covers in the window.
  struct Piece {
    int sx, sy, sw, sh, x, y, w, h;
  };
  // The window is 15600 x 11940 twips; the table picture inside at (120, 300), 15360 x 11520.
  const std::vector<Piece> expected = {
      {0, 0, 120, 300, 0, 0, 120, 300},
      {120, 0, 120, 300, 120, 0, 15360, 300},
      {570, 0, 120, 300, 15480, 0, 120, 300},
      {0, 300, 120, 2880, 0, 300, 120, 11520},
      {570, 300, 120, 2880, 15480, 300, 120, 11520},
      {0, 3180, 120, 120, 0, 11820, 120, 120},
      {120, 3180, 120, 120, 120, 11820, 15360, 120},
      {570, 3180, 120, 120, 15480, 11820, 120, 120},
  };
  // The far edges follow from the table's place: the right column starts at 120 + 15360 = 15480
  // and the bottom row at 300 + 11520 = 11820. Adding the 120 border gives the window's 15600 and
  // 11940. The corners keep their size, while the 120 wide top piece has to cover 15360.
  const std::vector<shell::FramePiece>& painted = c().shell.paintedFrame;
  // Fatal on a mismatch, because the loop below indexes both lists with the same counter.
  ASSERT_EQ(painted.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Piece& e = expected[i];
    const shell::FramePiece& p = painted[i];
    // Pieces are compared by position, so painting the same eight in another order fails too.
    EXPECT_EQ((std::vector<int>{p.sourceX, p.sourceY, p.sourceW, p.sourceH, p.x, p.y, p.w, p.h}),
              (std::vector<int>{e.sx, e.sy, e.sw, e.sh, e.x, e.y, e.w, e.h}))
        << "piece " << i;
  }

  struct Place {
    const char* name;
    int index;
    double x, y, w, h;
    int picture;
  };
  // The strip begins where the icon ends, 50 + 240 = 290, and is 15020 - 290 = 14730 wide, so it
  // stops exactly at the minimise button and does not cover it.
  for (const Place& e : std::vector<Place>{
           {"ImgClose", 0, 15290, 25, 240, 240, 722},  // 310 twips from the right edge
           {"ImgMin", 0, 15020, 25, 240, 240, 719},    // 270 twips left of it
           {"LbMove", -1, 290, 0, 14730, 290, -1},     // from the icon to the minimise button
           {"ImgIcon", -1, 50, 50, 240, 240, 725},
       }) {
    const scene::Control& control = At(e.name, e.index);
    EXPECT_TRUE(control.visible) << e.name;
    EXPECT_EQ((std::vector<double>{control.x, control.y, control.w, control.h}),
              (std::vector<double>{e.x, e.y, e.w, e.h}))
        << e.name;
    EXPECT_EQ(control.picture, e.picture) << e.name;
  }
  const scene::Control& caption = At("lcaption");
  EXPECT_TRUE(caption.visible);
  EXPECT_EQ(caption.text, "Qimbo");
  EXPECT_EQ(caption.color, 0xFFFFFFu);
  EXPECT_EQ(std::vector<double>({caption.x, caption.y}), std::vector<double>({300, 25}));
  // The strip lies over the title: a press on the title drags the window too.
  EXPECT_GT(At("LbMove").z, caption.z);
}

struct ScreenCase {
  int width, height;
  // GoogleTest finds this friend by argument type and prints the case as 1024x768 instead of raw
  // bytes.
  friend void PrintTo(const ScreenCase& s, std::ostream* os) { *os << s.width << "x" << s.height; }
};

// Derives from TableFixture and not from FramedWindow, whose SetUp would already have started the
// larger screen before the parameter is read.
class UnframedWindow : public TableFixture, public ::testing::WithParamInterface<ScreenCase> {};

// The table fills these screens: nothing of the frame is painted or can be pointed at.
TEST_P(UnframedWindow, HasNoFrameNoTitleAndNoTitleButtons) {
  Start(GetParam().width, GetParam().height);
  EXPECT_TRUE(c().shell.paintedFrame.empty());
  // The two buttons are array elements, hence index 0. The controls in the next loop are single
  // and use the default index.
  for (const char* name : {"ImgMin", "ImgClose"}) EXPECT_FALSE(c().scene.At(name, 0).visible) << name;
  for (const char* name : {"LbMove", "lcaption", "ImgIcon"}) EXPECT_FALSE(c().scene.At(name).visible) << name;
}

INSTANTIATE_TEST_SUITE_P(Screens, UnframedWindow,
                         ::testing::Values(ScreenCase{1024, 768}, ScreenCase{800, 600}),
                         [](const auto& info) {
                           // Digits and an x make a valid test name. Punctuation such as a comma
                           // or a space would be rejected by GoogleTest.
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// The pointer's way over the title band, and the pictures the two title buttons show at its end.
struct Step {
  enum Kind { kHover, kLeftDown, kRightDown, kLeftUp } kind;
  const char* target;  // "ImgMin" and "ImgClose" are element 0 of their arrays
};
struct ButtonCase {
  const char* name;
  std::vector<Step> steps;
  // Both pictures are given for every case, so lighting one button and wrongly changing the other
  // is caught.
  int minimise, close;  // pictures shown by ImgMin(0) and ImgClose(0)
  bool normal;          // TitleButtonsNormal
  friend void PrintTo(const ButtonCase& b, std::ostream* os) { *os << b.name; }
};

class TitleButtons : public FramedWindow, public ::testing::WithParamInterface<ButtonCase> {};

// The cases pin down one rule: a button lights on hover only while both are normal. Close lit
// (723) and then minimise hovered leaves 719 and 723. With MainForm or LbMove hovered in between,
// both are reset first and minimise lights as 720.
TEST_P(TitleButtons, FollowThePointer) {
  // Steps run against one client without a reset, so each starts from the state the previous one
  // left. Only the state after the last step is checked.
  for (const Step& s : GetParam().steps) {
    // As a string_view the name is compared by its text below. Comparing the char pointers would
    // not do that.
    const std::string_view target = s.target;
    const int index = target == "ImgMin" || target == "ImgClose" ? 0 : -1;
    switch (s.kind) {
      case Step::kHover:
        // The coordinates are the same for every hover, so the result depends on the control named
        // and not on the position.
        shell::OnControlHover(c(), target, index, 100, 10);
        break;
      case Step::kLeftDown:
        shell::OnControlPress(c(), target, index, MouseButton::kLeft);
        break;
      case Step::kRightDown:
        shell::OnControlPress(c(), target, index, MouseButton::kRight);
        break;
      // The release names the button that was pressed, even in the case where the pointer has left
      // it.
      case Step::kLeftUp:
        shell::OnControlRelease(c(), target, index, MouseButton::kLeft);
        break;
    }
  }
  EXPECT_EQ(At("ImgMin", 0).picture, GetParam().minimise);
  EXPECT_EQ(At("ImgClose", 0).picture, GetParam().close);
  // The flag is not the same as showing normal pictures on one button: it is false as soon as
  // either is lit or pressed.
  EXPECT_EQ(c().shell.TitleButtonsNormal, GetParam().normal);
}

// Pictures: minimise 719 normal, 720 lit, 721 pressed; close 722, 723, 724.
INSTANTIATE_TEST_SUITE_P(
    Pointer, TitleButtons,
    ::testing::Values(
        ButtonCase{"over close lights it", {{Step::kHover, "ImgClose"}}, 719, 723, false},
        ButtonCase{"straight from close to minimise lights neither again",
                   {{Step::kHover, "ImgClose"}, {Step::kHover, "ImgMin"}},
                   719,
                   723,
                   false},
        ButtonCase{"across the window the other lights",
                   {{Step::kHover, "ImgClose"}, {Step::kHover, "MainForm"}, {Step::kHover, "ImgMin"}},
                   720,
                   722,
                   false},
        ButtonCase{"across the drag strip the other lights",
                   {{Step::kHover, "ImgClose"}, {Step::kHover, "LbMove"}, {Step::kHover, "ImgMin"}},
                   720,
                   722,
                   false},
        ButtonCase{"onto the table both go back",
                   {{Step::kHover, "ImgMin"}, {Step::kHover, "Pic1"}},
                   719,
                   722,
                   true},
        ButtonCase{"left press shows it pressed",
                   {{Step::kHover, "ImgMin"}, {Step::kLeftDown, "ImgMin"}},
                   721,
                   722,
                   false},
        ButtonCase{"right press shows it pressed too",
                   {{Step::kHover, "ImgClose"}, {Step::kRightDown, "ImgClose"}},
                   719,
                   724,
                   false},
        // The release reaches the pressed button wherever the pointer is: it stays lit, and the other one
        // cannot light, until the pointer crosses the window.
        ButtonCase{"released outside stays lit",
                   {{Step::kHover, "ImgMin"},
                    {Step::kLeftDown, "ImgMin"},
                    {Step::kLeftUp, "ImgMin"},
                    {Step::kHover, "ImgClose"}},
                   720,
                   722,
                   false},
        // Dragged out while held, the pointer crosses the window before the release: the release lights the
        // button again, and the next move over the window must still put it back.
        ButtonCase{"pressed, dragged out, released, then over the window goes normal",
                   {{Step::kHover, "ImgClose"},
                    {Step::kLeftDown, "ImgClose"},
                    {Step::kHover, "MainForm"},
                    {Step::kLeftUp, "ImgClose"},
                    {Step::kHover, "MainForm"}},
                   719,
                   722,
                   true},
        ButtonCase{"released then over the window goes normal",
                   {{Step::kHover, "ImgMin"},
                    {Step::kLeftDown, "ImgMin"},
                    {Step::kLeftUp, "ImgMin"},
                    {Step::kHover, "MainForm"}},
                   719,
                   722,
                   true}),
    [](const auto& info) { return NameOf(info.param.name); });

struct HideCase {
  const char* name;
  int index;
  // Prints the name with its index, since AnNiu is an array and the name alone would not identify
  // the button.
  friend void PrintTo(const HideCase& h, std::ostream* os) { *os << h.name << "(" << h.index << ")"; }
};

class HidingTheTable : public FramedWindow, public ::testing::WithParamInterface<HideCase> {};

// The minimise title button is the table's hide button: the same minimising and hiding, F1 to the item
// component and the boss flag up.
TEST_P(HidingTheTable, HidesEveryWindowAndRaisesTheBossFlag) {
  SeatTable(0);
  // Needed for the key check below, which reads what the plugin received.
  UsePlugin();
  // The starting state is set explicitly, so that the minimised flag seen later can only come from
  // the click.
  c().scene.SetMinimized(c().scene.At(scene::kMainForm), false);
  // The windows are opened first, otherwise finding them hidden at the end would prove nothing.
  for (const char* window : {"Talk", "huifu", "Score", "Hero", "Information"})
    c().scene.SetVisible(c().scene.At(window, -1, window), true);
  // The exit dialog is opened through its toggle and not by visibility alone, and the assertion
  // makes sure it is really up before the click.
  shell::ToggleExitDialog(c(), shell::ExitOpener::kCloseButton);
  ASSERT_TRUE(WindowShown(shell::kExitDialog));

  shell::OnControlClick(c(), GetParam().name, GetParam().index);
  EXPECT_TRUE(At(scene::kMainForm).minimized);
  EXPECT_TRUE(c().shell.bossFlag);
  EXPECT_EQ(plugin.keys, std::vector<int>{shell::kKeyF1});
  // The literals are wrapped because a braced list in a range-for needs one element type, that of
  // shell::kExitDialog.
  for (std::string_view window :
       {std::string_view("Talk"), std::string_view("huifu"), std::string_view("Score"),
        std::string_view("Hero"), std::string_view("Information"), shell::kExitDialog})
    EXPECT_FALSE(WindowShown(window)) << window;
}

INSTANTIATE_TEST_SUITE_P(Buttons, HidingTheTable,
                         ::testing::Values(HideCase{"ImgMin", 0}, HideCase{"AnNiu", 4}),
                         [](const auto& info) { return NameOf(info.param.name); });

// The same button toggles: the first click shows the dialog and the second, with nothing in
// between, hides it.
TEST_F(FramedWindow, CloseButtonOpensAndClosesTheExitDialog) {
  shell::OnControlClick(c(), "ImgClose", 0);
  EXPECT_TRUE(WindowShown(shell::kExitDialog));
  shell::OnControlClick(c(), "ImgClose", 0);
  EXPECT_FALSE(WindowShown(shell::kExitDialog));
}

TEST_F(FramedWindow, OnlyTheLeftButtonDragsTheWindow) {
  for (const char* window : {"Talk", "huifu"}) c().scene.SetVisible(c().scene.At(window, -1, window), true);
  // A right press must neither start a move nor hide the side windows, so both are checked before
  // the left press.
  shell::OnControlPress(c(), "LbMove", -1, MouseButton::kRight);
  EXPECT_EQ(fake.windows.moves, 0);
  EXPECT_TRUE(WindowShown("Talk"));

  // Starting a drag also hides the open Talk and huifu windows. The count of 1 shows that the
  // earlier right press added none.
  shell::OnControlPress(c(), "LbMove", -1, MouseButton::kLeft);
  EXPECT_EQ(fake.windows.moves, 1);
  EXPECT_FALSE(WindowShown("Talk"));
  EXPECT_FALSE(WindowShown("huifu"));
}

TEST_F(FramedWindow, RulesButtonOpensTheInformationPageAndNothingElse) {
  // The revision changes with the scene, so an equal number after the click shows that no control
  // was touched.
  const unsigned long long before = c().scene.Revision();
  shell::OnControlClick(c(), "AnNiu", 7);
  EXPECT_EQ(fake.windows.opened,
            std::vector<std::string>{"https://www.qimbo.example/gameinfo/index.php?game=zorb"});
  EXPECT_EQ(c().scene.Revision(), before);

  // The host is changed between two clicks on the same table, which shows that the address is put
  // together at each click and not once at the start.
  c().shell.infoHost = "rules.example.org";
  shell::OnControlClick(c(), "AnNiu", 7);
  EXPECT_EQ(fake.windows.opened.back(), "https://rules.example.org/gameinfo/index.php?game=zorb");
}

}  // namespace
}  // namespace qimbo::testing
