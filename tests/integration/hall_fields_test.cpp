// The hall window's fields: the launch string they make, read back by the client's own reader, the fields
// that cannot go into one, and what is remembered between runs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "child_process.h"
#include "hall/hall_fields.h"
#include "hall/local_server.h"
#include "state/launch_params.h"

namespace qimbo::hall {
namespace {

// Fields that pass CheckHallFields as they stand, so a test that changes one of them knows what a
// refusal or a different result comes from. The server is on another machine, which makes the host
// count: with thisMachine set, an empty host would be accepted.
HallFields Jane() {
  HallFields f;
  f.name = QStringLiteral("jane");
  f.thisMachine = false;
  f.host = QStringLiteral("192.168.1.20");
  f.port = 7000;
  return f;
}

// Sees only the finished string, so whatever a test expects, watch mode included, has to be
// recognisable from the string itself.
shell::LaunchParams Read(const QString& launch) {
  return shell::ParseLaunchString(launch.toStdString());
}

TEST(HallFieldsTest, PlayersLaunchStringIsReadByTheClientAsMeant) {
  // The address and port passed here go into the string, not those in the fields: Jane() has port
  // 7000, yet 40001 is read back. Held in a signed 16-bit number, 40001 would come back as -25535.
  const shell::LaunchParams p =
      Read(BuildLaunchString(Jane(), QStringLiteral("k3y"), QStringLiteral("192.168.1.20"), 40001,
                             QStringLiteral("My Hall"), false));
  EXPECT_FALSE(p.WatchMode);
  EXPECT_EQ(p.fieldsRead, 15);
  EXPECT_EQ(p.PlayerName, "jane");
  EXPECT_EQ(p.LoginKey, "k3y");
  EXPECT_EQ(p.ServerHost, "192.168.1.20");
  EXPECT_EQ(p.ServerPort, 40001);  // a free local port is often above 32767
  EXPECT_EQ(p.ProxyType, 0);
  EXPECT_EQ(p.HallMode, 1);
  EXPECT_EQ(p.HallWindowTitle, "My Hall");
  EXPECT_EQ(p.ItemsEnabled, 0);
}

TEST(HallFieldsTest, ProxyFieldsTravelInTheirPlaces) {
  HallFields f = Jane();
  f.proxy = true;
  f.proxyHost = QStringLiteral("proxy.lan");
  f.proxyPort = 1080;
  f.proxyUser = QStringLiteral("pat");
  // A blank is allowed in the password and must come back unchanged, though a player name with one
  // is refused.
  f.proxyPassword = QStringLiteral("se cret");
  const shell::LaunchParams p =
      Read(BuildLaunchString(f, QStringLiteral("k"), f.host, f.port, QStringLiteral("H"), false));
  EXPECT_EQ(p.ProxyType, 5);
  EXPECT_EQ(p.ProxyHost, "proxy.lan");
  EXPECT_EQ(p.ProxyPort, 1080);
  EXPECT_EQ(p.ProxyUser, "pat");
  EXPECT_EQ(p.ProxyPassword, "se cret");
  // Host and title are checked again because a proxy value put in the wrong place would push its
  // neighbours out of theirs.
  EXPECT_EQ(p.ServerHost, "192.168.1.20");
  EXPECT_EQ(p.HallWindowTitle, "H");
}

TEST(HallFieldsTest, WatchersLaunchStringEndsWithTheUserNumber) {
  HallFields f = Jane();
  f.watchUser = 2003;
  const QString launch = BuildLaunchString(f, QStringLiteral("k"), f.host, f.port, QStringLiteral("H"), true);
  EXPECT_FALSE(launch.endsWith(QLatin1Char('$')));
  const shell::LaunchParams p = Read(launch);
  EXPECT_TRUE(p.WatchMode);
  EXPECT_EQ(p.watchedUserId, 2003);
  EXPECT_EQ(p.ServerPort, 7000);
}

// Each row edits a fresh copy of Jane() and says whether CheckHallFields must object, for a player
// or, with watch set, for a watcher. The limits are tested from both sides: a name of 16
// characters passes and 17 fails; 255 bytes pass for a proxy user and 256 fail for a password.
TEST(HallFieldsTest, FieldsThatCannotGoIntoALaunchStringAreRefused) {
  const struct {
    const char* what;
    // A plain function pointer, so the lambdas in the rows cannot capture anything.
    void (*edit)(HallFields&);
    bool watch;
    bool refused;
  } cases[] = {
      {"as filled in", [](HallFields&) {}, false, false},
      {"no name", [](HallFields& f) { f.name.clear(); }, false, true},
      {"16 characters", [](HallFields& f) { f.name = QString(16, QLatin1Char('a')); }, false, false},
      {"17 characters", [](HallFields& f) { f.name = QString(17, QLatin1Char('a')); }, false, true},
      {"a blank in the name", [](HallFields& f) { f.name = QStringLiteral("ja ne"); }, false, true},
      {"the separator in the name", [](HallFields& f) { f.name = QStringLiteral("ja$ne"); }, false, true},
      {"a double-byte name", [](HallFields& f) { f.name = QStringLiteral("玩家"); }, false, true},
      {"no server address", [](HallFields& f) { f.host.clear(); }, false, true},
      {"no server address on this machine",
       [](HallFields& f) {
         f.host.clear();
         f.thisMachine = true;
       },
       false, false},
      {"proxy without address", [](HallFields& f) { f.proxy = true; }, false, true},
      {"proxy user of 255 bytes",
       [](HallFields& f) {
         f.proxy = true;
         // Filled in because a proxy without an address is refused by itself, which would hide the
         // verdict on the user.
         f.proxyHost = QStringLiteral("p");
         f.proxyUser = QString(255, QLatin1Char('u'));
       },
       false, false},
      {"proxy password of 256 bytes",
       [](HallFields& f) {
         f.proxy = true;
         f.proxyHost = QStringLiteral("p");
         // 128 characters make 256 bytes, so a check that counted characters would wrongly let
         // this through.
         f.proxyPassword = QString(128, QChar(0x00E9));  // two bytes each in UTF-8
       },
       false, true},
      {"the separator in the password",
       [](HallFields& f) {
         f.proxy = true;
         f.proxyHost = QStringLiteral("p");
         f.proxyPassword = QStringLiteral("a$b");
       },
       false, true},
      {"user number 0 to watch", [](HallFields& f) { f.watchUser = 0; }, true, true},
      {"user number 0 to play", [](HallFields& f) { f.watchUser = 0; }, false, false},
  };
  for (const auto& c : cases) {
    HallFields f = Jane();
    c.edit(f);
    // CheckHallFields returns a value only when it objects.
    EXPECT_EQ(CheckHallFields(f, c.watch).has_value(), c.refused) << c.what;
  }
}

TEST(HallFieldsTest, EveryFieldButThePasswordIsRemembered) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = QDir(dir.path()).filePath(QStringLiteral("hall.ini"));
  HallFields f = Jane();
  f.hands = 4;
  // Differs from the 20 seconds that a missing file gives, as thisMachine = false differs from its
  // default, so a load that fell back to defaults would fail here.
  f.turnSeconds = 12;
  f.proxy = true;
  f.proxyHost = QStringLiteral("proxy.lan");
  f.proxyPort = 1081;
  f.proxyUser = QStringLiteral("pat");
  f.proxyPassword = QStringLiteral("secret");
  f.watchUser = 1004;
  ASSERT_TRUE(SaveHallFields(f, file));
  QFile saved(file);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  // Searches the raw file, because a password that was written but skipped on loading would not
  // show in the loaded fields.
  EXPECT_FALSE(saved.readAll().contains("secret")) << "no password on disk";

  const HallFields back = LoadHallFields(file);
  EXPECT_EQ(back.name, f.name);
  EXPECT_EQ(back.thisMachine, false);
  EXPECT_EQ(back.host, f.host);
  EXPECT_EQ(back.port, f.port);
  EXPECT_EQ(back.hands, 4);
  EXPECT_EQ(back.turnSeconds, 12);
  EXPECT_TRUE(back.proxy);
  EXPECT_EQ(back.proxyHost, f.proxyHost);
  EXPECT_EQ(back.proxyPort, 1081);
  EXPECT_EQ(back.proxyUser, f.proxyUser);
  EXPECT_TRUE(back.proxyPassword.isEmpty());
  EXPECT_EQ(back.watchUser, 1004);
}

TEST(HallFieldsTest, AFirstRunStartsOnThisMachineWithTwentySecondTurns) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The file is never created; loading must still give usable fields.
  const HallFields f = LoadHallFields(QDir(dir.path()).filePath(QStringLiteral("none.ini")));
  EXPECT_TRUE(f.thisMachine);
  EXPECT_EQ(f.turnSeconds, 20);
  EXPECT_FALSE(f.name.isEmpty());
  EXPECT_FALSE(CheckHallFields(f, false).has_value()) << "a first run can start at once";
}

}  // namespace
}  // namespace qimbo::hall

namespace qimbo::hall {
namespace {

// A stand-in for qimbo-server: a shell script that prints what the server would and then waits or ends.
class LocalServerTest : public ::testing::Test {
 protected:
  QString Script(const char* body) {
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
    // returning QString cannot do.
    EXPECT_TRUE(dir_.isValid());
    const QString path = QDir(dir_.path()).filePath(QStringLiteral("server-%1.sh").arg(++scripts_));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("#!/bin/sh\n") + body);
    // Closed before it is run: buffered text must reach the file, and Linux does not execute a
    // file that is open for writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
  }

  QTemporaryDir dir_;
  int scripts_ = 0;
};

TEST_F(LocalServerTest, ReportsItsPortAndCountsTheGamesItEnds) {
  LocalServer server;
  int ready = 0;
  QObject::connect(&server, &LocalServer::Ready, [&ready](int port) { ready = port; });
  // The exec puts sleep in the shell's own process, so stopping that process leaves no sleep
  // behind. The two game over lines are the same on purpose: each counts as a game, while the hand
  // line does not.
  server.Start(Script("echo 'listening on port 40123'\n"
                      "echo 'table 0 hand 1: robot01 wins'\n"
                      "echo 'table 0 game over after 1 hands | coins 1 2 3 4'\n"
                      "echo 'table 0 game over after 1 hands | coins 1 2 3 4'\n"
                      "exec sleep 60\n"),
               1, 20, std::nullopt);
  // The second game over line is the last one printed, so once it is counted the port line has
  // been handled too and the checks below need no wait.
  ASSERT_TRUE(qimbo::testing::SpinUntil([&] { return server.GamesOver() == 2; }, 20000));
  EXPECT_EQ(ready, 40123);
  EXPECT_EQ(server.Port(), 40123);
  EXPECT_EQ(server.LastGameOver(), QStringLiteral("after 1 hands | coins 1 2 3 4"));
  server.Stop();
  // Checked straight after Stop, with the script still having most of its 60 seconds to sleep:
  // Stop itself has to end the process before it returns.
  EXPECT_FALSE(server.Running());
}

TEST_F(LocalServerTest, AServerThatEndsOrNeverStartsFailsWithTheReason) {
  const struct {
    QString program;
    const char* reason;
  } cases[] = {
      {Script("echo 'qimbo-server: cannot listen on port 0: busy' >&2\nexit 2\n"),
       "the local server ended (code 2): qimbo-server: cannot listen on port 0: busy"},
      {QDir(dir_.path()).filePath(QStringLiteral("no-such-server")), "cannot start"},
  };
  for (const auto& c : cases) {
    LocalServer server;
    QString why;
    // Connected before Start, so that a failure reported during Start is not missed.
    QObject::connect(&server, &LocalServer::Failed, [&why](const QString& text) { why = text; });
    server.Start(c.program, 1, 20, std::nullopt);
    ASSERT_TRUE(qimbo::testing::SpinUntil([&] { return !why.isEmpty(); }, 20000)) << c.reason;
    // Only the beginning is compared, which leaves room for further detail after "cannot start".
    EXPECT_TRUE(why.startsWith(QLatin1String(c.reason))) << qPrintable(why);
    // Neither program printed a listening line, so no port was ever learned.
    EXPECT_EQ(server.Port(), 0);
  }
}

}  // namespace
}  // namespace qimbo::hall
