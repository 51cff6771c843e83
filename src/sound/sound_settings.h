#pragma once

#include <string_view>

namespace qimbo {
struct Client;
}
namespace qimbo::scene {
class Scene;
}

namespace qimbo::sound {

inline constexpr std::string_view kSoundSettings = "VosSet";
// The sound settings window "音效设置": four rows, each a label Image1(row) with a switch Command2(row) to
// its right (background music, a spare switch, all sound, and the voice language, which only shows the
// Mandarin voice), and the buttons Command1(0) confirm and Command1(1) cancel. A window of its own, hidden
// until the sound button opens it.
void CreateSoundSettings(Client& c);

// The sound button AnNiu(3): opens the window above the table's bottom right corner, or closes it.
void ToggleSoundSettings(Client& c);
// A click on the switch of a row: marks the row (a second click unmarks it) and applies it at once.
void OnSwitchClick(Client& c, int row);
// Confirm keeps what the switches did for the rest of the run (nothing is stored: every start begins with all
// sound on); cancel switches the marked rows back and gives every position the standard voice set.
void ConfirmSoundSettings(Client& c);
void CancelSoundSettings(Client& c);

// The wave output, counted on at start-up, turned out not to be there: sound goes off for good, as on a
// machine without one, and the all-sound switch shows it.
void LoseSoundOutput(Client& c);

}  // namespace qimbo::sound
