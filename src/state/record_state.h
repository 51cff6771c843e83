#pragma once

#include <memory>
#include <string>

#include "net/game_record.h"
#include "platform/files.h"

namespace qimbo::net {

inline constexpr const char* kGamesFolder = "games";
inline constexpr int kKeptGames = 50;

// The record of the game this client is at, written as it goes (see game_record.h).
struct RecordState {
  // The desktop switches recording on (unless the player switched it off); a replay never records.
  bool enabled = false;
  bool started = false;
  bool failed = false;  // the file could not be made or written: the game goes on unrecorded
  std::string name;     // relative to the data folder
  long long startMs = 0;
  long long startTick = 0;  // the heartbeat's tick when the record began
  std::unique_ptr<platform::FileWriter> file;
  std::unique_ptr<RecordEncoder> encoder;
  std::string programVersion;  // as the desktop names it
};

}  // namespace qimbo::net
