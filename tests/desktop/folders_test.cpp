// Where the client reads, writes and meets the hall, and the refusal of a runtime folder others could tamper
// with.
#include "desktop/folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>

namespace qimbo::desktop {
namespace {

// Sets environment variables for one test and puts the old values back afterwards.
class Environment {
 public:
  // A null saved value means the variable was not set before, so it is unset again; writing it
  // back would leave an empty variable instead of none.
  ~Environment() {
    for (const auto& [name, old] : saved_) {
      if (old.isNull()) {
        qunsetenv(name.constData());
      } else {
        qputenv(name.constData(), old);
      }
    }
  }
  // A null QString unsets the variable, while an empty or blank one is written as it is, so the
  // tables below can tell "not set" from "set to a space".
  void Set(const char* name, const QString& value) {
    // The first call for a name saves the outside value; later calls must not replace it with one
    // the test itself set.
    if (!saved_.count(name)) saved_[name] = qgetenv(name);
    if (value.isNull()) {
      qunsetenv(name);
    } else {
      qputenv(name, value.toLocal8Bit());
    }
  }

 private:
  std::map<QByteArray, QByteArray> saved_;
};

class FoldersTest : public ::testing::Test {
 protected:
  QString Path(const char* name) const { return QDir(base_.path()).filePath(QString::fromLatin1(name)); }
  static mode_t Mode(const QString& path) {
    // Zeroed, so a path that lstat cannot read gives mode 0 and fails the comparison. lstat looks
    // at a link itself, not at its target.
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
  }

  QTemporaryDir base_;
  Environment env_;
};

TEST_F(FoldersTest, RuntimeFolderIsMadePrivate) {
  env_.Set("QIMBO_RUNTIME_DIR", Path("run/qimbo"));
  const std::optional<QString> folder = RuntimeFolder();
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, Path("run/qimbo"));
  EXPECT_EQ(Mode(*folder), 0700u);
}

TEST_F(FoldersTest, RuntimeFolderOthersCouldWriteIsRefused) {
  struct Case {
    mode_t mode;
    bool accepted;
  };
  // What decides is the write bits of group and others, mask 022: 0755 & 022 is 0 and passes,
  // while 0770 gives 020 and 0702 gives 002, and both are refused.
  const Case cases[] = {{0700, true}, {0755, true}, {0770, false}, {0702, false}, {0777, false}};
  for (const Case& c : cases) {
    const QString folder = Path("run-%1").arg(c.mode, 0, 8);
    // The mode mkpath leaves depends on the umask, so chmod sets the exact bits afterwards.
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), c.mode);
    env_.Set("QIMBO_RUNTIME_DIR", folder);
    QString error;
    const std::optional<QString> got = RuntimeFolder(&error);
    EXPECT_EQ(got.has_value(), c.accepted) << "mode " << std::oct << c.mode;
    if (!c.accepted) {
      EXPECT_TRUE(error.contains(QStringLiteral("writable"))) << error.toStdString();
    }
  }
}

TEST_F(FoldersTest, RuntimeFolderThatIsALinkOrAFileIsRefused) {
  // The link leads to a private folder of mode 0700, so a refusal has to come from the link and
  // not from its target.
  QDir().mkpath(Path("real"));
  ::chmod(QFile::encodeName(Path("real")).constData(), 0700);
  ASSERT_TRUE(QFile::link(Path("real"), Path("link")));
  QFile file(Path("file"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  for (const char* name : {"link", "file"}) {
    env_.Set("QIMBO_RUNTIME_DIR", Path(name));
    EXPECT_FALSE(RuntimeFolder()) << name;
  }
}

TEST_F(FoldersTest, RuntimeFolderOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  QDir().mkpath(Path("theirs"));
  ::chmod(QFile::encodeName(Path("theirs")).constData(), 0700);
  // The mode is a good 0700, which leaves the owner as the reason to refuse.
  ASSERT_EQ(::chown(QFile::encodeName(Path("theirs")).constData(), 65534, 65534), 0);
  env_.Set("QIMBO_RUNTIME_DIR", Path("theirs"));
  QString error;
  EXPECT_FALSE(RuntimeFolder(&error));
  EXPECT_TRUE(error.contains(QStringLiteral("another user"))) << error.toStdString();
}

TEST_F(FoldersTest, EachFolderTakesItsOwnSettingFirstThenTheDesktopDefaults) {
  const QString home = Path("home");
  env_.Set("HOME", home);
  struct Case {
    const char* name;
    QString own, xdg;
    QString expected;
  };
  const Case data[] = {
      {"own setting", Path("data"), Path("xdg"), Path("data")},
      {"xdg", QString(), Path("xdg"), Path("xdg/qimbo")},
      {"blank own setting", QStringLiteral(" "), Path("xdg"), Path("xdg/qimbo")},
      {"relative xdg is ignored", QString(), QStringLiteral("rel"), Path("home/.local/share/qimbo")},
      {"defaults", QString(), QString(), Path("home/.local/share/qimbo")},
  };
  // Both variables are set or unset in each round, so no row inherits a value from the row before.
  for (const Case& c : data) {
    env_.Set("QIMBO_DATA_DIR", c.own);
    env_.Set("XDG_DATA_HOME", c.xdg);
    EXPECT_EQ(DataFolder(), c.expected) << c.name;
    EXPECT_TRUE(QDir(c.expected).exists()) << c.name;
  }

  const Case runtime[] = {
      {"own setting", Path("r1"), Path("xdgrun"), Path("r1")},
      {"xdg", QString(), Path("xdgrun"), Path("xdgrun/qimbo")},
      {"defaults", QString(), QString(), QStringLiteral("/tmp/qimbo-%1").arg(::getuid())},
  };
  for (const Case& c : runtime) {
    env_.Set("QIMBO_RUNTIME_DIR", c.own);
    env_.Set("XDG_RUNTIME_DIR", c.xdg);
    // A refusal turns into the word "refused" and shows up as an ordinary mismatch, instead of an
    // empty optional being read.
    EXPECT_EQ(RuntimeFolder().value_or(QStringLiteral("refused")), c.expected) << c.name;
  }

  env_.Set("QIMBO_HOME", Path("game"));
  EXPECT_EQ(GameFolder(), Path("game"));
  env_.Set("QIMBO_HOME", QString());
  EXPECT_EQ(GameFolder(), QCoreApplication::applicationDirPath());
}

}  // namespace
}  // namespace qimbo::desktop
