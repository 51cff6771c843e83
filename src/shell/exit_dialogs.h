#pragma once

#include <string_view>

namespace qimbo {
struct Client;
}
namespace qimbo::scene {
class Scene;
}

namespace qimbo::shell {

// The two ways the player confirms leaving the table, both small windows of their own captioned "退出":
// the exit dialog the player opens (close button, exit button, Escape on the table), and the other-exit
// dialog the game opens when other players have ended the game.
inline constexpr std::string_view kExitDialog = "frmExit";
inline constexpr std::string_view kOtherExitDialog = "frmOtherExit";

// Makes both dialogs' windows and controls, hidden: frmExit with its question lblText, the warning lblWarn
// and the buttons pbCloseMe (confirm) and pbCancel; frmOtherExit with the caller's text lblText and the
// buttons imgOK and imgCancel.
void CreateExitDialogs(scene::Scene& s);

// Who opened the exit dialog: the warning about the penalty for leaving reads differently.
enum class ExitOpener { kCloseButton, kEscapeKey };

// Opens the exit dialog, or closes it when it is open.
void ToggleExitDialog(Client& c, ExitOpener opener);
// The exit dialog's buttons.
void ConfirmExit(Client& c);
void CancelExit(Client& c);

// The other-exit dialog: its text, and showing it centred on the table window, in front.
void SetOtherExitText(Client& c, std::string_view text);
void ShowOtherExitDialog(Client& c);
// Its buttons; both do nothing while a hand is being played.
void ConfirmOtherExit(Client& c);
void CancelOtherExit(Client& c);

// The exit dialog closed: a new hand has started, and its warning no longer tells what leaving costs.
void CloseExitDialog(Client& c);
// Both dialogs closed (the session reset, the boss key).
void CloseExitDialogs(Client& c);

// Centres a pop-up window (twips, like the main window) on the table window.
void CentreOnMainWindow(Client& c, std::string_view window);

// The table has been left: the table window goes down and the hall comes back; without a hall window the
// program ends.
void ReturnToHall(Client& c);

}  // namespace qimbo::shell
