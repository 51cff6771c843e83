/*
 * Turns the text of a scenario into a list of checked steps, and compares received frames with the
 * patterns those steps hold. ParseScenarioScript cuts the text into lines, Tokenize cuts a line
 * into tokens, and LineParser turns the tokens into one ScenarioStep. Frames to be sent are built
 * during parsing, while expected ones stay as a FramePattern whose empty fields mean "not
 * checked"; Matches and Describe work on that pattern later. Parsing stops at the first error and
 * reports it with its line number, so a script is either returned whole or not at all. Range
 * checks made while parsing are what let the later code index frames without checking again.
 */
#include "server/scenario_script.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <random>

#include "text/gbk.h"

namespace qimbo::server {

// This text repeats limits, defaults and option names that the parsers below hold in code, so a
// change there has to be made here too. The raw string ends at the first closing parenthesis
// followed by a double quote, so that pair must not appear in the text.
const char* const kScenarioScriptHelp =
    R"(Scenario script: one step per line; blank lines and text after '#' are ignored.
Numbers are decimal or 0x hexadecimal. MS is a time in milliseconds.

Frames sent to the client (272 bytes, built with the client's own frame codec):
  send CMD [seat=B] [extra=N] [detail=N] [values=V0,V1,V2,V3] [@OFF=HEX] [@OFF="text"]
       [split=N] [gap=MS]
      CMD goes into bytes 2-3, seat=B is the seat bit of byte 6 (1, 2, 4, 8; 15 for the whole table),
      values are signed 16-bit (missing ones are 0), @OFF writes bytes from offset OFF (0-271), hex
      digits or text in code page 936; they may overwrite header bytes. split=N writes the first N bytes,
      waits gap MS (default 200) and writes the rest.
  flood COUNT CMD [options as for send]
      COUNT copies of the frame in one go, as fast as the connection takes them.
  batch            the following send, flood, raw and garbage lines are collected ...
  flush            ... and written to the client in one TCP write here.
  raw HEX [HEX ...]        the bytes as given, without framing.
  garbage COUNT [seed=N]   COUNT pseudo-random bytes (the same bytes for the same seed).

Waiting and checking (time-outs default to 10000 ms; a step that times out fails the run):
  wait MS                  pause.
  accept [timeout=MS]      wait for a client to connect (no timeout unless given).
  recv [timeout=MS]        take the client's next frame, whatever it holds.
  expect CMD|* [seat=B] [extra=N] [detail=N] [values=V0,V1,V2,V3] [@OFF=HEX] [@OFF="text"]
         [timeout=MS]
      the client's next frame must hold what is given; a value written * or left out is not checked.
  expect hex=HEX544 [timeout=MS]   the client's next frame must be exactly these 272 bytes.
  seek CMD|* [options as for expect]   skip the client's frames until one matches.
  expect-close [timeout=MS]  the client must close the connection.

Connection:
  close    close the connection and listen again; the next step that needs a client waits for one.
  end      stop here (also the end of the script). The run succeeds.

At the start and after close, a step that talks to the client first waits for one to connect. When the
client closes the connection itself, later sends are dropped (and logged), steps that wait for its frames
fail, and accept waits for it to come back. Every frame the client sends is logged on its own line as it
arrives, whichever step is running: command number and name, seat byte, detail, extra, the four values
(signed 16-bit) and each run of non-zero payload bytes as @OFFSET=HEX.

Example: log in, then two frames in one write, then check the keep-alive.
  expect 18 @14=01 @16="jane"          # the login request
  batch
  send 18 seat=1 values=0,3,0,1        # login accepted
  send 9 seat=1                        # a hand result
  flush
  seek 24 timeout=15000                # keep-alive
)";

namespace {

// The flag covers the whole token even if just a part of it was in quotes: @16="ab" becomes the
// text @16=ab with quoted set. FrameOption needs the flag to tell text from hex digits, since the
// quotes themselves are gone.
struct Token {
  std::string text;  // quotes removed, escapes resolved
  bool quoted = false;
};

// Splits a line into blank-separated tokens. A double-quoted part keeps its blanks; \" and \\ escape.
bool Tokenize(std::string_view line, std::vector<Token>& tokens, std::string& error) {
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    // A '#' starts a comment only where a token would begin. Inside a token, as in a#b, or inside
    // quotes it is an ordinary character.
    if (i >= line.size() || line[i] == '#') break;
    Token token;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
      // Quotes may open in the middle of a token and the token goes on after they close, so @16="a
      // b" is one token and not two.
      if (line[i] != '"') {
        token.text += line[i++];
        continue;
      }
      token.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        // The character after a backslash is taken as it stands, whatever it is, so \n gives the
        // letter n and not a line break. A backslash that ends the line has nothing to escape and
        // is kept by the last branch.
        if (line[i] == '\\' && i + 1 < line.size()) {
          token.text += line[i + 1];
          i += 2;
        } else if (line[i] == '"') {
          ++i;
          closed = true;
          break;
        } else {
          token.text += line[i++];
        }
      }
      // The caller passes one line at a time, so quoted text cannot run on into the next line.
      if (!closed) {
        error = "unterminated quoted text";
        return false;
      }
    }
    tokens.push_back(std::move(token));
  }
  return true;
}

// Reads a whole string as a number, with the sign ahead of the base prefix: -0x10 gives -16. An
// empty string, trailing characters and a value too large for long long all return false and leave
// `out` alone.
bool ParseInt(std::string_view s, long long& out) {
  bool negative = false;
  if (!s.empty() && s.front() == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  int base = 10;
  // At least one character must follow the prefix. A bare 0x is read as decimal, stops at the x
  // and is refused by the check that the whole string was used.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return false;
  long long v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  out = negative ? -v : v;
  return true;
}

// Appends to `out` rather than replacing it, which ParseRaw uses to join several tokens. An empty
// string succeeds and adds nothing, so callers that need bytes must check for that themselves. On
// failure the pairs read before the bad one remain in `out`.
bool ParseHex(std::string_view s, std::vector<std::uint8_t>& out) {
  if (s.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < s.size(); i += 2) {
    unsigned v = 0;
    const auto [end, ec] = std::from_chars(s.data() + i, s.data() + i + 2, v, 16);
    if (ec != std::errc() || end != s.data() + i + 2) return false;
    out.push_back(static_cast<std::uint8_t>(v));
  }
  return true;
}

std::string Hex(std::span<const std::uint8_t> bytes) {
  std::string s;
  // Two hex digits and the terminating null.
  char buf[3];
  for (const std::uint8_t b : bytes) {
    std::snprintf(buf, sizeof buf, "%02x", b);
    s += buf;
  }
  return s;
}

// Parses the tokens of one line into a step; `fail` records the first problem.
class LineParser {
 public:
  // Keeps a reference to the tokens, so the vector must outlive the parser. It must also hold at
  // least one token, because Parse reads the first without checking; ParseScenarioScript skips
  // empty lines before it gets here.
  LineParser(const std::vector<Token>& tokens, int line) : tokens_(tokens), line_(line) {}

  // Picks the parser by the first token; the comparison is case-sensitive. A step may be partly
  // filled in when this returns false, so the caller must drop it.
  bool Parse(ScenarioStep& step, std::string& error) {
    step.line = line_;
    const std::string& verb = tokens_[0].text;
    if (tokens_[0].quoted) return Fail(error, "a line starts with a step name, not quoted text");
    if (verb == "send") return ParseSend(step, error);
    if (verb == "flood") return ParseFlood(step, error);
    if (verb == "raw") return ParseRaw(step, error);
    if (verb == "garbage") return ParseGarbage(step, error);
    if (verb == "expect") return ParseExpect(step, StepKind::kExpect, error);
    if (verb == "seek") return ParseExpect(step, StepKind::kSeek, error);
    if (verb == "wait") return ParseWait(step, error);
    if (verb == "accept") return ParseTimeoutOnly(step, StepKind::kAccept, 0, error);
    if (verb == "recv") return ParseTimeoutOnly(step, StepKind::kRecv, kDefaultTimeoutMs, error);
    if (verb == "expect-close") {
      return ParseTimeoutOnly(step, StepKind::kExpectClose, kDefaultTimeoutMs, error);
    }
    if (verb == "batch") return ParseBare(step, StepKind::kBatch, error);
    if (verb == "flush") return ParseBare(step, StepKind::kFlush, error);
    if (verb == "close") return ParseBare(step, StepKind::kClose, error);
    if (verb == "end") return ParseBare(step, StepKind::kEnd, error);
    return Fail(error, "unknown step '" + verb + "'");
  }

 private:
  // Always returns false, so that a parser can record the message and leave in one return
  // statement.
  static bool Fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
  }

  // Both limits are inclusive. `out` is already overwritten when the range check fails, so its
  // value counts only after a true result. `what` is the name the user sees in the message.
  bool Number(std::string_view what, const std::string& text, long long min, long long max, long long& out,
              std::string& error) const {
    if (!ParseInt(text, out)) return Fail(error, std::string(what) + ": '" + text + "' is not a number");
    if (out < min || out > max) {
      return Fail(error, std::string(what) + ": " + text + " is outside " + std::to_string(min) + ".." +
                             std::to_string(max));
    }
    return true;
  }

  // A key=value option; false (with no error) when the token is not one.
  static bool SplitOption(const Token& token, std::string& key, std::string& value) {
    // Quotes only ever wrap a value: @16="a=b" is key @16 with value a=b, split at the first '='.
    const auto eq = token.text.find('=');
    // Callers decide what a token without '=' means: an error in most of them, but in ParseExpect
    // the first such token is the command.
    if (eq == std::string::npos) return false;
    key = token.text.substr(0, eq);
    value = token.text.substr(eq + 1);
    return true;
  }

  // The options shared by frames that are sent and frames that are expected. `expecting` allows "*".
  bool FrameOption(const std::string& key, const std::string& value, bool quoted, bool expecting,
                   FramePattern& p, std::string& error) const {
    // Stores one option in the pattern. Fields that are not given stay empty, which BuildFrame
    // turns into 0 and Matches skips. A field given twice keeps the last value, whereas @ options
    // add up in the order written.
    long long v = 0;
    if (key == "seat" || key == "extra" || key == "detail") {
      // Accepting * without storing anything leaves the field as it was, so a field not set before
      // stays unchecked.
      if (expecting && value == "*") return true;
      if (!Number(key, value, 0, 255, v, error)) return false;
      (key == "seat" ? p.seat : key == "extra" ? p.extra : p.detail) = static_cast<int>(v);
      return true;
    }
    if (key == "values") {
      std::vector<std::string> items;
      std::size_t start = 0;
      // Splits at each comma and keeps empty items, so 1,,3 yields three items and the empty one
      // is refused by Number instead of shifting the 3 into its place.
      while (true) {
        const auto comma = value.find(',', start);
        items.push_back(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
      if (items.size() > 4)
        return Fail(error, "values: at most four values, got " + std::to_string(items.size()));
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (expecting && items[i] == "*") continue;
        // The range covers both the signed and the unsigned spelling of 16 bits. -1 and 65535 are
        // stored as the same 0xFFFF, so either can be used to send or to expect that value.
        if (!Number("value " + std::to_string(i), items[i], -32768, 65535, v, error)) return false;
        p.values[i] = static_cast<std::uint16_t>(v);
      }
      return true;
    }
    if (!key.empty() && key[0] == '@') {
      // The part after @ goes through ParseInt, so @16 and @0x10 name the same offset.
      if (!Number("offset", key.substr(1), 0, net::kFrameSize - 1, v, error)) return false;
      BytePatch patch;
      patch.offset = static_cast<std::size_t>(v);
      // The quotes decide how the value is read: @16="12" is the two characters 1 and 2, while
      // @16=12 is the single byte 0x12.
      if (quoted) {
        patch.bytes = text::Utf8ToGbk(value);
      } else if (!ParseHex(value, patch.bytes)) {
        return Fail(error, key + ": '" + value + "' is not an even number of hex digits");
      }
      if (patch.bytes.empty()) return Fail(error, key + ": no bytes given");
      // BuildFrame and Matches index the frame with offset and length unchecked and depend on this
      // test. Offset 270 with 2 bytes ends exactly at 272 and passes; with 3 bytes it is refused.
      if (patch.offset + patch.bytes.size() > net::kFrameSize) {
        return Fail(error,
                    key + ": " + std::to_string(patch.bytes.size()) + " bytes run past the frame's end");
      }
      p.bytes.push_back(std::move(patch));
      return true;
    }
    return Fail(error, "unknown option '" + key + "'");
  }

  // With * the command stays empty, and Matches then accepts any number. A frame to be sent needs
  // a real number, so * is refused there by Number.
  bool Command(const Token& token, bool expecting, FramePattern& p, std::string& error) const {
    if (expecting && token.text == "*") return true;
    long long v = 0;
    if (!Number("command", token.text, 0, 65535, v, error)) return false;
    p.command = static_cast<int>(v);
    return true;
  }

  // Builds a frame the client's way: the header through the codec, then the given bytes on top.
  static net::CommandFrame BuildFrame(const FramePattern& p) {
    // Command and values pass through 16-bit casts that keep the bit pattern, so a command of
    // 65535 goes into the record as -1.
    net::CommandRecord record;
    record.command = static_cast<std::int16_t>(static_cast<std::uint16_t>(p.command.value_or(0)));
    record.extra = static_cast<std::uint8_t>(p.extra.value_or(0));
    record.Seat = static_cast<std::uint8_t>(p.seat.value_or(0));
    record.detail = static_cast<std::uint8_t>(p.detail.value_or(0));
    for (std::size_t i = 0; i < 4; ++i) record.value[i] = static_cast<std::int16_t>(p.values[i].value_or(0));
    // Starts from zeros, so payload bytes that neither the codec nor a patch writes are sent as 0.
    net::CommandFrame frame{};
    net::EncodeHeader(record, frame);
    // Patches must come after EncodeHeader, or the codec would overwrite those aimed at the
    // header. Where two patches overlap, the later one on the line wins.
    for (const BytePatch& patch : p.bytes) {
      for (std::size_t k = 0; k < patch.bytes.size(); ++k) frame[patch.offset + k] = patch.bytes[k];
    }
    return frame;
  }

  // "send" and "flood" share everything after the verb (and the count).
  bool ParseOutgoingFrame(std::size_t first, ScenarioStep& step, bool allowSplit, std::string& error) const {
    // `first` is the index of the command token: 1 for send, 2 for flood, where the count comes
    // before it.
    if (first >= tokens_.size()) return Fail(error, tokens_[0].text + ": the command number is missing");
    FramePattern p;
    if (!Command(tokens_[first], false, p, error)) return false;
    long long v = 0;
    // Remembers that gap= was written, since the value in the step alone cannot tell a given gap
    // from the default one.
    bool gapGiven = false;
    for (std::size_t i = first + 1; i < tokens_.size(); ++i) {
      std::string key, value;
      if (!SplitOption(tokens_[i], key, value)) {
        return Fail(error, "'" + tokens_[i].text + "' is not an option (name=value)");
      }
      if (allowSplit && key == "split") {
        // The limits leave at least one byte on each side of the split: split=271 writes 271 bytes
        // and then 1. They also keep 0 free to mean "no split".
        if (!Number("split", value, 1, net::kFrameSize - 1, v, error)) return false;
        step.splitAt = static_cast<std::size_t>(v);
      } else if (allowSplit && key == "gap") {
        if (!Number("gap", value, 0, 600000, v, error)) return false;
        step.gapMs = static_cast<int>(v);
        gapGiven = true;
      } else if (!FrameOption(key, value, tokens_[i].quoted, false, p, error)) {
        return false;
      }
    }
    // Checked after the loop so that gap= may stand before split= on the line.
    if (gapGiven && step.splitAt == 0) return Fail(error, "gap= only makes sense with split=");
    step.frame = BuildFrame(p);
    return true;
  }

  bool ParseSend(ScenarioStep& step, std::string& error) const {
    step.kind = StepKind::kSend;
    return ParseOutgoingFrame(1, step, true, error);
  }

  bool ParseFlood(ScenarioStep& step, std::string& error) const {
    step.kind = StepKind::kFlood;
    if (tokens_.size() < 2) return Fail(error, "flood: the number of frames is missing");
    long long v = 0;
    if (!Number("flood count", tokens_[1].text, 1, 100000, v, error)) return false;
    // The step holds one frame and a count, not that many copies of the frame.
    step.count = static_cast<int>(v);
    return ParseOutgoingFrame(2, step, false, error);
  }

  bool ParseRaw(ScenarioStep& step, std::string& error) const {
    step.kind = StepKind::kRaw;
    if (tokens_.size() < 2) return Fail(error, "raw: no bytes given");
    for (std::size_t i = 1; i < tokens_.size(); ++i) {
      // Each token must have an even number of digits by itself, so a byte cannot be spread over
      // two tokens. raw 01 0203 gives the three bytes 01 02 03.
      if (tokens_[i].quoted || !ParseHex(tokens_[i].text, step.bytes)) {
        return Fail(error, "raw: '" + tokens_[i].text + "' is not an even number of hex digits");
      }
    }
    return true;
  }

  bool ParseGarbage(ScenarioStep& step, std::string& error) const {
    step.kind = StepKind::kGarbage;
    if (tokens_.size() < 2) return Fail(error, "garbage: the number of bytes is missing");
    long long v = 0;
    if (!Number("garbage count", tokens_[1].text, 1, 10000000, v, error)) return false;
    step.count = static_cast<int>(v);
    long long seed = 1;
    for (std::size_t i = 2; i < tokens_.size(); ++i) {
      std::string key, value;
      if (!SplitOption(tokens_[i], key, value) || key != "seed") {
        return Fail(error, "garbage: unknown option '" + tokens_[i].text + "'");
      }
      // The range is exactly that of 32 bits, so the cast below loses nothing and different seeds
      // stay different.
      if (!Number("seed", value, 0, 0xFFFFFFFFLL, seed, error)) return false;
    }
    // The C++ standard fixes the output of mt19937 for a given seed, so a script yields the same
    // bytes with any standard library. A distribution class would not promise that, hence the
    // plain mask of the low 8 bits.
    std::mt19937 random(static_cast<std::uint32_t>(seed));
    step.bytes.resize(static_cast<std::size_t>(step.count));
    for (std::uint8_t& b : step.bytes) b = static_cast<std::uint8_t>(random() & 0xFF);
    return true;
  }

  bool ParseExpect(ScenarioStep& step, StepKind kind, std::string& error) const {
    step.kind = kind;
    step.ms = kDefaultTimeoutMs;
    const std::string& verb = tokens_[0].text;
    if (tokens_.size() < 2) return Fail(error, verb + ": give a command number, * or hex=");
    FramePattern& p = step.pattern;
    long long v = 0;
    std::size_t i = 1;
    std::string key, value;
    // A first token with '=' is already an option, so the loop starts at it and the command stays
    // unchecked: expect seat=1 accepts any command from seat 1. Otherwise the token is the command
    // or *, and options begin at index 2.
    if (!SplitOption(tokens_[1], key, value)) {
      if (!Command(tokens_[1], true, p, error)) return false;
      i = 2;
    }
    for (; i < tokens_.size(); ++i) {
      if (!SplitOption(tokens_[i], key, value)) {
        return Fail(error, "'" + tokens_[i].text + "' is not an option (name=value)");
      }
      if (key == "timeout") {
        if (!Number("timeout", value, 1, 3600000, v, error)) return false;
        step.ms = static_cast<int>(v);
      } else if (key == "hex") {
        std::vector<std::uint8_t> bytes;
        if (!ParseHex(value, bytes) || bytes.size() != net::kFrameSize) {
          return Fail(error, "hex= needs exactly 544 hex digits (272 bytes), got " +
                                 std::to_string(value.size()) + " characters");
        }
        // emplace creates the array that the copy then fills; the length test above ensures that
        // the bytes fit it exactly.
        p.exact.emplace();
        std::copy(bytes.begin(), bytes.end(), p.exact->begin());
      } else if (!FrameOption(key, value, tokens_[i].quoted, true, p, error)) {
        return false;
      }
    }
    // Looks at what was stored and not at what was written, so an option given as * does not count
    // as a field here.
    const bool fields =
        p.command || p.extra || p.seat || p.detail || !p.bytes.empty() ||
        std::any_of(p.values.begin(), p.values.end(), [](const auto& x) { return x.has_value(); });
    // Matches looks at nothing else once `exact` is set, so other fields would be silently ignored
    // if they were let through.
    if (p.exact && fields)
      return Fail(error, verb + ": hex= gives the whole frame; leave out the other fields");
    return true;
  }

  bool ParseWait(ScenarioStep& step, std::string& error) const {
    step.kind = StepKind::kWait;
    if (tokens_.size() != 2) return Fail(error, "wait: give one time in milliseconds");
    long long v = 0;
    // A pause of 0 is allowed here, unlike a timeout, which must be at least 1.
    if (!Number("wait", tokens_[1].text, 0, 3600000, v, error)) return false;
    step.ms = static_cast<int>(v);
    return true;
  }

  // Serves accept, recv and expect-close, which differ in kind and default. accept passes 0 for
  // "no timeout"; as a written timeout must be at least 1, that 0 cannot be confused with a given
  // one.
  bool ParseTimeoutOnly(ScenarioStep& step, StepKind kind, int defaultMs, std::string& error) const {
    step.kind = kind;
    step.ms = defaultMs;
    for (std::size_t i = 1; i < tokens_.size(); ++i) {
      std::string key, value;
      if (!SplitOption(tokens_[i], key, value) || key != "timeout") {
        return Fail(error, tokens_[0].text + ": unknown option '" + tokens_[i].text + "'");
      }
      long long v = 0;
      if (!Number("timeout", value, 1, 3600000, v, error)) return false;
      step.ms = static_cast<int>(v);
    }
    return true;
  }

  bool ParseBare(ScenarioStep& step, StepKind kind, std::string& error) const {
    step.kind = kind;
    if (tokens_.size() > 1) return Fail(error, tokens_[0].text + " takes nothing after it");
    return true;
  }

  const std::vector<Token>& tokens_;
  int line_;
};

// These four kinds produce bytes for the client. Steps that wait, check or change the connection
// cannot be part of a single write.
bool AllowedInBatch(StepKind kind) {
  return kind == StepKind::kSend || kind == StepKind::kFlood || kind == StepKind::kRaw ||
         kind == StepKind::kGarbage;
}

}  // namespace

// Compares in a fixed order and stops at the first difference, so `why` names one mismatch even if
// there are several. `why` may be null, and it is not touched when the frame matches. A pattern
// with no fields set matches every frame.
bool FramePattern::Matches(const net::CommandFrame& frame, std::string* why) const {
  auto differ = [why](std::string message) {
    if (why) *why = std::move(message);
    return false;
  };
  if (exact) {
    for (std::size_t i = 0; i < net::kFrameSize; ++i) {
      if (frame[i] != (*exact)[i]) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "byte %zu is %02x, expected %02x", i, frame[i], (*exact)[i]);
        return differ(buf);
      }
    }
    return true;
  }
  // The high byte comes first: bytes 00 12 give 18. The result is 0 to 65535, the same range that
  // Command stores, so the two compare directly.
  const int wireCommand = frame[2] << 8 | frame[3];
  if (command && wireCommand != *command) {
    return differ("command is " + std::to_string(wireCommand) + ", expected " + std::to_string(*command));
  }
  if (extra && frame[5] != *extra) {
    return differ("extra is " + std::to_string(frame[5]) + ", expected " + std::to_string(*extra));
  }
  if (seat && frame[6] != *seat) {
    return differ("seat is " + std::to_string(frame[6]) + ", expected " + std::to_string(*seat));
  }
  if (detail && frame[7] != *detail) {
    return differ("detail is " + std::to_string(frame[7]) + ", expected " + std::to_string(*detail));
  }
  for (std::size_t i = 0; i < 4; ++i) {
    // Value i takes bytes 8+2i and 9+2i, high byte first, so value 3 is in bytes 14 and 15. The
    // comparison is on unsigned 16 bits as stored by FrameOption; the message shows signed
    // numbers, so ff ff reads as -1.
    const auto wire = static_cast<std::uint16_t>(frame[8 + 2 * i] << 8 | frame[9 + 2 * i]);
    if (values[i] && wire != *values[i]) {
      return differ("value " + std::to_string(i) + " is " + std::to_string(static_cast<std::int16_t>(wire)) +
                    ", expected " + std::to_string(static_cast<std::int16_t>(*values[i])));
    }
  }
  for (const BytePatch& patch : bytes) {
    // The view stays inside the frame because FrameOption refused patches that run past its end.
    // It has the patch's length, so comparing over its range covers the whole patch.
    const std::span<const std::uint8_t> got(frame.data() + patch.offset, patch.bytes.size());
    if (!std::equal(got.begin(), got.end(), patch.bytes.begin())) {
      return differ("bytes from " + std::to_string(patch.offset) + " are " + Hex(got) + ", expected " +
                    Hex(patch.bytes));
    }
  }
  return true;
}

// Writes the pattern in the script's own notation, but in a fixed order and with numbers in
// decimal and patches as hex, even if they were given as text. An exact frame is cut to its first
// 16 bytes to keep the line short.
std::string FramePattern::Describe() const {
  if (exact) return "hex=" + Hex(std::span<const std::uint8_t>(exact->data(), 16)) + "...";
  std::string s = command ? std::to_string(*command) : "*";
  if (seat) s += " seat=" + std::to_string(*seat);
  if (extra) s += " extra=" + std::to_string(*extra);
  if (detail) s += " detail=" + std::to_string(*detail);
  // Once one value is given all four places are written, with * for the unchecked ones, so that
  // positions stay clear: values=1,2 comes out as values=1,2,*,*.
  if (std::any_of(values.begin(), values.end(), [](const auto& v) { return v.has_value(); })) {
    s += " values=";
    for (std::size_t i = 0; i < 4; ++i) {
      if (i) s += ',';
      s += values[i] ? std::to_string(static_cast<std::int16_t>(*values[i])) : "*";
    }
  }
  for (const BytePatch& patch : bytes) s += " @" + std::to_string(patch.offset) + "=" + Hex(patch.bytes);
  return s;
}

// Besides parsing each line, this checks the rules that span lines: a batch may not be nested,
// must be flushed, and may hold only what AllowedInBatch permits. Text without any steps gives an
// empty script and no error.
ParsedScript ParseScenarioScript(std::string_view text) {
  ParsedScript result;
  ScenarioScript script;
  int lineNumber = 0;
  int batchLine = 0;  // line of the open batch, 0 when none
  std::size_t start = 0;
  // The comparison includes equality so that empty text, or the empty rest after a final newline,
  // is handled as one more line. After the last line `start` is set to one past the size, which
  // ends the loop.
  while (start <= text.size()) {
    const auto newline = text.find('\n', start);
    const std::string_view line =
        text.substr(start, newline == std::string_view::npos ? std::string_view::npos : newline - start);
    start = newline == std::string_view::npos ? text.size() + 1 : newline + 1;
    // Counted before blank lines are skipped, so the numbers in messages agree with those in an
    // editor.
    ++lineNumber;

    std::vector<Token> tokens;
    std::string error;
    if (!Tokenize(line, tokens, error)) {
      result.error = {lineNumber, error};
      return result;
    }
    if (tokens.empty()) continue;
    ScenarioStep step;
    if (!LineParser(tokens, lineNumber).Parse(step, error)) {
      result.error = {lineNumber, error};
      return result;
    }
    if (step.kind == StepKind::kBatch) {
      if (batchLine) {
        result.error = {lineNumber, "batch inside the batch opened on line " + std::to_string(batchLine)};
        return result;
      }
      batchLine = lineNumber;
    } else if (step.kind == StepKind::kFlush) {
      if (!batchLine) {
        result.error = {lineNumber, "flush without a batch"};
        return result;
      }
      // Back to 0 so that another batch can be opened later in the script.
      batchLine = 0;
    } else if (batchLine && !AllowedInBatch(step.kind)) {
      // end is refused here as well, so a script cannot stop with collected bytes still unwritten.
      result.error = {lineNumber, tokens[0].text + " inside the batch opened on line " +
                                      std::to_string(batchLine) +
                                      " (only send, flood, raw and garbage; flush first)"};
      return result;
    } else if (batchLine && step.splitAt) {
      // A split needs two writes with a pause between them, which a batch cannot provide.
      result.error = {lineNumber, "split= inside a batch: the batch is one write"};
      return result;
    }
    script.steps.push_back(std::move(step));
  }
  if (batchLine) {
    // Reports the line that opened the batch, since the end of the text would not show which one
    // is open.
    result.error = {batchLine, "batch is never flushed"};
    return result;
  }
  // The steps reach the result only here, after every check has passed; the early returns hand
  // back an error and none of the steps parsed so far.
  result.script = std::move(script);
  return result;
}

}  // namespace qimbo::server
