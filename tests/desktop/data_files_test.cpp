// The data folder on the local disk: the game record is replaced in one step, and a full disk in the middle
// of the write leaves the old record whole.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <vector>

#include "desktop/data_files.h"

namespace qimbo::desktop::testing {
namespace {

class LocalDataFilesTest : public ::testing::Test {
 protected:
  QString Path(const char* name) const { return QDir(dir_.path()).filePath(QString::fromLatin1(name)); }
  QByteArray Contents(const char* name) const {
    QFile f(Path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QTemporaryDir dir_;
  LocalDataFiles files_{dir_.path().toStdString()};
};

TEST_F(LocalDataFilesTest, ReplacesReadsAndRemoves) {
  EXPECT_FALSE(files_.Read("info.qx").has_value());
  ASSERT_TRUE(platform::ReplaceFile(files_, "info.qx", "first\n"));
  ASSERT_TRUE(platform::ReplaceFile(files_, "info.qx", std::string("second\0\n", 8)));
  EXPECT_EQ(files_.Read("info.qx"), std::string("second\0\n", 8));
  EXPECT_FALSE(QFile::exists(Path("info.qx.new")));
  EXPECT_EQ(QFile(Path("info.qx")).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0)
      << "the record is the player's own";
  EXPECT_TRUE(files_.Remove("info.qx"));
  EXPECT_FALSE(QFile::exists(Path("info.qx")));
  EXPECT_TRUE(files_.Remove("info.qx")) << "nothing to remove is no failure";
}

TEST_F(LocalDataFilesTest, AFolderIsMadePrivateOnceAndListsItsFiles) {
  EXPECT_TRUE(files_.List("games").empty()) << "no folder, no files";
  ASSERT_TRUE(files_.MakeFolder("games"));
  EXPECT_TRUE(files_.MakeFolder("games")) << "a folder already there is had";
  EXPECT_EQ(QFile(Path("games")).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
  for (const char* name : {"games/b.qrec", "games/a.qrec"}) {
    auto w = files_.Create(name);
    ASSERT_TRUE(w && w->Write("x") && w->Close());
  }
  std::vector<std::string> names = files_.List("games");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.qrec", "b.qrec"}));
  // A file where the folder should be is no folder.
  ASSERT_TRUE(platform::ReplaceFile(files_, "plain", "x"));
  EXPECT_FALSE(files_.MakeFolder("plain"));
}

TEST_F(LocalDataFilesTest, AFullDiskLeavesTheOldFileWhole) {
  ASSERT_TRUE(platform::ReplaceFile(files_, "info.qx", "the hands so far\n"));
  // The process may write files of at most 4 KiB: past that the write fails as on a full disk.
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool replaced = platform::ReplaceFile(files_, "info.qx", std::string(100000, 'x'));
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(replaced);
  EXPECT_EQ(Contents("info.qx"), QByteArray("the hands so far\n"));
  EXPECT_FALSE(QFile::exists(Path("info.qx.new")));
}

TEST_F(LocalDataFilesTest, AMissingFolderFailsWithoutHarm) {
  LocalDataFiles nowhere(Path("missing").toStdString());
  EXPECT_FALSE(platform::ReplaceFile(nowhere, "info.qx", "x\n"));
  EXPECT_FALSE(nowhere.Read("info.qx").has_value());
}

}  // namespace
}  // namespace qimbo::desktop::testing
