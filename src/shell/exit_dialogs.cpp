/*
 * Builds the two exit pop-ups once, hidden, and afterwards only changes their text, place and
 * visibility as they open and close. Confirming either one resets the session, then the table,
 * closes the pop-up and goes to the hall, where a missing hall window ends the program instead.
 * The in-game flag steers much of this: it picks the warning in the first pop-up and blocks both
 * buttons of the second.
 */
#include "shell/exit_dialogs.h"

#include "items/item_flow.h"
#include "shell/hall.h"
#include "shell/session.h"
#include "state/client.h"
#include "table/table_reset.h"

namespace qimbo::shell {

namespace {

using scene::ControlKind;

constexpr const char* kCaption = "退出";
constexpr const char* kQuestion = "您真的要退出吗？";
constexpr const char* kWarnInGame = "游戏正在进行，逃跑会扣分！";
constexpr const char* kWarnRound = "您未打完一圈，逃跑会扣分！";

// Both dialogs share one face, in twips: 300 x 170 pixels, the text across the top, two buttons below.
constexpr double kWidth = 4500, kHeight = 2550;

// The window is passed both as parent and as the window the name belongs to, which lets both
// dialogs have a `lblText` of their own.
scene::Control& AddLabel(scene::Scene& s, std::string_view window, std::string_view name, double y) {
  scene::Control& label = s.Add(name, -1, ControlKind::Label, window, window);
  label.x = 300;
  label.y = y;
  label.w = kWidth - 600;
  label.h = 600;
  label.fontSize = 10.5;
  label.visible = true;
  return label;
}

void AddButton(scene::Scene& s, std::string_view window, std::string_view name, double x, const char* word) {
  scene::Control& button = s.Add(name, -1, ControlKind::Button, window, window);
  button.x = x;
  button.y = 1800;
  button.w = 1200;
  button.h = 450;
  button.text = word;
  button.fontSize = 10.5;
  button.visible = true;
}

// The buttons mirror each other: confirm spans 750 to 1950 and cancel 2550 to 3750, leaving 750
// free on either side of the 4500 width. Texts and buttons are marked visible from the start;
// opening and closing changes the window's own flag.
void CreateDialog(scene::Scene& s, std::string_view window, std::string_view confirm,
                  std::string_view cancel) {
  scene::Control& w = s.Add(window, -1, ControlKind::Window, "", window);
  w.text = kCaption;
  w.w = kWidth;
  w.h = kHeight;
  w.visible = false;
  AddLabel(s, window, "lblText", 450);
  AddButton(s, window, confirm, 750, "确定");
  AddButton(s, window, cancel, kWidth - 750 - 1200, "取消");
}

scene::Control* Dialog(Client& c, std::string_view window) {
  return c.scene.Find(window, -1, window);
}

void Close(Client& c, std::string_view window) {
  if (scene::Control* d = Dialog(c, window)) c.scene.SetVisible(*d, false);
}

// The penalty warning of the exit dialog. Leaving during a hand is always punished; between hands the round
// of four dealers must be finished, which only the Escape key's dialog points out. A watcher plays no hands
// and is never punished for leaving.
std::string_view Warning(const Client& c, ExitOpener opener) {
  if (c.shell.WatchMode) return {};
  if (c.shell.InGame) return kWarnInGame;
  // With HandNumber 3 and an unfinished round, Escape gives this warning while the close button
  // gives none. During a hand the test above has already answered for both openers.
  if (opener == ExitOpener::kEscapeKey && c.game.HandNumber >= 1 && !c.game.RoundFinished) return kWarnRound;
  return {};
}

}  // namespace

// Fields are written directly while the scene is being built; later changes go through the Scene's
// operations, so that the desktop knows to draw again.
void CreateExitDialogs(scene::Scene& s) {
  CreateDialog(s, kExitDialog, "pbCloseMe", "pbCancel");
  s.At("lblText", -1, kExitDialog).text = kQuestion;
  scene::Control& warn = AddLabel(s, kExitDialog, "lblWarn", 1050);
  warn.color = scene::kRed;
  warn.visible = false;
  CreateDialog(s, kOtherExitDialog, "imgOK", "imgCancel");
}

void CentreOnMainWindow(Client& c, std::string_view window) {
  scene::Control* w = c.scene.Find(window, -1, window);
  if (w == nullptr) return;
  const scene::Control& form = c.scene.At(scene::kMainForm);
  // Half the spare room goes on each side: a form at x 100 and 15000 wide puts a 4500 wide dialog
  // at 100 + 5250 = 5350. A dialog larger than the form sticks out equally on both sides.
  c.scene.Move(*w, form.x + (form.w - w->w) / 2, form.y + (form.h - w->h) / 2);
}

void ToggleExitDialog(Client& c, ExitOpener opener) {
  // Runs on every toggle, closing included, and before the dialog is looked up.
  if (c.items.Loaded()) c.items.plugin->setbankstate(2);
  scene::Control* dialog = Dialog(c, kExitDialog);
  if (dialog == nullptr) return;
  if (dialog->visible) {
    c.scene.SetVisible(*dialog, false);
    return;
  }
  // Centred anew at each opening, since the main window may have moved in the meantime.
  CentreOnMainWindow(c, kExitDialog);
  scene::Control& warn = c.scene.At("lblWarn", -1, kExitDialog);
  const std::string_view text = Warning(c, opener);
  c.scene.SetText(warn, text);
  // Text and visibility are both set each time, so a warning from an earlier opening never
  // lingers.
  c.scene.SetVisible(warn, !text.empty());
  c.scene.SetVisible(*dialog, true);
  c.scene.BringToFront(*dialog);
}

void ConfirmExit(Client& c) {
  if (c.items.Loaded()) {
    c.items.plugin->UpdataMyProp(false);
    c.platform.clock.WaitSeconds(0.25);
    // The program may have ended by the time the wait is over; then nothing is left to reset.
    if (c.ended) return;
  }
  c.shell.InGame = false;
  // Without a connection only the leave step and the link watch are skipped; the local reset and
  // the return to the hall still happen.
  if (c.platform.socket.State() == platform::kSocketConnected) {
    c.loop.linkWatch.Disarm();
    LeaveTable(c);
  }
  ResetSession(c);
  table::LeaveReset(c);
  Close(c, kExitDialog);
  ReturnToHall(c);
}

void CancelExit(Client& c) {
  Close(c, kExitDialog);
}

void SetOtherExitText(Client& c, std::string_view text) {
  c.scene.SetText(c.scene.At("lblText", -1, kOtherExitDialog), text);
}

void ShowOtherExitDialog(Client& c) {
  scene::Control& dialog = c.scene.At(kOtherExitDialog, -1, kOtherExitDialog);
  CentreOnMainWindow(c, kOtherExitDialog);
  c.scene.SetVisible(dialog, true);
  c.scene.BringToFront(dialog);
}

// During a hand this returns before closing anything, so the dialog stays open. Unlike ConfirmExit
// it does not call LeaveTable.
void ConfirmOtherExit(Client& c) {
  if (c.shell.InGame) return;
  ResetSession(c);
  table::LeaveReset(c);
  Close(c, kOtherExitDialog);
  ReturnToHall(c);
}

void CancelOtherExit(Client& c) {
  if (c.shell.InGame) return;
  // The player stays with the finished table; its start button now leads back to the hall.
  c.shell.GameOverFlag = true;
  c.scene.SetMinimized(c.scene.At(scene::kMainForm), false);
  Close(c, kOtherExitDialog);
}

void CloseExitDialog(Client& c) {
  Close(c, kExitDialog);
}

void CloseExitDialogs(Client& c) {
  Close(c, kExitDialog);
  Close(c, kOtherExitDialog);
}

// The hall is looked for before the table window goes down, so the player is not left with neither
// window.
void ReturnToHall(Client& c) {
  if (c.ended) return;
  if (!HallWindowExists(c)) {
    EndForMissingHall(c);
    return;
  }
  OnMainWindowResized(c, true);
  RestoreHallWindow(c);
}

}  // namespace qimbo::shell
