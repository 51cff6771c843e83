#pragma once

namespace qimbo {
struct Client;
}

namespace qimbo::desktop {

// The game record of a live table: on unless QIMBO_RECORD=0, named with this program's version.
void SetUpRecording(Client& client);

// `qimbo --replay FILE [--at N] [--dump OUT]`: rebuilds the table from a game record with no server and no
// hall. With --dump, feeds the recorded frames up to the N-th dispatched one (all of them without --at) to the
// dispatcher, every pause skipped, and writes the diagnostics pair (scene-1.json, table-1.png) into the
// folder OUT. Without it, opens the replay window at frame N (0 without --at) and runs until it is closed.
// Returns the exit status: 0 when the dump was written or the window closed; 2 with one line on standard
// error for a record that cannot be replayed or arguments that ask for something else; 1 when the dump could
// not be written. -1 when the arguments do not ask for a replay at all. Needs the QApplication to exist.
int ReplayFromArguments(int argc, char** argv);

}  // namespace qimbo::desktop
