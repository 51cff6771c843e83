#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qimbo::hall {

// What the stand-in hall does besides answering the table: send it messages (22 connect again, 771 leave
// request, 1024 leave now, 1125 status query), pause, or wait for one of the table's messages first.
struct HallStep {
  enum class Kind { kSend, kWait, kAwait };
  Kind kind = Kind::kSend;
  int line = 0;
  std::uint32_t message = 0;             // kSend, kAwait
  std::uint32_t wParam = 0, lParam = 0;  // kSend
  int ms = 0;                            // kWait
};

struct HallScriptResult {
  std::vector<HallStep> steps;
  std::optional<std::string> error;  // "line N: ..." when a line is malformed
};

// One step from one line ("send 22", "wait 500", "await 771"); blank lines and '#' comments give no step.
// Returns an error text for a malformed line.
std::optional<std::string> ParseHallLine(std::string_view line, int lineNumber,
                                         std::optional<HallStep>& step);

HallScriptResult ParseHallScript(std::string_view text);

extern const char* const kHallScriptHelp;

}  // namespace qimbo::hall
