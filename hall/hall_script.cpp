/*
 * Turns the hall's small step language into HallStep values, one line at a time or a whole text at
 * once, and holds the help text for it. ParseHallScript cuts a text into lines and hands them to
 * ParseHallLine, which strips the comment, splits the words and checks them by verb. A failure
 * comes back as text carrying the line number, and nothing is kept between calls.
 */
#include "hall/hall_script.h"

#include <charconv>
#include <sstream>

namespace qimbo::hall {

const char* const kHallScriptHelp = R"(Hall script lines (from --script FILE, or typed on standard input):
  send N [WPARAM [LPARAM]]   post message N to the table (22 connect again, 771 leave request,
                             1024 leave now, 1125 status query); parameters default to 0.
  wait MS                    pause MS milliseconds.
  await N                    wait until the table sends message N (274 for restore and minimise).
Blank lines and text after '#' are ignored. Standard input takes the same lines; they run in their own order,
alongside the script.
)";

namespace {

// The whole text must be one decimal number in 0..max: "12x" stops before the end and fails, as do
// an empty text, "-1" and an overflow. out may be overwritten even when the answer is false.
bool Number(const std::string& text, long long max, long long& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out >= 0 && out <= max;
}

}  // namespace

std::optional<std::string> ParseHallLine(std::string_view line, int lineNumber,
                                         std::optional<HallStep>& step) {
  // Cleared first, so a blank or malformed line does not leave the caller with a step from an
  // earlier call.
  step.reset();
  const auto hash = line.find('#');
  std::istringstream in{std::string(line.substr(0, hash))};
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  if (words.empty()) return std::nullopt;

  auto fail = [lineNumber](const std::string& message) {
    return "line " + std::to_string(lineNumber) + ": " + message;
  };
  HallStep s;
  s.line = lineNumber;
  long long v = 0;
  const std::string& verb = words[0];
  if (verb == "send") {
    if (words.size() < 2 || words.size() > 4)
      return fail("send takes a message number and up to two parameters");
    // Parameters left out stay 0: "send 1125 7" gives message 1125, wParam 7, lParam 0.
    std::uint32_t fields[3] = {};
    for (std::size_t i = 1; i < words.size(); ++i) {
      if (!Number(words[i], 0xFFFFFFFFLL, v)) return fail("'" + words[i] + "' is not a number 0-4294967295");
      fields[i - 1] = static_cast<std::uint32_t>(v);
    }
    s.kind = HallStep::Kind::kSend;
    s.message = fields[0];
    s.wParam = fields[1];
    s.lParam = fields[2];
  } else if (verb == "wait") {
    // The cap of 3600000, one hour, also keeps the cast to int in range.
    if (words.size() != 2 || !Number(words[1], 3600000, v)) return fail("wait takes a time in milliseconds");
    s.kind = HallStep::Kind::kWait;
    s.ms = static_cast<int>(v);
  } else if (verb == "await") {
    if (words.size() != 2 || !Number(words[1], 0xFFFFFFFFLL, v)) return fail("await takes a message number");
    s.kind = HallStep::Kind::kAwait;
    s.message = static_cast<std::uint32_t>(v);
  } else {
    return fail("unknown step '" + verb + "' (send, wait or await)");
  }
  step = s;
  return std::nullopt;
}

HallScriptResult ParseHallScript(std::string_view text) {
  HallScriptResult result;
  int number = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto newline = text.find('\n', start);
    const std::string_view line =
        text.substr(start, newline == std::string_view::npos ? std::string_view::npos : newline - start);
    // One past the end stops the loop. A text ending in a newline still yields a last empty line,
    // which gives no step.
    start = newline == std::string_view::npos ? text.size() + 1 : newline + 1;
    std::optional<HallStep> step;
    // Blank lines are counted too, so the number matches the file. The first bad line drops the
    // steps already read, so a caller never gets half a script.
    if (auto error = ParseHallLine(line, ++number, step)) {
      result.steps.clear();
      result.error = *error;
      return result;
    }
    if (step) result.steps.push_back(*step);
  }
  return result;
}

}  // namespace qimbo::hall
