#include "table/player_panels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "state/client.h"
#include "text/gbk.h"

namespace qimbo::table {

namespace {

constexpr std::string_view kInformation = "Information";
// The pop-up's own width, and the room a value label takes (twips): a column of the 12-point table font is
// at most 9 pixels wide (a Chinese character two columns), plus a little air after the text and before the
// window's edge.
constexpr double kInformationWidth = 3600;
constexpr double kValueColumnTwips = 9 * 15;
constexpr double kValuePadTwips = 60;
constexpr double kValueMarginTwips = 120;

}  // namespace

std::string FormatNumber(double v) {
  char buf[64];
  // Whole values print in full, so 1500000 stays 1500000, while %g keeps six significant digits.
  // Infinities and NaN also take the %g branch.
  if (std::isfinite(v) && v == std::floor(v)) {
    std::snprintf(buf, sizeof buf, "%.0f", v);
  } else {
    std::snprintf(buf, sizeof buf, "%g", v);
  }
  return buf;
}

void ShowPlayerInfo(Client& c, int p) {
  if (!model::ValidPosition(p)) return;
  scene::Scene& s = c.scene;
  scene::Control& popup = s.At(kInformation, -1, kInformation);
  const model::PlayerProfile& profile = c.table.profiles[static_cast<std::size_t>(p)];
  if (popup.visible || profile.nickname.empty()) return;

  // Window coordinates in twips: the left, top and right seats get the first, second and third third of the
  // table; the own seat's pop-up opens at the table's left edge, lower down.
  const scene::Control& form = s.At(scene::kMainForm);
  const scene::Control& table = s.At("Pic1");
  double left = form.x + table.x;
  double top = form.y + table.y;
  if (p != 0) {
    top += 0.11 * table.h;
    left += std::round((p - 1) * table.w) / 3;
  } else {
    top += (c.shell.ScaleX < 1.0 ? 0.3 : 0.42) * table.h;
  }
  s.Move(popup, left, top);

  const std::string values[9] = {profile.nickname,
                                 profile.sex != 0 ? "男" : "女",
                                 profile.location,
                                 FormatNumber(profile.points),
                                 FormatNumber(profile.credit),
                                 std::to_string(profile.logins),
                                 std::to_string(profile.drops),
                                 std::to_string(profile.wins),
                                 std::to_string(profile.losses)};
  // Each value label sizes itself to its text, as wide as its characters (a Chinese character two columns),
  // and the pop-up widens with the widest, so a long nickname or place shows whole.
  double right = kInformationWidth;
  for (int i = 0; i < 9; ++i) {
    scene::Control& value = s.At("Inf", i, kInformation);
    const double width =
        static_cast<double>(text::GbkColumns(values[i])) * kValueColumnTwips + kValuePadTwips;
    s.Move(value, value.x, value.y, width, value.h);
    s.SetText(value, values[i]);
    right = std::max(right, value.x + width + kValueMarginTwips);
  }
  // Widened, it still ends at the table's right edge rather than off it.
  const double tableRight = form.x + table.x + table.w;
  s.Move(popup, std::min(popup.x, std::max(form.x + table.x, tableRight - right)), popup.y, right, popup.h);
  s.SetVisible(popup, true);
  s.BringToFront(popup);
}

void OnPlayerPanelHover(Client& c, int p) {
  ShowPlayerInfo(c, p);
}

void HidePlayerInfo(Client& c) {
  scene::Control& popup = c.scene.At(kInformation, -1, kInformation);
  if (popup.visible) c.scene.SetVisible(popup, false);
}

}  // namespace qimbo::table
