/*
 * Checks the INI class against real bytes on disk and, in the table at the end, IniValue against
 * text held in memory. The fixture points classIniFile at a path in a private folder. A test seeds
 * that file with Put or leaves it absent, edits it through the class, and then compares Bytes with
 * an exact string, so that a moved line, a changed line break or another encoding shows up. Strays
 * tells whether an edit left anything beside the INI file.
 */
#include "sound/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace qimbo::sound {
namespace {

namespace fs = std::filesystem;

// A folder of its own for each test, removed afterwards.
class IniFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep test processes that run side by side out of each
    // other's folders.
    folder_ = fs::temp_directory_path() / ("qimbo-ini-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that died before TearDown may have left a folder of the same name.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // Sets the path and creates no file: it appears with Put or the first successful write, which
    // the missing-file test relies on.
    ini_.INIFileName = (folder_ / "test.ini").string();
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The temporary stream is destroyed at the end of the statement, so the bytes are flushed and
  // the file closed before the class opens it.
  void Put(const std::string& bytes) { std::ofstream(ini_.INIFileName, std::ios::binary) << bytes; }
  // Raw bytes, with no conversion. A file that cannot be opened gives an empty string, so test for
  // existence separately where the difference matters.
  std::string Bytes() const {
    std::ifstream in(ini_.INIFileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Files in the folder besides the INI file itself: a write must leave no half-made file behind.
  int Strays() const {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(folder_)) n += entry.path().filename() != "test.ini";
    return n;
  }

  fs::path folder_;
  classIniFile ini_;
};

TEST_F(IniFile, WrittenKeysReadBackAndChineseIsStoredInCodePage936) {
  ASSERT_TRUE(ini_.WriteIniKey("Phrase2", "num", "2"));
  ASSERT_TRUE(ini_.WriteIniKey("Phrase2", "1", "快点吧"));
  ASSERT_TRUE(ini_.WriteIniKey("Phrase1", "1", "你好"));
  // This replaces the value in place, and the line takes the spelling of the latest write: num=2
  // becomes NUM=3, while the header stays [Phrase2].
  ASSERT_TRUE(ini_.WriteIniKey("phrase2", "NUM", "3"));  // names match without regard to case

  EXPECT_EQ(ini_.GetIniKey("Phrase2", "num"), "3");
  EXPECT_EQ(ini_.GetIniKey("PHRASE2", "1"), "快点吧");
  EXPECT_EQ(ini_.GetIniKey("Phrase1", "1"), "你好");
  // Sections stand in the order of their first write. Each Chinese character takes two bytes here,
  // so the three of 快点吧 make six.
  EXPECT_EQ(Bytes(), "[Phrase2]\nNUM=3\n1=\xBF\xEC\xB5\xE3\xB0\xC9\n[Phrase1]\n1=\xC4\xE3\xBA\xC3\n");
  EXPECT_EQ(Strays(), 0);

  ASSERT_TRUE(ini_.DelIniKey("Phrase2", "1"));
  EXPECT_EQ(ini_.GetIniKey("Phrase2", "1"), "");
  EXPECT_EQ(ini_.GetIniKey("Phrase2", "num"), "3");
  ASSERT_TRUE(ini_.DelIniSec("Phrase2"));
  EXPECT_EQ(ini_.GetIniKey("Phrase2", "num"), "");
  EXPECT_EQ(Bytes(), "[Phrase1]\n1=\xC4\xE3\xBA\xC3\n");
  EXPECT_EQ(Strays(), 0);
}

TEST_F(IniFile, AMissingFileReadsEmptyAndDeletingFromItMakesNone) {
  EXPECT_EQ(ini_.GetIniKey("Phrase1", "num"), "");
  // Deleting what is not there counts as success, but must not create an empty file on the way.
  EXPECT_TRUE(ini_.DelIniKey("Phrase1", "num"));
  EXPECT_TRUE(ini_.DelIniSec("Phrase1"));
  EXPECT_FALSE(fs::exists(ini_.INIFileName));
}

// A FIFO or a folder in the file's place is no INI file: it reads empty at once (a FIFO opened for reading
// the ordinary way would wait for a writer for ever), and an edit leaves it alone.
TEST_F(IniFile, WhatIsNoRegularFileReadsEmptyAtOnceAndIsNotEdited) {
  for (const char* kind : {"fifo", "folder"}) {
    SCOPED_TRACE(kind);
    // Clears the FIFO of the first pass, whose name the folder of the second pass needs.
    fs::remove_all(ini_.INIFileName);
    if (std::string(kind) == "fifo") {
      ASSERT_EQ(::mkfifo(ini_.INIFileName.c_str(), 0600), 0);
    } else {
      fs::create_directory(ini_.INIFileName);
    }
    EXPECT_EQ(ini_.GetIniKey("Phrase1", "num"), "");
    EXPECT_FALSE(ini_.WriteIniKey("Phrase1", "num", "1"));
    // An edit that put a new file in place of the old one would turn the FIFO into a regular file,
    // which this catches.
    EXPECT_EQ(fs::is_fifo(ini_.INIFileName), std::string(kind) == "fifo");
  }
}

TEST_F(IniFile, AWriteThatCannotBeMadeLeavesNothingBehind) {
  ini_.INIFileName = (folder_ / "no-such-folder" / "test.ini").string();
  EXPECT_FALSE(ini_.WriteIniKey("Sound", "SoundOn", "0"));
  EXPECT_FALSE(fs::exists(folder_ / "no-such-folder"));
}

TEST_F(IniFile, EditsKeepTheFilesOwnLinesAndLineBreaks) {
  // A comment, a damaged header and a line without "=" in a Windows-made file.
  const std::string before =
      "; phrases\r\n[Phrase1\r\n[Phrase1]\r\nnum = 1\r\ngarbage\r\n1=hi\r\n\r\n[Other]\r\nx=1\r\n";
  Put(before);
  // The new key goes after the last key of its section and before the blank line, with the file's
  // own \r\n. The unclosed "[Phrase1" above is not taken for the section.
  ASSERT_TRUE(ini_.WriteIniKey("Phrase1", "2", "bye"));
  EXPECT_EQ(
      Bytes(),
      "; phrases\r\n[Phrase1\r\n[Phrase1]\r\nnum = 1\r\ngarbage\r\n1=hi\r\n2=bye\r\n\r\n[Other]\r\nx=1\r\n");
  ASSERT_TRUE(ini_.WriteIniKey("Phrase1", "num", "2"));
  EXPECT_EQ(ini_.GetIniKey("Phrase1", "num"), "2");
  EXPECT_EQ(ini_.GetIniKey("Other", "x"), "1");
  // The same value again changes nothing at all.
  const std::string now = Bytes();
  ASSERT_TRUE(ini_.WriteIniKey("Phrase1", "num", "2"));
  EXPECT_EQ(Bytes(), now);
}

TEST_F(IniFile, ALineBreakInAValueCannotAddKeys) {
  // The value is cut at its first line break, so "1" is stored and the rest never becomes lines of
  // the file.
  ASSERT_TRUE(ini_.WriteIniKey("Sound", "Background", "1\n[Evil]\nx=1"));
  EXPECT_EQ(ini_.GetIniKey("Sound", "Background"), "1");
  EXPECT_EQ(ini_.GetIniKey("Evil", "x"), "");
}

TEST_F(IniFile, BytesThatAreNotCodePage936SurviveAnEditOfAnotherLine) {
  // A stray lead byte and a trail byte that is "]" in ASCII, as an old editor might leave them.
  const std::string odd = "[A]\nname=\x81\x5D\xFF\n";
  Put(odd);
  // The damaged line must be copied byte for byte; decoding and encoding it again could change it.
  ASSERT_TRUE(ini_.WriteIniKey("A", "other", "1"));
  EXPECT_EQ(Bytes(), odd + "other=1\n");
}

// Reading: what each kind of line gives.
struct ReadCase {
  const char* name;
  // A std::string because one case holds a NUL byte. That case passes its length, 11, since a
  // plain literal would end at the NUL; the count also leaves out the final line break.
  std::string file;
  const char* section;
  const char* key;
  std::string value;
};

class IniRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, FindsTheValueTheOldReaderFound) {
  const ReadCase& c = GetParam();
  EXPECT_EQ(IniValue(c.file, c.section, c.key), c.value);
}

// The two unclosed headers belong together: such a line opens no section, yet it ends the one
// before, so k=1 below it belongs to none.
INSTANTIATE_TEST_SUITE_P(
    Lines, IniRead,
    ::testing::Values(ReadCase{"BlanksAroundNamesAndValue", "[ S ]\n  k  =  v w  \n", "S", "k", "v w"},
                      ReadCase{"FirstOfEqualKeysWins", "[S]\nk=1\nk=2\n", "S", "k", "1"},
                      ReadCase{"KeyOfAnotherSection", "[T]\nk=1\n[S]\nj=2\n", "S", "k", ""},
                      ReadCase{"UnclosedHeaderOpensNoSection", "[S\nk=1\n", "S", "k", ""},
                      ReadCase{"UnclosedHeaderEndsTheSectionBefore", "[S]\n[T\nk=1\n", "S", "k", ""},
                      ReadCase{"LineWithoutEqualsIsSkipped", "[S]\nk\nk=2\n", "S", "k", "2"},
                      ReadCase{"CommentIsNoKey", "[S]\n;k=1\n", "S", "k", ""},
                      ReadCase{"ValueCutAtNul", std::string("[S]\nk=ab\0cd\n", 11), "S", "k", "ab"},
                      ReadCase{"EmptyValue", "[S]\nk=\n", "S", "k", ""},
                      ReadCase{"LongValueFitsTheOldBuffer", "[S]\nk=" + std::string(1500, 'x') + "\n", "S",
                               "k", std::string(1023, 'x')},
                      ReadCase{"LongChineseValueIsNeverCutInsideACharacter",
                               "[S]\nk=x" +
                                   [] {
                                     std::string s;
                                     for (int i = 0; i < 600; ++i) s += "中";
                                     return s;
                                   }() +
                                   "\n",
                               "S", "k",
                               "x" +
                                   [] {
                                     std::string s;
                                     // The limit counts two bytes for a Chinese character: 1 for
                                     // the x and 511 * 2 = 1022 make 1023, the same limit as in
                                     // the case before. In UTF-8 the same text is 1 + 511 * 3 =
                                     // 1534 bytes.
                                     for (int i = 0; i < 511; ++i) s += "中";
                                     return s;
                                   }()}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qimbo::sound
