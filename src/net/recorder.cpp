/*
 * Turns the frames the client handles and queues into a compressed file that grows as the game
 * goes on. Add leads each frame through Begin, which opens the file on the first one, then through
 * the encoder, whose output Append writes. The state they share is in c.record. Failures end in
 * Fault, which drops file and encoder together, so code that has called Append must test the file
 * again before using either.
 */
#include "net/recorder.h"

#include <algorithm>
#include <vector>

#include "state/client.h"

namespace qimbo::net {

namespace {

constexpr std::size_t kLongestLocation = 40;
constexpr std::string_view kRecordSuffix = ".qrec";

void Fault(Client& c, const std::string& what) {
  RecordState& r = c.record;
  r.failed = true;
  r.file.reset();
  r.encoder.reset();
  c.platform.process.Warn("game record " + r.name + " not written: " + what +
                          "; the game goes on unrecorded");
}

void Append(Client& c, const std::string& bytes) {
  RecordState& r = c.record;
  if (!bytes.empty() && r.file && !r.file->Write(bytes)) Fault(c, "the disk took no more");
}

// File names open with the local time stamp, so sorting them as text puts the oldest first, and
// the front of the list is what goes. Files without the suffix are neither counted nor removed.
void PruneOldRecords(Client& c) {
  std::vector<std::string> names = c.platform.files.List(kGamesFolder);
  std::erase_if(names, [](const std::string& n) { return !n.ends_with(kRecordSuffix); });
  std::sort(names.begin(), names.end());
  // The sizes are unsigned: without the test, fewer names than kKeptGames would wrap round to a
  // huge count.
  const std::size_t extra = names.size() > kKeptGames ? names.size() - kKeptGames : 0;
  for (std::size_t i = 0; i < extra; ++i) c.platform.files.Remove(std::string(kGamesFolder) + "/" + names[i]);
}

RecordFields HeaderFields(const Client& c) {
  const shell::LaunchParams& p = c.shell.launch;
  // The login key and the proxy password stay out: a record is meant to be shared.
  return {
      {"program", c.record.programVersion},
      {"ScreenWidth", std::to_string(c.platform.screen.WidthPx())},
      {"ScreenHeight", std::to_string(c.platform.screen.HeightPx())},
      {"ScaleX", std::to_string(c.shell.ScaleX)},
      {"SoundOn", c.sound.SoundOn ? "1" : "0"},
      {"RobotMode", c.shell.RobotMode ? "1" : "0"},
      {"PlayerName", p.PlayerName},
      {"ServerHost", p.ServerHost},
      {"ServerPort", std::to_string(p.ServerPort)},
      {"LocationText", p.LocationText},
      {"ProxyType", std::to_string(p.ProxyType)},
      {"ProxyHost", p.ProxyHost},
      {"ProxyPort", std::to_string(p.ProxyPort)},
      {"ProxyUser", p.ProxyUser},
      {"HallMode", std::to_string(p.HallMode)},
      {"HallWindowTitle", p.HallWindowTitle},
      {"WindowCaption", p.WindowCaption},
      {"ItemsEnabled", std::to_string(p.ItemsEnabled)},
      {"ItemGameId", std::to_string(p.ItemGameId)},
      {"WatchMode", p.WatchMode ? "1" : "0"},
      {"watchedUserId", std::to_string(p.watchedUserId)},
  };
}

bool Begin(Client& c) {
  RecordState& r = c.record;
  if (!r.enabled || r.failed) return false;
  if (r.started) return r.file != nullptr;
  // Set before anything can fail and left set by FinishRecord, so frames that come after the
  // record's end do not start another file.
  r.started = true;
  r.startMs = c.platform.clock.NowMs();
  r.startTick = c.TimerBong ? c.TimerBong->Ticks() : 0;
  const std::string base = std::string(kGamesFolder) + "/" +
                           RecordFileName(c.platform.clock.LocalStamp(), c.shell.launch.LocationText);
  r.name = base + std::string(kRecordSuffix);
  // Two games begun in the same second keep both records.
  for (int n = 2; c.platform.files.Read(r.name).has_value() && n < 100; ++n)
    r.name = base + "-" + std::to_string(n) + std::string(kRecordSuffix);
  if (!c.platform.files.MakeFolder(kGamesFolder)) {
    Fault(c, "the folder cannot be made");
    return false;
  }
  r.file = c.platform.files.Create(r.name);
  if (!r.file) {
    Fault(c, "the file cannot be made");
    return false;
  }
  r.encoder = std::make_unique<RecordEncoder>();
  if (!r.encoder->Ready()) {
    Fault(c, "no memory to compress it");
    return false;
  }
  // Old records go only once the new file and its encoder exist, so a start that fails costs none
  // of them.
  PruneOldRecords(c);
  Append(c, r.encoder->Start(HeaderFields(c)));
  return r.file != nullptr;
}

void Add(Client& c, RecordedKind kind, const CommandFrame& frame) {
  if (!Begin(c)) return;
  RecordState& r = c.record;
  // Both times are offsets from Begin held to 32 bits: a negative difference becomes 0 instead of
  // a huge number, and milliseconds stop at 4294967295, a little under 50 days.
  const long long ms = std::clamp(c.platform.clock.NowMs() - r.startMs, 0LL, 0xFFFFFFFFLL);
  const long long tick =
      std::clamp((c.TimerBong ? c.TimerBong->Ticks() : 0) - r.startTick, 0LL, 0xFFFFFFFFLL);
  Append(c, r.encoder->Add(kind, static_cast<std::uint32_t>(ms), static_cast<std::uint32_t>(tick), frame));
}

void Flush(Client& c) {
  RecordState& r = c.record;
  if (!r.file) return;
  Append(c, r.encoder->Flush());
  if (r.file && !r.file->Sync()) Fault(c, "the disk did not keep it");
}

}  // namespace

// A single-byte character outside the plain set becomes an underscore, as does a leading dot:
// "../Hall 7" comes out as "_._Hall_7". Longer characters pass unchanged.
std::string RecordFileName(std::string_view stamp, std::string_view location) {
  std::string safe;
  for (std::size_t i = 0; i < location.size();) {
    const auto b = static_cast<unsigned char>(location[i]);
    // A whole UTF-8 character at a time, so that the cut never splits one.
    const std::size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (i + n > location.size()) break;
    std::string_view ch = location.substr(i, n);
    // A stray continuation byte, 0x80 to 0xBF, also has length 1 and so becomes an underscore.
    if (n == 1) {
      const bool plain = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                         b == '-' || b == '_' || b == '.';
      ch = plain ? ch : std::string_view("_");
      if (safe.empty() && b == '.') ch = "_";
    }
    // Stops at the first character that does not fit: thirteen of three bytes make 39, and a
    // fourteenth would make 42.
    if (safe.size() + ch.size() > kLongestLocation) break;
    safe += ch;
    i += n;
  }
  if (safe.empty()) safe = "table";
  return std::string(stamp) + "-" + safe;
}

void RecordDispatched(Client& c, const CommandFrame& frame) {
  if (!c.record.enabled) return;
  Add(c, RecordedKind::Dispatched, frame);
  // A hand ends with its result (or the game with its end): what came so far goes to the disk.
  if (frame[3] == 9 || frame[3] == 22) Flush(c);
}

// The transport calls this only once the send ring has accepted the frame, so a refused one is not
// in the record.
void RecordSent(Client& c, const CommandFrame& frame) {
  if (!c.record.enabled) return;
  Add(c, RecordedKind::Sent, frame);
}

// Does nothing when no file is open, so a second call has no effect. After a good end failed stays
// clear, and RecordSoFar can still read the finished record.
void FinishRecord(Client& c) {
  RecordState& r = c.record;
  if (!r.file) return;
  Append(c, r.encoder->Finish());
  if (r.file && (!r.file->Sync() || !r.file->Close())) Fault(c, "the disk did not keep its end");
  r.file.reset();
  r.encoder.reset();
}

std::optional<std::string> RecordSoFar(Client& c) {
  RecordState& r = c.record;
  if (!r.started || r.failed) return std::nullopt;
  if (r.file) {
    // The ticks slept through up to now did happen: the mark falls after them.
    if (c.TimerBong) c.TimerBong->CatchUp();
    Add(c, RecordedKind::Marked, CommandFrame{});
    Flush(c);
  }
  return c.platform.files.Read(r.name);
}

}  // namespace qimbo::net
