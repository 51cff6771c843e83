#pragma once

#include <QString>

#include "net/game_record.h"

namespace qimbo::desktop {

class PictureStore;

// `qimbo --replay FILE` with a display: the table rebuilt from the record in its own window, and beside it a
// small strip of the replay's controls (play and pause, one frame on, one turn on, the next and the previous
// hand, one frame back, speeds 1x to 8x) with the hand, the frame and the speed it stands at. The replay
// begins at frame `startAt` (0: before the first frame), paused. The table hears neither the pointer nor the
// keyboard (Space, Right and Left play, step and step back), so it never sends or does anything of its own.
// SIGUSR1 writes the diagnostics pair into the data folder's "diag", with the replay's position beside the
// controls. Returns the program's exit status once the strip or the table window is closed.
int RunReplayWindow(const net::GameRecord& record, PictureStore& pictures, const QString& tableFolder,
                    long long startAt);

}  // namespace qimbo::desktop
