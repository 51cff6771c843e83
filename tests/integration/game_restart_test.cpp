// qimbo-server in game mode killed (SIGKILL) in the middle of a hand and started again with its state file,
// over and over, while a real qimbo client (robot mode, offscreen) sits at the table: each time the client
// reconnects with its ticket, the server answers command 29 with byte 15 = 1 and the client plays on in the
// hand it was in. Also: a link lost while the server keeps running, and a ticket a restarted server does not
// know.

#include <gtest/gtest.h>
#include <signal.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <list>

#include "child_process.h"

namespace qimbo::testing {
namespace {

constexpr int kCycles = 20;
constexpr int kStartMs = 20000;
// A reconnect takes the client 3 to 5 seconds (it notices the loss within 2 s and tries 3 s later).
constexpr int kBackMs = 30000;

// A loopback relay between the client and the server, so that a test can cut the link while the server
// keeps running.
class Relay : public QObject {
 public:
  explicit Relay(int serverPort) : serverPort_(serverPort) {
    listener_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&listener_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* in = listener_.nextPendingConnection()) {
        auto* out = new QTcpSocket(in);
        QPointer<QTcpSocket> a(in), b(out);
        QObject::connect(in, &QTcpSocket::readyRead, out, [a, b] {
          if (a && b) b->write(a->readAll());
        });
        QObject::connect(out, &QTcpSocket::readyRead, in, [a, b] {
          if (a && b) a->write(b->readAll());
        });
        QObject::connect(out, &QTcpSocket::disconnected, in, [a] {
          if (a) a->disconnectFromHost();
        });
        QObject::connect(in, &QTcpSocket::disconnected, in, [a] {
          if (a) a->deleteLater();
        });
        out->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(serverPort_));
        links_.push_back(a);
        links_.push_back(b);
      }
    });
  }
  int Port() const { return listener_.serverPort(); }
  void Cut() {
    for (const QPointer<QTcpSocket>& s : links_) {
      if (s) s->abort();
    }
    links_.clear();
  }

 private:
  int serverPort_;
  QTcpServer listener_;
  std::vector<QPointer<QTcpSocket>> links_;
};

class ServerRestartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    const QDir root(root_.path());
    screenFile_ = root.filePath(QStringLiteral("screen.json"));
    QFile screen(screenFile_);
    ASSERT_TRUE(screen.open(QIODevice::WriteOnly));
    screen.write(R"({"screens":[{"name":"s","x":0,"y":0,"width":1024,"height":768,)"
                 R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    statePath_ = root.filePath(QStringLiteral("tables.state"));
    runtimeDir_ = root.filePath(QStringLiteral("run"));
    dataDir_ = root.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(runtimeDir_));
    ASSERT_TRUE(QDir().mkpath(dataDir_));
    QFile::setPermissions(runtimeDir_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  void TearDown() override {
    if (HasFailure()) {
      for (const ChildProcess& child : children_) std::fprintf(stderr, "%s", qPrintable(child.Report()));
    }
    while (!children_.empty()) children_.pop_back();
  }

  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screenFile_);
    env.insert(QStringLiteral("QIMBO_CLIENT"), QStringLiteral(QIMBO_CLIENT_PATH));
    env.insert(QStringLiteral("QIMBO_ROBOT"), QStringLiteral("1"));
    env.insert(QStringLiteral("QIMBO_RUNTIME_DIR"), runtimeDir_);
    env.insert(QStringLiteral("QIMBO_DATA_DIR"), dataDir_);
    env.remove(QStringLiteral("QIMBO_HOME"));
    env.remove(QStringLiteral("QIMBO_HEADLESS"));
    return env;
  }

  // Starts qimbo-server on `port` (0: any) with the state file; the port it listens on, or 0. A port just
  // given up by a killed server may take a moment to be free again. The long grace leaves a robot client
  // that lags behind the table (its deal and turn pauses) time to answer before the table plays for it.
  int StartServer(int port, int resumeWaitMs = 30000) {
    for (int attempt = 0; attempt < 20; ++attempt) {
      server_ = &children_.emplace_back(QStringLiteral("qimbo-server"));
      const bool started = server_->Start(QStringLiteral(QIMBO_SERVER_PATH),
                                          {QStringLiteral("--port"),     QString::number(port),
                                           QStringLiteral("--state"),    statePath_,
                                           QStringLiteral("--verbose"),  QStringLiteral("--seed"),
                                           QStringLiteral("9"),          QStringLiteral("--hands"),
                                           QStringLiteral("60"),         QStringLiteral("--turn-seconds"),
                                           QStringLiteral("2"),          QStringLiteral("--seat-wait"),
                                           QStringLiteral("500"),        QStringLiteral("--tables"),
                                           QStringLiteral("1"),          QStringLiteral("--robot-ms"),
                                           QStringLiteral("150"),        QStringLiteral("--wall-reserve"),
                                           QStringLiteral("60"),         QStringLiteral("--grace-ms"),
                                           QStringLiteral("15000"),      QStringLiteral("--resume-wait"),
                                           QString::number(resumeWaitMs)},
                                          Environment());
      if (!started) return 0;
      static const QRegularExpression listening(QStringLiteral("^listening on port (\\d+)$"));
      const int at =
          server_->WaitForLine([](const QString& l) { return listening.match(l).hasMatch(); }, kStartMs);
      if (at >= 0) return listening.match(server_->StdoutLines()[at]).captured(1).toInt();
      if (!server_->WaitForExit(1000) || !server_->Stderr().contains(QStringLiteral("cannot listen")))
        return 0;
      QThread::msleep(250);
    }
    return 0;
  }

  ChildProcess& StartPlayer(int port) {
    const QString title = QStringLiteral("Qimbo Restart Hall");
    const QString launch =
        QStringLiteral("jane$key-1$127.0.0.1$%1$Test table$0$$0$$$1$%2$Qimbo test$0$0$").arg(port).arg(title);
    hall_ = &children_.emplace_back(QStringLiteral("qimbo-hall"));
    EXPECT_TRUE(hall_->Start(QStringLiteral(QIMBO_HALL_PATH),
                             {QStringLiteral("--title"), title, QStringLiteral("--"), launch},
                             Environment()));
    return *hall_;
  }

  // A move of the player (a discard) that the server logged after line `from`; its line or -1.
  int NextMove(int from, int timeoutMs) {
    return server_->WaitForLine(
        [](const QString& l) { return l.contains(QStringLiteral("] seat 0 sent 2 ")); }, timeoutMs, from);
  }

  QTemporaryDir root_;
  QString screenFile_, statePath_, runtimeDir_, dataDir_;
  std::list<ChildProcess> children_;
  ChildProcess* server_ = nullptr;
  ChildProcess* hall_ = nullptr;
};

QString Match(const ChildProcess& p, const QRegularExpression& re, int line, int group) {
  return re.match(p.StdoutLines()[line]).captured(group);
}

qint64 ClientPid(const ChildProcess& hall) {
  static const QRegularExpression started(QStringLiteral("pid (\\d+)"));
  const QRegularExpressionMatch m = started.match(hall.Stderr());
  return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

QJsonObject Control(const QJsonArray& controls, const QString& name, int index) {
  for (const QJsonValue& v : controls) {
    const QJsonObject o = v.toObject();
    if (o.value(QStringLiteral("window")).toString() == QLatin1String("MainForm") &&
        o.value(QStringLiteral("name")).toString() == name &&
        o.value(QStringLiteral("index")).toInt() == index)
      return o;
  }
  return {};
}

TEST_F(ServerRestartTest, KilledTwentyTimesInTheMiddleOfHandsTheClientPlaysOnInTheRunningHand) {
  const int port = StartServer(0);
  ASSERT_GT(port, 0);
  StartPlayer(port);
  int from = 0;
  static const QRegularExpression backIn(QStringLiteral("^state file: table 0 back in hand (\\d+),"));
  static const QRegularExpression resumed(
      QStringLiteral("^table 0 seat 0: back after a lost link, (plays on in|robot finishes) hand (\\d+), "));
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    SCOPED_TRACE(cycle);
    // In a hand: the player has just discarded; the kill comes a moment later, at a different point of the
    // play each time.
    const int move = NextMove(from, 60000);
    ASSERT_GE(move, 0) << "the player made no move";
    QThread::msleep(static_cast<unsigned long>((cycle * 337) % 900));
    server_->Kill();
    ASSERT_TRUE(server_->WaitForExit(5000));

    ASSERT_EQ(StartServer(port), port);
    const int rebuilt =
        server_->WaitForLine([](const QString& l) { return backIn.match(l).hasMatch(); }, 1000);
    ASSERT_GE(rebuilt, 0) << "the table was not rebuilt";
    const QString hand = Match(*server_, backIn, rebuilt, 1);

    // The client asks with its ticket, the server says yes, and the player has the seat back in that hand.
    const int asked = server_->WaitForLine(
        [](const QString& l) { return l.contains(QStringLiteral("] seat -1 sent 28 ")); }, kBackMs);
    ASSERT_GE(asked, 0) << "no reconnect request";
    EXPECT_FALSE(server_->StdoutLines()[asked].contains(QStringLiteral("@268=00000000")))
        << "the request carries no ticket";
    const int answer = server_->WaitForLine(
        [](const QString& l) { return l.contains(QStringLiteral("] to seat 0: 29 ")); }, 5000, asked);
    ASSERT_GE(answer, 0);
    EXPECT_TRUE(server_->StdoutLines()[answer].contains(QStringLiteral("values=0,0,0,1")))
        << qPrintable(server_->StdoutLines()[answer]);
    const int back =
        server_->WaitForLine([](const QString& l) { return resumed.match(l).hasMatch(); }, 5000, asked);
    ASSERT_GE(back, 0);
    EXPECT_EQ(Match(*server_, resumed, back, 1), QStringLiteral("plays on in"));
    EXPECT_EQ(Match(*server_, resumed, back, 2), hand);
    from = back;
  }

  // Play goes on: the player moves again, the table has refused nothing in any of the servers, and when the
  // next hand ends the client shows every seat's coins as the server counts them.
  ASSERT_GE(NextMove(from, 60000), 0);
  static const QRegularExpression result(
      QStringLiteral("^table 0 hand \\d+: .*\\((\\d+)\\).*\\((\\d+)\\).*\\((\\d+)\\).*\\((\\d+)\\)$"));
  const int settled =
      server_->WaitForLine([](const QString& l) { return result.match(l).hasMatch(); }, 120000, from);
  ASSERT_GE(settled, 0);
  // A move the table refuses as illegal means the client's picture of the hand went wrong. (On a busy
  // machine the client may answer after the table has played for it: that is refused as out of turn.)
  for (const ChildProcess& child : children_)
    EXPECT_FALSE(child.Stdout().contains(QStringLiteral("not a legal move"))) << qPrintable(child.Stdout());
  ASSERT_TRUE(hall_->Running()) << "the client ended";
  // The client takes the settlement's frames one a tick: dumps are asked for until its coins are the
  // server's, or the time is up and the last dump is the one checked.
  const auto coinsShown = [&](const QJsonArray& controls) {
    for (int seat = 0; seat < 4; ++seat) {
      if (Control(controls, QStringLiteral("Cash"), (4 - seat) % 4)
              .value(QStringLiteral("text"))
              .toString() != Match(*server_, result, settled, seat + 1) + QStringLiteral("金币"))
        return false;
    }
    return true;
  };
  const qint64 client = ClientPid(*hall_);
  ASSERT_GT(client, 0);
  QJsonArray controls;
  QDeadlineTimer patience(30000);
  for (int n = 1; !patience.hasExpired() && (controls.isEmpty() || !coinsShown(controls)); ++n) {
    if (n > 1) SpinUntil([] { return false; }, 300);
    ASSERT_EQ(::kill(static_cast<pid_t>(client), SIGUSR1), 0);
    ASSERT_TRUE(SpinUntil(
        [&] {
          QFile f(QDir(dataDir_).filePath(QStringLiteral("diag/scene-%1.json").arg(n)));
          if (!f.open(QIODevice::ReadOnly)) return false;
          controls =
              QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("controls")).toArray();
          return !controls.isEmpty();
        },
        20000));
  }
  for (int seat = 0; seat < 4; ++seat) {
    const int position = (4 - seat) % 4;  // the player sits at seat 0
    EXPECT_EQ(Control(controls, QStringLiteral("Cash"), position).value(QStringLiteral("text")).toString(),
              Match(*server_, result, settled, seat + 1) + QStringLiteral("金币"))
        << "seat " << seat;
  }
}

// The link goes while the server keeps running: the seat waits, and the player is back in the running hand.
TEST_F(ServerRestartTest, ALinkLostWhileTheServerRunsIsBackInTheRunningHand) {
  const int port = StartServer(0);
  ASSERT_GT(port, 0);
  Relay relay(port);
  StartPlayer(relay.Port());
  const int move = NextMove(0, 60000);
  ASSERT_GE(move, 0);
  relay.Cut();
  const int lost = server_->WaitForLine(
      [](const QString& l) { return l.contains(QStringLiteral("seat 0: link lost, the seat waits")); }, 5000,
      move);
  ASSERT_GE(lost, 0);
  static const QRegularExpression resumed(QStringLiteral(
      "^table 0 seat 0: back after a lost link, plays on in hand (\\d+), (\\d+) frames sent again$"));
  const int back =
      server_->WaitForLine([](const QString& l) { return resumed.match(l).hasMatch(); }, kBackMs, lost);
  ASSERT_GE(back, 0) << "the player did not take the running hand back";
  ASSERT_GE(NextMove(back, 60000), 0);
  EXPECT_FALSE(server_->Stdout().contains(QStringLiteral("not a legal move")))
      << qPrintable(server_->Stdout());
}

// A server started again without the table (its state file lost): the client's ticket means nothing there,
// the answer is a refusal, and the client says so and ends.
TEST_F(ServerRestartTest, ATicketTheRestartedServerDoesNotKnowIsRefused) {
  const int port = StartServer(0);
  ASSERT_GT(port, 0);
  ChildProcess& hall = StartPlayer(port);
  ASSERT_GE(server_->WaitForLine(
                [](const QString& l) { return l.contains(QStringLiteral("] to seat 0: 16 ")); }, kStartMs),
            0);
  server_->Kill();
  ASSERT_TRUE(server_->WaitForExit(5000));
  ASSERT_TRUE(QFile::remove(statePath_));
  ASSERT_EQ(StartServer(port), port);
  ASSERT_GE(server_->WaitForLine(
                [](const QString& l) { return l.contains(QStringLiteral("refused a reconnect")); }, kBackMs),
            0);
  ASSERT_TRUE(hall.WaitForExit(kBackMs)) << "the client did not end";
  EXPECT_TRUE(hall.Stderr().contains(QStringLiteral("重连服务器失败，退出后请重新入座！")))
      << qPrintable(hall.Stderr());
  EXPECT_GE(hall.StdoutLines().count(QStringLiteral("restore")), 1);
}

}  // namespace
}  // namespace qimbo::testing
