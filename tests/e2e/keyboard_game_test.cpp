// A whole hand against qimbo-server in game mode played with the keyboard only (xdotool key), and the same
// hand, from the same wall, played with the pointer: the player's frames are the same. The player takes the
// first pung offered and passes on every other claim, wins when a win is offered, and otherwise throws the
// newest tile (Left then Return by keys, a click on the rightmost tile with the pointer). The votes before
// the deal (dealer challenge, kong rule) have no keys: both hands leave them to the client's own answer after
// its countdown. The turn time is long enough that the client never plays for a slow test.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <cmath>
#include <optional>

#include <signal.h>

#include "x_game_fixture.h"

namespace qimbo::testing {
namespace {

// A wall on which the three robots give the player a pung to take, and a pass, before the hand ends.
constexpr int kSeed = 12;
constexpr double kHandY = 564, kRaise = 10;
constexpr int kPung = 1, kWin = 3, kPass = 4;

struct Played {
  QStringList frames;  // the player's claims (7) and discards (2), as the server logged them
  int pungs = 0, passes = 0, discards = 0, wins = 0;
  bool ended = false;  // the server settled the hand
};

class KeyboardGameTest : public XGameFixture {
 protected:
  KeyboardGameTest() : XGameFixture({1024, 768}) {}

  static bool Shown(const QJsonArray& controls, const QString& name, int index) {
    return Control(controls, QStringLiteral("MainForm"), name, index)
        .value(QStringLiteral("visible"))
        .toBool();
  }

  // The run-wide flags of the player's last dump.
  static QJsonObject State(const Player& p) {
    QFile f(QDir(p.dataDir).filePath(QStringLiteral("diag/scene-%1.json").arg(p.dumps)));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("state")).toObject();
  }

  // The own hand's tiles standing in their row (or raised from it), left to right.
  static std::vector<QJsonObject> OwnRow(const QJsonArray& controls) {
    std::vector<QJsonObject> row;
    for (const QJsonValue& v : controls) {
      const QJsonObject c = v.toObject();
      if (c.value(QStringLiteral("window")).toString() != QLatin1String("MainForm") ||
          c.value(QStringLiteral("name")).toString() != QLatin1String("MJ_Image") ||
          !c.value(QStringLiteral("visible")).toBool())
        continue;
      const double y = c.value(QStringLiteral("y")).toDouble();
      if (std::abs(y - kHandY) < 0.01 || std::abs(y - (kHandY - kRaise)) < 0.01) row.push_back(c);
    }
    std::sort(row.begin(), row.end(), [](const QJsonObject& a, const QJsonObject& b) {
      return a.value(QStringLiteral("x")).toDouble() < b.value(QStringLiteral("x")).toDouble();
    });
    return row;
  }

  void ClickOn(const QString& window, const QJsonArray& controls, const QJsonObject& c) {
    const QJsonObject table = Control(controls, QStringLiteral("MainForm"), QStringLiteral("Pic1"), -1);
    const double x = table.value(QStringLiteral("x")).toDouble() / 15 +
                     c.value(QStringLiteral("x")).toDouble() + c.value(QStringLiteral("w")).toDouble() / 2;
    const double y = table.value(QStringLiteral("y")).toDouble() / 15 +
                     c.value(QStringLiteral("y")).toDouble() + c.value(QStringLiteral("h")).toDouble() / 2;
    ASSERT_TRUE(display_.Xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                              QString::number(std::lround(x)), QString::number(std::lround(y))}));
    ASSERT_TRUE(display_.Xdo({QStringLiteral("click"), QStringLiteral("1")}));
    // Off the table again, so no tile stays raised under a resting pointer.
    ASSERT_TRUE(display_.Xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                              QStringLiteral("1"), QStringLiteral("1")}));
  }

  // The frames the server heard from `seat` from log line `from` on: claims and discards only.
  QStringList FramesOf(int seat, int from = 0) const {
    static const QRegularExpression sent(QStringLiteral("^\\[\\s*\\d+ ms\\] seat (\\d+) sent ([27] .*)$"));
    QStringList frames;
    const QStringList& lines = server_->StdoutLines();
    for (int i = from; i < lines.size(); ++i) {
      const QRegularExpressionMatch m = sent.match(lines[i]);
      if (m.hasMatch() && m.captured(1).toInt() == seat) frames << m.captured(2);
    }
    return frames;
  }

  // One hand from the seeded wall, the player acting by keys or by the pointer.
  Played PlayHand(const QString& name, int hall, bool keys) {
    Played out;
    const int port =
        StartServer({QStringLiteral("--tables"), QStringLiteral("1"), QStringLiteral("--hands"),
                     QStringLiteral("1"), QStringLiteral("--games"), QStringLiteral("1"),
                     QStringLiteral("--seed"), QString::number(kSeed), QStringLiteral("--seat-wait"),
                     QStringLiteral("500"), QStringLiteral("--robot-ms"), QStringLiteral("150"),
                     QStringLiteral("--turn-seconds"), QStringLiteral("20"), QStringLiteral("--verbose")});
    EXPECT_GT(port, 0);
    if (port <= 0) return out;
    players_.emplace_back(name);
    Player& p = players_.back();
    StartPlayer(p, PlayerLaunch(p.name, port, hall), QStringLiteral("Qimbo Game Hall %1").arg(hall), false);
    EXPECT_TRUE(SpinUntil([&] { return SeatOf(p.name) >= 0; }, 30000)) << "the player never sat down";
    const int seat = SeatOf(p.name);
    const QString window = WindowOf(p);
    EXPECT_FALSE(window.isEmpty()) << "the table never showed";
    if (window.isEmpty()) return out;
    if (keys) {
      EXPECT_TRUE(display_.Xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}));
    }
    const auto press = [&](const char* key) {
      EXPECT_TRUE(
          display_.Xdo({QStringLiteral("key"), QStringLiteral("--window"), window, QLatin1String(key)}));
    };
    static const QRegularExpression handEnd(QStringLiteral("^table 0 hand 1: "));
    const auto ended = [&] {
      for (const QString& l : server_->StdoutLines()) {
        if (handEnd.match(l).hasMatch()) return true;
      }
      return false;
    };
    // Waits for the server to hear a frame more from the player than `count`.
    const auto heard = [&](int count) {
      return SpinUntil([&] { return FramesOf(seat).size() > count || ended(); }, 20000);
    };

    while (!ended()) {
      const QJsonArray controls = Dump(p);
      if (controls.isEmpty() || ended()) break;
      const int before = static_cast<int>(FramesOf(seat).size());
      int claim = -1;
      if (Shown(controls, QStringLiteral("KeyHint"), kWin)) {
        claim = kWin;
      } else if (Shown(controls, QStringLiteral("KeyHint"), kPung) && out.pungs == 0) {
        claim = kPung;
      } else if (Shown(controls, QStringLiteral("KeyHint"), kPass) &&
                 !State(p).value(QStringLiteral("OwnMayDiscard")).toBool()) {
        claim = kPass;
      }
      if (claim >= 0) {
        if (keys) {
          press(claim == kWin ? "h" : claim == kPung ? "p" : "g");
        } else {
          ClickOn(window, controls,
                  Control(controls, QStringLiteral("MainForm"), QStringLiteral("Operation"), claim));
        }
        if (!heard(before)) {
          ADD_FAILURE() << "the claim " << claim << " sent nothing";
          return out;
        }
        (claim == kWin ? out.wins : claim == kPung ? out.pungs : out.passes) += 1;
        continue;
      }
      if (!State(p).value(QStringLiteral("OwnMayDiscard")).toBool()) {
        SpinUntil([] { return false; }, 100);  // nothing to answer yet: look again in a moment
        continue;
      }
      // The own turn: the newest tile goes.
      const std::vector<QJsonObject> row = OwnRow(controls);
      if (row.empty()) continue;
      if (keys) {
        press("Left");
        std::optional<QJsonObject> raised;
        EXPECT_TRUE(SpinUntil(
            [&] {
              for (const QJsonObject& t : OwnRow(Dump(p))) {
                if (std::abs(t.value(QStringLiteral("y")).toDouble() - (kHandY - kRaise)) < 0.01) raised = t;
              }
              return raised.has_value() || ended();
            },
            20000))
            << "Left raised no tile";
        if (ended()) break;
        // Left picks the newest tile, which stands rightmost.
        EXPECT_EQ(raised->value(QStringLiteral("index")).toInt(),
                  row.back().value(QStringLiteral("index")).toInt());
        press("Return");
      } else {
        ClickOn(window, controls, row.back());
      }
      if (!heard(before)) {
        ADD_FAILURE() << "the discard sent nothing";
        return out;
      }
      ++out.discards;
    }
    out.ended =
        server_->WaitForLine([](const QString& l) { return handEnd.match(l).hasMatch(); }, 60000) >= 0;
    out.frames = FramesOf(seat);
    // The table is done with: its client goes, so the next hand's window is the only one on the screen.
    if (const qint64 pid = ClientPid(p); pid > 0) ::kill(static_cast<pid_t>(pid), SIGTERM);
    return out;
  }

  std::list<Player> players_;
};

TEST_F(KeyboardGameTest, AWholeHandByKeysSendsTheFramesOfTheSameClicks) {
  const Played byKeys = PlayHand(QStringLiteral("jane"), 1, true);
  ASSERT_TRUE(byKeys.ended) << "the hand played by keys never ended\n" << qPrintable(server_->Report());
  EXPECT_EQ(byKeys.pungs, 1);
  EXPECT_GE(byKeys.passes, 1);
  EXPECT_GE(byKeys.discards, 1);

  const Played byClicks = PlayHand(QStringLiteral("mei"), 2, false);
  ASSERT_TRUE(byClicks.ended) << "the hand played by clicks never ended\n" << qPrintable(server_->Report());
  EXPECT_EQ(byClicks.pungs, byKeys.pungs);
  EXPECT_EQ(byClicks.passes, byKeys.passes);
  EXPECT_EQ(byClicks.discards, byKeys.discards);
  EXPECT_EQ(byKeys.frames, byClicks.frames);
}

}  // namespace
}  // namespace qimbo::testing
