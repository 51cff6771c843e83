#include "results/boards.h"

#include <array>
#include <cstdint>
#include <string>

#include "state/client.h"
#include "state/pictures.h"

namespace qimbo::results {

using scene::ControlKind;

namespace {

constexpr double kTwips = 15;

scene::Control& Place(scene::Scene& s, std::string_view window, std::string_view name, int index,
                      ControlKind kind, double x, double y, double w, double h) {
  scene::Control& c = s.Add(name, index, kind, window, window);
  s.Move(c, x * kTwips, y * kTwips, w * kTwips, h * kTwips);
  s.SetVisible(c, true);
  return c;
}

scene::Control& Window(scene::Scene& s, std::string_view name, double w, double h, std::string_view caption) {
  scene::Control& window = s.Add(name, -1, ControlKind::Window, "", name);
  s.Move(window, 0, 0, w * kTwips, h * kTwips);
  s.SetText(window, caption);
  s.SetVisible(window, false);
  return window;
}

}  // namespace

void CreateScoreBoard(scene::Scene& s) {
  if (s.Find(kScoreBoard, -1, kScoreBoard) != nullptr) return;
  Window(s, kScoreBoard, 647, 471, "战绩板");
  struct Box {
    double x, y, w, h;
  };
  // One list per table position, then the final line under each, the avatars and the names.
  static constexpr std::array<Box, 4> kColumns = {
      {{4, 78, 153, 326}, {162, 78, 159, 326}, {326, 78, 155, 326}, {486, 78, 157, 326}}};
  static constexpr std::array<Box, 4> kFinals = {
      {{6, 414, 150, 50}, {164, 414, 150, 50}, {328, 414, 150, 50}, {488, 414, 150, 50}}};
  static constexpr std::array<Box, 4> kAvatars = {
      {{6, 26, 45, 41}, {164, 26, 45, 41}, {328, 26, 45, 41}, {490, 26, 45, 41}}};
  static constexpr std::array<Box, 4> kNames = {
      {{56, 40, 100, 18}, {214, 40, 104, 18}, {376, 40, 100, 18}, {536, 40, 104, 18}}};
  constexpr std::uint32_t kColumnBack = 0xFFE4C4;  // light orange under the columns
  const auto put = [&s](std::string_view name, int index, ControlKind kind,
                        const Box& at) -> scene::Control& {
    return Place(s, kScoreBoard, name, index, kind, at.x, at.y, at.w, at.h);
  };

  scene::Control& title = put("Caption", -1, ControlKind::Label, {10, 4, 200, 20});
  s.SetText(title, "战绩板");
  s.SetFontSize(title, 10.5);
  title.bold = true;
  for (int p = 0; p < 4; ++p) {
    const auto pi = static_cast<std::size_t>(p);
    // A long hand (kongs, a challenge, item lines) is shown whole in a smaller font rather than cut off.
    scene::Control& detail = put("State", p, ControlKind::List, kColumns[pi]);
    detail.bold = true;
    detail.backColor = kColumnBack;
    detail.fitLines = true;
    s.SetFontSize(detail, 9);
    scene::Control& final = put("State", p + 4, ControlKind::List, kFinals[pi]);
    final.bold = true;
    final.backColor = kColumnBack;
    final.fitLines = true;
    s.SetFontSize(final, 12);
    s.SetColor(final, scene::kRed);
    s.SetStretch(put("Tou", p, ControlKind::Image, kAvatars[pi]), true);
    s.SetText(put("ID", p, ControlKind::Label, kNames[pi]), "玩家" + std::to_string(p));
  }
  // The second title-bar picture has nothing to show and takes no click: only the close picture answers.
  s.SetVisible(put("Image1", 0, ControlKind::Image, {600, 6, 18, 18}), false);
  s.SetPicture(put("Image1", 1, ControlKind::Image, {620, 4, 18, 18}), table::kCloseMarkPicture);
}

void CreateHeroBoard(scene::Scene& s) {
  if (s.Find(kHeroBoard, -1, kHeroBoard) != nullptr) return;
  constexpr double kWidth = 500, kHeight = 420;
  Window(s, kHeroBoard, kWidth, kHeight, "英雄榜");
  scene::Control& caption = Place(s, kHeroBoard, "Caption", -1, ControlKind::Label, 12, 6, 200, 22);
  s.SetText(caption, "英雄榜");
  s.SetFontSize(caption, 12);
  s.SetPicture(Place(s, kHeroBoard, "Image1", 1, ControlKind::Image, kWidth - 26, 6, 18, 18),
               table::kCloseMarkPicture);
  // The second close picture lies under the first, as the old board's pressed look of it did.
  s.SetVisible(Place(s, kHeroBoard, "Image1", 0, ControlKind::Image, kWidth - 26, 6, 18, 18), false);
  constexpr double kListTop = 100, kListHeight = 250, kColumn = 104, kFirstColumn = 74;
  // The hand numbers and each hand's results are padded with blanks into columns (the number, then the
  // currency word), which line up only in letters of one width.
  Place(s, kHeroBoard, "Num", -1, ControlKind::List, 8, kListTop, 60, kListHeight).fixedPitch = true;
  for (int p = 0; p < 4; ++p) {
    const double x = kFirstColumn + p * kColumn;
    scene::Control& avatar = Place(s, kHeroBoard, "Tou", p, ControlKind::Image, x + 30, 32, 40, 37);
    s.SetStretch(avatar, true);
    Place(s, kHeroBoard, "ID", p, ControlKind::Label, x, 74, kColumn - 6, 20);
    Place(s, kHeroBoard, "Grade", p, ControlKind::List, x, kListTop, kColumn - 6, kListHeight).fixedPitch =
        true;
    scene::Control& total = Place(s, kHeroBoard, "sumScore", p, ControlKind::Label, x,
                                  kListTop + kListHeight + 6, kColumn - 6, 20);
    s.SetColor(total, scene::kRed);
  }
  scene::Control& hint =
      Place(s, kHeroBoard, "Hint", -1, ControlKind::Label, 8, kHeight - 36, kWidth - 16, 20);
  s.SetText(hint, "点击查看详细战绩");
}

void ShowBoardCentred(Client& c, std::string_view board) {
  scene::Scene& s = c.scene;
  scene::Control* window = s.Find(board, -1, board);
  if (window == nullptr) return;
  const scene::Control& form = s.At(scene::kMainForm);
  const scene::Control& table = s.At("Pic1");
  s.Move(*window, form.x + table.x + (table.w - window->w) / 2, form.y + table.y + (table.h - window->h) / 2);
  s.SetMinimized(*window, false);
  s.SetVisible(*window, true);
  s.BringToFront(*window);
}

void HideBoard(Client& c, std::string_view board) {
  if (scene::Control* window = c.scene.Find(board, -1, board)) c.scene.SetVisible(*window, false);
}

}  // namespace qimbo::results
