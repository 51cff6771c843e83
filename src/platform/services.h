#pragma once

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/hall_link.h"
#include "platform/process.h"
#include "platform/socket.h"
#include "platform/sound_output.h"
#include "platform/timer.h"
#include "platform/web.h"

namespace qimbo::platform {

// Everything outside the process that the core uses. Tests fill it with fakes, the desktop with Qt.
struct Services {
  Clock& clock;
  Socket& socket;
  HallLink& hall;
  MessageBox& messageBox;
  Process& process;
  Screen& screen;
  SoundOutput& sound;
  DataFiles& files;
  WindowSystem& windows;
  WebPanel& webPanel1;  // WebBrowser1, beside the bird at the bottom right
  WebPanel& webPanel2;  // WebBrowser2, under the seat-change banner
};

}  // namespace qimbo::platform
