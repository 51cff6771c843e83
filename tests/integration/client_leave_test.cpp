// Every way the real client leaves a table, against the scenario server and the hall on loopback: the hall's
// leave request between hands and during a hand, another player leaving, and the server ending the game. The
// frames the client sends are checked by the scenario server; what stays on the table afterwards is read
// from the client's own diagnostics dump.

#include <signal.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <map>
#include <string>

#include "table_fixture.h"

namespace qimbo::testing {
namespace {

// Jane logs in and four players sit down: ming (seat bit 8) on her left, mei (4) opposite, wang (2) on her
// right. Nobody is ready yet, so no hand is on.
constexpr const char* kSeated = R"(expect 18 @16="jane" timeout=30000
send 18 seat=1 values=0,5,0,1
send 20 seat=15 @16="简妮" @48="w2" @64=00 @96=0032 @112="雀士" @168="jane"
send 20 seat=0 @16="小明" @48="m2" @64=01 @96=8025 @112="雀士" @168="ming"
send 20 seat=0 @16="阿梅" @48="w4" @64=00 @96=0050 @112="雀杰" @168="mei"
send 20 seat=0 @16="老王" @48="m5" @64=01 @96=108b @112="雀豪" @168="wang"
send 3 seat=1 @16="jane"
send 3 seat=2 @16="wang"
send 3 seat=4 @16="mei"
send 3 seat=8 @16="ming"
send 20 seat=1 @16="简妮" @48="w2" @64=00 @96=0032 @112="雀士" @168="jane"
send 20 seat=2 @16="老王" @48="m5" @64=01 @96=108b @112="雀豪" @168="wang"
send 20 seat=4 @16="阿梅" @48="w4" @64=00 @96=0050 @112="雀杰" @168="mei"
send 20 seat=8 @16="小明" @48="m2" @64=01 @96=8025 @112="雀士" @168="ming"
)";

// ... and the game starts with ming dealing: a hand is on.
constexpr const char* kHandOn = R"(send 16 seat=8 values=0,0,0,2
send 4 seat=8 values=2,3,4,4
send 14 values=1,2,0x16,0x15
)";

constexpr int kSeatedLines = 14;  // script lines of kSeated
constexpr int kProfiles = 8;      // profile frames (20) of kSeated

struct Control {
  bool visible = false;
  std::string text;
  std::vector<std::string> lines;
  int picture = -1;
};

using Dumped = std::map<std::pair<std::string, int>, Control>;

// A control of a dump; an empty one when the dump does not hold it.
Control Get(const Dumped& d, const std::string& name, int index) {
  const auto it = d.find({name, index});
  return it == d.end() ? Control{} : it->second;
}

class ClientLeaveTest : public TableFixture {
 protected:
  ChildProcess& Begin(const QString& scenario) {
    const int port = StartServer(scenario);
    EXPECT_GT(port, 0);
    ChildProcess& hall = StartHall({LaunchString(port)});
    return hall;
  }

  // "ok line N": the scenario has passed its check on line N.
  bool Passed(int line, int timeoutMs = kStepMs) {
    const QString ok = QStringLiteral("ok line %1:").arg(line);
    return server_->WaitForLine([&](const QString& l) { return l.contains(ok); }, timeoutMs) >= 0;
  }

  // The server has sent `count` frames of `command`, and the client has had the time to handle them (one a
  // tick, and the seating's short animation).
  bool Sent(int command, int count) {
    const QString sent = QStringLiteral("sent %1 ").arg(command);
    const bool done = SpinUntil(
        [&] {
          int n = 0;
          for (const QString& l : server_->StdoutLines()) n += l.contains(sent) ? 1 : 0;
          return n >= count;
        },
        kStartMs + kStepMs);
    SpinUntil([] { return false; }, 3000);
    return done;
  }

  // The frames of one command the client sent, as the server logged them.
  int Received(int command) const {
    return server_->StdoutLines().filter(QStringLiteral("] recv %1 ").arg(command)).size();
  }

  // The client's controls from its next diagnostics dump, by (window/name, index).
  std::map<std::pair<std::string, int>, Control> Dump() {
    std::map<std::pair<std::string, int>, Control> out;
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(hall_->Pid()));
    if (!children.open(QIODevice::ReadOnly)) return out;
    const qint64 pid = children.readAll().trimmed().split(' ').first().toLongLong();
    if (pid <= 0) return out;
    const int n = ++dumps_;
    ::kill(static_cast<pid_t>(pid), SIGUSR1);
    const QString path = QDir(DataDir()).filePath(QStringLiteral("diag/scene-%1.json").arg(n));
    QJsonDocument doc;
    SpinUntil(
        [&] {
          QFile file(path);
          if (!file.open(QIODevice::ReadOnly)) return false;
          doc = QJsonDocument::fromJson(file.readAll());
          return doc.isObject();
        },
        kStepMs);
    for (const QJsonValue& v : doc.object().value(QStringLiteral("controls")).toArray()) {
      const QJsonObject o = v.toObject();
      std::string key = o.value(QStringLiteral("name")).toString().toStdString();
      const QString window = o.value(QStringLiteral("window")).toString();
      if (window != QLatin1String("MainForm")) key = window.toStdString() + "/" + key;
      Control c;
      c.visible = o.value(QStringLiteral("visible")).toBool();
      c.text = o.value(QStringLiteral("text")).toString().toStdString();
      c.picture =
          o.value(QStringLiteral("picture")).isNull() ? -1 : o.value(QStringLiteral("picture")).toInt();
      for (const QJsonValue& line : o.value(QStringLiteral("lines")).toArray())
        c.lines.push_back(line.toString().toStdString());
      out[{key, o.value(QStringLiteral("index")).toInt()}] = c;
    }
    return out;
  }

  // Nothing of the table is left: no players' panels, no ticker lines, no wild tile.
  static void ExpectEmptyTable(const Dumped& d) {
    ASSERT_FALSE(d.empty()) << "no dump";
    for (int p = 0; p < 4; ++p) {
      EXPECT_EQ(Get(d, "Nid", p).text, "") << p;
      EXPECT_EQ(Get(d, "Cash", p).text, "") << p;
      EXPECT_EQ(Get(d, "Tou", p).picture, -1) << p;
    }
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(Get(d, "Sysmsg", i).lines.empty()) << i;
    EXPECT_FALSE(Get(d, "Hun_Image", -1).visible);
    EXPECT_FALSE(Get(d, "frmExit/frmExit", -1).visible);
  }

  int dumps_ = 0;
};

TEST_F(ClientLeaveTest, HallLeaveRequestBetweenHandsSendsTheLeaveFrame) {
  ChildProcess& hall =
      Begin(QString::fromUtf8(kSeated) + QStringLiteral("wait 500\n"
                                                        "seek 16 seat=1 values=0,0,0,0 timeout=60000\n"
                                                        "expect-close timeout=20000\n"));
  ASSERT_TRUE(Sent(20, kProfiles));
  hall.Write("send 771\n");
  EXPECT_TRUE(hall.WaitForLineCount(QStringLiteral("1024"), 1, kStepMs));
  ASSERT_TRUE(server_->WaitForExit(kStepMs));
  EXPECT_EQ(server_->ExitCode(), 0) << qPrintable(server_->Stderr());
  EXPECT_GE(hall.StdoutLines().count(QStringLiteral("restore")), 1);
  EXPECT_TRUE(hall.Running()) << "the client waits for the hall, idle";
  auto d = Dump();
  ExpectEmptyTable(d);
}

TEST_F(ClientLeaveTest, HallLeaveRequestDuringAHandIsRefusedAndLeaveNowLeaves) {
  ChildProcess& hall = Begin(QString::fromUtf8(kSeated) + QString::fromUtf8(kHandOn) +
                             QStringLiteral("wait 500\n"
                                            "seek 16 seat=1 values=0,0,0,0 timeout=60000\n"
                                            "expect-close timeout=20000\n"));
  ASSERT_TRUE(Sent(14, 1));
  hall.Write("send 771\n");
  ASSERT_TRUE(hall.WaitForLineCount(QStringLiteral("1125"), 1, kStepMs)) << "a hand is on";
  SpinUntil([] { return false; }, 1000);
  EXPECT_EQ(Received(16), 0) << "the refused leave sends nothing";
  EXPECT_TRUE(server_->Running());

  hall.Write("send 1024\n");  // the hall insists
  ASSERT_TRUE(server_->WaitForExit(kStepMs));
  EXPECT_EQ(server_->ExitCode(), 0) << qPrintable(server_->Stderr());
  auto d = Dump();
  ExpectEmptyTable(d);
}

TEST_F(ClientLeaveTest, AnotherPlayerLeavingKeepsTheTable) {
  ChildProcess& hall = Begin(QString::fromUtf8(kSeated) + QStringLiteral("send 21 @16=\"mei\"\n"
                                                                         "wait 1500\n"
                                                                         "seek 24 timeout=20000\n"
                                                                         "wait 60000\n"));
  ASSERT_TRUE(Passed(kSeatedLines + 3, kStartMs + kStepMs)) << "no keep-alive after the departure";
  auto d = Dump();
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(Get(d, "Nid", 2).text, "");
  EXPECT_EQ(Get(d, "Tou", 2).picture, -1);
  EXPECT_NE(Get(d, "Nid", 1).text, "") << "ming stays";
  EXPECT_NE(Get(d, "Nid", 3).text, "") << "wang stays";
  ASSERT_EQ(Get(d, "Sysmsg", 0).lines.size(), 1u);
  EXPECT_EQ(Get(d, "Sysmsg", 0).lines[0].rfind("阿梅退出了游戏 ", 0), 0u) << Get(d, "Sysmsg", 0).lines[0];
  EXPECT_EQ(Received(16), 0);
  EXPECT_TRUE(hall.Running());
  hall.Write("send 1125\n");
  EXPECT_TRUE(hall.WaitForLineCount(QStringLiteral("1024"), 1, kStepMs)) << "between games, not in a hand";
}

TEST_F(ClientLeaveTest, GameOverClosesTheLinkAndOffersTheWayOut) {
  ChildProcess& hall = Begin(QString::fromUtf8(kSeated) + QString::fromUtf8(kHandOn) +
                             QStringLiteral("send 22 @16=\"有人退出\"\n"
                                            "expect-close timeout=20000\n"));
  ASSERT_TRUE(server_->WaitForExit(kStartMs + kStepMs));
  EXPECT_EQ(server_->ExitCode(), 0) << qPrintable(server_->Stderr());
  EXPECT_EQ(Received(16), 0) << "the server ended the game: no leave frame";
  EXPECT_EQ(Received(28), 0) << "a finished game is not resumed";

  auto d = Dump();
  ASSERT_FALSE(d.empty());
  EXPECT_TRUE(Get(d, "frmOtherExit/frmOtherExit", -1).visible);
  EXPECT_EQ(Get(d, "frmOtherExit/lblText", -1).text, "有人退出");
  EXPECT_NE(Get(d, "Nid", 2).text.find("阿梅"), std::string::npos) << "the panels stay for the last look";

  // The hall takes the player back: the table is left and reset.
  hall.Write("send 771\n");
  EXPECT_TRUE(hall.WaitForLineCount(QStringLiteral("1024"), 1, kStepMs));
  d = Dump();
  ExpectEmptyTable(d);
  EXPECT_FALSE(Get(d, "frmOtherExit/frmOtherExit", -1).visible);
}

}  // namespace
}  // namespace qimbo::testing
