// The aids of a real game against qimbo-server in game mode: jane plays in robot mode with three robots, and
// the server's --verbose view of the table after every change (each seat's concealed tiles, melds and pen,
// what the front of the wall can still give and the tile turned up) is the truth. Her client's record of the
// game, replayed to the moment after each of her draws and discards, must show the wall count the server
// counts and, whenever she holds a ready hand, its waits with the copies she has not seen.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "model/hand_solver.h"
#include "net/command_frame.h"
#include "net/game_record.h"
#include "x_game_fixture.h"

namespace qimbo::testing {
namespace {

struct SeatView {
  std::vector<int> tiles, pen;
  std::vector<std::pair<char, int>> melds;  // kind letter, tile
};

// One "table 0 view: ..." line of the server.
struct View {
  std::array<SeatView, 4> seats;
  int front = -1;
  int indicator = 0;
};

std::vector<int> HexList(const QString& list) {
  std::vector<int> tiles;
  if (list == QLatin1String("-")) return tiles;
  for (const QString& t : list.split(QLatin1Char(','))) tiles.push_back(t.toInt(nullptr, 16));
  return tiles;
}

std::optional<View> ParseView(const QString& line) {
  static const QRegularExpression seat(
      QStringLiteral(" \\| seat (\\d) hand \\d+ melds (\\S+) pen (\\S+) tiles (\\S+)"));
  static const QRegularExpression tail(QStringLiteral(" \\| front (\\d+) indicator ([0-9a-f]+)$"));
  const QRegularExpressionMatch t = tail.match(line);
  if (!t.hasMatch()) return std::nullopt;
  View v;
  v.front = t.captured(1).toInt();
  v.indicator = t.captured(2).toInt(nullptr, 16);
  int seen = 0;
  for (auto it = seat.globalMatch(line); it.hasNext(); ++seen) {
    const QRegularExpressionMatch s = it.next();
    SeatView& sv = v.seats[static_cast<std::size_t>(s.captured(1).toInt() & 3)];
    if (s.captured(2) != QLatin1String("-")) {
      for (const QString& meld : s.captured(2).split(QLatin1Char(',')))
        sv.melds.push_back({meld.at(0).toLatin1(), meld.mid(1).toInt(nullptr, 16)});
    }
    sv.pen = HexList(s.captured(3));
    sv.tiles = HexList(s.captured(4));
  }
  if (seen != 4) return std::nullopt;
  return v;
}

// The tiles of a meld as every table shows them face up; another seat's concealed kong shows its backs.
std::vector<int> FaceUpTiles(const std::pair<char, int>& meld, bool own) {
  const auto [kind, tile] = meld;
  switch (kind) {
    case 'C':
      return {tile, tile + 1, tile + 2};
    case 'P':
      return {tile, tile, tile};
    case 'W':
      return {0x11, 0x12, 0x13, 0x14};
    case 'D':
      return {0x15, 0x16, 0x17};
    case 'X':
      if (!own) return {};
      [[fallthrough]];
    default:
      return {tile, tile, tile, tile};
  }
}

// The waits the player's strip must show, from the server's view of the table: the solver on her
// concealed tiles, each wait with the copies not in her hand, any pen, any face-up meld or the indicator.
std::vector<std::string> ExpectedWaits(const View& v, int seat, int wild) {
  const SeatView& own = v.seats[static_cast<std::size_t>(seat)];
  std::vector<model::TileCode> hand(own.tiles.begin(), own.tiles.end());
  const int melds = 4 - (static_cast<int>(hand.size()) - 1) / 3;
  const std::vector<model::TileCode> waits =
      model::WaitingTiles(hand, melds, static_cast<model::TileCode>(wild));
  if (waits.empty()) return {};
  std::vector<model::TileCode> seen = hand;
  for (int s = 0; s < 4; ++s) {
    const SeatView& sv = v.seats[static_cast<std::size_t>(s)];
    seen.insert(seen.end(), sv.pen.begin(), sv.pen.end());
    for (const auto& meld : sv.melds) {
      for (int t : FaceUpTiles(meld, s == seat)) seen.push_back(static_cast<model::TileCode>(t));
    }
  }
  seen.push_back(static_cast<model::TileCode>(v.indicator));
  const model::KindCounts unseen = model::UnseenCopies(seen);
  std::vector<std::string> lines{"听牌:"};
  if (waits.size() >= static_cast<std::size_t>(model::kTileKinds)) {
    lines.emplace_back("任何牌");
    return lines;
  }
  for (model::TileCode w : waits) {
    lines.push_back(model::GetTileName(model::Rank(w), model::SuitNibble(w)) + " ×" +
                    std::to_string(unseen[static_cast<std::size_t>(model::KindIndex(w))]));
  }
  return lines;
}

class AidsGameTest : public XGameFixture {
 protected:
  AidsGameTest() : XGameFixture({1280, 1024}) {}

  QProcessEnvironment Environment(const Player* p) const override {
    // The replays draw off the screen.
    return p == nullptr ? GameFixture::Environment(p) : XGameFixture::Environment(p);
  }

  // The aids the record shows after its first `frames` frames were handled: the wall count's text and the
  // waits' lines (empty when hidden).
  struct Aids {
    std::string wallCount;
    std::vector<std::string> waits;
    QString picture;  // the replayed table's picture
  };
  std::optional<Aids> ReplayTo(const QString& record, long long frames) {
    const QString out = QDir(root_.path()).filePath(QStringLiteral("replayed-%1").arg(frames));
    ChildProcess replay(QStringLiteral("qimbo --replay"));
    const QStringList args{QStringLiteral("--replay"), record,
                           QStringLiteral("--at"),     QString::number(frames),
                           QStringLiteral("--dump"),   out};
    if (!replay.Start(QStringLiteral(QIMBO_CLIENT_PATH), args, Environment(nullptr)) ||
        !replay.WaitForExit(60000) || replay.ExitCode() != 0) {
      ADD_FAILURE() << "the replay to frame " << frames << " failed: " << qPrintable(replay.Stderr());
      return std::nullopt;
    }
    QFile file(QDir(out).filePath(QStringLiteral("scene-1.json")));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QJsonArray controls =
        QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("controls")).toArray();
    Aids aids;
    aids.picture = QDir(out).filePath(QStringLiteral("table-1.png"));
    const QJsonObject wall =
        Control(controls, QStringLiteral("MainForm"), QStringLiteral("AidWallCount"), -1);
    if (wall.value(QStringLiteral("visible")).toBool())
      aids.wallCount = wall.value(QStringLiteral("text")).toString().toStdString();
    const QJsonObject waits = Control(controls, QStringLiteral("MainForm"), QStringLiteral("AidWaits"), -1);
    if (waits.value(QStringLiteral("visible")).toBool()) {
      for (const QString& line : Lines(waits)) aids.waits.push_back(line.toStdString());
    }
    return aids;
  }
};

TEST_F(AidsGameTest, WallCountsAndWaitsAreTheServersTableAtEveryDrawAndDiscard) {
  const int port = StartServer(
      {QStringLiteral("--tables"), QStringLiteral("1"), QStringLiteral("--hands"), QStringLiteral("1"),
       QStringLiteral("--seed"), QStringLiteral("16"), QStringLiteral("--seat-wait"), QStringLiteral("300"),
       QStringLiteral("--robot-ms"), QStringLiteral("100"), QStringLiteral("--turn-seconds"),
       QStringLiteral("2"), QStringLiteral("--verbose")});
  ASSERT_GT(port, 0);
  Player jane(QStringLiteral("jane"));
  StartPlayer(jane, PlayerLaunch(jane.name, port, 1), QStringLiteral("Qimbo Game Hall 1"), true);
  ASSERT_GE(
      server_->WaitForLine(
          [](const QString& l) { return l.contains(QStringLiteral("table 0 game over after 1 hands")); },
          300000),
      0)
      << "the hand did not end";
  const int seat = SeatOf(jane.name);
  ASSERT_GE(seat, 0);
  ASSERT_FALSE(Dump(jane, QStringLiteral("aids-game")).isEmpty()) << "no dump from jane's client";
  const QString record = QDir(QDir(jane.dataDir).filePath(QStringLiteral("diag")))
                             .filePath(QStringLiteral("game-%1.qrec").arg(jane.dumps));
  QFile file(record);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(record);
  const QByteArray bytes = file.readAll();
  const net::GameRecord game = net::ReadGameRecord(std::string_view(bytes.constData(), bytes.size()));
  ASSERT_TRUE(game.problem.empty()) << game.problem;

  // Every frame her table handled, in order; her draws and discards among them; the wild tile and its
  // indicator as her table was told them.
  std::vector<net::CommandRecord> handled;
  std::vector<std::size_t> moves;  // indexes into `handled`
  int wild = 0, indicator = 0;
  const int bit = 1 << seat;
  for (const net::RecordedFrame& f : game.frames) {
    if (f.kind != net::RecordedKind::Dispatched) continue;
    const net::CommandRecord h = net::DecodeHeader(f.bytes);
    if (h.command == 14) {
      wild = h.value[2];
      indicator = h.value[3];
    }
    if ((h.command == 5 && h.Seat == bit && h.value[3] != 0) || (h.command == 2 && h.Seat == bit))
      moves.push_back(handled.size());
    handled.push_back(h);
  }

  // The same moves in the server's log. The server logs the table once the frames a move set off have gone
  // (her discard and the next seat's draw, her draw and her prompt): those frames follow the move in her
  // record too, and the replay takes them in before it is compared with that view.
  const QStringList log = server_->StdoutLines();
  const QRegularExpression toHer(QStringLiteral("\\] to seat %1: (\\d+) ").arg(seat));
  const QRegularExpression move(
      QStringLiteral("\\] to seat %1: ([25]) \\S+ seat=%2 .* values=\\d+,\\d+,\\d+,(\\d+)")
          .arg(seat)
          .arg(bit));
  struct Served {
    int command = 0, tile = 0;
    std::vector<int> thenSent;  // the commands sent to her after it, before the view
    View view;
  };
  std::vector<Served> served;
  for (qsizetype i = 0; i < log.size(); ++i) {
    const QRegularExpressionMatch m = move.match(log[i]);
    if (!m.hasMatch() || (m.captured(1) == QLatin1String("5") && m.captured(2) == QLatin1String("0")))
      continue;
    Served one{m.captured(1).toInt(), m.captured(2).toInt(), {}, {}};
    qsizetype j = i + 1;
    for (; j < log.size() && !log[j].contains(QLatin1String("table 0 view: ")); ++j) {
      const QRegularExpressionMatch t = toHer.match(log[j]);
      if (t.hasMatch()) one.thenSent.push_back(t.captured(1).toInt());
    }
    if (j == log.size()) break;
    const std::optional<View> v = ParseView(log[j]);
    ASSERT_TRUE(v) << "a view the test cannot read: " << qPrintable(log[j]);
    one.view = *v;
    served.push_back(one);
  }
  ASSERT_GE(moves.size(), served.size());
  ASSERT_LE(moves.size(), served.size() + 1) << "the record and the server's log tell different moves";
  ASSERT_GT(served.size(), 4u);
  EXPECT_EQ(indicator, served.front().view.indicator);

  int readyMoments = 0;
  for (std::size_t k = 0; k < served.size(); ++k) {
    const Served& one = served[k];
    const net::CommandRecord& h = handled[moves[k]];
    SCOPED_TRACE((one.command == 5 ? "draw " : "discard ") + std::to_string(k) + " of tile " +
                 std::to_string(one.tile) + ", frame " + std::to_string(moves[k]));
    ASSERT_EQ(h.command, one.command);
    ASSERT_EQ(h.value[3], one.tile);
    std::size_t upTo = moves[k] + 1;
    for (int command : one.thenSent) {
      ASSERT_LT(upTo, handled.size());
      ASSERT_EQ(handled[upTo].command, command) << "her record and the server's log part here";
      ++upTo;
    }
    const std::optional<Aids> aids = ReplayTo(record, static_cast<long long>(upTo));
    ASSERT_TRUE(aids);
    EXPECT_EQ(aids->wallCount, "余牌 " + std::to_string(one.view.front));
    if (one.command == 5) continue;
    // After her discard she holds 3k + 1 tiles: the strip shows the waits of a ready hand, else nothing.
    const std::vector<std::string> want = ExpectedWaits(one.view, seat, wild);
    EXPECT_EQ(aids->waits, want);
    if (want.empty() || readyMoments++ > 0) continue;
    // The first ready hand as her table showed it, for the eye.
    const QDir shots(QStringLiteral(QIMBO_SCREENSHOT_DIR));
    QDir().mkpath(shots.path());
    QFile::remove(shots.filePath(QStringLiteral("aids-game-ready.png")));
    EXPECT_TRUE(QFile::copy(aids->picture, shots.filePath(QStringLiteral("aids-game-ready.png"))));
  }
  EXPECT_GT(readyMoments, 0) << "she never held a ready hand: the waits were not put to the test";
}

}  // namespace
}  // namespace qimbo::testing
