#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "results/boards.h"
#include "results/hand_record.h"
#include "results/hero_board.h"
#include "results/record_file.h"
#include "shell/input.h"
#include "shell/session.h"
#include "support/param_names.h"
#include "unit/table_fixture.h"

namespace qimbo::testing {
namespace {

using results::kHeroBoard;
using results::kScoreBoard;

int LinesOf(const std::string& text) {
  int n = 0;
  for (const char ch : text) n += ch == '\n';
  return n;
}

// A seated table whose hands end the way the settlement sheet ends them: the score board's columns filled,
// a row on the hero board and the hand written to the record.
class GameRecord : public TableFixture {
 protected:
  void SetUp() override {
    Start();
    SeatTable();
  }

  // An index of -1 addresses a control that is not part of an array, such as the window itself.
  scene::Control& Board(std::string_view name, int index = -1) {
    return c().scene.At(name, index, kScoreBoard);
  }
  scene::Control& Hero(std::string_view name, int index = -1) {
    return c().scene.At(name, index, kHeroBoard);
  }
  // This refers to the live file contents, so a test that compares before and after has to take a
  // copy.
  const std::string& RecordBytes() { return fake.files.files[results::kRecordFileName]; }

  // Fills the score board with lines that name the hand, as the sheet would, and records it.
  void FinishHand(int hand, std::size_t detailLines = 4) {
    // Lists 0 to 3 hold the details of the four seats and 4 to 7 their final line. Text and colour
    // are built from hand and seat, so a load that mixes up either shows at once: hand 2, seat 3
    // has colour 0x203 and a final score of 23.
    scene::Scene& s = c().scene;
    for (int p = 0; p < 4; ++p) {
      scene::Control& detail = Board("State", p);
      s.ClearLines(detail);
      for (std::size_t j = 0; j < detailLines; ++j)
        s.AddLine(detail, "hand " + std::to_string(hand) + " seat " + std::to_string(p) + " line " +
                              std::to_string(j));
      s.SetColor(detail, static_cast<std::uint32_t>(0x100 * hand + p));
      scene::Control& final = Board("State", p + 4);
      s.ClearLines(final);
      s.AddLine(final, "最终分：" + std::to_string(hand * 10 + p) + "金币");
    }
    // The running total lives in the fixture, so hands must be finished in order for the sums to
    // make sense. Hands 1 to 3 bring it to 10 + 20 + 30 = 60.
    total_ += hand * 10;
    results::HeroRow row;
    row.hand = hand;
    for (std::size_t p = 0; p < 4; ++p) {
      // Seat 0 wins and the others share the loss, which for hand 1 is -10 / 3 and gives the hero
      // board a fraction to format.
      row.change[p] = p == 0 ? hand * 10 : -hand * 10 / 3.0;
      row.word[p] = "金币";
      row.gameTotal[p] = p == 0 ? total_ : -total_;
    }
    results::AddHeroRow(c(), row);
    // The save takes its lines from the score board, so it has to come after the lists are filled.
    results::SaveHandRecord(c(), hand);
  }

  // The pointer's click on line `row` of a hero-board list and then its double click, as the board's window
  // passes them on.
  void DoubleClickRow(std::string_view list, int row) {
    // The first click selects the row, and the double click then opens the hand of that row, in
    // the order a real pointer produces them.
    shell::OnWindowClick(c(), kHeroBoard, list, row);
    shell::OnWindowDoubleClick(c(), kHeroBoard, list, row);
  }

  // Scribbles over the score board so that a load shows what it restored.
  void Scribble() {
    scene::Scene& s = c().scene;
    for (int k = 0; k < 8; ++k) {
      s.ClearLines(Board("State", k));
      s.AddLine(Board("State", k), "old");
    }
    for (int p = 0; p < 4; ++p) s.SetText(Board("ID", p), "old");
  }

  double total_ = 0;
};

TEST_F(GameRecord, ThreeHandsReadBackAndTheSecondRowShowsHandTwo) {
  for (int hand = 1; hand <= 3; ++hand) FinishHand(hand);
  const results::RecordRead read = results::ReadRecordFile(RecordBytes());
  ASSERT_TRUE(read.problem.empty()) << read.problem;
  ASSERT_EQ(read.hands.size(), 3u);
  EXPECT_EQ(read.hands.begin()->first, 1);
  EXPECT_EQ(read.hands.rbegin()->first, 3);
  // The save goes through this temporary file, which must not be left behind.
  EXPECT_FALSE(fake.files.Has("info.qx.new"));

  Scribble();
  // Rows count from 0, so row 1 is hand 2.
  DoubleClickRow("Num", 1);
  const scene::Control& window = Board(kScoreBoard);
  EXPECT_TRUE(window.visible);
  // Centred over the table.
  const scene::Control& form = c().scene.At(scene::kMainForm);
  const scene::Control& table = c().scene.At("Pic1");
  EXPECT_DOUBLE_EQ(window.x, form.x + table.x + (table.w - window.w) / 2);
  EXPECT_DOUBLE_EQ(window.y, form.y + table.y + (table.h - window.h) / 2);
  for (int p = 0; p < 4; ++p) {
    const scene::Control& detail = Board("State", p);
    ASSERT_EQ(detail.lines.size(), 4u) << p;
    EXPECT_EQ(detail.lines[3], "hand 2 seat " + std::to_string(p) + " line 3");
    EXPECT_EQ(detail.color, static_cast<std::uint32_t>(0x200 + p));
    EXPECT_EQ(Board("State", p + 4).lines,
              std::vector<std::string>{"最终分：" + std::to_string(20 + p) + "金币"});
    EXPECT_EQ(Board("ID", p).text, c().game.heroNames[static_cast<std::size_t>(p)]);
    EXPECT_EQ(Board("Tou", p).picture,
              c().pictures
                  .AvatarPictures[static_cast<std::size_t>(c().game.avatarOf[static_cast<std::size_t>(p)])]);
  }
  // A click on a row selects the same row in all five lists.
  EXPECT_EQ(Hero("Num").listIndex, 1);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(Hero("Grade", p).listIndex, 1);

  // A row of a player's column works the same: the first row is hand 1.
  DoubleClickRow("Grade", 0);
  EXPECT_EQ(Board("State", 3).lines[0], "hand 1 seat 3 line 0");
  EXPECT_EQ(Hero("Num").listIndex, 0);
}

// Three lines were recorded. The list that now holds five must shrink and the emptied one must
// grow, so a load cannot just overwrite the lines it finds.
TEST_F(GameRecord, LoadedListsTakeExactlyTheRecordedLength) {
  FinishHand(1, 3);
  scene::Scene& s = c().scene;
  s.ClearLines(Board("State", 0));
  for (int j = 0; j < 5; ++j) s.AddLine(Board("State", 0), "five");
  s.ClearLines(Board("State", 1));
  results::LoadHandRecord(c(), 1);
  EXPECT_EQ(Board("State", 0).lines.size(), 3u);
  EXPECT_EQ(Board("State", 1).lines.size(), 3u);
  EXPECT_EQ(Board("State", 1).lines[2], "hand 1 seat 1 line 2");
}

TEST_F(GameRecord, BlankLinesComeBackAsOneBlankAndHandsNotRecordedChangeNothing) {
  scene::Scene& s = c().scene;
  FinishHand(1, 2);
  // The board is changed after FinishHand has saved, so the hand is saved again, which replaces
  // its first record under the same number.
  s.SetLine(Board("State", 0), 0, "");
  s.SetLine(Board("State", 0), 1, "   房间底金:  100");
  results::SaveHandRecord(c(), 1);
  Scribble();
  results::LoadHandRecord(c(), 1);
  // The INI reader trims a value's blanks; an empty line shows as one blank.
  EXPECT_EQ(Board("State", 0).lines, (std::vector<std::string>{" ", "房间底金:  100"}));

  Scribble();
  // Hand 0 does not exist and hand 7 was not saved; the board must keep its text instead of being
  // cleared.
  results::LoadHandRecord(c(), 0);
  results::LoadHandRecord(c(), 7);
  EXPECT_EQ(Board("State", 0).lines, std::vector<std::string>{"old"});
  EXPECT_EQ(Board("ID", 0).text, "old");
}

// A line break inside a value would start a new line in the file and make the whole record
// unreadable. Breaks and control characters therefore have to go before writing, and overlong text
// is cut to the field. The silent reload proves that the file just written passes the reader's own
// checks.
TEST_F(GameRecord, NamesAndLinesOfAnyTextStayOneLineWithinTheirField) {
  c().game.heroNames[1] = "carol\nwith a break\r\x01";
  FinishHand(1);
  c().scene.SetLine(Board("State", 2), 0, std::string(3000, 'x'));
  c().scene.SetLine(Board("State", 2), 1,
                    std::string(700, 'x') + std::string(600, '\xe4') /* broken UTF-8 */);
  c().scene.SetLine(Board("State", 2), 2,
                    std::string(600, 'y') +
                        "雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀"
                        "雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀"
                        "雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀"
                        "雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀"
                        "雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀"
                        "雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀"
                        "雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀"
                        "雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀雀");
  ::testing::internal::CaptureStderr();
  results::SaveHandRecord(c(), 1);
  Scribble();
  results::LoadHandRecord(c(), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(Board("ID", 1).text, "carol with a break");
  const std::vector<std::string>& lines = Board("State", 2).lines;
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], std::string(results::kRecordValueBytes, 'x'));
  // The bound allows for decoding, where one stored byte may become up to three bytes of UTF-8.
  EXPECT_LE(lines[1].size(), 3 * results::kRecordValueBytes);
  // A two-byte character that does not fit whole is left out rather than cut in half.
  EXPECT_EQ(
      lines[2], std::string(600, 'y') + [] {
        std::string s;
        for (int i = 0; i < 211; ++i) s += "雀";
        return s;
      }());
}

// The contents are a std::string because some cases hold zero bytes, which a plain C string would
// cut short.
struct Damage {
  const char* name;
  std::string bytes;
};
void PrintTo(const Damage& d, std::ostream* os) {
  *os << d.name;
}

// The smallest complete hand: four names, avatars and colours, and eight lists of one line. Damage
// cases start from it and break one thing, so the refusal can be put down to that one change.
std::string ValidHand(int hand) {
  std::string s = "[juNum:" + std::to_string(hand) + "]\n";
  for (int i = 0; i < 4; ++i) {
    s += results::NameKey(i) + "=p" + std::to_string(i) + "\n";
    s += results::AvatarKey(i) + "=3\n";
    s += results::ColorKey(i) + "=0\n";
  }
  for (int k = 0; k < 8; ++k) {
    s += results::CountKey(k) + "=1\n";
    s += results::LineKey(k, 0) + "=line\n";
  }
  return s;
}

// A whole hand with one key's value replaced.
std::string Changed(const std::string& key, const std::string& value) {
  std::string s = ValidHand(1);
  // Searching with the line break in front finds the key at the start of a line and not inside
  // another one; adding 1 steps past the break. The key must be present in ValidHand, because a
  // failed search would wrap to 0 and replace the section line.
  const std::size_t at = s.find("\n" + key + "=") + 1;
  const std::size_t end = s.find('\n', at);
  s.replace(at, end - at, key + "=" + value);
  return s;
}

// A hand read from a cut file: every key of a whole hand but the one the cut took.
void RecordSectionWithout(const results::RecordSection& keys, const std::string& lost) {
  results::RecordSection expected = results::ReadRecordFile(ValidHand(2)).hands.at(2);
  expected.erase(lost);
  EXPECT_EQ(keys, expected);
}

// Hand 1 damaged in one place, hand 2 whole after it.
class DamagedRecord : public GameRecord, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedRecord, PassesOverTheDamageAndKeepsTheOtherHands) {
  fake.files.files[results::kRecordFileName] = GetParam().bytes + "\n" + ValidHand(2);
  Scribble();
  ::testing::internal::CaptureStderr();
  results::LoadHandRecord(c(), 2);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(LinesOf(err), 1) << err;
  EXPECT_NE(err.find("info.qx is damaged"), std::string::npos) << err;
  for (int k = 0; k < 8; ++k) EXPECT_EQ(Board("State", k).lines, std::vector<std::string>{"line"}) << k;
  EXPECT_EQ(Board("ID", 3).text, "p3");

  // The next hand's save keeps every hand that could be read, and mends the file.
  ::testing::internal::CaptureStderr();
  FinishHand(3);
  ::testing::internal::GetCapturedStderr();
  const results::RecordRead read = results::ReadRecordFile(RecordBytes());
  EXPECT_TRUE(read.problem.empty()) << read.problem;
  EXPECT_EQ(read.hands.count(2), 1u);
  EXPECT_EQ(read.hands.count(3), 1u);
  EXPECT_EQ(read.hands.at(2), results::ReadRecordFile(ValidHand(2)).hands.at(2));
}

// The start of a program file: no text at all, zero bytes inside.
constexpr char kGarbage[] =
    "\x7f"
    "ELF\x02\x01\x01\0\0\0garbage\n";

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedRecord,
    ::testing::Values(Damage{"garbage", std::string(kGarbage, sizeof kGarbage - 1)},
                      Damage{"text that is no ini file", "hello world\n"},
                      Damage{"huge count", Changed(results::CountKey(0), "999999999999")},
                      Damage{"count above the most lines",
                             Changed(results::CountKey(0), std::to_string(results::kRecordMostLines + 1))},
                      Damage{"negative count", Changed(results::CountKey(0), "-3")},
                      Damage{"count with a leading zero", Changed(results::CountKey(0), "01")},
                      Damage{"colour past 24 bits", Changed(results::ColorKey(2), "16777216")},
                      Damage{"avatar that is no number", Changed(results::AvatarKey(1), "x")},
                      Damage{"line past its list", ValidHand(1) + results::LineKey(0, 1) + "=one too many\n"},
                      Damage{"line past its field",
                             ValidHand(1) + results::LineKey(1, 0) + "=" + std::string(1024, 'x') + "\n"},
                      Damage{"list past the eight", ValidHand(1) + "count( 8 )=0\n"},
                      Damage{"key before any hand", "name( 0 )=x\n" + ValidHand(1)},
                      Damage{"section that is no hand", ValidHand(1) + "[players]\nname( 0 )=x\n"},
                      Damage{"broken section header", "[juNum:1\n" + ValidHand(1).substr(10)},
                      Damage{"hand zero", "[juNum:0]\n"}, Damage{"hand twice", ValidHand(1) + ValidHand(1)},
                      Damage{"key twice", ValidHand(1) + "name( 0 )=again\n"},
                      Damage{"null bytes", ValidHand(1) + std::string("name( 9 )=\0\n", 12)}),
    [](const ::testing::TestParamInfo<Damage>& info) { return NameOf(info.param.name); });

// A write cut short leaves its last line without its line break: that line is passed over, the hands before
// it stay whole.
TEST_F(GameRecord, ACutLastLineCostsOnlyThatLine) {
  const std::string whole = ValidHand(1) + "\n" + ValidHand(2);
  for (const std::size_t cut : {std::size_t{5}, std::size_t{1}}) {
    SCOPED_TRACE(cut);
    const results::RecordRead read = results::ReadRecordFile(whole.substr(0, whole.size() - cut));
    EXPECT_FALSE(read.problem.empty());
    EXPECT_EQ(read.hands.at(1), results::ReadRecordFile(ValidHand(1)).hands.at(1));
    RecordSectionWithout(read.hands.at(2), results::LineKey(7, 0));
  }
}

// A hand missing keys loads what it has: the lists up to the first one without its count.
TEST_F(GameRecord, AHandMissingKeysLoadsWhatItHas) {
  std::string hand = ValidHand(1);
  const std::string count3 = results::CountKey(3) + "=1\n";
  hand.erase(hand.find(count3), count3.size());
  const std::string name1 = results::NameKey(1) + "=p1\n";
  hand.erase(hand.find(name1), name1.size());
  fake.files.files[results::kRecordFileName] = hand;
  Scribble();
  ::testing::internal::CaptureStderr();
  results::LoadHandRecord(c(), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "missing keys are no damage";
  EXPECT_EQ(Board("ID", 0).text, "p0");
  EXPECT_EQ(Board("ID", 1).text, "");
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Board("State", k).lines, std::vector<std::string>{"line"}) << k;
  for (int k = 3; k < 8; ++k) EXPECT_EQ(Board("State", k).lines, std::vector<std::string>{"old"}) << k;
}

// The accepted side of the limits: avatar -1 and colour 16777215 are valid, blank lines and a
// carriage return between hands do no harm, and hand numbers may have gaps.
TEST(RecordFile, WholeFilesReadBack) {
  EXPECT_EQ(results::ReadRecordFile(Changed(results::AvatarKey(1), "-1")).problem, "");
  EXPECT_EQ(results::ReadRecordFile(Changed(results::ColorKey(0), "16777215")).problem, "");
  EXPECT_EQ(results::ReadRecordFile(ValidHand(1) + "\r\n\n" + ValidHand(4)).problem, "");
  EXPECT_EQ(results::ReadRecordFile("").hands.size(), 0u);
}

// Before the first hand is saved there is no file, which is a normal state and unlike damage must
// not be reported.
TEST_F(GameRecord, MissingFileIsNoRecordAndSaysNothing) {
  ::testing::internal::CaptureStderr();
  Scribble();
  results::LoadHandRecord(c(), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(Board("ID", 0).text, "old");
}

struct WriteFault {
  const char* name;
  long long writeLimit;
  bool syncFails, renameFails;
};
void PrintTo(const WriteFault& f, std::ostream* os) {
  *os << f.name;
}

class FailedWrite : public GameRecord, public ::testing::WithParamInterface<WriteFault> {};

// The limits and failures are set after two good saves, so there is something to lose. Whichever
// step fails, the old bytes must be unchanged and the temporary file gone, which holds because the
// real name is replaced by the last step, the rename.
TEST_P(FailedWrite, LeavesTheHandsSavedBeforeIt) {
  FinishHand(1);
  FinishHand(2);
  const std::string before = RecordBytes();
  fake.files.writeLimit = GetParam().writeLimit;
  fake.files.syncFails = GetParam().syncFails;
  fake.files.renameFails = GetParam().renameFails;
  ::testing::internal::CaptureStderr();
  FinishHand(3);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(LinesOf(err), 1) << err;
  EXPECT_NE(err.find("hand 3 could not be saved"), std::string::npos) << err;
  EXPECT_EQ(RecordBytes(), before);
  EXPECT_FALSE(fake.files.Has("info.qx.new"));

  // The disk has room again: the next hand is saved with all before it.
  fake.files.writeLimit = -1;
  fake.files.syncFails = fake.files.renameFails = false;
  FinishHand(4);
  const results::RecordRead read = results::ReadRecordFile(RecordBytes());
  // Hands 1, 2 and 4 are there. Hand 3 stays lost, because a save adds its hand to what the file
  // holds and does not retry earlier ones.
  EXPECT_EQ(read.hands.size(), 3u);
  EXPECT_EQ(read.hands.count(3), 0u);
}

// A write limit of 100 stops the write after part of the file, 0 stops it at the first byte, and
// -1 means no limit. GoogleTest wants names of letters, digits and underscores, so the readable
// names pass through NameOf.
INSTANTIATE_TEST_SUITE_P(Faults, FailedWrite,
                         ::testing::Values(WriteFault{"disk full mid write", 100, false, false},
                                           WriteFault{"disk full at once", 0, false, false},
                                           WriteFault{"sync fails", -1, true, false},
                                           WriteFault{"rename fails", -1, false, true}),
                         [](const ::testing::TestParamInfo<WriteFault>& info) {
                           return NameOf(info.param.name);
                         });

TEST_F(GameRecord, HeroBoardListsEveryHandWithRunningTotals) {
  for (int hand = 1; hand <= 3; ++hand) FinishHand(hand);
  EXPECT_EQ(Hero("Num").lines, (std::vector<std::string>{"1           ", "2           ", "3           "}));
  // The number is padded to nine characters so that the words line up: "-3.33333" has eight and
  // gets one blank, "10" gets seven.
  EXPECT_EQ(Hero("Grade", 0).lines,
            (std::vector<std::string>{"10       金币", "20       金币", "30       金币"}));
  EXPECT_EQ(Hero("Grade", 1).lines[0], "-3.33333 金币");
  EXPECT_EQ(Hero("Grade", 1).lines[2], "-10      金币");
  EXPECT_EQ(Hero("sumScore", 0).text, "60金币");
  EXPECT_EQ(Hero("sumScore", 3).text, "-60金币");
  EXPECT_EQ(Hero("ID", 2).text, "nick-dave");
  EXPECT_GE(Hero("Tou", 2).picture, 0);

  // The history button opens it centred, scrolled to the last hand, with the score board out of the way.
  c().scene.SetVisible(Board(kScoreBoard), true);
  shell::OnControlClick(c(), "AnNiu", 6);
  EXPECT_TRUE(Hero(kHeroBoard).visible);
  EXPECT_FALSE(Board(kScoreBoard).visible);
  // Rows count from 0, so the third and last hand is row 2.
  for (int p = 0; p < 4; ++p) EXPECT_EQ(Hero("Grade", p).scrollRow, 2);
  // Its close picture hides it; so does the button a second time.
  shell::OnWindowClick(c(), kHeroBoard, "Image1", -1);
  EXPECT_FALSE(Hero(kHeroBoard).visible);
  // The first click opens the board again and the second closes it, which shows that closing by
  // the picture left the button's toggle in step.
  shell::OnControlClick(c(), "AnNiu", 6);
  shell::OnControlClick(c(), "AnNiu", 6);
  EXPECT_FALSE(Hero(kHeroBoard).visible);
}

// Hand 3 is running and has no record, so button 5 must fall back to hand 2. Opening the score
// board also hides the hero board, which button 6 had just opened, and a second click closes it.
TEST_F(GameRecord, RecordButtonShowsTheLastFinishedHand) {
  FinishHand(1);
  FinishHand(2);
  c().game.HandNumber = 3;
  c().game.HandInProgress = true;  // hand 3 is being played: its sheet is not there yet
  Scribble();
  shell::OnControlClick(c(), "AnNiu", 6);
  shell::OnControlClick(c(), "AnNiu", 5);
  EXPECT_TRUE(Board(kScoreBoard).visible);
  EXPECT_FALSE(Hero(kHeroBoard).visible);
  EXPECT_EQ(Board("State", 0).lines[0], "hand 2 seat 0 line 0");
  shell::OnControlClick(c(), "AnNiu", 5);
  EXPECT_FALSE(Board(kScoreBoard).visible);

  // A locked button ignores the click.
  c().view.ButtonLocked[5] = -1;
  shell::OnControlClick(c(), "AnNiu", 5);
  EXPECT_FALSE(Board(kScoreBoard).visible);
}

// Hand numbers start again at 1 with a new table, so a record left over from the last one would
// offer its hands under the same numbers. Resetting the session therefore removes the file, hides
// and empties both boards and sets the hand number back to 0.
TEST_F(GameRecord, LeavingTheTableDeletesTheRecordAndEmptiesTheBoards) {
  FinishHand(1);
  FinishHand(2);
  shell::OnControlClick(c(), "AnNiu", 6);
  shell::ResetSession(c());
  EXPECT_FALSE(fake.files.Has(results::kRecordFileName));
  EXPECT_FALSE(Hero(kHeroBoard).visible);
  EXPECT_TRUE(Hero("Num").lines.empty());
  EXPECT_TRUE(Hero("Grade", 0).lines.empty());
  EXPECT_EQ(Hero("sumScore", 0).text, "");
  EXPECT_TRUE(Board("State", 0).lines.empty());
  EXPECT_EQ(c().game.HandNumber, 0);

  // The next table's first hand is hand 1 again, alone in a new record.
  FinishHand(1);
  const results::RecordRead read = results::ReadRecordFile(RecordBytes());
  ASSERT_EQ(read.hands.size(), 1u);
  EXPECT_EQ(read.hands.begin()->first, 1);
  EXPECT_EQ(Hero("Num").lines.size(), 1u);
}

}  // namespace
}  // namespace qimbo::testing
