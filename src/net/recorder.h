#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "net/command_frame.h"

namespace qimbo {
struct Client;
}

namespace qimbo::net {

// The game record as the table plays: the first frame handled begins the file
// "games/<yyyymmdd-hhmmss>-<location>.qrec" in the data folder (only the newest kKeptGames records are kept),
// every frame dispatched and every frame queued for the server goes in, and the end of each hand makes what
// is in reach the disk. A record that cannot be written says so once and the game goes on without it.
void RecordDispatched(Client& c, const CommandFrame& frame);
void RecordSent(Client& c, const CommandFrame& frame);
// The end mark: the program ends.
void FinishRecord(Client& c);
// The running record so far, whole up to now and with this moment marked in it (for a bug report: a replay
// of it shows the table as it was when the report was asked for); none when nothing is being recorded.
std::optional<std::string> RecordSoFar(Client& c);

// The file's name for a game begun at the local time `stamp` at the location the launch string names: the
// location's characters that are safe in a file name, at most 40 bytes of them.
std::string RecordFileName(std::string_view stamp, std::string_view location);

}  // namespace qimbo::net
