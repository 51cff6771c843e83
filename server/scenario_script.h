#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/command_frame.h"

namespace qimbo::server {

// A scenario is a list of steps the scenario server plays against one table client: frames to send, pauses,
// and the frames it expects the client to send back. The text form is one step per line; see
// kScenarioScriptHelp for the format.

// Bytes written into (or expected at) a frame at a given offset.
struct BytePatch {
  std::size_t offset = 0;
  std::vector<std::uint8_t> bytes;
};

// What an expected frame must hold. Fields left empty are not checked.
struct FramePattern {
  std::optional<int> command;  // bytes 2-3, big-endian
  std::optional<int> extra;    // byte 5
  std::optional<int> seat;     // byte 6, the whole byte (the seat bit the client puts there)
  std::optional<int> detail;   // byte 7
  std::array<std::optional<std::uint16_t>, 4> values{};  // bytes 8-15, each high byte first
  std::vector<BytePatch> bytes;
  std::optional<net::CommandFrame> exact;  // all 272 bytes

  // True when `frame` fits; otherwise `why` (if given) names the first difference.
  bool Matches(const net::CommandFrame& frame, std::string* why = nullptr) const;
  // A short human form of the pattern for log lines and failures ("18 seat=1 values=*,*,*,1").
  std::string Describe() const;
};

enum class StepKind {
  kSend,         // one frame, possibly split over two writes
  kFlood,        // the same frame `count` times, as fast as the link takes it
  kRaw,          // bytes as given, no framing
  kGarbage,      // `count` pseudo-random bytes
  kBatch,        // later sends collect into one TCP write ...
  kFlush,        // ... written here
  kWait,         // pause `ms`
  kAccept,       // wait for a client to connect (fails after `ms` when a timeout is given)
  kRecv,         // take the client's next frame, whatever it is
  kExpect,       // the client's next frame must match `pattern`
  kSeek,         // skip the client's frames until one matches `pattern`
  kExpectClose,  // the client must close the connection
  kClose,        // close the connection; the next step that needs a client waits for a new one
  kEnd,          // stop here, successfully
};

struct ScenarioStep {
  StepKind kind = StepKind::kEnd;
  int line = 0;                     // line of the script, for messages
  net::CommandFrame frame{};        // kSend, kFlood
  std::size_t splitAt = 0;          // kSend: 0 = one write, else the first write's length
  int gapMs = 200;                  // kSend with a split: pause between the two writes
  std::vector<std::uint8_t> bytes;  // kRaw, kGarbage
  int count = 0;                    // kFlood, kGarbage
  int ms = 0;                       // kWait: the pause; the others: their time-out (0 = none for kAccept)
  FramePattern pattern;             // kExpect, kSeek
};

struct ScenarioScript {
  std::vector<ScenarioStep> steps;
};

struct ScriptError {
  int line = 0;
  std::string message;
  std::string ToString() const { return "line " + std::to_string(line) + ": " + message; }
};

// Parses the text of a scenario. On a malformed line the result holds no script and the error names the line.
struct ParsedScript {
  std::optional<ScenarioScript> script;
  ScriptError error;
};
ParsedScript ParseScenarioScript(std::string_view text);

// Time-out of the steps that wait for the client, unless the step gives its own.
inline constexpr int kDefaultTimeoutMs = 10000;

// The format, as the --help text shows it.
extern const char* const kScenarioScriptHelp;

}  // namespace qimbo::server
