/*
 * Feeds script text to the scenario and hall parsers and checks the steps or the error that comes
 * back, without sockets or child processes. OnlyStep parses a script of one step and hands that
 * step over, so a test can look at its frame bytes or run its pattern against a frame built by
 * hand. Two tables hold the repetitive cases: malformed scripts with the line and wording of the
 * error, and patterns with the verdict and the reason for a mismatch. The hall parser has its own
 * result type, which carries the line number inside the error text.
 */
#include "server/scenario_script.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "../support/param_names.h"
#include "hall/hall_script.h"

namespace qimbo::server {
namespace {

// Returns a value, so it cannot use ASSERT macros, which need a void function. On a bad script or
// a step count other than one it records a failure and returns a default step, and the calling
// test runs on.
ScenarioStep OnlyStep(const std::string& text) {
  const ParsedScript parsed = ParseScenarioScript(text);
  EXPECT_TRUE(parsed.script.has_value()) << parsed.error.ToString();
  if (!parsed.script || parsed.script->steps.size() != 1) {
    ADD_FAILURE() << "expected one step from: " << text;
    return {};
  }
  return parsed.script->steps[0];
}

TEST(ScenarioScriptTest, SendBuildsTheFrameWithTheClientsLayout) {
  // Values are decimal while the bytes after @offset are hex: 300 becomes 01 2C, and 4142 fills
  // bytes 16 and 17 with 0x41 and 0x42.
  const ScenarioStep step = OnlyStep("send 18 seat=4 extra=5 detail=7 values=-1,-32768,300 @16=4142 @255=ff");
  ASSERT_EQ(step.kind, StepKind::kSend);
  const net::CommandFrame& f = step.frame;
  EXPECT_EQ(f[2], 0);
  EXPECT_EQ(f[3], 18);
  EXPECT_EQ(f[5], 5);
  EXPECT_EQ(f[6], 4);
  EXPECT_EQ(f[7], 7);
  // Values high byte first, two's complement; a value left out is 0.
  const std::uint8_t values[8] = {0xFF, 0xFF, 0x80, 0x00, 0x01, 0x2C, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(f[8 + i], values[i]) << "byte " << 8 + i;
  EXPECT_EQ(f[16], 0x41);
  EXPECT_EQ(f[17], 0x42);
  EXPECT_EQ(f[18], 0);
  EXPECT_EQ(f[255], 0xFF);
  // Zero means the frame is not split; a given split= must be at least 1.
  EXPECT_EQ(step.splitAt, 0u);
}

TEST(ScenarioScriptTest, QuotedTextTravelsAsCodePage936AndKeepsBlanks) {
  // The blank inside the quotes stays as 0x20 and \" gives a plain 0x22. The # after the closing
  // quote starts a comment, so the quotes in it are not read as text.
  const ScenarioStep step = OnlyStep(R"(send 19 @16="你 好\"x" # a comment "with quotes")");
  const std::uint8_t expected[] = {0xC4, 0xE3, 0x20, 0xBA, 0xC3, 0x22, 0x78, 0x00};
  // The last expected byte, 0x00, shows that nothing from the comment ran into the frame.
  for (std::size_t i = 0; i < sizeof expected; ++i) EXPECT_EQ(step.frame[16 + i], expected[i]) << i;
}

TEST(ScenarioScriptTest, BytesAtAnOffsetMayOverwriteTheHeader) {
  // Byte 3 first holds command 9, then @3=18 replaces it. The 18 is hex here, so the byte ends up
  // as 0x18, which is command 24.
  const ScenarioStep step = OnlyStep("send 9 @2=01 @3=18");
  EXPECT_EQ(step.frame[2], 1);
  EXPECT_EQ(step.frame[3], 0x18);
}

TEST(ScenarioScriptTest, SplitFloodRawGarbageAndWaits) {
  const ParsedScript parsed = ParseScenarioScript(
      "send 9 split=100 gap=30\n"
      "flood 500 8 seat=15\n"
      "raw 00ff 12\n"
      "garbage 64 seed=7\n"
      "wait 250\n"
      "accept timeout=900\n"
      "recv\n"
      "expect-close timeout=42\n"
      "close\n"
      "end\n");
  ASSERT_TRUE(parsed.script) << parsed.error.ToString();
  const auto& s = parsed.script->steps;
  ASSERT_EQ(s.size(), 10u);
  EXPECT_EQ(s[0].splitAt, 100u);
  EXPECT_EQ(s[0].gapMs, 30);
  EXPECT_EQ(s[1].kind, StepKind::kFlood);
  // flood takes the number of frames first and the command second, so 500 is the count and 8 goes
  // into byte 3.
  EXPECT_EQ(s[1].count, 500);
  EXPECT_EQ(s[1].frame[3], 8);
  EXPECT_EQ(s[1].frame[6], 15);
  // Separate groups of hex digits are joined into one run of bytes.
  EXPECT_EQ(s[2].bytes, (std::vector<std::uint8_t>{0x00, 0xFF, 0x12}));
  EXPECT_EQ(s[3].bytes.size(), 64u);
  EXPECT_EQ(s[4].ms, 250);
  EXPECT_EQ(s[5].kind, StepKind::kAccept);
  EXPECT_EQ(s[5].ms, 900);
  // A step that waits and has no timeout= gets the default.
  EXPECT_EQ(s[6].ms, kDefaultTimeoutMs);
  EXPECT_EQ(s[7].ms, 42);
  // Steps keep their 1-based script line, which the player needs to name the failing step.
  EXPECT_EQ(s[9].line, 10);
}

TEST(ScenarioScriptTest, GarbageIsRepeatableForOneSeedAndDiffersBetweenSeeds) {
  const ScenarioStep a = OnlyStep("garbage 272 seed=3");
  const ScenarioStep b = OnlyStep("garbage 272 seed=3");
  const ScenarioStep c = OnlyStep("garbage 272 seed=4");
  EXPECT_EQ(a.bytes, b.bytes);
  EXPECT_NE(a.bytes, c.bytes);
}

TEST(ScenarioScriptTest, BatchCollectsOnlyWritesAndMustBeFlushed) {
  const ParsedScript ok = ParseScenarioScript("batch\nsend 9\n\n# two frames\nsend 18\nflush\n");
  ASSERT_TRUE(ok.script) << ok.error.ToString();
  // batch and flush count as steps of their own beside the two sends; the blank line and the
  // comment add none.
  EXPECT_EQ(ok.script->steps.size(), 4u);
}

// Malformed scripts: the error names the line the problem is on and says what is wrong.
struct MalformedCase {
  // The script to parse, the 1-based line the error must name, and a piece of text its message
  // must contain.
  const char* script;
  int line;
  const char* says;
};

// Found by GoogleTest through argument-dependent lookup, so a failing case shows its script rather
// than raw bytes.
void PrintTo(const MalformedCase& c, std::ostream* os) {
  *os << c.script;
}

class MalformedScriptTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedScriptTest, NamesTheLineAndTheProblem) {
  const MalformedCase& c = GetParam();
  const ParsedScript parsed = ParseScenarioScript(c.script);
  ASSERT_FALSE(parsed.script.has_value()) << c.script;
  EXPECT_EQ(parsed.error.line, c.line) << parsed.error.ToString();
  EXPECT_NE(parsed.error.message.find(c.says), std::string::npos) << parsed.error.ToString();
}

// Many rows sit just past a limit. Offsets end at 271, so @272 is refused, and three bytes from
// 270 would need 272 as well. A split must leave at least one byte for each part, hence 1..271. In
// values=40000,-40000 the first number is accepted, as the range runs up to 65535 unsigned, and
// the second is the one refused. An exact frame takes 272 * 2 = 544 hex digits. A batch left open
// is reported on the line that opened it, not at the end of the script.
INSTANTIATE_TEST_SUITE_P(
    Lines, MalformedScriptTest,
    ::testing::Values(MalformedCase{"# fine\n\nsnd 18\n", 3, "unknown step 'snd'"},
                      MalformedCase{"send\n", 1, "command number is missing"},
                      MalformedCase{"send x18\n", 1, "'x18' is not a number"},
                      MalformedCase{"send 70000\n", 1, "outside 0..65535"},
                      MalformedCase{"send 18 seat=256\n", 1, "outside 0..255"},
                      MalformedCase{"send 18 values=1,2,3,4,5\n", 1, "at most four values"},
                      MalformedCase{"send 18 values=1,*\n", 1, "'*' is not a number"},
                      MalformedCase{"send 18 values=40000,-40000\n", 1, "outside -32768..65535"},
                      MalformedCase{"send 18 @272=00\n", 1, "outside 0..271"},
                      MalformedCase{"send 18 @270=000000\n", 1, "run past the frame's end"},
                      MalformedCase{"send 18 @16=abc\n", 1, "even number of hex digits"},
                      MalformedCase{"send 18 @16=zz\n", 1, "even number of hex digits"},
                      MalformedCase{"send 19 @16=\"open\n", 1, "unterminated quoted text"},
                      MalformedCase{"send 18 colour=red\n", 1, "unknown option 'colour'"},
                      MalformedCase{"send 18 loose\n", 1, "not an option"},
                      MalformedCase{"send 18 gap=10\n", 1, "only makes sense with split="},
                      MalformedCase{"send 18 split=272\n", 1, "outside 1..271"},
                      MalformedCase{"flood\n", 1, "number of frames is missing"},
                      MalformedCase{"flood 0 9\n", 1, "outside 1..100000"},
                      MalformedCase{"raw\n", 1, "no bytes given"},
                      MalformedCase{"raw 0g\n", 1, "not an even number of hex digits"},
                      MalformedCase{"garbage 10 seed=x\n", 1, "'x' is not a number"},
                      MalformedCase{"wait\n", 1, "one time in milliseconds"},
                      MalformedCase{"wait -5\n", 1, "outside 0..3600000"},
                      MalformedCase{"expect\n", 1, "give a command number"},
                      MalformedCase{"expect 24 timeout=0\n", 1, "outside 1..3600000"},
                      MalformedCase{"expect hex=00ff\n", 1, "exactly 544 hex digits"},
                      MalformedCase{"recv 5\n", 1, "unknown option '5'"},
                      MalformedCase{"close now\n", 1, "takes nothing after it"},
                      MalformedCase{"send 9\nbatch\nbatch\n", 3, "batch inside the batch opened on line 2"},
                      MalformedCase{"flush\n", 1, "flush without a batch"},
                      MalformedCase{"batch\nsend 9\nwait 10\nflush\n", 3, "wait inside the batch"},
                      MalformedCase{"batch\nsend 9 split=10\nflush\n", 2, "split= inside a batch"},
                      MalformedCase{"send 9\nbatch\nsend 9\n", 2, "batch is never flushed"}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) {
      return "Line" + std::to_string(info.param.line) + "_" + qimbo::testing::NameOf(info.param.says) + "_" +
             std::to_string(info.index);
    });

TEST(ScenarioScriptTest, TheExampleInTheHelpTextParses) {
  const std::string help = kScenarioScriptHelp;
  const auto example = help.find("Example:");
  ASSERT_NE(example, std::string::npos);
  std::string script;
  // Starts on the line after "Example:" and takes everything to the end of the help, so any text
  // added below the example would be parsed as script too.
  for (std::size_t at = help.find('\n', example) + 1; at < help.size();) {
    const auto end = help.find('\n', at);
    script += help.substr(at, end - at) + "\n";
    at = end + 1;
  }
  const ParsedScript parsed = ParseScenarioScript(script);
  ASSERT_TRUE(parsed.script) << parsed.error.ToString();
  // Has to change together with the example when a step is added to it or removed.
  EXPECT_EQ(parsed.script->steps.size(), 6u);
}

TEST(ScenarioScriptTest, ExactFrameExpectationCannotBeMixedWithFields) {
  const std::string hex(544, '0');
  // timeout= may stand beside hex=, since it limits the wait and says nothing about the frame. A
  // command number would state byte 3 twice, so the second script is refused.
  EXPECT_TRUE(ParseScenarioScript("expect hex=" + hex + " timeout=5").script);
  const ParsedScript mixed = ParseScenarioScript("expect 18 hex=" + hex);
  ASSERT_FALSE(mixed.script);
  EXPECT_NE(mixed.error.message.find("leave out the other fields"), std::string::npos);
}

// What the client sent, checked against expectations: each row a pattern and whether it fits the frame.
struct MatchCase {
  // A whole step, not just a pattern, because OnlyStep parses it; both expect and seek carry one.
  const char* expect;
  bool matches;
  const char* why;  // part of the explanation when it does not
};

void PrintTo(const MatchCase& c, std::ostream* os) {
  *os << c.expect;
}

class PatternMatchTest : public ::testing::TestWithParam<MatchCase> {};

// Each row is matched against the same frame, so changing a byte here can turn the verdict or the
// quoted reason of several rows.
TEST_P(PatternMatchTest, ComparesOnlyWhatIsGiven) {
  // A keep-alive from the player in seat bit 2, with some bytes of payload.
  net::CommandFrame frame{};
  frame[3] = 24;
  frame[6] = 2;
  frame[8] = 0xFF;
  frame[9] = 0xFE;  // value 0 = -2
  frame[15] = 1;    // value 3 = 1
  frame[16] = 'a';
  frame[17] = 'b';
  const MatchCase& c = GetParam();
  const ScenarioStep step = OnlyStep(c.expect);
  std::string why;
  EXPECT_EQ(step.pattern.Matches(frame, &why), c.matches) << c.expect;
  if (!c.matches) {
    // The reason is checked only for a mismatch, which is why the matching rows leave it empty.
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

// Bytes 8 and 9, FF FE, read as -2 or as 65534, and both spellings match. A * skips its value, and
// so does a value left off the end: values=65534 matches although value 3 is 1. In send, by
// contrast, a value left out is written as 0. Hex digits and quoted text at an offset compare the
// same bytes, 6162 being "ab".
INSTANTIATE_TEST_SUITE_P(
    Patterns, PatternMatchTest,
    ::testing::Values(MatchCase{"expect 24", true, ""}, MatchCase{"expect *", true, ""},
                      MatchCase{"seek * seat=2 values=-2,*,*,1", true, ""},
                      MatchCase{"expect 24 values=65534", true, ""},  // the same 16 bits
                      MatchCase{"expect 24 @16=6162", true, ""}, MatchCase{"expect 24 @16=\"ab\"", true, ""},
                      MatchCase{"expect 18", false, "command is 24, expected 18"},
                      MatchCase{"expect 24 seat=1", false, "seat is 2, expected 1"},
                      MatchCase{"expect 24 detail=3", false, "detail is 0, expected 3"},
                      MatchCase{"expect 24 values=*,*,*,0", false, "value 3 is 1, expected 0"},
                      MatchCase{"expect 24 @16=6163", false, "bytes from 16 are 6162, expected 6163"}),
    [](const ::testing::TestParamInfo<MatchCase>& info) {
      // No index is added here, so each pattern has to yield a name of its own.
      return qimbo::testing::NameOf(info.param.expect) + (info.param.matches ? "_Matches" : "_Differs");
    });

TEST(ScenarioScriptTest, ExactFrameNamesTheFirstDifferentByte) {
  net::CommandFrame frame{};
  frame[3] = 18;
  frame[14] = 1;
  std::string hex(544, '0');
  // Byte n takes digits 2n and 2n + 1, so byte 3 is at 6 and 7, and the low digit of byte 14 is at
  // 29.
  hex[6] = '1';  // byte 3 = 0x12
  hex[7] = '2';
  hex[29] = '1';  // byte 14 = 0x01
  const ScenarioStep step = OnlyStep("expect hex=" + hex);
  EXPECT_TRUE(step.pattern.Matches(frame));
  // Zero in the expected frame is a real value and not a wildcard, so a single changed byte far
  // into the payload breaks the match.
  frame[200] = 7;
  std::string why;
  EXPECT_FALSE(step.pattern.Matches(frame, &why));
  EXPECT_EQ(why, "byte 200 is 07, expected 00");
}

}  // namespace
}  // namespace qimbo::server

namespace qimbo::hall {
namespace {

TEST(HallScriptTest, ReadsSendWaitAndAwait) {
  const HallScriptResult r =
      ParseHallScript("# leave the table\nwait 500\nsend 771\nawait 1024\nsend 22 1 2\n");
  // The message after << is evaluated only when the check fails, so the error is read only when
  // there is one.
  ASSERT_FALSE(r.error) << *r.error;
  // The comment line yields no step, which leaves four steps from five lines.
  ASSERT_EQ(r.steps.size(), 4u);
  EXPECT_EQ(r.steps[0].kind, HallStep::Kind::kWait);
  EXPECT_EQ(r.steps[0].ms, 500);
  EXPECT_EQ(r.steps[1].message, 771u);
  EXPECT_EQ(r.steps[2].kind, HallStep::Kind::kAwait);
  EXPECT_EQ(r.steps[2].message, 1024u);
  // The numbers after the message are optional: send 771 has none, while here the first goes to
  // wParam and the second to lParam.
  EXPECT_EQ(r.steps[3].wParam, 1u);
  EXPECT_EQ(r.steps[3].lParam, 2u);
}

TEST(HallScriptTest, MalformedLinesAreNamed) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"send\n", "line 1: send takes"},
      {"wait 10\nsend x\n", "line 2: 'x' is not a number"},
      {"send -1\n", "line 1: '-1' is not a number"},
      {"wait\n", "line 1: wait takes"},
      {"\n\nrestore\n", "line 3: unknown step 'restore'"},
  };
  for (const auto& c : cases) {
    const HallScriptResult r = ParseHallScript(c.text);
    ASSERT_TRUE(r.error) << c.text;
    EXPECT_NE(r.error->find(c.error), std::string::npos) << *r.error;
    // One bad line discards the whole script: the valid wait 10 before send x is not returned
    // either.
    EXPECT_TRUE(r.steps.empty());
  }
}

}  // namespace
}  // namespace qimbo::hall
