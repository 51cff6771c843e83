// qimbo-hall as a program, with a shell standing in for the table client and the test itself holding the
// table's end of the hall link.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <cstring>
#include <list>

#include "child_process.h"
#include "desktop/hall_protocol.h"

namespace qimbo::testing {
namespace {

constexpr int kWaitMs = 20000;

class HallProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    runtime_ = QDir(root_.path()).filePath(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(runtime_));
    QFile::setPermissions(runtime_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  // A hall titled `title` whose "table client" is /bin/sh running `shell`.
  ChildProcess& StartHall(const QString& title, const QString& shell, const QString& script = QString()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QIMBO_RUNTIME_DIR"), runtime_);
    env.insert(QStringLiteral("QIMBO_CLIENT"), QStringLiteral("/bin/sh"));
    QStringList args{QStringLiteral("--title"), title};
    if (!script.isEmpty()) {
      const QString path = QDir(root_.path()).filePath(QStringLiteral("hall-%1.txt").arg(halls_.size()));
      QFile file(path);
      EXPECT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(script.toUtf8());
      args << QStringLiteral("--script") << path;
    }
    args << QStringLiteral("--") << QStringLiteral("-c") << shell;
    ChildProcess& hall = halls_.emplace_back(QStringLiteral("qimbo-hall"));
    EXPECT_TRUE(hall.Start(QStringLiteral(QIMBO_HALL_PATH), args, env));
    return hall;
  }

  QString SocketPath(const QString& title) const { return desktop::HallSocketPath(runtime_, title); }

  // Connects as the table does; waits for the hall to be listening.
  bool ConnectTable(QLocalSocket& table, const QString& title) {
    return SpinUntil(
        [&] {
          table.connectToServer(SocketPath(title));
          return table.waitForConnected(200);
        },
        kWaitMs);
  }

  static std::vector<desktop::HallRecord> ReadRecords(QLocalSocket& table, std::size_t count) {
    std::vector<desktop::HallRecord> records;
    QByteArray buffer;
    SpinUntil(
        [&] {
          buffer += table.readAll();
          while (auto r = desktop::TakeHallRecord(buffer)) records.push_back(*r);
          return records.size() >= count;
        },
        kWaitMs);
    return records;
  }

  void TearDown() override {
    if (HasFailure()) {
      for (const ChildProcess& hall : halls_) std::fprintf(stderr, "%s", qPrintable(hall.Report()));
    }
  }

  QTemporaryDir root_;
  QString runtime_;
  std::list<ChildProcess> halls_;
};

TEST_F(HallProgramTest, EndsWithTheClientsExitCode) {
  const struct {
    const char* shell;
    int code;
  } cases[] = {
      {"exit 0", 0},
      {"exit 7", 7},
      {"kill -SEGV $$", 128 + 11},  // a crash shows as 128 + the signal, as a shell would report it
  };
  for (const auto& c : cases) {
    ChildProcess& hall = StartHall(QStringLiteral("Exit codes"), QLatin1String(c.shell));
    ASSERT_TRUE(hall.WaitForExit(kWaitMs)) << c.shell;
    EXPECT_EQ(hall.ExitCode(), c.code) << c.shell;
  }
}

TEST_F(HallProgramTest, ConsoleHallWithADisplayWhenHeadlessOrGivenALaunchString) {
  // A display nobody can open: a hall that tried to show its window would fail instead of running the
  // client. Qt's title option must not take the hall's own.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QIMBO_RUNTIME_DIR"), runtime_);
  env.insert(QStringLiteral("QIMBO_CLIENT"), QStringLiteral("/bin/sh"));
  env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":9999"));
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  const QStringList cases[] = {
      {QStringLiteral("--title"), QStringLiteral("Console 1"), QStringLiteral("--"), QStringLiteral("-c"),
       QStringLiteral("exit 5")},
      {QStringLiteral("--headless"), QStringLiteral("--title"), QStringLiteral("Console 2"),
       QStringLiteral("--"), QStringLiteral("-c"), QStringLiteral("exit 5")},
  };
  for (const QStringList& args : cases) {
    ChildProcess& hall = halls_.emplace_back(QStringLiteral("qimbo-hall"));
    ASSERT_TRUE(hall.Start(QStringLiteral(QIMBO_HALL_PATH), args, env));
    ASSERT_TRUE(hall.WaitForExit(kWaitMs)) << qPrintable(args.join(QLatin1Char(' ')));
    EXPECT_EQ(hall.ExitCode(), 5) << qPrintable(hall.Stderr());
  }
}

TEST_F(HallProgramTest, PrintsTheTablesMessagesAndSendsItsOwn) {
  ChildProcess& hall = StartHall(QStringLiteral("Messages"), QStringLiteral("exec sleep 60"),
                                 QStringLiteral("await 1127\nsend 1024\n"));
  QLocalSocket table;
  ASSERT_TRUE(ConnectTable(table, QStringLiteral("Messages")));

  // The table's messages, as the hall prints them; the records arrive split at odd places.
  QByteArray out = desktop::EncodeHallRecord({274, 61728, 0}) + desktop::EncodeHallRecord({274, 61472, 0}) +
                   desktop::EncodeHallRecord({22, 0, 0}) + desktop::EncodeHallRecord({1126, 5, 6});
  table.write(out.left(7));
  table.flush();
  table.waitForBytesWritten(1000);
  table.write(out.mid(7));
  table.flush();
  EXPECT_GE(hall.WaitForLine([](const QString& l) { return l == QLatin1String("1126 5 6"); }, kWaitMs), 0);
  EXPECT_EQ(hall.StdoutLines(), (QStringList{QStringLiteral("restore"), QStringLiteral("minimize"),
                                             QStringLiteral("22"), QStringLiteral("1126 5 6")}));

  // Typed on standard input.
  hall.Write("send 22\nsend 771\nbogus\n");
  std::vector<desktop::HallRecord> in = ReadRecords(table, 2);
  ASSERT_EQ(in.size(), 2u);
  EXPECT_EQ(in[0].message, 22u);
  EXPECT_EQ(in[1].message, 771u);
  EXPECT_TRUE(hall.WaitForStderr(QStringLiteral("standard input line 3: unknown step 'bogus'"), kWaitMs));

  // The script answers the wall being built.
  table.write(desktop::EncodeHallRecord({1127, 0, 0}));
  table.flush();
  in = ReadRecords(table, 1);
  ASSERT_EQ(in.size(), 1u);
  EXPECT_EQ(in[0].message, 1024u);
  EXPECT_EQ(in[0].wParam, 0u);
}

TEST_F(HallProgramTest, TakesOverAStaleSocketButNotALiveHall) {
  // A hall that was killed leaves its socket file behind.
  const QByteArray stale = QFile::encodeName(SocketPath(QStringLiteral("Stale")));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(static_cast<std::size_t>(stale.size()), sizeof address.sun_path);
  std::memcpy(address.sun_path, stale.constData(), static_cast<std::size_t>(stale.size()));
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  ASSERT_TRUE(QFile::exists(QString::fromLocal8Bit(stale)));

  ChildProcess& first = StartHall(QStringLiteral("Stale"), QStringLiteral("exec sleep 60"));
  QLocalSocket table;
  ASSERT_TRUE(ConnectTable(table, QStringLiteral("Stale")));

  // A second hall with the same title would steal the first one's table: it gives up instead.
  ChildProcess& second = StartHall(QStringLiteral("Stale"), QStringLiteral("exit 0"));
  ASSERT_TRUE(second.WaitForExit(kWaitMs));
  EXPECT_EQ(second.ExitCode(), 2);
  EXPECT_TRUE(second.Stderr().contains(QStringLiteral("another hall with this title is running")));
  EXPECT_TRUE(first.Running());
}

}  // namespace
}  // namespace qimbo::testing
