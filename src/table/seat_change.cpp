/*
 * Runs the random seat change as a small animation driven by TimerShuffle.
 * StartAnnouncedSeatChange checks the flags in GameState, empties the seats and calls
 * ShowSeatChange, which resets the step counter before it enables the timer. SeatChangeTick then
 * moves the caption on until EndSeatChange stops the timer and clears both flags.
 */
#include "table/seat_change.h"

#include <array>
#include <string_view>

#include "shell/web_panels.h"
#include "state/client.h"

namespace qimbo::table {

namespace {

// Indexed by view.seatChangeStep, so the step must stay within 0-3.
constexpr std::array<std::string_view, 4> kSeatChangeTexts = {"正在随机换座中..", "正在随机换座中...",
                                                              "正在随机换座中....", "正在随机换座中....."};

void ShowInFront(scene::Scene& s, scene::Control& control) {
  s.SetVisible(control, true);
  s.BringToFront(control);
}

}  // namespace

void ShowSeatChange(Client& c) {
  scene::Scene& s = c.scene;
  ShowInFront(s, s.At("ImgShuffle"));
  scene::Control& caption = s.At("LblShuffle");
  c.view.seatChangeStep = 0;
  s.SetText(caption, kSeatChangeTexts[0]);
  ShowInFront(s, caption);
  c.TimerShuffle->SetEnabled(true);
  // The advertisement under the banner; a page that cannot be had hides the panel again.
  scene::Control& panel = s.At("WebBrowser2");
  s.SetText(panel, c.game.AdPage);
  ShowInFront(s, panel);
  shell::NavigateWebPanel(c, shell::kSeatChangePanel, c.game.AdPage);
}

void StartAnnouncedSeatChange(Client& c) {
  commands::GameState& g = c.game;
  // Both flags must be set. SeatChangePrepared is cleared below, so a second call does nothing
  // until it is set again.
  if (!g.SeatChangePrepared || !g.RandomSeatMode) return;
  for (model::PositionRecord& r : c.table.custom) r.Seat = 0;
  ShowSeatChange(c);
  g.SeatChangePrepared = false;
  g.SeatChangeAnimating = true;
}

void EndSeatChange(Client& c) {
  c.TimerShuffle->SetEnabled(false);
  c.scene.SetVisible(c.scene.At("LblShuffle"), false);
  c.scene.SetVisible(c.scene.At("ImgShuffle"), false);
  c.game.SeatChangePrepared = false;
  c.game.SeatChangeAnimating = false;
}

void SeatChangeTick(Client& c) {
  // The modulo wraps the step: after 3 comes (3 + 1) % 4 = 0, the shortest text.
  c.view.seatChangeStep = (c.view.seatChangeStep + 1) % static_cast<int>(kSeatChangeTexts.size());
  c.scene.SetText(c.scene.At("LblShuffle"),
                  kSeatChangeTexts[static_cast<std::size_t>(c.view.seatChangeStep)]);
}

}  // namespace qimbo::table
