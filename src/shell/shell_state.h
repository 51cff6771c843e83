#pragma once

#include <string>

#include "shell/launch_params.h"

namespace qimbo::shell {

// Run-wide state of the client shell.
struct ShellState {
  LaunchParams launch;
  bool WatchMode = false;
  bool TableActive = false;
  bool InGame = false;
  bool RobotMode = false;
  bool bossFlag = false;
  bool GameOverFlag = false;
  bool chatAllowed = true;
  bool frameDrawn = false;  // the window is larger than the table and draws its own frame
  double ScaleX = 1.0;
  double ScaleY = 1.0;
  std::string HallWindowTitle;  // after start-up: the hall's title, or "Selvane" outside hall mode
};

}  // namespace qimbo::shell
