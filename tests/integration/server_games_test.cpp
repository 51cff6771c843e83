// qimbo-server in game mode ends after the games its --games option asks for: a player logs in and goes away,
// the robots play the table's game to its end, and the program exits with status 0.

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpSocket>

#include "child_process.h"
#include "game_fixture.h"

namespace qimbo::testing {
namespace {

class ServerGamesTest : public GameFixture {};

// A login frame (command 18) with the account name in bytes 16-31.
QByteArray Login(const char* account) {
  QByteArray f(272, '\0');
  f[3] = 18;
  for (int i = 0; account[i] != 0 && i < 16; ++i) f[16 + i] = account[i];
  return f;
}

TEST_F(ServerGamesTest, EndsAfterTheGamesItWasAskedFor) {
  const int port =
      StartServer({QStringLiteral("--games"), QStringLiteral("1"), QStringLiteral("--tables"),
                   QStringLiteral("1"), QStringLiteral("--hands"), QStringLiteral("2"),
                   QStringLiteral("--seat-wait"), QStringLiteral("0"), QStringLiteral("--robot-ms"),
                   QStringLiteral("0"), QStringLiteral("--resume-wait"), QStringLiteral("0")});
  ASSERT_GT(port, 0);
  {
    QTcpSocket player;
    player.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    ASSERT_TRUE(SpinUntil([&] { return player.state() == QAbstractSocket::ConnectedState; }, 10000));
    player.write(Login("jane"));
    // The player goes once the first hand has begun (command 4 reaches it): a seat left while the table is
    // still being seated is free again, and a table nobody sits at plays no game.
    QByteArray received;
    const auto handBegun = [&] {
      received += player.readAll();
      for (qsizetype at = 0; at + 272 <= received.size(); at += 272) {
        if (received[at + 2] == 0 && received[at + 3] == 4) return true;
      }
      return false;
    };
    ASSERT_TRUE(SpinUntil(handBegun, 30000)) << "the first hand did not begin";
  }  // the player's link goes: robots play the seat
  ASSERT_TRUE(server_->WaitForExit(60000)) << "the server runs on after its one game";
  EXPECT_EQ(server_->ExitStatus(), QProcess::NormalExit);
  EXPECT_EQ(server_->ExitCode(), 0);
  EXPECT_TRUE(server_->Stdout().contains(QLatin1String("table 0 game over after 2 hands")));
}

}  // namespace
}  // namespace qimbo::testing
