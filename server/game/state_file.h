#pragma once

// The state file of a game server: everything that changes its tables, one line each, written before the
// frames the change produces leave the server. A server restarted with the same file replays it and has the
// same tables again: the same seats and tickets, the same hand at the same point, the same frames numbered
// the same way (the tables are deterministic).
//
//   qimbo-server state 2
//   options seed=5 hands=16 turn-seconds=10 ...      the options every table is made with
//   tables 3                                          table ids handed out so far
//   games-over 2                                      games that ended (for --games)
//   open 2                                            a table opened (or still playing after a rewrite)
//   2 sit 1200 3735001 6a616e65 6b6579                table 2: a player sat down (ticket, account and login
//                                                     key in hexadecimal, "-" for none)
//   2 recv 5300 0 000000020001...                     a frame from seat 0 (trailing zero bytes left off)
//   2 drop 7000 0 | 2 resume 9100 <ticket> <echo> <key> | 2 advance 9500 | 2 restart 9600
//
// The number after the input's name is the table's clock in milliseconds. A line cut short by the end of
// the file (the server died while writing it) is ignored. Every number is held to the range the command line
// allows (a file that is damaged or made by hand is refused as a whole, with the line that is wrong).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/game/table.h"

namespace qimbo::game {

std::string FormatInput(const TableInput& input);
std::optional<TableInput> ParseInput(std::string_view text);

// Sets the table option `name` (as the state file and the command line name it, without the dashes) from
// `value`; false when there is no such option or the value is not a number in its range.
bool SetTableOption(TableOptions& options, std::string_view name, std::string_view value);

struct SavedState {
  TableOptions options;
  int tablesOpened = 0;
  int gamesOver = 0;
  // The inputs of every table still playing, in the order the tables opened.
  std::vector<std::pair<int, std::vector<TableInput>>> tables;
  std::int64_t lastTime = 0;  // the latest time of any input: a restarted server's clock goes on from it
};

// The file's text; nullopt (and why in `error`) when it is not a state file or a line makes no sense.
std::optional<SavedState> ParseState(std::string_view text, std::string* error);
// The head of a state file (the lines before the tables' inputs).
std::string StateHead(const TableOptions& options, int tablesOpened, int gamesOver);

// Appends lines to the state file. A line is handed to the system at once, so it survives the server being
// killed; Sync() also puts it on the disk, and is called before the frames it caused are sent.
class StateWriter {
 public:
  StateWriter() = default;
  ~StateWriter();
  StateWriter(const StateWriter&) = delete;
  StateWriter& operator=(const StateWriter&) = delete;

  bool Open(const std::string& path, std::string* error);
  bool Append(const std::string& line);  // one line, without its newline
  bool Sync();
  // Replaces the whole file (written beside it, then renamed over it), and appends to the new one.
  bool Rewrite(const std::string& text);
  const std::string& LastError() const { return error_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool dirty_ = false;
  std::string error_;
};

}  // namespace qimbo::game
