/*
 * Turns table inputs and server options into lines of text and back, and keeps the file that holds
 * them. FormatInput and ParseInput mirror each other for a single input, while ParseState reads
 * the head StateHead writes and then the inputs of each opened table. Options pass through one
 * list, EachOption, so the head, the parser and SetTableOption agree on names and ranges.
 * StateWriter holds the append descriptor: Open comes first, Append hands lines to the system,
 * Sync flushes them, and Rewrite swaps the whole file and carries on with the new one.
 */
#include "server/game/state_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <map>

namespace qimbo::game {

namespace {

// Version 2: a seat's reconnect ticket is written with the seat (it comes from the system's random source,
// so the table cannot draw it again).
constexpr std::string_view kMagic = "qimbo-server state 2";

// Beyond these a file is damaged or made by hand: a table id or a count this large would overflow the
// server's arithmetic long before a real server reached it, and so would a clock of more than 300 years.
constexpr int kMaxCount = 1'000'000'000;
// In milliseconds: 10^13 ms is 10^10 s, about 317 years. Time() accepts the limit itself.
constexpr std::int64_t kMaxTime = 10'000'000'000'000LL;

// The options by the names the file and the command line give them, with the values each may take: a file
// is held to the same ranges as the command line, so no hand-made number can overflow the table's sums.
template <typename Visit>
void EachOption(TableOptions& o, Visit visit) {
  constexpr std::int64_t kCoins = 1'000'000'000'000LL;
  // Bounds travel as unsigned 64-bit numbers because the seed may use that whole range, so no
  // option here can have a negative lower bound. An option added to this list is at once written,
  // parsed and settable; the order matters only for how the head looks.
  visit("seed", o.seed, 0, std::numeric_limits<std::uint64_t>::max());
  visit("hands", o.hands, 1, 10000);
  visit("turn-seconds", o.turnSeconds, 2, 99);
  visit("grace-ms", o.graceMs, 0, 600000);
  visit("seat-wait", o.seatWaitMs, 0, 3600000);
  visit("resume-wait", o.resumeWaitMs, 0, 3600000);
  visit("robot-ms", o.robotMs, 0, 60000);
  visit("ready-wait", o.readyWaitMs, 0, 3600000);
  visit("robot-ready", o.robotReadyMs, 0, 60000);
  visit("start-coins", o.startCoins, 0, kCoins);
  visit("base-stake", o.baseStake, 0, 1'000'000);
  visit("relief-below", o.reliefBelow, 0, kCoins);
  visit("relief-amount", o.reliefAmount, 0, kCoins);
  visit("wall-reserve", o.wallReserve, 0, 120);
  visit("votes", o.preHandVotes, 0, 1);
  visit("first-dealer", o.firstDealer, 0, 3);
}

// Runs of spaces give no empty words. The views point into `line`, so its text must outlive them.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    // After the last word find() gives npos, which min() cuts to the line's length; `at` then
    // passes the end and the loop stops.
    const std::size_t end = std::min(line.find(' ', at), line.size());
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

template <typename T>
bool Number(std::string_view text, T& out) {
  // The whole text must be consumed: "12x" parses as 12 but stops at the x and is refused. By then
  // `out` may already hold 12, so callers must not use it after a false.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc{} && end == text.data() + text.size();
}

// from_chars has no form for bool, so the flag is read as an int and only 0 or 1 passes; `out` is
// untouched otherwise.
bool Number(std::string_view text, bool& out) {
  int v = 0;
  if (!Number(text, v) || (v != 0 && v != 1)) return false;
  out = v == 1;
  return true;
}

// The value in `text` when it lies in [low, high].
template <typename T>
bool InRange(std::string_view text, T& out, std::uint64_t low, std::uint64_t high) {
  // Parsed at full width and checked before the cast, so a large number cannot be cut down into a
  // valid one. A minus sign fails in from_chars for an unsigned type, so "-1" does not wrap round.
  std::uint64_t v = 0;
  if (!Number(text, v) || v < low || v > high) return false;
  out = static_cast<T>(v);
  return true;
}

// Overload resolution prefers this to the template for a bool field, which keeps the strict 0-or-1
// reading.
bool InRange(std::string_view text, bool& out, std::uint64_t low, std::uint64_t high) {
  return Number(text, out) && static_cast<std::uint64_t>(out) >= low &&
         static_cast<std::uint64_t>(out) <= high;
}

bool Time(std::string_view text, std::int64_t& out) {
  return Number(text, out) && out >= 0 && out <= kMaxTime;
}

std::string Hex(const std::uint8_t* bytes, std::size_t n) {
  static const char* kDigits = "0123456789abcdef";
  std::string s;
  s.reserve(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    s.push_back(kDigits[bytes[i] >> 4]);
    s.push_back(kDigits[bytes[i] & 0x0F]);
  }
  return s;
}

// Checking `end` for each pair catches a bad second digit: "6g" reads 6, stops early and is
// refused. Empty text succeeds with no bytes, and on failure `out` may hold the pairs read so far.
bool Unhex(std::string_view hex, std::vector<std::uint8_t>& out) {
  if (hex.size() % 2 != 0) return false;
  out.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    std::uint8_t b = 0;
    const auto [end, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, b, 16);
    if (ec != std::errc{} || end != hex.data() + i + 2) return false;
    out.push_back(b);
  }
  return true;
}

// Bytes in hexadecimal, "-" for none.
std::string Field(const std::string& bytes) {
  // The dash keeps the word count fixed: an empty field would vanish in Words() and a sit line
  // would no longer have its five words.
  return bytes.empty() ? std::string("-")
                       : Hex(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// `most` counts decoded bytes, not hex digits. An empty value must be written as "-".
bool Unfield(std::string_view text, std::size_t most, std::string& out) {
  out.clear();
  if (text == "-") return true;
  std::vector<std::uint8_t> bytes;
  if (!Unhex(text, bytes) || bytes.empty() || bytes.size() > most) return false;
  out.assign(bytes.begin(), bytes.end());
  return true;
}

// The one table of names for both directions: ParseInput looks up by name, KindName searches by
// value. A new kind needs an entry here as well as a case in both switches.
const std::map<std::string_view, TableInput::Kind>& Kinds() {
  static const std::map<std::string_view, TableInput::Kind> kinds{
      {"sit", TableInput::Kind::kSit},         {"recv", TableInput::Kind::kReceive},
      {"drop", TableInput::Kind::kDrop},       {"resume", TableInput::Kind::kResume},
      {"advance", TableInput::Kind::kAdvance}, {"restart", TableInput::Kind::kRestart}};
  return kinds;
}

std::string_view KindName(TableInput::Kind kind) {
  for (const auto& [name, k] : Kinds()) {
    if (k == kind) return name;
  }
  return "?";
}

}  // namespace

// The order of the fields must match the word positions ParseInput reads. The table id is not part
// of the line; ParseState expects it in front.
std::string FormatInput(const TableInput& in) {
  std::string line(KindName(in.kind));
  line += ' ' + std::to_string(in.now);
  switch (in.kind) {
    case TableInput::Kind::kSit:
      line += ' ' + std::to_string(in.ticket) + ' ' + Field(in.account) + ' ' + Field(in.key);
      break;
    case TableInput::Kind::kReceive: {
      // A frame of nothing but zeros leaves `used` at 0, so the line ends after the seat and a
      // space. ParseInput therefore accepts a recv line with only three words.
      std::size_t used = in.frame.size();
      while (used > 0 && in.frame[used - 1] == 0) --used;
      line += ' ' + std::to_string(in.seat) + ' ' + Hex(in.frame.data(), used);
      break;
    }
    case TableInput::Kind::kDrop:
      line += ' ' + std::to_string(in.seat);
      break;
    case TableInput::Kind::kResume:
      line += ' ' + std::to_string(in.ticket) + ' ' + std::to_string(in.echo) + ' ' + Field(in.key);
      break;
    case TableInput::Kind::kAdvance:
    case TableInput::Kind::kRestart:
      break;
  }
  return line;
}

std::optional<TableInput> ParseInput(std::string_view text) {
  const std::vector<std::string_view> w = Words(text);
  // Every kind has at least its name and its time; the exact word count is checked per kind below,
  // so stray extra words refuse the line.
  if (w.size() < 2) return std::nullopt;
  const auto kind = Kinds().find(w[0]);
  TableInput in;
  if (kind == Kinds().end() || !Time(w[1], in.now)) return std::nullopt;
  in.kind = kind->second;
  std::vector<std::uint8_t> bytes;
  switch (in.kind) {
    case TableInput::Kind::kSit:
      // A login carries at most 16 bytes of account and 228 of key.
      if (w.size() != 5 || !Number(w[2], in.ticket) || !Unfield(w[3], 16, in.account) ||
          !Unfield(w[4], Table::kKeyBytes, in.key))
        return std::nullopt;
      return in;
    case TableInput::Kind::kReceive:
      if (w.size() < 3 || w.size() > 4 || !Number(w[2], in.seat) || in.seat < 0 || in.seat > 3)
        return std::nullopt;
      // The size check must come before the copy, which writes into the fixed-size frame. With
      // three words `bytes` stays empty and nothing is copied.
      if (w.size() == 4 && (!Unhex(w[3], bytes) || bytes.size() > in.frame.size())) return std::nullopt;
      std::copy(bytes.begin(), bytes.end(), in.frame.begin());
      return in;
    case TableInput::Kind::kDrop:
      if (w.size() != 3 || !Number(w[2], in.seat) || in.seat < 0 || in.seat > 3) return std::nullopt;
      return in;
    case TableInput::Kind::kResume:
      if (w.size() != 5 || !Number(w[2], in.ticket) || !Number(w[3], in.echo) ||
          !Unfield(w[4], Table::kKeyBytes, in.key))
        return std::nullopt;
      return in;
    case TableInput::Kind::kAdvance:
    case TableInput::Kind::kRestart:
      if (w.size() != 2) return std::nullopt;
      return in;
  }
  return std::nullopt;
}

// `ok` stays false when no name matches. A refused value leaves the option as it was, since
// InRange stores only what passes.
bool SetTableOption(TableOptions& options, std::string_view name, std::string_view value) {
  bool ok = false;
  EachOption(options, [&](const char* n, auto& v, std::uint64_t low, std::uint64_t high) {
    if (name == n) ok = InRange(value, v, low, high);
  });
  return ok;
}

std::string StateHead(const TableOptions& options, int tablesOpened, int gamesOver) {
  std::string head(kMagic);
  head += "\noptions";
  // EachOption takes its options by non-const reference, so it is given a copy; the ranges are not
  // needed for writing.
  TableOptions o = options;
  EachOption(o, [&](const char* name, auto& value, std::uint64_t, std::uint64_t) {
    head += ' ';
    head += name;
    head += '=' + std::to_string(value);
  });
  head += "\ntables " + std::to_string(tablesOpened) + "\ngames-over " + std::to_string(gamesOver) + '\n';
  return head;
}

std::optional<SavedState> ParseState(std::string_view text, std::string* error) {
  const auto fail = [&](std::size_t lineNumber, const std::string& why) -> std::optional<SavedState> {
    if (error) *error = "line " + std::to_string(lineNumber) + ": " + why;
    return std::nullopt;
  };
  SavedState state;
  // Indexes rather than pointers, because state.tables may move its elements as it grows.
  std::map<int, std::size_t> tableAt;  // table id -> index in state.tables
  std::size_t lineNumber = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) break;  // cut short when the server died: never applied
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++lineNumber;
    if (lineNumber == 1) {
      if (line != kMagic) return fail(1, "not a qimbo-server state file");
      continue;
    }
    const std::vector<std::string_view> w = Words(line);
    if (w.empty()) continue;
    if (w[0] == "options") {
      for (std::size_t i = 1; i < w.size(); ++i) {
        const std::size_t eq = w[i].find('=');
        if (eq == std::string_view::npos) return fail(lineNumber, "an option without a value");
        const std::string_view name = w[i].substr(0, eq), value = w[i].substr(eq + 1);
        // Two flags, so that an unknown name and a bad value get different messages. Options the
        // line leaves out keep their defaults, and a repeated one takes its last value.
        bool known = false, ok = false;
        EachOption(state.options, [&](const char* n, auto& v, std::uint64_t low, std::uint64_t high) {
          if (name != n) return;
          known = true;
          ok = InRange(value, v, low, high);
        });
        if (!known) return fail(lineNumber, "an unknown option " + std::string(name));
        if (!ok) return fail(lineNumber, "a value out of range for " + std::string(name));
      }
    } else if (w[0] == "tables" || w[0] == "games-over") {
      int& v = w[0] == "tables" ? state.tablesOpened : state.gamesOver;
      if (w.size() != 2 || !Number(w[1], v) || v < 0 || v > kMaxCount) return fail(lineNumber, "a bad count");
    } else if (w[0] == "open") {
      int id = 0;
      // Ids need not start at 0 or be consecutive, but opening the same id twice is refused.
      if (w.size() != 2 || !Number(w[1], id) || id < 0 || id >= kMaxCount || tableAt.count(id))
        return fail(lineNumber, "a bad table");
      tableAt[id] = state.tables.size();
      state.tables.emplace_back(id, std::vector<TableInput>{});
      // The head's count may lag behind: "tables 3" followed by "open 3" gives 4. A larger count
      // stands, as it also covers tables no longer listed.
      state.tablesOpened = std::max(state.tablesOpened, id + 1);  // id < kMaxCount: no overflow
    } else {
      int id = 0;
      // The table's open line must come before its first input.
      if (!Number(w[0], id) || !tableAt.count(id)) return fail(lineNumber, "an input for no open table");
      const std::optional<TableInput> in = ParseInput(line.substr(w[0].size() + 1));
      if (!in) return fail(lineNumber, "an input that makes no sense");
      state.tables[tableAt[id]].second.push_back(*in);
      // Inputs of different tables may interleave, so the latest time need not be on the last
      // line.
      state.lastTime = std::max(state.lastTime, in->now);
    }
  }
  // Also reached when the only line has no newline, since that line is dropped before it is
  // counted.
  if (lineNumber == 0) return fail(1, "empty");
  // Checked again at the end because a later "tables" line overwrites the count: two opens
  // followed by "tables 1" would give 1 < 2. The upper bound is strict here, though a single count
  // line may equal kMaxCount.
  if (state.tablesOpened < static_cast<int>(state.tables.size()) || state.tablesOpened >= kMaxCount)
    return fail(lineNumber, "a bad count of tables");
  return state;
}

// ---- Writing ----

StateWriter::~StateWriter() {
  if (fd_ >= 0) ::close(fd_);
}

bool StateWriter::Open(const std::string& path, std::string* error) {
  path_ = path;
  // O_APPEND keeps what is already in the file and puts each write at its end. The mode counts
  // only when the file is created, giving access to its owner alone.
  fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    error_ = std::strerror(errno);
    if (error) *error = error_;
    return false;
  }
  return true;
}

bool StateWriter::Append(const std::string& line) {
  if (fd_ < 0) return false;
  const std::string text = line + '\n';
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    // An interrupted write has stored nothing, so it is repeated; a short write goes on from
    // `done`.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = std::strerror(errno);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  dirty_ = true;
  return true;
}

bool StateWriter::Sync() {
  // With nothing marked as appended the disk is left alone, and the answer is just whether a file
  // is open.
  if (fd_ < 0 || !dirty_) return fd_ >= 0;
  dirty_ = false;
  if (::fdatasync(fd_) == 0) return true;
  error_ = std::strerror(errno);
  return false;
}

// Needs the path Open() stored. Until the rename the old file and its descriptor stay in use, so a
// failure before that leaves both as they were.
bool StateWriter::Rewrite(const std::string& text) {
  const std::string temp = path_ + ".new";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    error_ = std::strerror(errno);
    return false;
  }
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // The text must reach the disk before the rename; otherwise a crash could leave the real name on
  // a file whose contents were never stored.
  const bool ok = done == text.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || ::rename(temp.c_str(), path_.c_str()) != 0) {
    error_ = std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  // The old descriptor still refers to the replaced file, so lines appended through it would not
  // be found under the path.
  if (fd_ >= 0) ::close(fd_);
  fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  // The new contents were already flushed by fsync above, so nothing is waiting for Sync().
  dirty_ = false;
  return fd_ >= 0;
}

}  // namespace qimbo::game
