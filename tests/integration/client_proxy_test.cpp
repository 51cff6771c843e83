// The table client behind a SOCKS5 proxy, on real loopback sockets: a real proxy (Dante) in front of the
// scenario server, and a scripted proxy for the answers a real one cannot be made to give.

#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cstring>
#include <memory>
#include <ostream>

#include "table_fixture.h"

namespace qimbo::testing {
namespace {

// A player's launch string for the server on `serverPort`, reached through the proxy on `proxyPort`.
QString ProxiedLaunch(int serverPort, int proxyPort, const QString& user, const QString& password,
                      const char* title) {
  return QStringLiteral("jane$key-1234$127.0.0.1$%1$Test table$5$127.0.0.1$%2$%3$%4$1$%5$Qimbo test$0$0$")
      .arg(serverPort)
      .arg(proxyPort)
      .arg(user, password, QLatin1String(title));
}

// What a headless client writes for a message box.
QString Warning(const char* text) {
  return QStringLiteral("message: 警告: ") + QString::fromUtf8(text);
}

std::function<bool(const QString&)> StepPassed(int line) {
  return [line](const QString& l) { return l.contains(QStringLiteral("ok line %1:").arg(line)); };
}

// ---- A SOCKS5 proxy that says what the test tells it to.
//
// It reads the client's greeting, authentication and connect request as a real proxy does, answers each with
// the bytes it was given, and, when its connect answer grants the tunnel, connects to the address the client
// asked for and relays both ways.
struct ProxyScript {
  QByteArray greetingAnswer = QByteArray::fromHex("0502");
  QByteArray authAnswer = QByteArray::fromHex("0100");
  QByteArray connectAnswer = QByteArray::fromHex(
      "05000001"
      "7f000001"
      "1f40");
  bool hangUpAfterAnswer = false;      // the answer that ends the handshake is all the client gets
  int byteGapMs = 0;                   // answers go out one byte at a time, this far apart
  bool joinServersFirstBytes = false;  // the connect answer waits for the game server's first bytes
};

class ScriptedProxy {
 public:
  explicit ScriptedProxy(ProxyScript script) : script_(std::move(script)) {
    QObject::connect(&server_, &QTcpServer::newConnection, [this] { Accept(); });
  }
  int Listen() { return server_.listen(QHostAddress::LocalHost, 0) ? server_.serverPort() : 0; }

  QByteArray user, password;  // as the client sent them
  QByteArray connectRequest;
  bool relaying = false;

 private:
  enum class Step { Greeting, Auth, Connect, Done };

  void Accept() {
    client_ = server_.nextPendingConnection();
    if (client_ == nullptr) return;
    QObject::connect(client_, &QTcpSocket::readyRead, [this] { Read(); });
  }

  void Read() {
    in_ += client_->readAll();
    bool more = true;
    while (more) more = Handle();
  }

  // One message of the client, once it has all arrived; false while it has not.
  bool Handle() {
    switch (step_) {
      case Step::Greeting: {
        if (in_.size() < 2 || in_.size() < 2 + static_cast<unsigned char>(in_[1])) return false;
        in_.remove(0, 2 + static_cast<unsigned char>(in_[1]));
        const QByteArray& a = script_.greetingAnswer;
        step_ = a.size() < 2 ? Step::Done : a[1] == 2 ? Step::Auth : a[1] == 0 ? Step::Connect : Step::Done;
        Answer(a);
        return true;
      }
      case Step::Auth: {
        if (in_.size() < 2) return false;
        const int userLength = static_cast<unsigned char>(in_[1]);
        if (in_.size() < 3 + userLength) return false;
        const int passwordLength = static_cast<unsigned char>(in_[2 + userLength]);
        if (in_.size() < 3 + userLength + passwordLength) return false;
        user = in_.mid(2, userLength);
        password = in_.mid(3 + userLength, passwordLength);
        in_.remove(0, 3 + userLength + passwordLength);
        step_ = script_.authAnswer == QByteArray::fromHex("0100") ? Step::Connect : Step::Done;
        Answer(script_.authAnswer);
        return true;
      }
      case Step::Connect: {
        if (in_.size() < 10) return false;
        connectRequest = in_.left(10);
        in_.remove(0, 10);
        step_ = Step::Done;
        if (script_.connectAnswer.startsWith(QByteArray::fromHex("0500")) && !script_.hangUpAfterAnswer) {
          OpenTunnel();
        } else {
          Answer(script_.connectAnswer);
        }
        return true;
      }
      case Step::Done:
        if (!in_.isEmpty() && upstream_ != nullptr && relaying) {
          upstream_->write(in_);
          in_.clear();
        }
        return false;
    }
    return false;
  }

  // The answer, whole or a byte at a time; then what follows runs, and a proxy told to hangs up.
  void Answer(const QByteArray& bytes, const std::function<void()>& then = {}) {
    auto done = [this, then] {
      if (then) then();
      if (script_.hangUpAfterAnswer && step_ == Step::Done && !relaying) {
        client_->flush();
        client_->disconnectFromHost();
      }
    };
    if (script_.byteGapMs == 0) {
      client_->write(bytes);
      client_->flush();
      done();
      return;
    }
    for (int i = 0; i < bytes.size(); ++i) {
      QTimer::singleShot(script_.byteGapMs * i, client_, [this, b = bytes.mid(i, 1)] {
        client_->write(b);
        client_->flush();
      });
    }
    QTimer::singleShot(script_.byteGapMs * static_cast<int>(bytes.size()), client_, done);
  }

  void OpenTunnel() {
    const quint32 ip = (static_cast<quint8>(connectRequest[4]) << 24) |
                       (static_cast<quint8>(connectRequest[5]) << 16) |
                       (static_cast<quint8>(connectRequest[6]) << 8) | static_cast<quint8>(connectRequest[7]);
    const quint16 port = static_cast<quint16>((static_cast<quint8>(connectRequest[8]) << 8) |
                                              static_cast<quint8>(connectRequest[9]));
    upstream_ = new QTcpSocket(client_);
    QObject::connect(upstream_, &QTcpSocket::disconnected, client_, &QTcpSocket::disconnectFromHost);
    QObject::connect(client_, &QTcpSocket::disconnected, upstream_, &QTcpSocket::disconnectFromHost);
    if (script_.joinServersFirstBytes) {
      // The game server speaks first; its bytes leave in the same write as the answer.
      QObject::connect(upstream_, &QTcpSocket::readyRead, client_, [this] {
        if (relaying) {
          client_->write(upstream_->readAll());
          return;
        }
        client_->write(script_.connectAnswer + upstream_->readAll());
        client_->flush();
        StartRelay();
      });
    } else {
      QObject::connect(upstream_, &QTcpSocket::connected, client_,
                       [this] { Answer(script_.connectAnswer, [this] { StartRelay(); }); });
      QObject::connect(upstream_, &QTcpSocket::readyRead, client_, [this] {
        if (relaying) client_->write(upstream_->readAll());
      });
    }
    upstream_->connectToHost(QHostAddress(ip), port);
  }

  void StartRelay() {
    relaying = true;
    if (upstream_->bytesAvailable() > 0) client_->write(upstream_->readAll());
    if (!in_.isEmpty()) {
      upstream_->write(in_);
      in_.clear();
    }
  }

  ProxyScript script_;
  QTcpServer server_;
  QPointer<QTcpSocket> client_;
  QPointer<QTcpSocket> upstream_;
  QByteArray in_;
  Step step_ = Step::Greeting;
};

class ClientProxyTest : public TableFixture {
 protected:
  // The hall with a client that goes through `proxy`; the server's scenario is `scenario`.
  ChildProcess& StartBehind(ScriptedProxy& proxy, const QString& scenario) {
    const int serverPort = StartServer(scenario);
    EXPECT_GT(serverPort, 0);
    const int proxyPort = proxy.Listen();
    EXPECT_GT(proxyPort, 0);
    serverPort_ = serverPort;
    return StartHall(
        {ProxiedLaunch(serverPort, proxyPort, QStringLiteral("jane"), QStringLiteral("s3cret"), kTitle)});
  }
  int serverPort_ = 0;
};

// Refusals over a real socket: the player reads the step's message; the client stays up and answers the hall.
struct RefusalCase {
  const char* name;
  ProxyScript script;
  const char* message;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class ClientProxyRefusalTest : public ClientProxyTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ClientProxyRefusalTest, ShowsTheMessageAndStaysUp) {
  ScriptedProxy proxy(GetParam().script);
  ChildProcess& hall = StartBehind(proxy, QStringLiteral("wait 60000\n"));
  ASSERT_TRUE(hall.WaitForStderr(Warning(GetParam().message), kStartMs)) << qPrintable(hall.Stderr());
  EXPECT_EQ(hall.Stderr().count(QStringLiteral("message:")), 1) << qPrintable(hall.Stderr());
  EXPECT_FALSE(server_->Stdout().contains(QStringLiteral("recv "))) << "a frame went past a broken proxy";
  // Between hands the client answers the hall's status query with 1024.
  const int answersBefore = hall.StdoutLines().count(QStringLiteral("1024"));
  hall.Write("send 1125\n");
  EXPECT_TRUE(
      SpinUntil([&] { return hall.StdoutLines().count(QStringLiteral("1024")) > answersBefore; }, kStepMs))
      << "the client no longer answers the hall";
  EXPECT_TRUE(hall.Running());
}

ProxyScript Script(const char* greeting, const char* auth, const char* connect, bool hangUp) {
  ProxyScript s;
  s.greetingAnswer = QByteArray::fromHex(greeting);
  s.authAnswer = QByteArray::fromHex(auth);
  s.connectAnswer = QByteArray::fromHex(connect);
  s.hangUpAfterAnswer = hangUp;
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ClientProxyRefusalTest,
    ::testing::Values(
        RefusalCase{"NoAcceptableMethod", Script("05ff", "", "", false), "请求代理失败！"},
        RefusalCase{"WrongPassword", Script("0502", "0101", "", false), "代理服务器用户验证失败！"},
        RefusalCase{"HostUnreachable", Script("0502", "0100", "05040001000000000000", false),
                    "通过代理连接主站失败！"},
        RefusalCase{"HangsUpInTheConnectAnswer", Script("0500", "", "050000017f", true),
                    "通过代理连接主站失败！"},
        RefusalCase{"HangsUpInTheGreetingAnswer", Script("05", "", "", true), "请求代理失败！"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// Every answer arrives a byte at a time: the client still logs in, with the launch string's name and
// password and the game server's address and port.
TEST_F(ClientProxyTest, AnswersAByteAtATimeStillLogIn) {
  ProxyScript script;
  script.byteGapMs = 40;
  ScriptedProxy proxy(script);
  StartBehind(proxy, QStringLiteral("expect 18 @16=\"jane\" timeout=%1\nwait 60000\n").arg(kStartMs));
  ASSERT_GE(server_->WaitForLine(StepPassed(1), kStartMs), 0);
  EXPECT_EQ(proxy.user, QByteArray("jane"));
  EXPECT_EQ(proxy.password, QByteArray("s3cret"));
  const QByteArray request = proxy.connectRequest;
  ASSERT_EQ(request.size(), 10);
  EXPECT_EQ(request.left(8).toHex(), QByteArray("050100017f000001"));
  EXPECT_EQ((static_cast<quint8>(request[8]) << 8) | static_cast<quint8>(request[9]), serverPort_);
}

// The game server speaks at once, and its first frame (the login accepted) shares one write with the end of
// the proxy's answer. The client takes it as a frame: answering the hall's leave request, it leaves the
// table (1024), which a client still waiting for its login reply would not do (1126).
TEST_F(ClientProxyTest, TheServersFirstFrameInTheSameWriteAsTheAnswerIsHandled) {
  ProxyScript script;
  script.joinServersFirstBytes = true;
  ScriptedProxy proxy(script);
  ChildProcess& hall = StartBehind(proxy, QStringLiteral("send 18 seat=1 values=0,3,0,1\n"
                                                         "expect 18 timeout=%1\n"
                                                         "seek 16 timeout=%1\n"
                                                         "wait 60000\n")
                                              .arg(kStartMs));
  ASSERT_GE(server_->WaitForLine(StepPassed(2), kStartMs), 0) << "the login request never came through";
  ASSERT_TRUE(proxy.relaying);
  SpinUntil([] { return false; }, 1000);  // the frame is dispatched two ticks after its arrival
  hall.Write("send 771\n");
  EXPECT_TRUE(hall.WaitForLineCount(QStringLiteral("1024"), 1, kStepMs))
      << "the server's first frame was lost";
  EXPECT_EQ(hall.StdoutLines().count(QStringLiteral("1126")), 0);
  EXPECT_GE(server_->WaitForLine(StepPassed(3), kStepMs), 0);
}

// ---- Dante, the proxy of the Debian package dante-server, with user name and password authentication.
//
// Dante checks the name and password against the system's accounts, which takes root (it reads the shadow
// passwords). The test makes an account of its own with a login that cannot be used, and removes it again.
class DanteProxyTest : public TableFixture {
 protected:
  // One account per test process: the tests run side by side, and one test's clean-up must not take the
  // account away from another that is still talking through its proxy.
  static QString Account() { return QStringLiteral("qimbo-socks-%1").arg(::getpid()); }
  static constexpr const char* kPassword = "Mahjong-7-pung";

  void SetUp() override {
    TableFixture::SetUp();
    danted_ = QStandardPaths::findExecutable(QStringLiteral("danted"),
                                             {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    if (danted_.isEmpty()) GTEST_SKIP() << "danted is not installed (Debian package dante-server)";
    if (::geteuid() != 0) {
      GTEST_SKIP() << "Dante checks proxy passwords against the system's accounts, which needs root; run as "
                      "root (as CI does) to test the client behind a real proxy";
    }
    ASSERT_TRUE(MakeAccount());
    ASSERT_TRUE(config_.isValid());
    port_ = FreePort();
    ASSERT_GT(port_, 0);
    ASSERT_TRUE(StartDante());
  }

  // Writes Dante's configuration for port_ and starts it; true once it accepts connections.
  bool StartDante() {
    const QString conf = config_.filePath(QStringLiteral("danted.conf"));
    QFile file(conf);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(QStringLiteral("logoutput: stderr\n"
                              "internal: 127.0.0.1 port = %1\n"
                              "external: 127.0.0.1\n"
                              "clientmethod: none\n"
                              "socksmethod: username\n"
                              "user.privileged: root\n"
                              "user.unprivileged: nobody\n"
                              "client pass {\n  from: 127.0.0.1/32 to: 0.0.0.0/0\n  log: error\n}\n"
                              "socks pass {\n  from: 127.0.0.1/32 to: 127.0.0.1/32\n  command: connect\n"
                              "  log: connect disconnect error\n}\n")
                   .arg(port_)
                   .toUtf8());
    file.close();
    if (dante_ != nullptr) stoppedDanteLog_ += dante_->Stderr();
    dante_ = std::make_unique<ChildProcess>(QStringLiteral("danted"));
    if (!dante_->Start(danted_,
                       {QStringLiteral("-f"), conf, QStringLiteral("-p"),
                        config_.filePath(QStringLiteral("danted.pid"))},
                       QProcessEnvironment::systemEnvironment()))
      return false;
    SpinUntil(
        [&] {
          if (!dante_->Running()) return true;  // its own words on the way out say why
          QTcpSocket probe;
          probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port_));
          return probe.waitForConnected(200);
        },
        kStartMs);
    if (!dante_->Running()) std::fprintf(stderr, "%s", qPrintable(dante_->Stderr()));
    return dante_->Running();
  }

  // The processes Dante started (its helpers carry the tunnels), found by their parent in /proc.
  static std::vector<pid_t> ChildrenOf(pid_t parent) {
    std::vector<pid_t> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
      bool number = false;
      const pid_t pid = static_cast<pid_t>(entry.toInt(&number));
      if (!number) continue;
      QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
      if (!stat.open(QIODevice::ReadOnly)) continue;
      const QByteArray line = stat.readAll();
      // "pid (name) state ppid ...": the name may hold blanks, so read after its closing parenthesis.
      const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
      if (fields.size() > 1 && fields[1].toInt() == parent) found.push_back(pid);
    }
    return found;
  }

  // Dante stops as a stopped proxy does: its helpers go too, and with them the tunnels they carry.
  void StopDante() {
    if (dante_ == nullptr || !dante_->Running()) return;
    const auto mother = static_cast<pid_t>(dante_->Pid());
    const std::vector<pid_t> helpers = ChildrenOf(mother);
    ::kill(mother, SIGTERM);
    dante_->WaitForExit(5000);
    for (const pid_t helper : helpers) ::kill(helper, SIGKILL);
  }

  void TearDown() override {
    if (dante_ != nullptr) {
      if (HasFailure()) std::fprintf(stderr, "%s", qPrintable(dante_->Report()));
      // Dante's processes end with their mother on TERM; a kill would leave its helpers behind.
      if (dante_->Running()) ::kill(static_cast<pid_t>(dante_->Pid()), SIGTERM);
      dante_->WaitForExit(5000);
      dante_.reset();
    }
    if (madeAccount_) Run(QStringLiteral("userdel"), {Account()});
    TableFixture::TearDown();
  }

  static bool Run(const QString& program, const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(5000)) return false;
    p.write(input);
    p.closeWriteChannel();
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  }

  bool MakeAccount() {
    if (!Run(QStringLiteral("id"), {Account()})) {
      if (!Run(QStringLiteral("useradd"),
               {QStringLiteral("--system"), QStringLiteral("--no-create-home"), QStringLiteral("--shell"),
                QStringLiteral("/usr/sbin/nologin"), Account()}))
        return false;
      madeAccount_ = true;
    }
    return Run(QStringLiteral("chpasswd"), {}, Account().toUtf8() + ':' + kPassword + '\n');
  }

  static int FreePort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
  }

  // Dante's log line for a tunnel it opened for our account.
  static QString TunnelOpened() {
    return QStringLiteral("tcp/connect [: username%") + Account() + QLatin1Char('@');
  }

  QString Launch(int serverPort, const char* password) const {
    return ProxiedLaunch(serverPort, port_, Account(), QLatin1String(password), kTitle);
  }

  QTemporaryDir config_;
  QString danted_;
  int port_ = 0;
  std::unique_ptr<ChildProcess> dante_;
  QString stoppedDanteLog_;  // what the Dante runs before the current one said
  bool madeAccount_ = false;
};

// Through Dante the client logs in and plays the scripted hand: the server sees every frame of it.
TEST_F(DanteProxyTest, TheWholeHandIsPlayedThroughTheProxy) {
  QFile script(QStringLiteral(QIMBO_DEMO_HAND));
  ASSERT_TRUE(script.open(QIODevice::ReadOnly));
  const int serverPort = StartServer(QString::fromUtf8(script.readAll()));
  ASSERT_GT(serverPort, 0);
  ChildProcess& hall = StartHall({Launch(serverPort, kPassword)});
  ASSERT_TRUE(server_->WaitForExit(kStepMs + 60000)) << "the scripted hand did not end";
  EXPECT_EQ(server_->ExitCode(), 0) << qPrintable(server_->Stderr());
  const QString log = server_->Stdout();
  EXPECT_TRUE(log.contains(QStringLiteral("recv 18 "))) << "no login request";
  EXPECT_GE(log.count(QStringLiteral("] recv 2 ")), 4) << "jane's four discards did not all come through";
  EXPECT_FALSE(log.contains(QStringLiteral("FAILED")));
  EXPECT_FALSE(hall.Stderr().contains(QStringLiteral("message:"))) << qPrintable(hall.Stderr());
  EXPECT_EQ(dante_->Stderr().count(TunnelOpened()), 1) << qPrintable(dante_->Stderr());
}

// The game server drops the link in the middle of the game: the client reconnects on its own, through the
// proxy again, and the server takes up the session from its reconnect request.
TEST_F(DanteProxyTest, ALostLinkIsReconnectedThroughTheProxy) {
  const int serverPort = StartServer(QStringLiteral("expect 18 timeout=%1\n"
                                                    "send 18 seat=1 values=0,3,0,1\n"  // login accepted
                                                    "send 16 seat=1 values=0,0,0,2 @268=0d0c0b0a\n"
                                                    "wait 1000\n"
                                                    "close\n"
                                                    "expect 28 @268=0d0c0b0a timeout=20000\n"
                                                    "send 29 @15=01\n"
                                                    "wait 60000\n")
                                         .arg(kStartMs));
  ASSERT_GT(serverPort, 0);
  ChildProcess& hall = StartHall({Launch(serverPort, kPassword)});
  ASSERT_GE(server_->WaitForLine(StepPassed(6), kStartMs + 20000), 0) << "no reconnect request came through";
  EXPECT_FALSE(hall.Stderr().contains(QStringLiteral("message:"))) << qPrintable(hall.Stderr());
  EXPECT_EQ(dante_->Stderr().count(TunnelOpened()), 2) << "the second link did not go through Dante";
  EXPECT_TRUE(hall.Running());
}

TEST_F(DanteProxyTest, AWrongPasswordIsTheProxysRefusal) {
  const int serverPort = StartServer(QStringLiteral("wait 60000\n"));
  ASSERT_GT(serverPort, 0);
  ChildProcess& hall = StartHall({Launch(serverPort, "not-the-password")});
  ASSERT_TRUE(hall.WaitForStderr(Warning("代理服务器用户验证失败！"), kStartMs)) << qPrintable(hall.Stderr());
  EXPECT_FALSE(server_->Stdout().contains(QStringLiteral("recv ")));
  EXPECT_TRUE(hall.Running());
}

// ---- The proxy going away in the middle of a hand.

// A relay in front of Dante that keeps what the client sends on each connection. Taken down with Dante, it
// stops listening, so the client finds nothing at the proxy's port, as with a stopped proxy.
class RecordingRelay {
 public:
  explicit RecordingRelay(int upstreamPort) : upstream_(upstreamPort) {
    QObject::connect(&server_, &QTcpServer::newConnection, [this] { Accept(); });
  }
  int Listen(int port = 0) {
    return server_.listen(QHostAddress::LocalHost, static_cast<quint16>(port)) ? server_.serverPort() : 0;
  }
  void Down() {
    server_.close();
    for (const QPointer<QTcpSocket>& s : sockets_) {
      if (s) s->abort();
    }
  }
  // What the client sent on each connection, in order.
  std::vector<QByteArray> sent;

 private:
  void Accept() {
    while (QTcpSocket* client = server_.nextPendingConnection()) {
      const std::size_t n = sent.size();
      sent.emplace_back();
      auto* up = new QTcpSocket(client);
      sockets_.push_back(client);
      sockets_.push_back(up);
      auto pending = std::make_shared<QByteArray>();
      QObject::connect(client, &QTcpSocket::readyRead, client, [this, client, up, n, pending] {
        const QByteArray bytes = client->readAll();
        sent[n] += bytes;
        if (up->state() == QAbstractSocket::ConnectedState) {
          up->write(bytes);
        } else {
          *pending += bytes;
        }
      });
      QObject::connect(up, &QTcpSocket::connected, client, [up, pending] {
        up->write(*pending);
        pending->clear();
      });
      QObject::connect(up, &QTcpSocket::readyRead, client, [client, up] { client->write(up->readAll()); });
      QObject::connect(up, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
      QObject::connect(client, &QTcpSocket::disconnected, up, &QTcpSocket::disconnectFromHost);
      up->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(upstream_));
    }
  }
  int upstream_;
  QTcpServer server_;
  std::vector<QPointer<QTcpSocket>> sockets_;
};

// The proxy is stopped for 30 s after jane's first discard and started again: the client reconnects through
// it, with one greeting and one authentication per connection, is told of nothing, and the hand goes on.
TEST_F(DanteProxyTest, AProxyDownForThirtySecondsIsReconnectedThroughAndTheHandGoesOn) {
  QFile demo(QStringLiteral(QIMBO_DEMO_HAND));
  ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
  const QString hand = QString::fromUtf8(demo.readAll());
  const qsizetype round2 = hand.indexOf(QStringLiteral("# ==== Round 2 ===="));
  ASSERT_GT(round2, 0);
  const int serverPort =
      StartServer(hand.left(round2) + QStringLiteral("expect-close timeout=30000\n"
                                                     "accept timeout=90000\n"
                                                     "expect 28 timeout=20000\n"
                                                     "send 29 @15=01\n"
                                                     "wait 1000\n"
                                                     "send 5 seat=1 values=0,0,0,0x15\n"
                                                     "send 6 seat=1 @100=02\n"
                                                     "seek 2 seat=1 values=*,*,*,0x4015 timeout=20000\n"
                                                     "send 2 seat=1 values=0,0,0,0x15\n"
                                                     "wait 1000\n"
                                                     "end\n"));
  ASSERT_GT(serverPort, 0);
  RecordingRelay relay(port_);
  const int relayPort = relay.Listen();
  ASSERT_GT(relayPort, 0);
  ChildProcess& hall =
      StartHall({ProxiedLaunch(serverPort, relayPort, Account(), QLatin1String(kPassword), kTitle)});
  // Ming's discard ends round 1: the hand is under way, nobody's move is awaited.
  ASSERT_GE(server_->WaitForLine(
                [](const QString& l) { return l.contains(QStringLiteral("sent 2 TileDiscarded seat=8")); },
                kStartMs + 60000),
            0)
      << qPrintable(server_->Stdout());
  relay.Down();
  StopDante();
  ASSERT_TRUE(server_->WaitForLine(
                  [](const QString& l) { return l.contains(QStringLiteral("client closed the connection")); },
                  kStepMs) >= 0);
  SpinUntil([] { return false; }, 30000);  // the proxy stays away for 30 s
  ASSERT_TRUE(StartDante());
  ASSERT_EQ(relay.Listen(relayPort), relayPort);

  ASSERT_TRUE(server_->WaitForExit(kStepMs + 40000)) << "the hand did not go on";
  EXPECT_EQ(server_->ExitCode(), 0) << qPrintable(server_->Stdout());
  EXPECT_FALSE(hall.Stderr().contains(QStringLiteral("message:"))) << qPrintable(hall.Stderr());
  EXPECT_TRUE(hall.Running());
  // Each connection: one greeting, then the name and password, then the connect request, then frames.
  QByteArray handshake = QByteArray::fromHex("05020002");
  handshake += char(1);
  handshake += char(Account().size());
  handshake += Account().toUtf8();
  handshake += char(std::strlen(kPassword));
  handshake += kPassword;
  handshake += QByteArray::fromHex("050100017f000001");
  ASSERT_EQ(relay.sent.size(), 2u) << "the first connection and the one that reconnected";
  for (std::size_t i = 0; i < relay.sent.size(); ++i) {
    const QByteArray& talk = relay.sent[i];
    SCOPED_TRACE("connection " + std::to_string(i + 1) + ": " + talk.left(40).toHex().toStdString());
    ASSERT_GT(talk.size(), handshake.size() + 2 + 272);
    EXPECT_EQ(talk.left(handshake.size()), handshake);
    EXPECT_EQ(static_cast<quint8>(talk[handshake.size() + 2 + 3]), i == 0 ? 18 : 28)
        << "the login or the reconnect request must follow the connect request";
    EXPECT_EQ(talk.count(QByteArray::fromHex("05020002")), 1);
  }
  EXPECT_EQ(dante_->Stderr().count(TunnelOpened()) + stoppedDanteLog_.count(TunnelOpened()), 2);
}

// The proxy is stopped for good: the attempts find nothing at its port; after 21 of them, 3 s apart, the
// player is told and the client ends with status 1.
TEST_F(DanteProxyTest, AProxyThatNeverComesBackEndsTheClientAfterTwentyOneAttempts) {
  const int serverPort = StartServer(QStringLiteral("expect 18 timeout=%1\n"
                                                    "send 18 seat=1 values=0,3,0,1\n"
                                                    "send 16 seat=1 values=0,0,0,2 @268=0d0c0b0a\n"
                                                    "wait 120000\n")
                                         .arg(kStartMs));
  ASSERT_GT(serverPort, 0);
  ChildProcess& hall = StartHall({Launch(serverPort, kPassword)});
  ASSERT_GE(server_->WaitForLine(StepPassed(1), kStartMs), 0);
  // The login's answer is handled a few ticks after it arrives; from then on a lost link is reconnected.
  SpinUntil([] { return false; }, 2000);
  QElapsedTimer stopped;
  StopDante();
  stopped.start();
  ASSERT_TRUE(hall.WaitForExit(75000)) << "the client was still trying after 75 s";
  const qint64 took = stopped.elapsed();
  EXPECT_EQ(hall.ExitCode(), 1);
  EXPECT_TRUE(hall.Stderr().contains(Warning("重连失败，请检查您的网络！"))) << qPrintable(hall.Stderr());
  EXPECT_EQ(hall.Stderr().count(QStringLiteral("message:")), 1) << qPrintable(hall.Stderr());
  EXPECT_GE(took, 21 * 3000) << "21 attempts 3 s apart cannot end sooner";
}

}  // namespace
}  // namespace qimbo::testing
