// The qimbo program as the hall starts it: its refusals, and a table that comes up, talks to the hall and the
// server, answers the diagnostics signal and sits quietly when nothing happens.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/file.h>
#include <unistd.h>
#include <ostream>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "desktop/hall_protocol.h"
#include "desktop_fixture.h"

namespace qimbo::desktop::testing {
namespace {

constexpr int kStartMs = 15000;

class QimboProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir().mkdir(Runtime()));
    QFile::setPermissions(Runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=" QIMBO_SCREEN_1024));
    env.insert(QStringLiteral("QIMBO_RUNTIME_DIR"), Runtime());
    env.insert(QStringLiteral("QIMBO_DATA_DIR"), Data());
    env.insert(QStringLiteral("QIMBO_HOME"), root_.path());
    client_.setProcessEnvironment(env);
    client_.setProgram(QStringLiteral(QIMBO_BINARY));
  }
  void TearDown() override {
    if (client_.state() != QProcess::NotRunning) {
      client_.kill();
      client_.waitForFinished(5000);
    }
  }
  QString Runtime() const { return QDir(root_.path()).filePath(QStringLiteral("run")); }
  QString Data() const { return QDir(root_.path()).filePath(QStringLiteral("data")); }

  QTemporaryDir root_;
  QProcess client_;
};

struct Refusal {
  const char* name;
  QStringList arguments;
  bool anotherClientRuns;
  const char* line;
};

void PrintTo(const Refusal& c, std::ostream* os) {
  *os << c.name;
}

class QimboRefusalTest : public QimboProgramTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(QimboRefusalTest, TellsThePlayerAndEnds) {
  const Refusal& r = GetParam();
  int lock = -1;
  if (r.anotherClientRuns) {
    lock = ::open(QFile::encodeName(QDir(Runtime()).filePath(QStringLiteral("client.lock"))).constData(),
                  O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
  }
  client_.setArguments(r.arguments);
  client_.start();
  ASSERT_TRUE(client_.waitForFinished(kStartMs));
  if (lock >= 0) ::close(lock);
  EXPECT_EQ(client_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(client_.exitCode(), 1) << "a client that could not start fails";
  const QStringList lines = QString::fromUtf8(client_.readAllStandardError()).split(QLatin1Char('\n'));
  EXPECT_TRUE(lines.contains(QString::fromUtf8(r.line))) << lines.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, QimboRefusalTest,
    ::testing::Values(Refusal{"NoLaunchString", {}, false, "message: 警告: 本游戏需从游戏大厅中启动！"},
                      Refusal{"BlankLaunchString",
                              {QStringLiteral("  ")},
                              false,
                              "message: 警告: 本游戏需从游戏大厅中启动！"},
                      Refusal{"AnotherClientRuns",
                              {QStringLiteral("a$b$127.0.0.1$1$x$")},
                              true,
                              "message: 警告:  Qimbo游戏已经运行！"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(QimboProgramTest, RefusesARuntimeFolderOthersCanWriteTo) {
  QFile::setPermissions(Runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                       QFile::WriteGroup | QFile::ReadGroup | QFile::ExeGroup);
  client_.setArguments({QStringLiteral("a$b$127.0.0.1$1$x$")});
  client_.start();
  ASSERT_TRUE(client_.waitForFinished(kStartMs));
  EXPECT_NE(client_.exitCode(), 0);
  EXPECT_TRUE(client_.readAllStandardError().contains("writable by group or others"));
  EXPECT_FALSE(QFile::exists(QDir(Runtime()).filePath(QStringLiteral("client.lock"))));
}

// CPU time (user + system) the process has used so far, in clock ticks.
long long CpuTicks(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray line = stat.readAll();
  // The fields after the program's name (which may hold blanks): state is field 3, utime 14, stime 15.
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

TEST_F(QimboProgramTest, ATableStartedByTheHall) {
  QLocalServer hall;
  ASSERT_TRUE(hall.listen(HallSocketPath(Runtime(), QStringLiteral("Test Hall"))));
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));

  // The hall may hand the launch string over split at its blanks.
  client_.setArguments(QStringLiteral("tester$key$127.0.0.1$%1$Room 1$0$$0$$$1$Test Hall$My Caption$0$0$")
                           .arg(server.serverPort())
                           .split(QLatin1Char(' ')));
  client_.start();

  // Start-up restores the hall window.
  ASSERT_TRUE(WaitUntil([&] { return hall.hasPendingConnections(); }, kStartMs));
  QLocalSocket* link = hall.nextPendingConnection();
  QByteArray fromClient;
  const auto sawRecord = [&](std::uint32_t message, std::uint32_t wParam) {
    return WaitUntil(
        [&] {
          fromClient.append(link->readAll());
          while (auto r = TakeHallRecord(fromClient)) {
            if (r->message == message && r->wParam == wParam) return true;
          }
          return false;
        },
        kStartMs);
  };
  EXPECT_TRUE(sawRecord(274, 61728));

  // The login request goes out on the game connection.
  ASSERT_TRUE(WaitUntil([&] { return server.hasPendingConnections(); }, kStartMs));
  QTcpSocket* game = server.nextPendingConnection();
  ASSERT_TRUE(WaitUntil([&] { return game->bytesAvailable() >= 272; }, kStartMs));
  const QByteArray login = game->read(272);
  EXPECT_EQ(login[3], 18);
  EXPECT_EQ(login.mid(16, 7), QByteArray("tester\0", 7));

  // Between hands the table answers the hall's status question with "not playing".
  link->write(EncodeHallRecord({1125, 0, 0}));
  link->flush();
  EXPECT_TRUE(sawRecord(1024, 0));

  // The diagnostics signal writes the report without disturbing the table.
  ASSERT_EQ(::kill(static_cast<pid_t>(client_.processId()), SIGUSR1), 0);
  const QString picture = QDir(Data()).filePath(QStringLiteral("diag/table-1.png"));
  ASSERT_TRUE(WaitUntil([&] { return QFile::exists(picture) && QFileInfo(picture).size() > 0; }, kStartMs));
  QFile scene(QDir(Data()).filePath(QStringLiteral("diag/scene-1.json")));
  ASSERT_TRUE(scene.open(QIODevice::ReadOnly));
  EXPECT_TRUE(scene.readAll().contains("\"My Caption\""));
  EXPECT_EQ(client_.state(), QProcess::Running);

  // An idle table costs next to nothing: well under 1% of a core.
  const long long before = CpuTicks(client_.processId());
  WaitUntil([] { return false; }, 4000);
  const long long after = CpuTicks(client_.processId());
  ASSERT_GE(before, 0);
  const double cpuMs =
      static_cast<double>(after - before) * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
  EXPECT_LT(cpuMs, 40.0) << "CPU time over 4 s at an idle table";
}

// A bug-report signal may come at any moment, the first milliseconds included, when the table is not up yet.
// The child starts with the signal blocked, so it is certainly pending when the program begins: the program
// must take it over before anything else and answer it with a report once the table stands, never end.
TEST_F(QimboProgramTest, ASignalWhileStartingIsAnsweredOnceTheTableStands) {
  QLocalServer hall;
  ASSERT_TRUE(hall.listen(HallSocketPath(Runtime(), QStringLiteral("Test Hall"))));
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  client_.setArguments(QStringLiteral("tester$key$127.0.0.1$%1$Room 1$0$$0$$$1$Test Hall$My Caption$0$0$")
                           .arg(server.serverPort())
                           .split(QLatin1Char(' ')));
  client_.setChildProcessModifier([] {
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    ::sigprocmask(SIG_BLOCK, &usr1, nullptr);
  });
  client_.start();
  ASSERT_TRUE(client_.waitForStarted(kStartMs));
  ASSERT_EQ(::kill(static_cast<pid_t>(client_.processId()), SIGUSR1), 0);

  const QString picture = QDir(Data()).filePath(QStringLiteral("diag/table-1.png"));
  EXPECT_TRUE(WaitUntil([&] { return QFile::exists(picture) && QFileInfo(picture).size() > 0; }, kStartMs))
      << client_.readAllStandardError().toStdString();
  EXPECT_EQ(client_.state(), QProcess::Running);
}

}  // namespace
}  // namespace qimbo::desktop::testing
