// A watcher joins a hand of qimbo-server in game mode while it is being played: one player (a robot-mode
// client) and three robots at the only table, so the newcomer can only watch, from the player's seat. The
// server's --verbose log writes the table as it stands after every change; the watcher's diagnostics dump
// must show the same table: the wall still standing, every hand as backs, every meld with its faces, and the
// pens with as many tiles as were thrown.

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game_fixture.h"

namespace qimbo::testing {
namespace {

struct Rect {
  double x, y, w, h;
};

bool Same(const Rect& a, const Rect& b) {
  return std::abs(a.x - b.x) < 0.01 && std::abs(a.y - b.y) < 0.01 && std::abs(a.w - b.w) < 0.01 &&
         std::abs(a.h - b.h) < 0.01;
}

bool SameSize(const Rect& a, double w, double h) {
  return std::abs(a.w - w) < 0.01 && std::abs(a.h - h) < 0.01;
}

// The wall: side p holds sprites 34p .. 34p + 33 in 17 stacks of two, each side running from its own corner.
Rect WallPlace(int n) {
  const int side = n / 34, k = (n % 34) / 2, lower = n % 2;
  switch (side) {
    case 0:
      return {809.0 - 36 * k, 476.0 + 22 * lower, 36, 50};
    case 1:
      return {164.0 + 4 * k, 476.0 - 15 * k + 20 * lower, 48, 35};
    case 2:
      return {236.0 + 30 * k, 192.0 + 16 * lower, 30, 36};
    default:
      return {748.0 + 4 * k, 192.0 + 15 * k + 20 * lower, 48, 35};
  }
}

// The first row of a pen: eight tiles towards the middle of the table.
Rect PenPlace(int p, int i) {
  switch (p) {
    case 0:
      return {358.0 + 36 * i, 438, 36, 50};
    case 1:
      return {287.0 - 5 * i, 238 + 18.0 * i, 48, 35};
    case 2:
      return {635.0 - 30 * i, 238, 30, 36};
    default:
      return {758.0 - 5 * i, 438 - 18.0 * i, 48, 35};
  }
}

// Tile sizes of a watched table by table position: melds, pens and the standing hands.
constexpr double kMeld[4][2] = {{45, 56}, {45, 35}, {34, 40}, {45, 35}};
constexpr double kPen[4][2] = {{36, 50}, {48, 35}, {30, 36}, {48, 35}};
constexpr double kHand[4][2] = {{48, 78}, {35, 66}, {36, 50}, {35, 66}};
constexpr int kStandingBack = 7, kLyingBack = 8;

// The table as the server's view line writes it, by seat.
struct SeatView {
  int hand = 0;
  std::vector<std::pair<char, int>> melds;  // kind letter and tile
  std::vector<int> pen;
};
struct View {
  int wall = 0;
  std::array<SeatView, 4> seats;
  QString line;
};

std::vector<int> HexTiles(const QString& list) {
  std::vector<int> tiles;
  if (list == QLatin1String("-")) return tiles;
  for (const QString& t : list.split(QLatin1Char(','))) tiles.push_back(t.toInt(nullptr, 16));
  return tiles;
}

std::optional<View> ParseView(const QString& line) {
  static const QRegularExpression head(QStringLiteral("table 0 view: wall (\\d+)((?: \\| .*)$)"));
  static const QRegularExpression seat(QStringLiteral(" \\| seat (\\d) hand (\\d+) melds (\\S+) pen (\\S+)"));
  const QRegularExpressionMatch m = head.match(line);
  if (!m.hasMatch()) return std::nullopt;
  View v;
  v.line = line;
  v.wall = m.captured(1).toInt();
  auto it = seat.globalMatch(m.captured(2));
  int seen = 0;
  while (it.hasNext()) {
    const QRegularExpressionMatch s = it.next();
    SeatView& sv = v.seats[static_cast<std::size_t>(s.captured(1).toInt() & 3)];
    sv.hand = s.captured(2).toInt();
    if (s.captured(3) != QLatin1String("-")) {
      for (const QString& meld : s.captured(3).split(QLatin1Char(',')))
        sv.melds.push_back({meld.at(0).toLatin1(), meld.mid(1).toInt(nullptr, 16)});
    }
    sv.pen = HexTiles(s.captured(4));
    ++seen;
  }
  if (seen != 4) return std::nullopt;
  return v;
}

// The table as the watcher's dump shows it, by table position.
struct Seen {
  int wall = 0;
  std::array<int, 4> hand{};
  std::array<std::multiset<int>, 4> meldFaces;
  std::array<int, 4> meldBacks{};
  std::array<std::vector<std::pair<Rect, int>>, 4> pen;  // place and tile
  std::vector<std::string> strays;
};

// The tile a face picture shows: 201 + 36 × set + 9 × suit index + rank − 1 (the two places after the seven
// honours hold the set's backs); 0 for a back.
int FaceTile(int picture) {
  const int k = (picture - 201) % 36;
  if (k == kStandingBack || k == kLyingBack) return 0;
  return ((1 << (k / 9)) << 4) | (k % 9 + 1);
}

Seen Read(const QJsonArray& controls) {
  Seen seen;
  for (const QJsonValue& v : controls) {
    const QJsonObject o = v.toObject();
    if (o.value(QStringLiteral("name")).toString() != QLatin1String("MJ_Image") ||
        !o.value(QStringLiteral("visible")).toBool())
      continue;
    const int n = o.value(QStringLiteral("index")).toInt();
    const Rect r{o.value(QStringLiteral("x")).toDouble(), o.value(QStringLiteral("y")).toDouble(),
                 o.value(QStringLiteral("w")).toDouble(), o.value(QStringLiteral("h")).toDouble()};
    const int picture = o.value(QStringLiteral("picture")).toInt(-1);
    const int set = (picture - 201) / 36, k = (picture - 201) % 36;
    if (picture == 201 + 36 * (n / 34) + kLyingBack && Same(r, WallPlace(n))) {
      ++seen.wall;
    } else if (picture >= 201 && set < 4 && k == kStandingBack && SameSize(r, kHand[set][0], kHand[set][1])) {
      ++seen.hand[static_cast<std::size_t>(set)];
    } else if (picture >= 201 && set < 4 && SameSize(r, kMeld[set][0], kMeld[set][1])) {
      if (k == kLyingBack) {
        ++seen.meldBacks[static_cast<std::size_t>(set)];
      } else {
        seen.meldFaces[static_cast<std::size_t>(set)].insert(FaceTile(picture));
      }
    } else if (picture >= 201 && set < 4 && k != kStandingBack && SameSize(r, kPen[set][0], kPen[set][1])) {
      seen.pen[static_cast<std::size_t>(set)].push_back({r, FaceTile(picture)});  // 0: face down
    } else {
      seen.strays.push_back("sprite " + std::to_string(n) + " picture " + std::to_string(picture) + " at " +
                            std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) +
                            "x" + std::to_string(r.h));
    }
  }
  return seen;
}

// The faces a meld shows when a watching table sees it claimed (a concealed kong and the four winds lie face
// down, the watched seat's with one tile face up on top: north for the winds, laid as east, south, north),
// added to `faces`; the backs it shows are returned.
int LiveMeld(char kind, int tile, bool own, std::multiset<int>& faces) {
  switch (kind) {
    case 'C':
      faces.insert({tile, tile + 1, tile + 2});
      return 0;
    case 'P':
      faces.insert({tile, tile, tile});
      return 0;
    case 'K':
    case 'A':
      faces.insert({tile, tile, tile, tile});
      return 0;
    case 'D':
      faces.insert({0x15, 0x16, 0x17});
      return 0;
    default:  // X, W
      if (own) faces.insert(kind == 'W' ? 0x14 : tile);
      return own ? 3 : 4;
  }
}

// A snapshot lays every tile of a meld face up, whatever its kind.
void SnapshotMeld(char kind, int tile, std::multiset<int>& faces) {
  switch (kind) {
    case 'C':
      faces.insert({tile, tile + 1, tile + 2});
      break;
    case 'P':
      faces.insert({tile, tile, tile});
      break;
    case 'W':
      faces.insert({0x11, 0x12, 0x13, 0x14});
      break;
    case 'D':
      faces.insert({0x15, 0x16, 0x17});
      break;
    default:  // K, X, A
      faces.insert({tile, tile, tile, tile});
      break;
  }
}

// Checks the watcher's picture against the server's table; `own` is the seat watched from (position 0) and
// `atJoin` the table the snapshot described. What the snapshot laid out follows the snapshot's rules (every
// meld tile face up, the pens face down, the wall one tile short for every slot the back end gave and for
// the sprite passed over); what came after it follows the live drawing.
void ExpectSameTable(const Seen& seen, const View& view, const View& atJoin, int own) {
  EXPECT_LE(seen.wall, view.wall - 1) << "tiles standing in the wall";
  EXPECT_GE(seen.wall, view.wall - 1 - 12) << "tiles standing in the wall";
  for (int p = 0; p < 4; ++p) {
    const int seat = (own - p + 4) % 4;
    SCOPED_TRACE("position " + std::to_string(p) + " (seat " + std::to_string(seat) + ")");
    const SeatView& sv = view.seats[static_cast<std::size_t>(seat)];
    const SeatView& joined = atJoin.seats[static_cast<std::size_t>(seat)];
    EXPECT_EQ(seen.hand[static_cast<std::size_t>(p)], sv.hand) << "concealed tiles";
    std::multiset<int> faces;
    int backs = 0;
    for (std::size_t i = 0; i < sv.melds.size(); ++i) {
      const auto& [kind, tile] = sv.melds[i];
      if (i >= joined.melds.size()) {
        backs += LiveMeld(kind, tile, p == 0, faces);
        continue;
      }
      const char before = joined.melds[i].first;
      SnapshotMeld(before, tile, faces);
      if (before == 'P' && kind == 'A') faces.insert(tile);  // added after the join
    }
    EXPECT_EQ(seen.meldFaces[static_cast<std::size_t>(p)], faces) << "meld faces";
    EXPECT_EQ(seen.meldBacks[static_cast<std::size_t>(p)], backs) << "melds face down";
    // The pen: the discards before the join face down, those after it face up.
    const auto& pen = seen.pen[static_cast<std::size_t>(p)];
    EXPECT_EQ(pen.size(), sv.pen.size()) << "pen tiles";
    std::multiset<int> shown,
        thrown(sv.pen.begin() + static_cast<std::ptrdiff_t>(std::min(joined.pen.size(), sv.pen.size())),
               sv.pen.end());
    for (std::size_t i = 0; i < joined.pen.size(); ++i) thrown.insert(0);
    for (const auto& [r, tile] : pen) shown.insert(tile);
    EXPECT_EQ(shown, thrown) << "pen tiles";
    for (std::size_t i = 0; i < sv.pen.size() && i < 8; ++i) {
      const Rect place = PenPlace(p, static_cast<int>(i));
      int found = -1;
      for (const auto& [r, tile] : pen) {
        if (Same(r, place)) found = tile;
      }
      EXPECT_EQ(found, i < joined.pen.size() ? 0 : sv.pen[i]) << "pen tile " << i;
    }
  }
  for (const std::string& stray : seen.strays) ADD_FAILURE() << "stray " << stray;
}

class WatchGameTest : public GameFixture {
 protected:
  // The last view line among the server's first `lines` lines, and its index.
  std::optional<View> LastView(int lines, int* at = nullptr) const {
    const QStringList all = server_->StdoutLines();
    for (int i = std::min<int>(lines, static_cast<int>(all.size())) - 1; i >= 0; --i) {
      if (!all[i].contains(QLatin1String("table 0 view: "))) continue;
      if (at) *at = i;
      return ParseView(all[i].mid(all[i].indexOf(QLatin1String("table 0 view: "))));
    }
    return std::nullopt;
  }
  int ViewsIn(int from, int to) const {
    const QStringList all = server_->StdoutLines();
    int n = 0;
    for (int i = from; i < to && i < all.size(); ++i)
      n += all[i].contains(QLatin1String("table 0 view: ")) ? 1 : 0;
    return n;
  }
};

TEST_F(WatchGameTest, WatcherJoiningAHandInProgressSeesTheTableAsItStands) {
  // Robots think two seconds a move: the table stands still long enough between moves to photograph it.
  const int port = StartServer(
      {QStringLiteral("--tables"), QStringLiteral("1"), QStringLiteral("--hands"), QStringLiteral("1"),
       QStringLiteral("--seed"), QStringLiteral("3"), QStringLiteral("--seat-wait"), QStringLiteral("300"),
       QStringLiteral("--robot-ms"), QStringLiteral("2000"), QStringLiteral("--verbose")});
  ASSERT_GT(port, 0);
  Player jane{QStringLiteral("jane")};
  StartPlayer(jane, PlayerLaunch(jane.name, port, 1), QStringLiteral("Qimbo Game Hall 1"), true);
  ASSERT_TRUE(SpinUntil([&] { return SeatOf(jane.name) >= 0; }, 20000)) << "jane never sat down";
  const int own = SeatOf(jane.name);

  // Once a discard has been claimed and every pen holds tiles, the watcher comes; every table is busy, so
  // the newcomer watches from jane's seat (her user number).
  const int meld = server_->WaitForLine(
      [](const QString& l) {
        const qsizetype at = l.indexOf(QLatin1String("table 0 view: "));
        if (at < 0) return false;
        const std::optional<View> v = ParseView(l.mid(at));
        if (!v) return false;
        bool claimed = false, pens = true;
        for (const SeatView& s : v->seats) {
          for (const auto& [kind, tile] : s.melds)
            claimed = claimed || kind == 'C' || kind == 'P' || kind == 'K';
          pens = pens && s.pen.size() >= 2;
        }
        return claimed && pens;
      },
      8 * 60 * 1000);
  ASSERT_GE(meld, 0) << "no discard was claimed";
  Player watcher{QStringLiteral("watcher")};
  StartPlayer(watcher, WatcherLaunch(watcher.name, port, 1000 + own + 1), QStringLiteral("Selvane"), false);
  const int joined = server_->WaitForLine(
      [](const QString& l) { return l == QLatin1String("table 0: watcher watches"); }, 30000, meld);
  ASSERT_GE(joined, 0) << "the watcher was not let in";
  int snapshot = joined;
  for (int i = 0; i < 4 && snapshot >= 0; ++i) {
    snapshot = server_->WaitForLine(
        [](const QString& l) { return l.contains(QLatin1String("to seat 4: 40 ")); }, 20000, snapshot + 1);
  }
  ASSERT_GE(snapshot, 0) << "the server sent no snapshot";
  const std::optional<View> atJoin = LastView(snapshot);
  ASSERT_TRUE(atJoin);

  // Photograph the watcher while the table stands still: no change for a second before the picture and none
  // until it is written, so the client has drawn everything the server sent.
  bool compared = false;
  for (int attempt = 0; attempt < 20 && !compared; ++attempt) {
    const int before = static_cast<int>(server_->StdoutLines().size());
    QThread::msleep(1000);
    if (ViewsIn(before, static_cast<int>(server_->StdoutLines().size())) > 0) continue;
    const QJsonArray controls = Dump(watcher, QStringLiteral("watch-game"));
    ASSERT_FALSE(controls.isEmpty()) << "no dump from the watcher";
    const int after = static_cast<int>(server_->StdoutLines().size());
    if (ViewsIn(before, after) > 0) continue;
    const std::optional<View> view = LastView(after);
    ASSERT_TRUE(view);
    SCOPED_TRACE(qPrintable(view->line));
    std::printf("watcher dump %d against %s (%s)\n", watcher.dumps, qPrintable(view->line),
                view->line == atJoin->line ? "the snapshot itself" : "after live moves");
    ExpectSameTable(Read(controls), *view, *atJoin, own);
    compared = true;
  }
  EXPECT_TRUE(compared) << "the table never stood still long enough for a picture";
}

}  // namespace
}  // namespace qimbo::testing
