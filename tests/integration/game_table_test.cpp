// A whole game at one table of qimbo-server in game mode, played by four real qimbo clients in robot mode
// (offscreen), each started by its own hall. Every hand must end with a settlement on every client, the coins
// each client shows must be the server's, and the server must refuse nothing as an illegal move.

#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <list>
#include <map>

#include "child_process.h"

namespace qimbo::testing {
namespace {

// Two hands: the first one's sheet gives way to the next deal, the second one's to the end of the game.
constexpr int kHands = 2;
constexpr int kGameMs = 8 * 60 * 1000;
// The robot clients take about three seconds a turn: hands end once 70 tiles are left in the wall (a dozen
// draws), so the hands take a minute each, not minutes.
constexpr int kWallReserve = 70;

struct Player {
  QString name;
  QString runtimeDir, dataDir;
  ChildProcess* hall = nullptr;
  int dumps = 0;  // diagnostics dumps asked for so far
};

class GameTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    screenFile_ = QDir(root_.path()).filePath(QStringLiteral("screen.json"));
    QFile screen(screenFile_);
    ASSERT_TRUE(screen.open(QIODevice::WriteOnly));
    screen.write(R"({"screens":[{"name":"s","x":0,"y":0,"width":1024,"height":768,)"
                 R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
  }

  void TearDown() override {
    if (HasFailure()) {
      for (const ChildProcess& child : children_) std::fprintf(stderr, "%s", qPrintable(child.Report()));
    }
    while (!children_.empty()) children_.pop_back();
  }

  QProcessEnvironment Environment(const Player* p) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screenFile_);
    env.insert(QStringLiteral("QIMBO_CLIENT"), QStringLiteral(QIMBO_CLIENT_PATH));
    env.insert(QStringLiteral("QIMBO_ROBOT"), QStringLiteral("1"));
    env.remove(QStringLiteral("QIMBO_HOME"));
    env.remove(QStringLiteral("QIMBO_HEADLESS"));
    if (p != nullptr) {
      env.insert(QStringLiteral("QIMBO_RUNTIME_DIR"), p->runtimeDir);
      env.insert(QStringLiteral("QIMBO_DATA_DIR"), p->dataDir);
    }
    return env;
  }

  ChildProcess& NewChild(const QString& name) { return children_.emplace_back(name); }

  // Each player has private folders (the client allows one instance per runtime folder) and a hall of its
  // own.
  void StartPlayer(Player& p, int port, int index) {
    const QDir root(root_.path());
    p.runtimeDir = root.filePath(QStringLiteral("run-%1").arg(p.name));
    p.dataDir = root.filePath(QStringLiteral("data-%1").arg(p.name));
    ASSERT_TRUE(QDir().mkpath(p.runtimeDir));
    ASSERT_TRUE(QDir().mkpath(p.dataDir));
    QFile::setPermissions(p.runtimeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString title = QStringLiteral("Qimbo Game Hall %1").arg(index);
    const QString launch = QStringLiteral("%1$key-%2$127.0.0.1$%3$Test table$0$$0$$$1$%4$Qimbo test$0$0$")
                               .arg(p.name)
                               .arg(index)
                               .arg(port)
                               .arg(title);
    p.hall = &NewChild(QStringLiteral("qimbo-hall ") + p.name);
    ASSERT_TRUE(p.hall->Start(QStringLiteral(QIMBO_HALL_PATH),
                              {QStringLiteral("--title"), title, QStringLiteral("--"), launch},
                              Environment(&p)));
  }

  QTemporaryDir root_;
  QString screenFile_;
  std::list<ChildProcess> children_;
};

// The client's pid: the hall prints it when it starts the client.
qint64 ClientPid(const Player& p) {
  static const QRegularExpression started(QStringLiteral("pid (\\d+)"));
  for (const QString& line : p.hall->Stderr().split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch m = started.match(line);
    if (m.hasMatch()) return m.captured(1).toLongLong();
  }
  return 0;
}

// Asks the client for its next diagnostics dump (diag/scene-<n>.json).
bool RequestDump(Player& p) {
  const qint64 pid = ClientPid(p);
  if (pid <= 0 || ::kill(static_cast<pid_t>(pid), SIGUSR1) != 0) return false;
  ++p.dumps;
  return true;
}

// The controls of the last dump asked for, once it is written.
QJsonArray ReadDump(const Player& p) {
  const QString file = QDir(p.dataDir).filePath(QStringLiteral("diag/scene-%1.json").arg(p.dumps));
  QJsonArray controls;
  SpinUntil(
      [&] {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return false;
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
        controls = doc.object().value(QStringLiteral("controls")).toArray();
        return !controls.isEmpty();
      },
      20000);
  return controls;
}

QJsonObject Control(const QJsonArray& controls, const QString& window, const QString& name, int index) {
  for (const QJsonValue& v : controls) {
    const QJsonObject o = v.toObject();
    if (o.value(QStringLiteral("window")).toString() == window &&
        o.value(QStringLiteral("name")).toString() == name &&
        o.value(QStringLiteral("index")).toInt() == index)
      return o;
  }
  return {};
}

TEST_F(GameTableTest, FourRobotClientsPlayAWholeGame) {
  ChildProcess& server = NewChild(QStringLiteral("qimbo-server"));
  ASSERT_TRUE(server.Start(
      QStringLiteral(QIMBO_SERVER_PATH),
      {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--hands"), QString::number(kHands),
       QStringLiteral("--seed"), QStringLiteral("5"), QStringLiteral("--turn-seconds"), QStringLiteral("2"),
       QStringLiteral("--seat-wait"), QStringLiteral("60000"), QStringLiteral("--tables"),
       QStringLiteral("1"), QStringLiteral("--wall-reserve"), QString::number(kWallReserve)},
      Environment(nullptr)));
  static const QRegularExpression listening(QStringLiteral("^listening on port (\\d+)$"));
  const int at = server.WaitForLine([](const QString& l) { return listening.match(l).hasMatch(); }, 20000);
  ASSERT_GE(at, 0);
  const int port = listening.match(server.StdoutLines()[at]).captured(1).toInt();

  std::array<Player, 4> players;
  for (int i = 0; i < 4; ++i) {
    players[static_cast<std::size_t>(i)].name = QStringLiteral("p%1").arg(i + 1);
    StartPlayer(players[static_cast<std::size_t>(i)], port, i + 1);
  }

  // Nobody presses 继续: once the first hand's settlement is up, the start countdown runs out, takes the
  // score board away and the next hand is dealt in front of the player, not behind the board.
  static const QRegularExpression firstHand(QStringLiteral("^table 0 hand 1: "));
  ASSERT_GE(server.WaitForLine([](const QString& l) { return firstHand.match(l).hasMatch(); }, kGameMs), 0);
  Player& watched = players[0];
  const auto scoreShown = [&](const QJsonArray& controls) {
    return Control(controls, QStringLiteral("Score"), QStringLiteral("Score"), -1)
        .value(QStringLiteral("visible"))
        .toBool();
  };
  const auto ownTilesShown = [&](const QJsonArray& controls) {
    int shown = 0;
    for (const QJsonValue& v : controls) {
      const QJsonObject o = v.toObject();
      if (o.value(QStringLiteral("name")).toString() == QStringLiteral("MJ_Image") &&
          o.value(QStringLiteral("visible")).toBool() && o.value(QStringLiteral("y")).toDouble() > 550)
        ++shown;
    }
    return shown;
  };
  bool sheetSeen = false, nextHandSeen = false;
  for (int attempt = 0; attempt < 120 && !nextHandSeen; ++attempt) {
    ASSERT_TRUE(RequestDump(watched));
    const QJsonArray controls = ReadDump(watched);
    ASSERT_FALSE(controls.isEmpty());
    if (scoreShown(controls)) {
      sheetSeen = true;
    } else if (sheetSeen && ownTilesShown(controls) >= 13 &&
               Control(controls, QStringLiteral("MainForm"), QStringLiteral("Host"), -1)
                   .value(QStringLiteral("visible"))
                   .toBool()) {
      nextHandSeen = true;
      // The client's own picture of the table with that dump, kept for a person to look at.
      QDir().mkpath(QStringLiteral(QIMBO_SCREENSHOT_DIR));
      const QString shot =
          QDir(QStringLiteral(QIMBO_SCREENSHOT_DIR)).filePath(QStringLiteral("next-hand-dealt.png"));
      QFile::remove(shot);
      // Copied once the client has written the picture to its end.
      const QString png =
          QDir(watched.dataDir).filePath(QStringLiteral("diag/table-%1.png").arg(watched.dumps));
      SpinUntil(
          [&] {
            QFile f(png);
            return f.open(QIODevice::ReadOnly) && f.readAll().right(8).startsWith("IEND");
          },
          10000);
      QFile::copy(png, shot);
    }
    SpinUntil([] { return false; }, 500);
  }
  EXPECT_TRUE(sheetSeen) << "the first hand's score board never showed";
  EXPECT_TRUE(nextHandSeen) << "the second hand was not seen dealt with the score board hidden";

  // The game: every hand's settlement, then the end.
  static const QRegularExpression over(
      QStringLiteral("^table 0 game over after (\\d+) hands \\| coins (-?\\d+) (-?\\d+) (-?\\d+) (-?\\d+)$"));
  const int end = server.WaitForLine([](const QString& l) { return over.match(l).hasMatch(); }, kGameMs);
  ASSERT_GE(end, 0) << "the game did not end";
  const QRegularExpressionMatch m = over.match(server.StdoutLines()[end]);
  EXPECT_EQ(m.captured(1).toInt(), kHands);
  EXPECT_FALSE(server.Stdout().contains(QStringLiteral("refused"))) << qPrintable(server.Stdout());
  for (const QString& line : server.StdoutLines()) {
    if (line.startsWith(QStringLiteral("table 0 hand"))) std::printf("%s\n", qPrintable(line));
  }

  // Which seat each player took, and the server's coins by seat.
  std::map<QString, int> seatOf;
  static const QRegularExpression sat2(QStringLiteral("^table 0 seat (\\d): (\\S+) sat down$"));
  for (const QString& line : server.StdoutLines()) {
    const QRegularExpressionMatch s = sat2.match(line);
    if (s.hasMatch()) seatOf[s.captured(2)] = s.captured(1).toInt();
  }
  ASSERT_EQ(seatOf.size(), 4u);

  // Every client pressed Start on the settlement sheet of every hand: the table never went on without one.
  const int readyLine = server.WaitForLine(
      [](const QString& l) {
        return l.startsWith(QStringLiteral("table 0 started again after a settlement:"));
      },
      1000, end);
  ASSERT_GE(readyLine, 0);
  EXPECT_TRUE(server.StdoutLines()[readyLine].endsWith(QStringLiteral(": %1 %1 %1 %1").arg(kHands)))
      << qPrintable(server.StdoutLines()[readyLine]);

  // The clients learn of the end and lose the link; photograph all four at once, before they go.
  for (Player& p : players) EXPECT_TRUE(RequestDump(p)) << qPrintable(p.name);
  for (const Player& p : players) {
    const QJsonArray controls = ReadDump(p);
    ASSERT_FALSE(controls.isEmpty()) << qPrintable(p.name) << ": no diagnostics dump";
    const QString coins = Control(controls, QStringLiteral("MainForm"), QStringLiteral("Cash"), 0)
                              .value(QStringLiteral("text"))
                              .toString();
    const int seat = seatOf[p.name];
    EXPECT_EQ(coins, m.captured(2 + seat) + QStringLiteral("金币")) << qPrintable(p.name);
  }
}

}  // namespace
}  // namespace qimbo::testing
