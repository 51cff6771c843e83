// Chat at the table: what the player's lines and phrases send, and how the lines, whispers and phrases of
// the table show in the chat log, the ticker and the speech bubbles.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "chat/chat_display.h"
#include "chat/chat_input.h"
#include "chat/phrases.h"
#include "shell/exit_dialogs.h"
#include "shell/input.h"
#include "shell/session.h"
#include "support/param_names.h"
#include "table/seat_bubble.h"
#include "text/gbk.h"
#include "unit/table_fixture.h"

namespace qimbo::testing {
namespace {

// Alice sits at seat 0 (bit 1). Erin (bit 8) is on her left, position 1; dave (bit 4) opposite, position 2;
// carol (bit 2) on her right, position 3. The names the table shows are the profiles' nicknames.
constexpr const char* kAlice = "nick-alice";
constexpr const char* kDave = "nick-dave";

// A chat frame from the client, taken apart so that a test can compare its fields. The four values
// are, in order, the kind (0 a plain line, 1 a phrase of list two, 2 a phrase of list one), the
// seat bit of a whisper's target (0 for everybody), the voice letter and the phrase number counted
// from 1.
struct Sent {
  int seat = 0;
  std::array<int, 4> value{};
  std::vector<std::uint8_t> payload;  // bytes 16..271
  std::string text;                   // the payload decoded as the receivers decode it
};

// Drives the client through the same shell entry points as the real window (text edits, keys,
// clicks), with a fake clock and socket underneath. Results are read back from the scene's
// controls, from the frames that Drain collects, or from the client's own state.
class Chat : public TableFixture {
 protected:
  void SetUp() override {
    Start();
    SeatTable();
    // The ticker starts empty rather than with the server's welcome.
    for (int i = 0; i < 2; ++i) c().scene.ClearLines(c().scene.At("Sysmsg", i));
  }

  scene::Control& Input() { return c().scene.At("Chat"); }
  // Returns the live lines of the log, so a later call sees what has arrived since; Ticker, in
  // contrast, builds a copy.
  const std::vector<std::string>& Log() { return c().scene.At("Text1", -1, "Talk").lines; }
  std::vector<std::string> Ticker() {
    std::vector<std::string> out;
    for (int i = 0; i < 2; ++i) {
      const auto& lines = c().scene.At("Sysmsg", i).lines;
      // A ticker line without an entry reads as an empty string, so the result has two elements
      // whatever has arrived.
      out.push_back(lines.empty() ? "" : lines.front());
    }
    return out;
  }

  // The player types a line (the text box reports it, caret at its end) and presses a key in it.
  void Type(const std::string& text) { shell::OnTextEdited(c(), "Chat", text, text::CharCount(text)); }
  void Press(int key) { shell::OnKey(c(), key, "Chat", -1); }
  void Enter(const std::string& text) {
    Type(text);
    Press(shell::kKeyReturn);
  }

  // The chat frames sent so far (the heartbeat sends one a tick while the clock runs) and still queued.
  std::vector<Sent> Drain() {
    // Frames already handed to the socket are older than those still in the ring, so they are
    // collected first and the result keeps the order of sending. Both places are emptied, which is
    // why a second Drain in a test returns just what was sent since the first.
    std::vector<net::CommandFrame> frames;
    for (const std::vector<std::uint8_t>& block : fake.socket.sent) {
      net::CommandFrame f{};
      // Blocks of any other length are passed over: the copy below fills a fixed array and needs
      // exactly one frame.
      if (block.size() != f.size()) continue;
      std::copy(block.begin(), block.end(), f.begin());
      frames.push_back(f);
    }
    fake.socket.sent.clear();
    auto& ring = c().link.SendRing;
    // Takes a frame only while a whole one is unread; a shorter remainder would not fill f.
    while (ring.Unread() >= net::kFrameSize) {
      net::CommandFrame f;
      ring.TakeFrame(f);
      frames.push_back(f);
    }
    std::vector<Sent> out;
    for (const net::CommandFrame& f : frames) {
      // Byte 3 holds the command, and 19 is chat, the same number Receive puts into its frames.
      // Heartbeats and other commands drop out here, so tests can count chat frames exactly.
      if (f[3] != 19) continue;
      Sent s;
      s.seat = f[6];
      // Each value is two bytes, high byte first, from byte 8 on: bytes 8 and 9 make value[0],
      // bytes 14 and 15 make value[3]. Bytes 0x00 0x61 in the third pair, for example, give 97,
      // the voice letter 'a'.
      for (std::size_t i = 0; i < 4; ++i) s.value[i] = f[8 + 2 * i] << 8 | f[9 + 2 * i];
      s.payload.assign(f.begin() + 16, f.end());
      s.text = net::DecodeChatText(f);
      out.push_back(s);
    }
    return out;
  }

  // A chat frame from the server: the seat bit of the speaker, kind, whisper target, voice letter and number.
  void Receive(int seat, const std::string& text, std::array<int, 4> values = {}) {
    net::CommandFrame f = Frame(19, seat, values);
    const std::vector<std::uint8_t> bytes = text::Utf8ToGbk(text);
    // The text may fill bytes 16 to 215, 200 bytes in all; anything longer is cut without notice.
    // The longest line in these tests, 60 Chinese characters, takes 120 bytes.
    for (std::size_t i = 0; i < bytes.size() && 16 + i < 216; ++i) f[16 + i] = bytes[i];
    Dispatch(f);
  }

  // One tick of the speech bubbles' fade timers.
  void FadeTick(int n = 1) { fake.clock.Advance(static_cast<long long>(table::kFadeTickMs) * n); }

  // Takes the table position (0 to 3), not the seat bit that Receive takes: a line from seat bit 8
  // appears in Bubble(1). The window and its main control share one name, hence the name passed
  // twice.
  scene::Control& Bubble(int p) {
    const std::string name = table::BubbleWindow(p);
    return c().scene.At(name, -1, name);
  }
  std::string BubbleText(int p) {
    const std::string name = table::BubbleWindow(p);
    return c().scene.At("labPhrase", -1, name).text;
  }
};

// --- The word filter ---------------------------------------------------------------------------------------

struct FilterCase {
  // Becomes part of the generated test's name, so it must be unique within the suite and hold only
  // letters, digits and underscores.
  const char* name;
  const char* in;
  const char* out;
};

void PrintTo(const FilterCase& k, std::ostream* os) {
  *os << k.name;
}

class Filter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(Filter, TakesTheWordsOutWithoutAMark) {
  EXPECT_EQ(chat::FilterChat(GetParam().in), GetParam().out);
}

// Only the word itself goes; the blanks and punctuation round it stay. Taking the three words out
// of the second line therefore leaves a comma, two blanks, "and", a blank and the exclamation
// mark.
INSTANTIATE_TEST_SUITE_P(
    Lines, Filter,
    ::testing::Values(
        FilterCase{"WordAtTheStart", "傻逼你好", "你好"},
        FilterCase{"EveryOccurrence", "shit, shit and shit!", ",  and !"},
        // The phrase goes whole; the shorter word inside it taken first would leave "他" behind.
        FilterCase{"LongerPhraseBeforeTheWordInIt", "他妈的快点", "快点"},
        FilterCase{"ShorterWordAlone", "妈的", ""}, FilterCase{"LetterCaseCounts", "Fuck fuck", "Fuck "},
        FilterCase{"CleanLineUnchanged", "碰！ good game", "碰！ good game"},
        FilterCase{"NameOfAPerson", "我是希特勒", "我是"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The chat log's 44 columns ----------------------------------------------------------------------------

struct WrapCase {
  const char* name;
  // A std::string and not a C string, because one case carries a NUL in the middle with more text
  // behind it.
  std::string text;
  std::vector<std::string> lines;
};

void PrintTo(const WrapCase& k, std::ostream* os) {
  *os << k.name;
}

class Wrap : public Chat, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(Wrap, CountsColumnsAndNeverSplitsACharacter) {
  scene::Control& log = c().scene.At("Text1", -1, "Talk");
  // Called directly, without a frame from the server, so the cases test the wrapping alone. The
  // whole list is compared, so the log must still be empty at this point.
  chat::AddWrapped(c(), log, GetParam().text, chat::kLogColumns);
  EXPECT_EQ(log.lines, GetParam().lines);
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A Chinese character counts as two columns and a letter as one; the blank in front of each line
// is not counted. Sixty Chinese characters are 120 columns, split 44 + 44 + 32, which is 22, 22
// and 16 characters. A line ends once it has reached 44 columns, so 43 letters and a Chinese
// character make a line of 45, and the next letter starts a new one.
INSTANTIATE_TEST_SUITE_P(
    Lines, Wrap,
    ::testing::Values(
        WrapCase{"SixtyChineseCharactersMakeThreeLines",
                 Repeat("中", 60),
                 {" " + Repeat("中", 22), " " + Repeat("中", 22), " " + Repeat("中", 16)}},
        WrapCase{"FortyFourLettersFillOneLine", std::string(44, 'a'), {" " + std::string(44, 'a')}},
        WrapCase{
            "TheFortyFifthLetterStartsTheNext", std::string(45, 'a'), {" " + std::string(44, 'a'), " a"}},
        // 43 columns of letters and a Chinese character: the character stays whole on the first line.
        WrapCase{"ChineseCharacterAtTheEdgeStaysWhole",
                 std::string(43, 'a') + "中b",
                 {" " + std::string(43, 'a') + "中", " b"}},
        WrapCase{"TextEndsAtItsFirstNul", std::string("ab\0cd", 5), {" ab"}},
        WrapCase{"EmptyTextAddsNothing", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Sending lines -----------------------------------------------------------------------------------------

TEST_F(Chat, EnterSendsThePlayersLineWithHerName) {
  Enter("hello");
  const std::vector<Sent> sent = Drain();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].seat, 1);
  EXPECT_EQ(sent[0].value, (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(sent[0].text, std::string(kAlice) + "说道： hello");
  // On the wire in code page 936, then zeros.
  const std::vector<std::uint8_t> expected = text::Utf8ToGbk(std::string(kAlice) + "说道： hello");
  // Must hold before the two checks below, which read the payload up to and including the byte
  // just after the text.
  ASSERT_LT(expected.size(), sent[0].payload.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), sent[0].payload.begin()));
  EXPECT_EQ(sent[0].payload[expected.size()], 0);
  EXPECT_EQ(Input().text, "");
}

// Tries both ways of sending, the Enter key and the send button (AnNiu 0).
TEST_F(Chat, EmptyInputSendsNothing) {
  Enter("");
  shell::OnControlClick(c(), "AnNiu", 0);
  EXPECT_TRUE(Drain().empty());
}

// The lines come at 0 ms (sent), 400 ms (refused), 400 ms by the button (sent) and 800 ms (sent).
// The last one passes although the refused line and the button's line are both just 400 ms old, so
// neither of them restarts the wait; it counts from the last line that Enter sent.
TEST_F(Chat, SecondEnterWithinTheRateLimitIsRefusedButTheSendButtonIsNot) {
  Enter("one");
  fake.clock.Advance(400);
  Enter("two");
  EXPECT_EQ(Log().back(), " （发送消息太快！）");
  EXPECT_EQ(Input().text, "") << "the refused line is dropped";
  // The send button in between is not held back.
  Type("three");
  shell::OnControlClick(c(), "AnNiu", 0);
  fake.clock.Advance(400);  // 800 ms after the first line
  Enter("four");
  std::vector<std::string> texts;
  for (const Sent& s : Drain()) texts.push_back(s.text);
  const std::string said = std::string(kAlice) + "说道： ";
  EXPECT_EQ(texts, (std::vector<std::string>{said + "one", said + "three", said + "four"}));
}

TEST_F(Chat, WatchingClientsSendOnlyWithTheButton) {
  c().shell.WatchMode = true;
  Enter("from the rail");
  EXPECT_TRUE(Drain().empty());
  // The line is not typed again: the ignored Enter has left it in the input, and the button sends
  // it from there.
  shell::OnControlClick(c(), "AnNiu", 0);
  EXPECT_EQ(Drain().size(), 1u);
}

TEST_F(Chat, InputHoldsAtMostOneHundredCharacters) {
  Type(std::string(120, 'x'));
  EXPECT_EQ(Input().text, std::string(100, 'x'));
  // Type reported the caret at 120, behind the cut text, so it has to be pulled back to the new
  // end.
  EXPECT_EQ(c().chat.caret, 100u);
}

// The line with the name in front is cut to 100 characters on the wire, at a character's boundary.
struct CutCase {
  const char* name;
  std::string typed;
};

void PrintTo(const CutCase& k, std::ostream* os) {
  *os << k.name;
}

class Cut : public Chat, public ::testing::WithParamInterface<CutCase> {};

// The name and the words after it count towards the hundred. For nick-alice they take 10 + 4 = 14
// characters, so of 100 typed characters 86 arrive.
TEST_P(Cut, LineOnTheWireIsItsFirstHundredCharacters) {
  Enter(GetParam().typed);
  const std::vector<Sent> sent = Drain();
  ASSERT_EQ(sent.size(), 1u);
  const std::string line = std::string(kAlice) + "说道： " + GetParam().typed;
  const std::string first100 = text::FirstChars(line, 100);
  EXPECT_EQ(sent[0].text, first100);
  const std::vector<std::uint8_t> bytes = text::Utf8ToGbk(first100);
  // A character takes at most two bytes in code page 936, so 100 characters fit the 200 bytes of
  // text. The Chinese line comes closest: 17 bytes in front plus 86 × 2 is 189.
  ASSERT_LE(bytes.size(), 200u);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), sent[0].payload.begin()));
  // Nothing after the last whole character: no lone lead byte of a split one.
  for (std::size_t i = bytes.size(); i < 200; ++i) ASSERT_EQ(sent[0].payload[i], 0) << "byte " << 16 + i;
}

INSTANTIATE_TEST_SUITE_P(Lines, Cut,
                         ::testing::Values(CutCase{"OneHundredLetters", std::string(100, 'a')},
                                           CutCase{"ChineseLine", Repeat("麻将", 50)},
                                           CutCase{"MixedLine", Repeat("a中", 50)}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Whispers ----------------------------------------------------------------------------------------------

TEST_F(Chat, AvatarClickPutsTheWhisperPrefixBeforeWhatWasTyped) {
  Type("see you");
  // The index of Tou is the table position, so 2 is dave opposite, although his seat bit is 4.
  shell::OnControlClick(c(), "Tou", 2);
  EXPECT_EQ(Input().text, std::string("你对") + kDave + "说 ：see you");
  EXPECT_EQ(c().chat.caret, text::CharCount(Input().text));
  EXPECT_TRUE(c().chat.chatHasFocus);
  // Another avatar replaces the prefix and keeps the typed text.
  shell::OnControlClick(c(), "Tou", 1);
  EXPECT_EQ(Input().text, "你对nick-erin说 ：see you");
  // The own avatar starts no whisper.
  shell::OnControlClick(c(), "Tou", 0);
  EXPECT_EQ(Input().text, "你对nick-erin说 ：see you");
}

TEST_F(Chat, WhisperGoesToItsSeatWithTheTextAlone) {
  shell::OnControlClick(c(), "Tou", 2);
  // The text box reports its whole content at each edit, so the prefix has to be part of what is
  // typed; without it the line would no longer begin with the whisper's prefix.
  Type(Input().text + "psst");
  Press(shell::kKeyReturn);
  const std::vector<Sent> sent = Drain();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].value[1], 4) << "dave's seat bit";
  // Neither the prefix nor the sender's name travels with a whisper. The receiving client builds
  // the heading from the speaker's seat and the target, as the whisper tests further down show.
  EXPECT_EQ(sent[0].text, "psst");
  // The whisper is over: the next line is for everybody.
  fake.clock.Advance(800);
  Enter("all");
  const std::vector<Sent> next = Drain();
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0].value[1], 0);
  EXPECT_EQ(next[0].text, std::string(kAlice) + "说道： all");
}

// Blanks behind the prefix count as no message, so the Enter key sends no frame.
TEST_F(Chat, BarePrefixIsNotSent) {
  shell::OnControlClick(c(), "Tou", 3);
  Type(Input().text + "  ");
  Press(shell::kKeyReturn);
  EXPECT_TRUE(Drain().empty());
}

TEST_F(Chat, BackspaceInsideThePrefixTakesItAwayWhole) {
  shell::OnControlClick(c(), "Tou", 2);
  // Taken before anything is typed behind the prefix. The caret counts characters, not bytes, and
  // the prefix holds Chinese characters, so its size() would be too large.
  const std::size_t prefixChars = text::CharCount(Input().text);
  Type(Input().text + "hi");
  shell::OnTextEdited(c(), "Chat", Input().text, prefixChars);  // the caret right after the prefix
  Press(shell::kKeyBackspace);
  EXPECT_EQ(Input().text, "hi");
  EXPECT_EQ(c().chat.caret, 2u);
  // Text, prefix and target have to go together: a target left behind would still address the next
  // line to dave alone.
  EXPECT_TRUE(c().chat.WhisperPrefix.empty());
  EXPECT_EQ(c().chat.WhisperTarget, 0);
}

TEST_F(Chat, BackspaceAfterThePrefixIsAnOrdinaryKey) {
  shell::OnControlClick(c(), "Tou", 2);
  Type(Input().text + "hi");
  Press(shell::kKeyBackspace);  // the caret at the end: the text box deletes one letter itself
  // No real text box runs here to delete the letter, so the unchanged text shows that the key
  // handler itself left it alone.
  EXPECT_EQ(Input().text, std::string("你对") + kDave + "说 ：hi");
  EXPECT_FALSE(c().chat.WhisperPrefix.empty());
}

// With the send button in hall mode each phrase is swallowed: it switches RobotMode, empties the
// input and sends no frame. Switching off also sets CountdownReset to 8, while switching on leaves
// it at 0. The Enter key skips this check, so the same text goes out as an ordinary line and
// RobotMode stays as it was.
TEST_F(Chat, HiddenPhrasesSwitchTheRobotOnlyWithTheButtonInHallMode) {
  c().shell.launch.HallMode = 1;
  Type("xqccluecsub");
  shell::OnControlClick(c(), "AnNiu", 0);
  EXPECT_TRUE(c().shell.RobotMode);
  EXPECT_EQ(c().table.CountdownReset, 0);
  EXPECT_EQ(Input().text, "");
  Type("sgmgifnhqde");
  shell::OnControlClick(c(), "AnNiu", 0);
  EXPECT_FALSE(c().shell.RobotMode);
  EXPECT_EQ(c().table.CountdownReset, 8);
  EXPECT_TRUE(Drain().empty());
  // By the Enter key the phrase is just a line.
  Enter("xqccluecsub");
  EXPECT_FALSE(c().shell.RobotMode);
  EXPECT_EQ(Drain().size(), 1u);
}

TEST_F(Chat, HiddenPhrasesAreLinesOutsideHallMode) {
  Type("xqccluecsub");
  shell::OnControlClick(c(), "AnNiu", 0);
  EXPECT_FALSE(c().shell.RobotMode);
  EXPECT_EQ(Drain().size(), 1u);
}

// --- Receiving lines ---------------------------------------------------------------------------------------

TEST_F(Chat, OwnLineComesBackWithYouForTheName) {
  // The player's own line reaches the log when the server sends it back, here with her seat bit as
  // the speaker. Her name at the front is replaced, and only the log's copy gets the leading
  // blank.
  Receive(1, std::string(kAlice) + "说道： hello");
  EXPECT_EQ(Log(), (std::vector<std::string>{" 你说道： hello"}));
  EXPECT_EQ(Ticker()[0], "你说道： hello");
  EXPECT_EQ(c().loop.chatBlinkCount, 0) << "the own line does not blink the chat button";
  EXPECT_TRUE(c().scene.At("Text1", -1, "Talk").showsEnd);
}

TEST_F(Chat, WhisperFromOppositeShowsSenderToYou) {
  // The second value is the target's seat bit: 1 is alice herself, so the log says "to you". In
  // the next test it is 4, dave, with alice as the speaker.
  Receive(4, "psst", {0, 1, 0, 0});
  EXPECT_EQ(Log(), (std::vector<std::string>{std::string(" ") + kDave + "对你说道： psst"}));
  EXPECT_EQ(c().loop.chatBlinkCount, 8);
}

TEST_F(Chat, OwnWhisperToAnotherSeatShowsYouAsSender) {
  Receive(1, "psst", {0, 4, 0, 0});
  EXPECT_EQ(Log(), (std::vector<std::string>{std::string(" 你对") + kDave + "说道： psst"}));
}

TEST_F(Chat, AnotherPlayersLineIsFilteredAndBlinksTheChatButton) {
  Receive(8, "nick-erin说道： 傻逼 gg");
  // Two blanks remain, one from each side of the word taken out.
  EXPECT_EQ(Log(), (std::vector<std::string>{" nick-erin说道：  gg"}));
  EXPECT_EQ(c().loop.chatBlinkCount, 8);
}

// An arriving line takes the first free ticker line; when both are full, the lower one moves up
// and the new one goes below. The 60 characters are cut to 45 here and not wrapped as in the log.
// Each line must hold a single entry, so the old one has to be replaced, not added to.
TEST_F(Chat, TickerShowsTheFirstFortyFiveCharactersAndScrollsUp) {
  Receive(8, "first");
  EXPECT_EQ(Ticker(), (std::vector<std::string>{"first", ""}));
  Receive(8, "second");
  EXPECT_EQ(Ticker(), (std::vector<std::string>{"first", "second"}));
  Receive(8, Repeat("长", 60));
  EXPECT_EQ(Ticker(), (std::vector<std::string>{"second", Repeat("长", 45)}));
  for (int i = 0; i < 2; ++i) EXPECT_EQ(c().scene.At("Sysmsg", i).lines.size(), 1u);
}

TEST_F(Chat, MarkupFromAnotherPlayerArrivesAsLiteralText) {
  const std::string markup = "<b>big</b><img src=x>&amp;";
  // Kind 1 makes the line show in a bubble as well, so one frame checks all three places. The 26
  // characters stay below the log's 44 columns and are not wrapped.
  Receive(8, markup, {1, 0, 'a', 1});
  const std::string line = " " + markup;
  EXPECT_EQ(Log().back(), line);
  EXPECT_EQ(Ticker()[0], markup);
  EXPECT_EQ(BubbleText(1), markup);
}

TEST_F(Chat, LogEmptiesAtTheNextKeystrokeAfterAHundredLines) {
  for (int i = 0; i < 101; ++i) Receive(8, "line " + std::to_string(i));
  // The arriving lines alone do not empty the log; it stays over the hundred until a key is
  // pressed.
  EXPECT_EQ(Log().size(), 101u);
  Press('A');
  EXPECT_TRUE(Log().empty());
}

TEST_F(Chat, ChatButtonAndStripToggleTheLogOverTheTable) {
  const scene::Control& log = c().scene.At("Talk", -1, "Talk");
  shell::OnControlClick(c(), "AnNiu", 1);
  ASSERT_TRUE(log.visible);
  const scene::Control& form = c().scene.At(scene::kMainForm);
  const scene::Control& pic1 = c().scene.At("Pic1");
  // The log is a window of its own, so its place is worked out from the form's position plus that
  // of Pic1 in it: 30% of the picture's width in and 66% of its height down.
  EXPECT_DOUBLE_EQ(log.x, form.x + pic1.x + 0.30 * pic1.w);
  EXPECT_DOUBLE_EQ(log.y, form.y + pic1.y + 0.66 * pic1.h);
  shell::OnControlClick(c(), "Lbchat", -1);
  EXPECT_FALSE(log.visible);
  shell::OnKey(c(), 18, "Pic1", -1);  // Alt, then C on the table
  shell::OnKey(c(), 'C', "Pic1", -1);
  EXPECT_TRUE(log.visible);
  shell::OnWindowClick(c(), "Talk", "Label1", -1);
  EXPECT_FALSE(log.visible);
}

// --- Quick phrases -----------------------------------------------------------------------------------------

class Phrases : public Chat {
 protected:
  // The base has to start the client before gameFolder can be set on it. The process id in the
  // folder's name keeps test processes running side by side from sharing one chat.ini.
  void SetUp() override {
    Chat::SetUp();
    folder_ = std::filesystem::temp_directory_path() / ("qimbo-chat-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    c().gameFolder = folder_.string();
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  void WriteIni(const std::string& utf8) {
    const std::vector<std::uint8_t> bytes = text::Utf8ToGbk(utf8);
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the client reads it. Binary mode keeps the bytes and the \r\n line ends as given.
    std::ofstream(folder_ / "chat.ini", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const std::vector<std::string>& List(int n) {
    return c().scene.At(n == 1 ? "List1" : "List2", -1, "huifu").lines;
  }

  std::filesystem::path folder_;
};

// The second list has four entries but a count of three, so the last must not show. The blanks
// round the second entry of the first list must be trimmed.
constexpr const char* kIni =
    "[Phrase1]\r\nnum=2\r\n1=快点吧\r\n2= 你好 \r\n"
    "[Phrase2]\r\nnum=3\r\n1=和了\r\n2=再来\r\n3=走了\r\n4=not listed\r\n";

TEST_F(Phrases, ListsComeFromTheIniFileByTheirCount) {
  WriteIni(kIni);
  // Opening either tab fills both lists; the tab decides which of them is visible.
  shell::OnControlClick(c(), "imgword2", -1);
  EXPECT_EQ(List(1), (std::vector<std::string>{"快点吧", "你好"}));
  EXPECT_EQ(List(2), (std::vector<std::string>{"和了", "再来", "走了"}));
  EXPECT_TRUE(c().scene.At("huifu", -1, "huifu").visible);
  EXPECT_TRUE(c().scene.At("List2", -1, "huifu").visible);
  EXPECT_FALSE(c().scene.At("List1", -1, "huifu").visible);
  EXPECT_EQ(c().scene.At("List2", -1, "huifu").tip, "双击后发送你想说的话");
}

TEST_F(Phrases, MissingFileOrCountLeavesTheListsEmpty) {
  // A count that is no number is taken as zero, so the entry below it is not listed.
  WriteIni("[Phrase1]\r\nnum=many\r\n1=x\r\n");
  shell::OnControlClick(c(), "imgword1", -1);
  EXPECT_TRUE(List(1).empty());
  EXPECT_TRUE(List(2).empty());
  // A double click on an empty list sends nothing.
  shell::OnWindowDoubleClick(c(), "huifu", "List1", 0);
  EXPECT_TRUE(Drain().empty());
}

TEST_F(Phrases, SecondClickOnTheSameTabClosesTheWindowAndTheLogGoesFirst) {
  WriteIni(kIni);
  shell::OnControlClick(c(), "AnNiu", 1);
  shell::OnControlClick(c(), "imgword1", -1);
  EXPECT_FALSE(c().scene.At("Talk", -1, "Talk").visible);
  shell::OnControlClick(c(), "imgword2", -1);
  EXPECT_TRUE(c().scene.At("huifu", -1, "huifu").visible) << "the other tab switches the list";
  shell::OnControlClick(c(), "imgword2", -1);
  EXPECT_FALSE(c().scene.At("huifu", -1, "huifu").visible);
}

struct PhraseSendCase {
  const char* name;
  int list;
  int line;
  std::array<int, 4> values;
  const char* phrase;
};

void PrintTo(const PhraseSendCase& k, std::ostream* os) {
  *os << k.name;
}

class PhraseSend : public Phrases, public ::testing::WithParamInterface<PhraseSendCase> {};

TEST_P(PhraseSend, DoubleClickSendsTheLineWithItsListAndNumber) {
  const PhraseSendCase& k = GetParam();
  WriteIni(kIni);
  shell::OnControlClick(c(), k.list == 1 ? "imgword1" : "imgword2", -1);
  shell::OnWindowDoubleClick(c(), "huifu", k.list == 1 ? "List1" : "List2", k.line);
  const std::vector<Sent> sent = Drain();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].value, k.values);
  EXPECT_EQ(sent[0].text, std::string(kAlice) + "说道： " + k.phrase);
  EXPECT_FALSE(c().scene.At("huifu", -1, "huifu").visible);
}

INSTANTIATE_TEST_SUITE_P(Lists, PhraseSend,
                         ::testing::Values(PhraseSendCase{"ListOne", 1, 1, {2, 0, 0, 2}, "你好"},
                                           PhraseSendCase{"ListTwo", 2, 2, {1, 0, 'a', 3}, "走了"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The whisper begun by the avatar click also holds for phrases: the target is carol's bit 2, the
// text goes without the sender's name, and sending clears the prefix from the input.
TEST_F(Phrases, PhraseWhilstWhisperingGoesToTheAddresseeAlone) {
  WriteIni(kIni);
  shell::OnControlClick(c(), "Tou", 3);
  shell::OnControlClick(c(), "imgword2", -1);
  shell::OnWindowDoubleClick(c(), "huifu", "List2", 0);
  const std::vector<Sent> sent = Drain();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].value, (std::array<int, 4>{1, 2, 'a', 1}));
  EXPECT_EQ(sent[0].text, "和了");
  EXPECT_EQ(Input().text, "");
}

TEST_F(Phrases, ListOnePhraseShowsTheReceiversOwnEntry) {
  WriteIni(kIni);
  // For kind 2 the bubble takes entry 1 of the receiver's own list and ignores the text in the
  // frame; the log still shows the text as sent.
  Receive(4, "nick-dave说道： whatever he had", {2, 0, 0, 1});
  EXPECT_EQ(BubbleText(2), "快点吧");
  EXPECT_TRUE(fake.sound.voices.empty()) << "list-1 phrases have no recording";
  // A number beyond the list shows no bubble, but the line is logged.
  Receive(8, "nick-erin说道： ?", {2, 0, 0, 9});
  EXPECT_FALSE(c().view.phraseBubbles[1].made);
  EXPECT_EQ(Log().size(), 2u);
}

TEST_F(Phrases, ListTwoPhraseShowsTheTextWithoutTheSpeakersNameAndPlaysTheVoice) {
  Receive(8, "nick-erin说道： 和了", {1, 0, 'a', 1});
  EXPECT_EQ(BubbleText(1), "和了");
  ASSERT_EQ(fake.sound.voices.size(), 1u);
  EXPECT_EQ(fake.sound.voices[0].second, 1);
  // The recording's file name is made of the voice letter and the phrase number: 'a' and 1 give
  // a1.wav.
  EXPECT_NE(fake.sound.voices[0].first.find("a1.wav"), std::string::npos) << fake.sound.voices[0].first;
}

TEST_F(Phrases, VoiceLetterThatIsNoLetterPlaysNothing) {
  Receive(8, "nick-erin说道： 和了", {1, 0, '/', 1});
  EXPECT_EQ(BubbleText(1), "和了");
  EXPECT_TRUE(fake.sound.voices.empty());
}

TEST_F(Phrases, MinimisedTableShowsNoBubbleButLogsTheLine) {
  c().scene.SetMinimized(c().scene.At(scene::kMainForm), true);
  Receive(8, "nick-erin说道： 和了", {1, 0, 'a', 1});
  EXPECT_FALSE(c().view.phraseBubbles[1].made);
  EXPECT_TRUE(fake.sound.voices.empty());
  EXPECT_EQ(Log().size(), 1u);
}

TEST_F(Phrases, TabsHighlightOnceAndTheLocationStripPutsThemBack) {
  // The pointer goes from one tab straight to the other, and both stay lit. A lit picture is the
  // normal one plus 1: 500 becomes 501 and 502 becomes 503. Crossing imgLocation resets both and
  // clears the hover flag, so that a tab can light again.
  shell::OnControlHover(c(), "imgword1", -1);
  shell::OnControlHover(c(), "imgword2", -1);
  EXPECT_EQ(c().scene.At("imgword1").picture, 501);
  EXPECT_EQ(c().scene.At("imgword2").picture, 503);
  shell::OnControlHover(c(), "imgLocation", -1);
  EXPECT_EQ(c().scene.At("imgword1").picture, 500);
  EXPECT_EQ(c().scene.At("imgword2").picture, 502);
  EXPECT_FALSE(c().chat.phraseHover1);
}

// --- Speech bubbles ----------------------------------------------------------------------------------------

TEST_F(Chat, BubbleFadesInStaysAndFadesOutTickByTick) {
  Receive(4, "nick-dave说道： 快", {1, 0, 'a', 1});
  scene::Control& bubble = Bubble(2);
  ASSERT_TRUE(bubble.visible);
  const scene::Control& form = c().scene.At(scene::kMainForm);
  EXPECT_DOUBLE_EQ(bubble.x, form.x + 6150);
  EXPECT_DOUBLE_EQ(bubble.y, form.y + 1050);
  EXPECT_EQ(bubble.text, "speakbox");
  // Fading in adds 8 a tick and reaches 208 at tick 26. The bubble then stands for 250 ticks, up
  // to 276. Fading out starts at 206 and drops by 4 a tick, to 2 at tick 328, so tick 329 is the
  // one that removes it. A change to any of these steps moves all the tick numbers after it.
  for (int tick = 1; tick <= 26; ++tick) {
    FadeTick();
    ASSERT_EQ(bubble.opacity, 8 * tick) << "tick " << tick;
  }
  for (int tick = 27; tick <= 276; ++tick) {
    FadeTick();
    ASSERT_EQ(bubble.opacity, 208) << "tick " << tick;
  }
  for (int tick = 277; tick <= 328; ++tick) {
    FadeTick();
    ASSERT_EQ(bubble.opacity, 210 - 4 * (tick - 276)) << "tick " << tick;
    ASSERT_GE(bubble.y, 0) << "tick " << tick;
  }
  FadeTick();  // tick 329
  // The bubble opposite leaves over the top edge, two of its own heights up; its x is not part of
  // this.
  EXPECT_DOUBLE_EQ(bubble.y, -2 * bubble.h);
  EXPECT_EQ(BubbleText(2), "");
  // Hidden as well: off-screen alone, a sliver of a top-most window would stay over the title band.
  EXPECT_FALSE(bubble.visible);
  // The window waits off-screen and the next phrase uses it again.
  Receive(4, "nick-dave说道： 再来", {1, 0, 'a', 2});
  EXPECT_TRUE(bubble.visible);
  EXPECT_DOUBLE_EQ(bubble.y, form.y + 1050);
  EXPECT_EQ(BubbleText(2), "再来");
}

TEST_F(Chat, LeftSeatsBubblesLeaveToTheLeft) {
  Receive(8, "nick-erin说道： 快", {1, 0, 'a', 1});
  // 26 ticks in, 250 standing, 52 out and the one that moves the window away. The clock is
  // advanced in one call, so each tick due within that span has to run.
  FadeTick(329);
  EXPECT_DOUBLE_EQ(Bubble(1).x, -2 * Bubble(1).w);
}

TEST_F(Chat, BubblesStandBesideEachOfTheFourSeats) {
  const int seats[4] = {1, 8, 4, 2};  // positions 0-3
  const double places[4][2] = {{1500, 8550}, {1050, 3000}, {6150, 1050}, {11400, 3000}};
  const scene::Control& form = c().scene.At(scene::kMainForm);
  // All four lines arrive before the first check, so the bubbles must stand side by side without
  // one replacing another.
  for (int p = 0; p < 4; ++p) Receive(seats[p], "x", {1, 0, 'a', 1});
  for (int p = 0; p < 4; ++p) {
    EXPECT_DOUBLE_EQ(Bubble(p).x, form.x + places[p][0]) << "position " << p;
    EXPECT_DOUBLE_EQ(Bubble(p).y, form.y + places[p][1]) << "position " << p;
    EXPECT_EQ(Bubble(p).picture, table::kPhraseBubblePictures + p);
  }
}

// However the table window goes down (the player through the desktop, the boss key, the hide button, the
// way back to the hall), a bubble on its way does not stay over the desktop.
struct MinimiseCase {
  const char* name;
  // A plain function pointer, so the lambdas that fill it cannot capture anything and get the
  // client as their argument.
  void (*minimise)(Client&);
};
class MinimisedBubbles : public Chat, public ::testing::WithParamInterface<MinimiseCase> {};

TEST_P(MinimisedBubbles, BubbleGoesWithTheTableWindow) {
  Receive(4, "nick-dave说道： 快", {1, 0, 'a', 1});
  // After 30 ticks the bubble has faded in and is standing at full opacity with its timer still
  // running.
  FadeTick(30);
  ASSERT_TRUE(Bubble(2).visible);
  GetParam().minimise(c());
  EXPECT_TRUE(c().scene.At(scene::kMainForm).minimized);
  EXPECT_FALSE(Bubble(2).visible);
  EXPECT_FALSE(c().view.phraseBubbles[2].made);
  // Longer than the 329 ticks of a whole fade, so a timer still running would have reached its end
  // by now.
  FadeTick(400);  // its fade has stopped with it
  EXPECT_FALSE(Bubble(2).visible);
}

const MinimiseCase kMinimiseCases[] = {
    {"ByThePlayer", [](Client& c) { shell::OnMainWindowResized(c, true); }},
    {"ByTheBossKey", [](Client& c) { shell::OnKey(c, shell::kKeyF1, "Pic1", -1); }},
    {"ByTheHideButton", [](Client& c) { shell::HideTable(c); }},
    {"BackToTheHall", [](Client& c) { shell::ReturnToHall(c); }},
};
INSTANTIATE_TEST_SUITE_P(Ways, MinimisedBubbles, ::testing::ValuesIn(kMinimiseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Chat, LeavingTheTableClosesBubblesAndEmptiesLogAndInput) {
  // Gives the reset something to clear in each place: a bubble that has just begun to fade in, a
  // logged line and, below, text that was not sent.
  Receive(4, "nick-dave说道： 快", {1, 0, 'a', 1});
  Type("half a line");
  shell::ResetSession(c());
  EXPECT_FALSE(Bubble(2).visible);
  EXPECT_FALSE(c().view.phraseBubbles[2].made);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(Input().text, "");
  FadeTick(400);  // the closed bubble's timer has gone with it
}

}  // namespace
}  // namespace qimbo::testing
