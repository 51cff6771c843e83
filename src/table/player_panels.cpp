#include "table/player_panels.h"

#include <cmath>
#include <cstdio>

#include "state/client.h"

namespace qimbo::table {

namespace {

constexpr std::string_view kInformation = "Information";

}  // namespace

std::string FormatNumber(double v) {
  char buf[64];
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
  for (int i = 0; i < 9; ++i) s.SetText(s.At("Inf", i, kInformation), values[i]);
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
