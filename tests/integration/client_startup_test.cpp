// The table client's start-up as the hall and the server see it: the login request on the wire, the hall
// messages around it, and the three ways start-up refuses to run.

#include <QString>

#include "table_fixture.h"

namespace qimbo::testing {
namespace {

// The login request: command 18, byte 14 = 1, the name from byte 16 and the key from byte 32, all else 0.
QString LoginRequestHex(const QByteArray& name, const QByteArray& key) {
  QByteArray frame(272, '\0');
  frame[3] = 18;
  frame[14] = 1;
  frame.replace(16, name.size(), name);
  frame.replace(32, key.size(), key);
  return QString::fromLatin1(frame.toHex());
}

using ClientStartupTest = TableFixture;

TEST_F(ClientStartupTest, LogsInWithTheExactRequestAndKeepsTheHallInformed) {
  const int port = StartServer(QStringLiteral("expect hex=%1 timeout=%2\nwait 60000\n")
                                   .arg(LoginRequestHex(kPlayer, kKey))
                                   .arg(kStartMs));
  ASSERT_GT(port, 0);
  ChildProcess& hall = StartHall({LaunchString(port)});

  // The request is the first thing on the wire, byte for byte.
  EXPECT_GE(server_->WaitForLine([](const QString& l) { return l.contains(QStringLiteral("ok line 1")); },
                                 kStartMs),
            0);
  EXPECT_FALSE(server_->Stdout().contains(QStringLiteral("FAILED")));
  // Start-up restores the hall window, and the connect stage posts 22 when it runs.
  EXPECT_TRUE(hall.WaitForLineCount(QStringLiteral("restore"), 1, kStepMs));
  EXPECT_TRUE(hall.WaitForLineCount(QStringLiteral("22"), 1, kStepMs));
  EXPECT_TRUE(hall.Running());
}

TEST_F(ClientStartupTest, EmptyLaunchStringTellsThePlayerToStartFromTheHallAndEnds) {
  ChildProcess& client = StartClient({});
  EXPECT_TRUE(client.WaitForStderr(QStringLiteral("message: 警告: 本游戏需从游戏大厅中启动！"), kStartMs));
  ASSERT_TRUE(client.WaitForExit(kStepMs));
  EXPECT_EQ(client.ExitStatus(), QProcess::NormalExit);
}

TEST_F(ClientStartupTest, SecondInstanceIsRefusedAndHandsTheScreenBackToTheHall) {
  const int port = StartServer(QStringLiteral("expect 18 timeout=%1\nwait 60000\n").arg(kStartMs));
  ASSERT_GT(port, 0);
  ChildProcess& hall = StartHall({LaunchString(port)});
  ASSERT_GE(server_->WaitForLine([](const QString& l) { return l.contains(QStringLiteral("ok line 1")); },
                                 kStartMs),
            0);
  ASSERT_TRUE(hall.WaitForLineCount(QStringLiteral("restore"), 1, kStepMs));

  ChildProcess& second = StartClient({LaunchString(port)});
  EXPECT_TRUE(second.WaitForStderr(QStringLiteral("message: 警告:  Qimbo游戏已经运行！"), kStartMs));
  ASSERT_TRUE(second.WaitForExit(kStepMs));
  EXPECT_EQ(second.ExitStatus(), QProcess::NormalExit);
  EXPECT_TRUE(hall.WaitForLineCount(QStringLiteral("restore"), 2, kStepMs));
  // The table that was there first plays on.
  EXPECT_TRUE(hall.Running());
}

TEST_F(ClientStartupTest, WithoutAHallTheClientEndsSilentlyAtItsFirstRestore) {
  const int port = StartServer(QStringLiteral("wait 60000\n"));
  ASSERT_GT(port, 0);
  ChildProcess& client = StartClient({LaunchString(port)});
  ASSERT_TRUE(client.WaitForExit(kStartMs));
  EXPECT_EQ(client.ExitStatus(), QProcess::NormalExit);
  EXPECT_FALSE(client.Stderr().contains(QStringLiteral("message:"))) << client.Stderr().toStdString();
}

}  // namespace
}  // namespace qimbo::testing
