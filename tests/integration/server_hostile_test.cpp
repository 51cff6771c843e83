// qimbo-server in game mode against what a stranger on the network may send it: floods of silent
// connections under a small descriptor limit, guessed reconnect tickets, a great many frames that change
// nothing, and damaged state files. The other side of every socket here is the test itself, speaking the
// frames byte by byte.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <array>
#include <list>
#include <memory>
#include <optional>
#include <vector>

#include "child_process.h"
#include "game_fixture.h"

namespace qimbo::testing {
namespace {

constexpr int kFrame = 272;
constexpr int kStartMs = 20000;

QByteArray Frame(int command, const QByteArray& name = {}) {
  QByteArray f(kFrame, '\0');
  f[3] = static_cast<char>(command);
  f[14] = 1;
  f.replace(16, static_cast<int>(name.size()), name);
  return f;
}

QByteArray Reconnect(std::uint32_t ticket, const QByteArray& name) {
  QByteArray f = Frame(28, name);
  for (int i = 0; i < 4; ++i) f[268 + i] = static_cast<char>((ticket >> (8 * i)) & 0xFF);
  return f;
}

std::uint32_t Ticket(const QByteArray& frame) {
  std::uint32_t t = 0;
  for (int i = 3; i >= 0; --i) t = t * 256 + static_cast<std::uint8_t>(frame[268 + i]);
  return t;
}

// One end of a connection to the server, collecting whole frames.
class Peer {
 public:
  explicit Peer(int port, const QString& from = QString()) {
    if (!from.isEmpty()) socket_.bind(QHostAddress(from));
    QObject::connect(&socket_, &QTcpSocket::readyRead, [this] {
      buffer_ += socket_.readAll();
      while (buffer_.size() >= kFrame) {
        frames_.push_back(buffer_.left(kFrame));
        buffer_.remove(0, kFrame);
      }
    });
    socket_.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
  }
  bool Connected() const { return socket_.state() == QAbstractSocket::ConnectedState; }
  bool Closed() const { return socket_.state() == QAbstractSocket::UnconnectedState; }
  void Send(const QByteArray& bytes) {
    socket_.write(bytes);
    socket_.flush();
  }
  // The first frame of `command` from index `from` on, waiting for it.
  std::optional<QByteArray> Wait(int command, int timeoutMs, int from = 0) {
    std::optional<QByteArray> found;
    SpinUntil(
        [&] {
          for (std::size_t i = static_cast<std::size_t>(from); i < frames_.size(); ++i) {
            if (static_cast<std::uint8_t>(frames_[i][3]) == command) {
              found = frames_[i];
              return true;
            }
          }
          return false;
        },
        timeoutMs);
    return found;
  }
  int Count(int command) const {
    int n = 0;
    for (const QByteArray& f : frames_) n += static_cast<std::uint8_t>(f[3]) == command ? 1 : 0;
    return n;
  }
  void Abort() { socket_.abort(); }

 private:
  QTcpSocket socket_;
  QByteArray buffer_;
  std::vector<QByteArray> frames_;
};

QProcessEnvironment ServerEnvironment() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
#if defined(QIMBO_SANITIZED)
  // Qt's own allocations held to the end would be reported as leaks on the server's last line.
  env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
#endif
  return env;
}

long RssKb(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  static const QRegularExpression rss(QStringLiteral("^VmRSS:\\s+(\\d+) kB"),
                                      QRegularExpression::MultilineOption);
  return rss.match(QString::fromLatin1(status.readAll())).captured(1).toLong();
}

// Seconds of processor time the process has used (user and system).
double CpuSeconds(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QString text = QString::fromLatin1(stat.readAll());
  const QStringList fields = text.mid(text.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
  return (fields.value(11).toDouble() + fields.value(12).toDouble()) / 100.0;
}

class ServerHostileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(root_.isValid()); }
  void TearDown() override {
    if (HasFailure()) {
      for (const ChildProcess& child : children_) {
        QString report = child.Report();
        if (report.size() > 20000) report = QStringLiteral("...\n") + report.right(20000);
        std::fprintf(stderr, "%s", qPrintable(report));
      }
    }
    peers_.clear();
    while (!children_.empty()) children_.pop_back();
  }

  // Starts qimbo-server (through `wrapper` when given, such as prlimit) and returns its port, 0 on failure.
  int StartServer(const QStringList& options, const QStringList& wrapper = {}) {
    server_ = &children_.emplace_back(QStringLiteral("qimbo-server"));
    QStringList args = wrapper;
    args << QStringLiteral(QIMBO_SERVER_PATH) << QStringLiteral("--port") << QStringLiteral("0") << options;
    const QString program = args.takeFirst();
    if (!server_->Start(program, args, ServerEnvironment())) return 0;
    static const QRegularExpression listening(QStringLiteral("^listening on port (\\d+)$"));
    const int at =
        server_->WaitForLine([](const QString& l) { return listening.match(l).hasMatch(); }, kStartMs);
    return at < 0 ? 0 : listening.match(server_->StdoutLines()[at]).captured(1).toInt();
  }

  Peer& Connect(int port, const QString& from = QString()) {
    return *peers_.emplace_back(std::make_unique<Peer>(port, from));
  }

  // A player who logs in and is seated; the game starts with robots at once.
  Peer& SeatedPlayer(int port, const QByteArray& name) {
    Peer& p = Connect(port);
    EXPECT_TRUE(SpinUntil([&] { return p.Connected(); }, kStartMs));
    p.Send(Frame(18, name));
    return p;
  }

  QTemporaryDir root_;
  std::list<ChildProcess> children_;
  std::vector<std::unique_ptr<Peer>> peers_;
  ChildProcess* server_ = nullptr;
};

const QStringList kQuickTable{QStringLiteral("--seat-wait"), QStringLiteral("0"),
                              QStringLiteral("--robot-ms"),  QStringLiteral("50"),
                              QStringLiteral("--tables"),    QStringLiteral("2")};

// 300 connections that never speak, from one address and from many, with the server held to 256
// descriptors: it stays responsive (a real login is answered at once), says once on standard error that it
// is full, and closes the silent ones when their time to log in is up.
TEST_F(ServerHostileTest, SilentConnectionsUnderADescriptorLimitLeaveRoomForAPlayer) {
  const int port = StartServer(kQuickTable, {QStringLiteral("prlimit"), QStringLiteral("--nofile=256:256")});
  ASSERT_GT(port, 0);
  const qint64 pid = server_->Pid();
  // prlimit runs the server in its own place (exec), so the pid is the server's.
  std::vector<Peer*> silent;
  for (int i = 0; i < 300; ++i) {
    // 127.0.0.1 holds the first fifty; the rest come from 127.0.0.2 to 127.0.0.51, five each.
    const QString from =
        i < 50 ? QStringLiteral("127.0.0.1") : QStringLiteral("127.0.0.%1").arg(2 + (i - 50) / 5);
    silent.push_back(&Connect(port, from));
  }
  ASSERT_TRUE(SpinUntil(
      [&] {
        for (Peer* p : silent) {
          if (!p->Connected() && !p->Closed()) return false;
        }
        return server_->Stderr().contains(QStringLiteral("as many as it takes"));
      },
      kStartMs))
      << "the server never said it was full";
  const double cpuBefore = CpuSeconds(pid);

  Peer& player = SeatedPlayer(port, "jane");
  const std::optional<QByteArray> answer = player.Wait(18, 2000);
  ASSERT_TRUE(answer.has_value()) << "the login was not answered within 2 s";
  EXPECT_EQ(static_cast<std::uint8_t>((*answer)[15]), 1) << "the login was refused";

  // The silent ones go once their time to log in is up; the player stays.
  QElapsedTimer waited;
  waited.start();
  ASSERT_TRUE(SpinUntil(
      [&] {
        for (Peer* p : silent) {
          if (!p->Closed()) return false;
        }
        return true;
      },
      30000));
  EXPECT_TRUE(player.Connected());
  // A server that spins on a listener it cannot accept from burns a whole core while it waits.
  const double cpu = CpuSeconds(pid) - cpuBefore;
  EXPECT_LT(cpu, 0.5 * static_cast<double>(waited.elapsed()) / 1000.0 + 0.5) << cpu << " s of processor time";
  EXPECT_EQ(server_->Stderr().count(QStringLiteral("as many as it takes")), 1)
      << qPrintable(server_->Stderr());
}

// A player's link goes; a stranger tries tickets for the seat. Every wrong one is refused, the log says so
// once, the tries beyond a few are answered only slowly, and the player is back on the seat with the ticket
// the server gave.
TEST_F(ServerHostileTest, GuessedTicketsAreRefusedAndThePlayerComesBack) {
  const int port =
      StartServer(kQuickTable + QStringList{QStringLiteral("--resume-wait"), QStringLiteral("120000")});
  ASSERT_GT(port, 0);
  Peer& jane = SeatedPlayer(port, "jane");
  const std::optional<QByteArray> start = jane.Wait(16, kStartMs);
  ASSERT_TRUE(start.has_value());
  const std::uint32_t ticket = Ticket(*start);
  ASSERT_NE(ticket, 0U);
  jane.Abort();
  ASSERT_GE(
      server_->WaitForLine(
          [](const QString& l) { return l.contains(QStringLiteral("link lost, the seat waits")); }, 5000),
      0);

  constexpr int kGuesses = 8;
  std::vector<Peer*> guessers;
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < kGuesses; ++i) {
    Peer& g = Connect(port);
    ASSERT_TRUE(SpinUntil([&] { return g.Connected(); }, 5000));
    // The old tickets were a table number, a seat and 20 bits of the seeded generator: every one of them
    // near the real one is as wrong as any other.
    g.Send(Reconnect(ticket ^ (1U << i), "jane"));
    guessers.push_back(&g);
  }
  std::vector<qint64> answeredAt(kGuesses, -1);
  ASSERT_TRUE(SpinUntil(
      [&] {
        bool all = true;
        for (int i = 0; i < kGuesses; ++i) {
          if (answeredAt[i] < 0 && guessers[i]->Count(29) > 0) answeredAt[i] = clock.elapsed();
          all = all && answeredAt[i] >= 0;
        }
        return all;
      },
      60000));
  for (Peer* g : guessers) {
    const std::optional<QByteArray> no = g->Wait(29, 0);
    ASSERT_TRUE(no.has_value());
    EXPECT_EQ(static_cast<std::uint8_t>((*no)[15]), 0) << "a wrong ticket was taken";
  }
  // Four tries at once, then one every 2 s: the eighth cannot have been answered before 6 s.
  EXPECT_GE(*std::max_element(answeredAt.begin(), answeredAt.end()), 6000 - 500);
  EXPECT_EQ(server_->Stdout().count(QStringLiteral("refused a reconnect from 127.0.0.1")), 1)
      << qPrintable(server_->Stdout());

  Peer& back = Connect(port);
  ASSERT_TRUE(SpinUntil([&] { return back.Connected(); }, 5000));
  back.Send(Reconnect(ticket, "jane"));
  const std::optional<QByteArray> yes = back.Wait(29, 10000);
  ASSERT_TRUE(yes.has_value()) << "no answer to the right ticket";
  EXPECT_EQ(static_cast<std::uint8_t>((*yes)[15]), 1);
  EXPECT_GE(server_->WaitForLine(
                [](const QString& l) { return l.contains(QStringLiteral("seat 0: back after a lost link")); },
                5000),
            0);
}

// The ticket comes from the system's random source: the same seed gives different tickets.
TEST_F(ServerHostileTest, TheSameSeedGivesDifferentTickets) {
  std::array<std::uint32_t, 2> tickets{};
  for (std::uint32_t& t : tickets) {
    const int port = StartServer(kQuickTable + QStringList{QStringLiteral("--seed"), QStringLiteral("1")});
    ASSERT_GT(port, 0);
    const std::optional<QByteArray> start = SeatedPlayer(port, "jane").Wait(16, kStartMs);
    ASSERT_TRUE(start.has_value());
    t = Ticket(*start);
    server_->Kill();
  }
  EXPECT_NE(tickets[0], tickets[1]);
}

// 300 000 frames that change nothing (command 0) from a seated player: the server's memory and its state
// file stay where they were, and it still answers.
TEST_F(ServerHostileTest, AFloodOfFramesThatChangeNothingLeavesMemoryAndStateFileFlat) {
  const QString state = QDir(root_.path()).filePath(QStringLiteral("tables.state"));
  const int port = StartServer(kQuickTable + QStringList{QStringLiteral("--state"), state});
  ASSERT_GT(port, 0);
  Peer& jane = SeatedPlayer(port, "jane");
  ASSERT_TRUE(jane.Wait(16, kStartMs).has_value());
  const QByteArray noOp = Frame(0);
  const auto flood = [&](int frames) {
    QByteArray block;
    for (int i = 0; i < 1000; ++i) block += noOp;
    for (int sent = 0; sent < frames; sent += 1000) jane.Send(block);
    // A line of chat after them: its echo (or, too soon after the last, the notice that it was dropped)
    // says the server has read everything before it.
    QByteArray chat = Frame(19, "jane: done");
    chat[6] = 1;
    const int before = jane.Count(19);
    jane.Send(chat);
    return SpinUntil([&] { return jane.Count(19) > before; }, 120000);
  };
  ASSERT_TRUE(flood(10000));
  const long rssBefore = RssKb(server_->Pid());
  const qint64 stateBefore = QFileInfo(state).size();
  ASSERT_TRUE(flood(300000)) << "the server did not get through the frames";
  const long rssAfter = RssKb(server_->Pid());
  const qint64 stateAfter = QFileInfo(state).size();
  std::printf("server RSS %ld kB -> %ld kB, state file %lld -> %lld bytes\n", rssBefore, rssAfter,
              static_cast<long long>(stateBefore), static_cast<long long>(stateAfter));
#if !defined(QIMBO_SANITIZED)
  // (Under AddressSanitizer freed memory is held back on purpose, so the figure means nothing there.)
  EXPECT_LE(rssAfter - rssBefore, 5 * 1024) << rssBefore << " kB -> " << rssAfter << " kB";
#endif
  EXPECT_LE(stateAfter - stateBefore, 64 * 1024) << stateBefore << " -> " << stateAfter << " bytes";
  EXPECT_TRUE(jane.Connected());
}

struct DamagedFile {
  const char* name;
  const char* text;
};

class DamagedStateFileTest : public ServerHostileTest, public ::testing::WithParamInterface<DamagedFile> {};

// A state file made by hand or damaged: the server refuses it with one line on standard error and does not
// start, rather than rebuilding a table from numbers that overflow.
TEST_P(DamagedStateFileTest, IsRefusedWithOneLine) {
  const QString path = QDir(root_.path()).filePath(QStringLiteral("tables.state"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(GetParam().text);
  file.close();
  server_ = &children_.emplace_back(QStringLiteral("qimbo-server"));
  ASSERT_TRUE(server_->Start(QStringLiteral(QIMBO_SERVER_PATH),
                             {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--state"), path},
                             ServerEnvironment()));
  ASSERT_TRUE(server_->WaitForExit(kStartMs));
  EXPECT_EQ(server_->ExitCode(), 2);
  const QStringList lines = server_->Stderr().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 1) << qPrintable(server_->Stderr());
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("qimbo-server: state file "))) << qPrintable(lines[0]);
  EXPECT_FALSE(server_->Stdout().contains(QStringLiteral("listening")));
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedStateFileTest,
    ::testing::Values(
        DamagedFile{"NotAStateFile", "hello\n"},
        DamagedFile{"TableIdAtTheTop", "qimbo-server state 2\nopen 2147483647\n"},
        DamagedFile{"ClockAtTheTop",
                    "qimbo-server state 2\nopen 0\n0 sit 1 77 6a -\n0 advance 9223372036854775807\n"},
        DamagedFile{"HugeCoins", "qimbo-server state 2\noptions start-coins=9223372036854775807\n"},
        DamagedFile{"HugeRelief", "qimbo-server state 2\noptions relief-amount=9223372036854775000\n"},
        DamagedFile{"TurnTimeOutOfRange", "qimbo-server state 2\noptions turn-seconds=0\n"},
        DamagedFile{"BrokenFrame", "qimbo-server state 2\nopen 0\n0 recv 5 0 0g\n"}),
    [](const ::testing::TestParamInfo<DamagedFile>& info) { return std::string(info.param.name); });

// A server started again with its state file: the table's clock runs at once, so a seat whose player does
// not come back is handed to a robot when the wait is up, with nobody connecting at all.
TEST_F(ServerHostileTest, ARestoredTableRunsItsTimersWithoutAnyConnection) {
  const QString state = QDir(root_.path()).filePath(QStringLiteral("tables.state"));
  const QStringList options =
      kQuickTable + QStringList{QStringLiteral("--state"),        state,
                                QStringLiteral("--resume-wait"),  QStringLiteral("1000"),
                                QStringLiteral("--wall-reserve"), QStringLiteral("100"),
                                QStringLiteral("--robot-ms"),     QStringLiteral("0")};
  const int port = StartServer(options);
  ASSERT_GT(port, 0);
  ASSERT_TRUE(SeatedPlayer(port, "jane").Wait(16, kStartMs).has_value());
  server_->Kill();
  ASSERT_TRUE(server_->WaitForExit(5000));
  peers_.clear();

  ASSERT_GT(StartServer(options), 0);
  ASSERT_GE(server_->WaitForLine(
                [](const QString& l) { return l.contains(QStringLiteral("back in hand 1")); }, 5000),
            0);
  EXPECT_GE(server_->WaitForLine(
                [](const QString& l) { return l.startsWith(QStringLiteral("table 0 hand 1: ")); }, 60000),
            0)
      << "the rebuilt table stood still";
}

// --listen: the server is reached at the address it was given and nowhere else.
TEST_F(ServerHostileTest, ListensOnTheAddressItIsGiven) {
  const int port =
      StartServer(kQuickTable + QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.2")});
  ASSERT_GT(port, 0);
  QTcpSocket there, elsewhere;
  there.connectToHost(QHostAddress(QStringLiteral("127.0.0.2")), static_cast<quint16>(port));
  elsewhere.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
  ASSERT_TRUE(SpinUntil([&] { return there.state() == QAbstractSocket::ConnectedState; }, 5000));
  ASSERT_TRUE(SpinUntil([&] { return elsewhere.state() == QAbstractSocket::UnconnectedState; }, 5000));
  EXPECT_EQ(elsewhere.error(), QAbstractSocket::ConnectionRefusedError);
}

// One player at the table sends 6 000 chat lines at once. The server passes on the first few and tells the
// speaker once that the rest were dropped, so the real client at the table is not buried under them: when its
// turn comes it plays as promptly as ever.
class ChatFloodTest : public GameFixture {};

TEST_F(ChatFloodTest, ABurstOfChatLeavesTheOtherPlayersAtThePlay) {
  const int port =
      StartServer({QStringLiteral("--verbose"), QStringLiteral("--seat-wait"), QStringLiteral("3000"),
                   QStringLiteral("--robot-ms"), QStringLiteral("300"), QStringLiteral("--tables"),
                   QStringLiteral("1"), QStringLiteral("--turn-seconds"), QStringLiteral("4")});
  ASSERT_GT(port, 0);
  Player jane(QStringLiteral("jane"));
  StartPlayer(jane, PlayerLaunch(jane.name, port, 1), QStringLiteral("Qimbo Game Hall 1"), true);
  ASSERT_GE(server_->WaitForLine([](const QString& l) { return l.contains(QStringLiteral("jane sat down")); },
                                 kStartMs),
            0);
  Peer mallory(port);
  ASSERT_TRUE(SpinUntil([&] { return mallory.Connected(); }, 5000));
  mallory.Send(Frame(18, "mallory"));
  ASSERT_TRUE(mallory.Wait(16, kStartMs).has_value()) << "the game did not start";
  const int janeSeat = SeatOf(jane.name), mallorySeat = SeatOf(QStringLiteral("mallory"));
  ASSERT_GE(janeSeat, 0);
  ASSERT_GE(mallorySeat, 0);

  // The burst comes in the middle of the hand, once jane's client has laid out the deal and played.
  const QString janeMoves = QStringLiteral("] seat %1 sent 2 ").arg(janeSeat);
  const int firstMove = server_->WaitForLine([&](const QString& l) { return l.contains(janeMoves); }, 120000);
  ASSERT_GE(firstMove, 0) << "jane never played";

  QByteArray burst;
  for (int i = 0; i < 6000; ++i) {
    QByteArray line = Frame(19, QByteArray("mallory: spam ") + QByteArray::number(i));
    line[6] = static_cast<char>(1 << mallorySeat);
    burst += line;
  }
  const int from = static_cast<int>(server_->StdoutLines().size());
  mallory.Send(burst);
  ASSERT_TRUE(SpinUntil([&] { return mallory.Count(19) >= 2; }, 20000)) << "no echo and no notice";

  // A line after the burst: the server passes it on once the speaker has paused, and jane's client shows it
  // in its chat log within 5 s, so it is not working through thousands of lines before it (a client takes
  // one frame a tick: the whole burst would keep it five minutes behind the table).
  QByteArray marker = Frame(19, "mallory: marker");
  marker[6] = static_cast<char>(1 << mallorySeat);
  const QString markerHex = QString::fromLatin1(QByteArray("mallory: marker").toHex());
  const QString toJane = QStringLiteral("] to seat %1: 19 ").arg(janeSeat);
  int passed = -1;
  for (int attempt = 0; attempt < 20 && passed < 0; ++attempt) {
    mallory.Send(marker);
    passed = server_->WaitForLine(
        [&](const QString& l) { return l.contains(toJane) && l.contains(markerHex); }, 1000, from);
  }
  ASSERT_GE(passed, 0) << "the line after the burst was never passed on";
  QElapsedTimer shown;
  shown.start();
  bool seen = false;
  while (!seen && shown.elapsed() < 5000) {
    const QJsonArray controls = Dump(jane);
    seen = Lines(Control(controls, QStringLiteral("Talk"), QStringLiteral("Text1"), -1))
               .join(QLatin1Char('\n'))
               .contains(QStringLiteral("marker"));
  }
  EXPECT_TRUE(seen) << "jane's client did not show the line within 5 s (" << shown.elapsed() << " ms)";

  // Jane still plays: her next discard after the burst is taken.
  const int played =
      server_->WaitForLine([&](const QString& l) { return l.contains(janeMoves); }, 120000, from);
  ASSERT_GE(played, 0) << "jane never played";
  const QStringList lines = server_->StdoutLines();
  int passedOn = 0;
  for (int i = from; i < played; ++i)
    passedOn += lines[i].contains(toJane) && !lines[i].contains(markerHex) ? 1 : 0;
  EXPECT_LE(passedOn, 4) << "lines of the burst passed on to jane";  // the few a player may send at once
  EXPECT_EQ(server_->Stdout().count(QStringLiteral("the rest of the burst dropped")), 1);
  EXPECT_FALSE(server_->Stdout().contains(QStringLiteral("not a legal move")));
}

}  // namespace
}  // namespace qimbo::testing
