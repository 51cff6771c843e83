#pragma once

#include <string>
#include <vector>

#include "state/launch_params.h"

namespace qimbo::shell {

// One rectangle of the frame artwork `Skin` painted onto the table window, in twips: where it is cut from the
// artwork and where it lands (stretched when the target is larger).
struct FramePiece {
  int sourceX = 0, sourceY = 0, sourceW = 0, sourceH = 0;
  int x = 0, y = 0, w = 0, h = 0;
};

// The operator's host of the game-information page the rules button opens.
inline constexpr const char* kDefaultInfoHost = "www.qimbo.example";

// Run-wide state of the client shell.
struct ShellState {
  LaunchParams launch;
  bool WatchMode = false;
  bool TableActive = false;
  bool InGame = false;
  bool RobotMode = false;
  // The computer player takes this seat from the start (an unattended table): robot mode is switched on
  // again, as the hidden chat phrase switches it, each time the player is seated.
  bool robotFromStart = false;
  bool bossFlag = false;
  bool GameOverFlag = false;
  bool chatAllowed = true;
  bool frameDrawn = false;  // the window is larger than the table and draws its own frame
  double ScaleX = 1.0;
  double ScaleY = 1.0;
  std::string HallWindowTitle;  // after start-up: the hall's title, or "Selvane" outside hall mode

  // The window's own frame, painted once at start-up on a screen larger than the table; it stays painted.
  std::vector<FramePiece> paintedFrame;
  bool TitleButtonsNormal = true;  // both title buttons show their normal pictures
  bool AdPanelFailed = false;      // the first advertisement panel's page failed: it never shows again
  std::string infoHost = kDefaultInfoHost;
};

}  // namespace qimbo::shell
