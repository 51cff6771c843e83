// A whole hand against the real client: qimbo-server plays the demo hand (server/scenarios/demo-hand.txt) and
// the test photographs the table twice with the client's SIGUSR1 dump — right after the deal, when the dealer
// has thrown her first tile, and three rounds later — and checks where every tile lies: the wall, the four
// hands, the discards and the tile waiting in the middle.

#include <iconv.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSize>
#include <QThread>
#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "table_fixture.h"

namespace qimbo::testing {
namespace {

constexpr int kSprites = 136;

struct Rect {
  double x, y, w, h;
};

struct Sprite {
  Rect r;
  int picture = -1;
};

// A tile picture: 201 + 36 * set + 9 * suit index + rank - 1 (suits: honours, bamboo, characters, dots).
int FacePicture(int set, int tile) {
  const int suitBit = (tile >> 4) & 0xF;
  const int suit = suitBit == 1 ? 0 : suitBit == 2 ? 1 : suitBit == 4 ? 2 : 3;
  return 201 + 36 * set + 9 * suit + (tile & 0xF) - 1;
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

// Slot s of a concealed hand (slots 4 on; the side hands climb half a tile width per slot).
Rect HandPlace(int p, int s) {
  switch (p) {
    case 0:
      return {19.0 + 48 * s, 564, 48, 78};
    case 1:
      return {153.0 - 5 * s, 192 + 17.5 * s, 35, 66};
    case 2:
      return {842.0 - 36 * s, 122, 36, 50};
    default:
      return {952.0 - 5 * (s + 1), 560 - 17.5 * (s + 1), 35, 66};
  }
}

// The i-th discard of a position: rows of eight towards the middle of the table.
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

// The size of a whole PNG file (signature, header first, end chunk last); empty while it is still being
// written.
QSize PngSize(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray png = file.readAll();
  if (png.size() < 45 || !png.startsWith("\x89PNG\r\n\x1a\n") || png.mid(12, 4) != "IHDR" ||
      png.right(8).left(4) != "IEND") {
    return {};
  }
  auto be32 = [&](int at) {
    return static_cast<int>(static_cast<quint8>(png[at]) << 24 | static_cast<quint8>(png[at + 1]) << 16 |
                            static_cast<quint8>(png[at + 2]) << 8 | static_cast<quint8>(png[at + 3]));
  };
  return {be32(16), be32(20)};
}

bool Same(const Rect& a, const Rect& b) {
  return std::abs(a.x - b.x) < 0.01 && std::abs(a.y - b.y) < 0.01 && std::abs(a.w - b.w) < 0.01 &&
         std::abs(a.h - b.h) < 0.01;
}

std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "(" << r.x << ", " << r.y << ") " << r.w << "x" << r.h;
}

// What the table must show at one moment of the hand.
struct Moment {
  int firstTaken,
      lastTaken;  // wall sprites dealt or drawn so far (sprites 20-25 stand aside for the wild tile)
  std::vector<int> pens[4];  // discards laid, by table position
  int middle;                // the own discard waiting in the middle
};

class HandFlowTest : public TableFixture {
 protected:
  // The table client is the hall's child.
  qint64 ClientPid() const {
    const QString children = QStringLiteral("/proc/%1/task/%1/children").arg(hall_->Pid());
    QFile file(children);
    if (file.open(QIODevice::ReadOnly)) {
      const QByteArray pids = file.readAll().trimmed();
      if (!pids.isEmpty()) return pids.split(' ').first().toLongLong();
    }
    return -1;
  }

  // Asks the client for its dump number n and reads the scene's tile sprites from it; the table's picture is
  // kept as <shot>-<n>.png among the screenshots.
  std::map<int, Sprite> Dump(int n, Rect& table, const QString& shot = QStringLiteral("hand")) {
    const qint64 pid = ClientPid();
    EXPECT_GT(pid, 0);
    if (pid <= 0) return {};
    ::kill(static_cast<pid_t>(pid), SIGUSR1);
    const QDir diag(QDir(DataDir()).filePath(QStringLiteral("diag")));
    QJsonDocument doc;
    QSize png;
    const bool written = SpinUntil(
        [&] {
          QFile json(diag.filePath(QStringLiteral("scene-%1.json").arg(n)));
          if (!json.open(QIODevice::ReadOnly)) return false;
          doc = QJsonDocument::fromJson(json.readAll());
          png = PngSize(diag.filePath(QStringLiteral("table-%1.png").arg(n)));
          return doc.isObject() && png.isValid();
        },
        kStepMs);
    EXPECT_TRUE(written) << "dump " << n << " was not written";
    if (!written) return {};
    EXPECT_GE(png.width(), 1024);
    EXPECT_GE(png.height(), 768);
    QDir().mkpath(QStringLiteral(QIMBO_SCREENSHOT_DIR));
    const QString copy =
        QDir(QStringLiteral(QIMBO_SCREENSHOT_DIR)).filePath(QStringLiteral("%1-%2.png").arg(shot).arg(n));
    QFile::remove(copy);
    QFile::copy(diag.filePath(QStringLiteral("table-%1.png").arg(n)), copy);

    std::map<int, Sprite> sprites;
    for (const QJsonValue& v : doc.object().value(QStringLiteral("controls")).toArray()) {
      const QJsonObject o = v.toObject();
      const Rect r{o.value(QStringLiteral("x")).toDouble(), o.value(QStringLiteral("y")).toDouble(),
                   o.value(QStringLiteral("w")).toDouble(), o.value(QStringLiteral("h")).toDouble()};
      const QString name = o.value(QStringLiteral("name")).toString();
      if (name == QLatin1String("Pic1")) table = {r.x / 15, r.y / 15, r.w / 15, r.h / 15};  // twips
      if (name != QLatin1String("MJ_Image") || !o.value(QStringLiteral("visible")).toBool()) continue;
      const QJsonValue picture = o.value(QStringLiteral("picture"));
      sprites[o.value(QStringLiteral("index")).toInt()] = {r, picture.isNull() ? -1 : picture.toInt()};
    }
    return sprites;
  }

  // The n-th frame the client sent that the server logged as received with this command.
  int WaitForReceived(int command, int count) {
    int at = -1;
    for (int i = 0; i < count; ++i) {
      at = server_->WaitForLine(
          [command](const QString& l) { return l.contains(QStringLiteral("] recv %1 ").arg(command)); },
          kStartMs + 30000, at + 1);
      if (at < 0) return -1;
    }
    return at;
  }

  void CheckTable(const Moment& m, const std::map<int, Sprite>& sprites, const Rect& table) {
    std::set<int> placed;
    auto expectOne = [&](const char* what, const Rect& place, const std::function<bool(int)>& picture) {
      int found = 0;
      for (const auto& [n, s] : sprites) {
        if (!Same(s.r, place)) continue;
        ++found;
        placed.insert(n);
        EXPECT_TRUE(picture(s.picture))
            << what << " at " << place << ": sprite " << n << " shows " << s.picture;
      }
      EXPECT_EQ(found, 1) << what << " at " << place;
    };

    // The wall not yet dealt stands where it was built, face down.
    for (int n = 0; n < kSprites; ++n) {
      if ((n >= m.firstTaken && n <= m.lastTaken) || (n >= 20 && n <= 25)) continue;
      const auto it = sprites.find(n);
      ASSERT_NE(it, sprites.end()) << "wall sprite " << n << " is hidden";
      EXPECT_TRUE(Same(it->second.r, WallPlace(n))) << "wall sprite " << n << " at " << it->second.r;
      EXPECT_EQ(it->second.picture, 201 + 36 * (n / 34) + 8) << "wall sprite " << n;
      placed.insert(n);
    }
    // Thirteen concealed tiles a seat: the own faces in the large set, the others' backs.
    for (int p = 0; p < 4; ++p) {
      for (int s = 4; s < 17; ++s) {
        expectOne("hand tile", HandPlace(p, s), [p](int picture) {
          return p == 0 ? picture >= 345 && picture <= 380 && picture != 352 && picture != 353
                        : picture == 201 + 36 * p + 7;
        });
      }
    }
    // The discards in their pens, face up in the seat's own set.
    for (int p = 0; p < 4; ++p) {
      for (std::size_t i = 0; i < m.pens[p].size(); ++i) {
        const int face = FacePicture(p, m.pens[p][i]);
        expectOne("discard", PenPlace(p, static_cast<int>(i)),
                  [face](int picture) { return picture == face; });
      }
    }
    const int middleFace = FacePicture(0, m.middle);
    expectOne("the discard in the middle", {(table.w - 36) / 2, (table.h - 50) / 2, 36, 50},
              [middleFace](int picture) { return picture == middleFace; });

    // Nothing else of the tiles is on the table but the six standing aside for the wild tile.
    for (const auto& [n, s] : sprites) {
      if (placed.count(n) || (n >= 20 && n <= 25)) continue;
      ADD_FAILURE() << "stray sprite " << n << " at " << s.r << " showing " << s.picture;
    }
  }
};

TEST_F(HandFlowTest, DemoHandLaysWallHandsAndDiscardsWhereTheTableSays) {
  QFile script(QStringLiteral(QIMBO_DEMO_HAND));
  ASSERT_TRUE(script.open(QIODevice::ReadOnly));
  const int port = StartServer(QString::fromUtf8(script.readAll()));
  ASSERT_GT(port, 0);
  StartHall({LaunchString(port)});
  Rect table{};

  // The dealer's first discard: the deal is complete, 53 tiles have left the wall from sprite 26 on.
  ASSERT_GE(WaitForReceived(2, 1), 0) << "the client never discarded";
  std::map<int, Sprite> sprites = Dump(1, table);
  ASSERT_FALSE(sprites.empty());
  EXPECT_DOUBLE_EQ(sprites[0].r.x, 809);  // the far end of the wall is untouched
  EXPECT_DOUBLE_EQ(sprites[0].r.y, 476);
  CheckTable({26, 78, {}, 0x14}, sprites, table);

  // Jane's fourth discard: three rounds are in the pens, twelve more tiles have been drawn.
  ASSERT_GE(WaitForReceived(2, 4), 0) << "the client stopped discarding";
  sprites = Dump(2, table);
  ASSERT_FALSE(sprites.empty());
  CheckTable({26, 90, {{0x14, 0x15, 0x16}, {0x21, 0x49, 0x17}, {0x11, 0x12, 0x28}, {0x17, 0x89, 0x13}}, 0x12},
             sprites, table);

  // The server accepted every discard as the tile it expected, and played the hand to its end.
  ASSERT_TRUE(server_->WaitForExit(kStepMs + 30000));
  EXPECT_EQ(server_->ExitCode(), 0) << qPrintable(server_->Stderr());
}

// The same hand ended by the server with results for all four seats (commands 9, 15 and 17): the client shows
// the settlement sheet with one column per table position, moves the coin labels and, when its countdown runs
// out, tells the server it is ready for the next hand.
class SettlementFlowTest : public HandFlowTest {
 protected:
  // The controls of dump n, or none when the client wrote none in time. The table's picture is written after
  // the controls: it is waited for too, so that it can be copied whole.
  QJsonArray DumpControls(int n) {
    const qint64 pid = ClientPid();
    if (pid <= 0) return {};
    ::kill(static_cast<pid_t>(pid), SIGUSR1);
    const QDir diag(QDir(DataDir()).filePath(QStringLiteral("diag")));
    QJsonDocument doc;
    const bool written = SpinUntil(
        [&] {
          QFile json(diag.filePath(QStringLiteral("scene-%1.json").arg(n)));
          if (!json.open(QIODevice::ReadOnly)) return false;
          doc = QJsonDocument::fromJson(json.readAll());
          return doc.isObject() && PngSize(diag.filePath(QStringLiteral("table-%1.png").arg(n))).isValid();
        },
        kStepMs);
    EXPECT_TRUE(written) << "dump " << n << " was not written whole";
    return doc.object().value(QStringLiteral("controls")).toArray();
  }

  // Keeps the table's picture of dump n among the screenshots as `name`.
  void KeepShot(int n, const QString& name) {
    const QString shot = QDir(QDir(DataDir()).filePath(QStringLiteral("diag")))
                             .filePath(QStringLiteral("table-%1.png").arg(n));
    QDir().mkpath(QStringLiteral(QIMBO_SCREENSHOT_DIR));
    const QString copy = QDir(QStringLiteral(QIMBO_SCREENSHOT_DIR)).filePath(name);
    QFile::remove(copy);
    EXPECT_TRUE(QFile::copy(shot, copy)) << qPrintable(shot);
  }

  static QJsonObject Find(const QJsonArray& controls, const QString& window, const QString& name, int index) {
    for (const QJsonValue& v : controls) {
      const QJsonObject o = v.toObject();
      if (o.value(QStringLiteral("window")).toString() == window &&
          o.value(QStringLiteral("name")).toString() == name &&
          o.value(QStringLiteral("index")).toInt() == index)
        return o;
    }
    return {};
  }
  // The keys of one section of the game record file in the data folder (code page 936 on disk).
  std::map<QString, QString> RecordSection(const QString& section) {
    QFile file(QDir(DataDir()).filePath(QStringLiteral("info.qx")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QString text = FromGbk(file.readAll());
    std::map<QString, QString> keys;
    bool inside = false;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
      const QString l = line.trimmed();
      if (l.startsWith(QLatin1Char('[')) && l.endsWith(QLatin1Char(']'))) {
        inside = l.mid(1, l.size() - 2) == section;
      } else if (inside && l.contains(QLatin1Char('='))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        keys[line.left(eq)] = line.mid(eq + 1).trimmed();
      }
    }
    return keys;
  }
  static QString FromGbk(const QByteArray& bytes) {
    iconv_t cd = iconv_open("UTF-8", "CP936");
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    std::string out(static_cast<std::size_t>(bytes.size()) * 2 + 4, '\0');
    char* in = const_cast<char*>(bytes.constData());
    std::size_t inLeft = static_cast<std::size_t>(bytes.size());
    char* to = out.data();
    std::size_t outLeft = out.size();
    const std::size_t done = iconv(cd, &in, &inLeft, &to, &outLeft);
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1)) return {};
    return QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size() - outLeft));
  }
  static QStringList Lines(const QJsonObject& list) {
    QStringList lines;
    for (const QJsonValue& v : list.value(QStringLiteral("lines")).toArray()) lines << v.toString();
    return lines;
  }
};

TEST_F(SettlementFlowTest, ResultsOfAllFourSeatsShowTheSheetAndMoveTheCoins) {
  QFile file(QStringLiteral(QIMBO_DEMO_HAND));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QString script = QString::fromUtf8(file.readAll());
  script.truncate(script.lastIndexOf(QStringLiteral("end")));
  // Ming (seat bit 8, jane's left, table position 1) wins 杠开双混吊七对 at multiplier 6 on a stake of 10;
  // the others pay twice the stake. Jane is the dealer.
  script += QStringLiteral(
      "send 9 seat=8 values=0,1,0,0 @16=3c @26=28 @27=\"lucky\"\n"
      "send 9 seat=1 values=0,0,0,0 @16=14 @26=28\n"
      "send 9 seat=2 values=0,0,0,0 @16=14 @26=28\n"
      "send 9 seat=4 values=0,0,0,0 @16=14 @26=28\n"
      "send 15 seat=8 values=0x41,0x41,0x41,0\n"
      "send 17 seat=1 values=0,10,0,1 @31=020002 @36=14 @44=02\n"
      "send 17 seat=2 values=0,10,0,1 @31=020002 @36=14 @44=02\n"
      "send 17 seat=4 values=0,10,0,1 @31=020002 @36=14 @44=02\n"
      "send 17 seat=8 values=0,10,0,1 @17=01002004 @31=010006 @36=3c @44=00 @45=c8b8caa5\n"
      "seek 16 values=0,0,0,1 timeout=40000\n"
      // The next hand: the same throws and the same deal as the first.
      "send 4 seat=1 values=2,3,4,4\nwait 300\n"
      "send 14 values=1,2,0x26,0x25\nwait 300\n"
      "send 1 values=0,4 @16=0081008200830045\nwait 300\n"
      "send 1 values=0,4 @16=0046004700220022\nwait 300\n"
      "send 1 values=0,4 @16=0029008800110014\n"
      // The table stands until the test has seen the deal and ends the client.
      "expect-close timeout=40000\n"
      "end\n");
  const int port = StartServer(script);
  ASSERT_GT(port, 0);
  StartHall({LaunchString(port)});
  ASSERT_GE(WaitForReceived(2, 4), 0) << "the client stopped discarding";

  // Photograph the table until the sheet is up.
  QJsonArray controls;
  bool shown = false;
  int n = 0;
  while (n < 20 && !shown) {
    controls = DumpControls(++n);
    shown = Find(controls, QStringLiteral("Score"), QStringLiteral("Score"), -1)
                .value(QStringLiteral("visible"))
                .toBool();
    if (!shown) QThread::msleep(500);
  }
  ASSERT_TRUE(shown) << "no settlement sheet";

  const QString dashes(30, QLatin1Char('-'));
  const QString shares[4] = {
      QStringLiteral("杠开双混吊七对：-20金币"), QStringLiteral("杠开双混吊七对：60金币"),
      QStringLiteral("杠开双混吊七对：-20金币"), QStringLiteral("杠开双混吊七对：-20金币")};
  const int changes[4] = {-20, 60, -20, -20};
  for (int p = 0; p < 4; ++p) {
    SCOPED_TRACE(p);
    const QStringList column = Lines(Find(controls, QStringLiteral("Score"), QStringLiteral("State"), p));
    ASSERT_GE(column.size(), 8);
    EXPECT_EQ(column[0], QStringLiteral("   房间底金:  10"));
    ASSERT_TRUE(column[2].startsWith(QStringLiteral("初始金币:")));
    const long long before = column[2].mid(5).toLongLong();
    EXPECT_TRUE(column.contains(shares[p]));
    EXPECT_TRUE(column.contains(dashes));
    EXPECT_EQ(column.contains(QStringLiteral("lucky40%")), p == 1);
    EXPECT_EQ(column.back(), QStringLiteral("最终分:%1金币").arg(changes[p]));
    EXPECT_EQ(Find(controls, QStringLiteral("MainForm"), QStringLiteral("Cash"), p)
                  .value(QStringLiteral("text"))
                  .toString(),
              QStringLiteral("%1金币").arg(std::max(0LL, before + changes[p])));
  }
  EXPECT_EQ(Lines(Find(controls, QStringLiteral("Score"), QStringLiteral("State"), 0)).at(4),
            QStringLiteral("         庄家   "));

  // The sheet is also the first hand of the game record: its section holds every line of the board's lists
  // (trimmed, as an INI value is) and the names it showed.
  const std::map<QString, QString> record = RecordSection(QStringLiteral("juNum:1"));
  ASSERT_FALSE(record.empty()) << "no hand 1 in the game record";
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    const QStringList list = Lines(Find(controls, QStringLiteral("Score"), QStringLiteral("State"), k));
    const QString count = QStringLiteral("count( %1 )").arg(k);
    ASSERT_EQ(record.count(count), 1u);
    ASSERT_EQ(record.at(count).toInt(), list.size());
    for (int j = 0; j < list.size(); ++j) {
      const QString key = QStringLiteral("count( %1 )( %2 )").arg(k).arg(j);
      ASSERT_EQ(record.count(key), 1u) << qPrintable(key);
      EXPECT_EQ(record.at(key), list[j].trimmed()) << qPrintable(key);
    }
  }
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(record.at(QStringLiteral("name( %1 )").arg(p)),
              Find(controls, QStringLiteral("Score"), QStringLiteral("ID"), p)
                  .value(QStringLiteral("text"))
                  .toString());
  }

  // The countdown runs out: the client says it is ready (the scenario seeks that frame) and the next hand's
  // twelve tiles are dealt into jane's hand from slot 4 on, as in the first hand.
  Rect table;
  bool dealt = false;
  for (int tries = 0; tries < 60 && !dealt; ++tries) {
    const std::map<int, Sprite> sprites = Dump(++n, table, QStringLiteral("next-hand"));
    const auto occupied = [&](const Rect& place) {
      for (const auto& [index, sprite] : sprites) {
        if (Same(sprite.r, place)) return true;
      }
      return false;
    };
    int inHand = 0;
    for (int slot = 4; slot < 16; ++slot) inHand += occupied(HandPlace(0, slot)) ? 1 : 0;
    // The last hand had thirteen tiles and a pen; the new deal has twelve and no discard yet.
    dealt = inHand == 12 && !occupied(HandPlace(0, 16)) && !occupied(PenPlace(0, 0));
    if (!dealt) QThread::msleep(1000);
  }
  EXPECT_TRUE(dealt) << "the next hand was not dealt into slots 4 onwards";
  const qint64 client = ClientPid();
  ASSERT_GT(client, 0);
  ASSERT_EQ(::kill(static_cast<pid_t>(client), SIGKILL), 0);
  ASSERT_TRUE(server_->WaitForExit(kStepMs + 40000));
  EXPECT_EQ(server_->ExitCode(), 0) << qPrintable(server_->Stderr());
}

// A watcher joins a hand in progress (server/scenarios/watch-join.txt): the join start, the four players and
// the four seats' snapshots. The dump must show the wall the hand has left, the four hands as backs, every
// kind of meld at its place in front of its seat, and the pens with their tiles.
// The same hand with the sample item component in the game folder: at the hand start it asks the bank through
// the table's link, the server answers with the balance; at the hand's end the server's item results give
// jane a chest game. Her five chests show, the one opened for her when the time runs out counts 300 coins up,
// and the sheet shows the item line under her column.
class ItemTableTest : public SettlementFlowTest {
 protected:
  QProcessEnvironment Environment() const override {
    QProcessEnvironment env = SettlementFlowTest::Environment();
    env.insert(QStringLiteral("QIMBO_HOME"), QStringLiteral(QIMBO_GAME_FOLDER));
    env.insert(QStringLiteral("QIMBO_PROP_LOG"), QDir(DataDir()).filePath(QStringLiteral("prop.log")));
    return env;
  }
};

TEST_F(ItemTableTest, ChestsAndItemResultsComeBeforeTheSheet) {
  QFile file(QStringLiteral(QIMBO_DEMO_HAND));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QString script = QString::fromUtf8(file.readAll());
  script.truncate(script.lastIndexOf(QStringLiteral("end")));
  const QString handStart = QStringLiteral("send 4 seat=1 values=2,3,4,4\n");
  ASSERT_TRUE(script.contains(handStart));
  // The component's balance question is the first item frame of the hand.
  script.replace(handStart, handStart + QStringLiteral("seek 19 @16=\"BANK\" timeout=20000\n"));
  script += QStringLiteral(
      "send 44 @16=e8030000\n"  // the bank holds 1000 coins
      "wait 500\n"
      "send 9 seat=8 values=0,1,0,0 @16=3c @26=28\n"
      "send 9 seat=1 values=0,0,0,0 @16=14 @26=28\n"
      "send 9 seat=2 values=0,0,0,0 @16=14 @26=28\n"
      "send 9 seat=4 values=0,0,0,0 @16=14 @26=28\n"
      // Seat 0, jane, won 300 coins and a golden chest. The component reads its prize text as UTF-8, while
      // the scenario writes quoted text in the wire's code page: the prize goes as bytes.
      "send 45 @16=2c010000 @32=e98791e5ae9de7aeb1\n"
      "send 46\n"
      "send 17 seat=1 values=0,10,0,1 @31=020002 @36=14 @44=02\n"
      "send 17 seat=2 values=0,10,0,1 @31=020002 @36=14 @44=02\n"
      "send 17 seat=4 values=0,10,0,1 @31=020002 @36=14 @44=02\n"
      "send 17 seat=8 values=0,10,0,1 @17=01002004 @31=010006 @36=3c @44=00 @45=c8b8caa5\n"
      "seek 16 values=0,0,0,1 timeout=40000\n"
      "end\n");
  const int port = StartServer(script);
  ASSERT_GT(port, 0);
  StartHall({LaunchString(port).replace(QStringLiteral("$0$0$"), QStringLiteral("$1$3$"))});
  ASSERT_GE(WaitForReceived(2, 4), 0) << "the client stopped discarding";

  // Photograph the table until the chests are up, then until the sheet is.
  QJsonArray controls;
  int n = 0;
  bool chests = false;
  while (n < 30 && !chests) {
    controls = DumpControls(++n);
    chests = Find(controls, QStringLiteral("MainForm"), QStringLiteral("ImgProp"), 0)
                 .value(QStringLiteral("visible"))
                 .toBool();
    if (!chests) QThread::msleep(300);
  }
  ASSERT_TRUE(chests) << "no chest game";
  for (int i = 0; i < 5; ++i) {
    const QJsonObject chest = Find(controls, QStringLiteral("MainForm"), QStringLiteral("ImgProp"), i);
    EXPECT_TRUE(chest.value(QStringLiteral("visible")).toBool()) << i;
    EXPECT_EQ(chest.value(QStringLiteral("picture")).toInt(), 2001) << i;
    EXPECT_DOUBLE_EQ(chest.value(QStringLiteral("x")).toDouble(), 330 + 75 * i);
  }
  EXPECT_FALSE(Find(controls, QStringLiteral("MainForm"), QStringLiteral("ImgProp"), 5)
                   .value(QStringLiteral("visible"))
                   .toBool());
  EXPECT_TRUE(Find(controls, QStringLiteral("MainForm"), QStringLiteral("LbProp"), -1)
                  .value(QStringLiteral("text"))
                  .toString()
                  .startsWith(QStringLiteral("请选择一个宝箱打开")));
  KeepShot(n, QStringLiteral("item-chests.png"));

  // The sheet follows the count-up; it stays filled after its own countdown has put it away.
  bool filled = false;
  while (n < 60 && !filled) {
    controls = DumpControls(++n);
    filled = Lines(Find(controls, QStringLiteral("Score"), QStringLiteral("State"), 0))
                 .contains(QStringLiteral("道具宝箱"));
    if (!filled) QThread::msleep(500);
  }
  ASSERT_TRUE(filled) << "no item line on the settlement sheet after the chests";
  EXPECT_TRUE(Find(controls, QStringLiteral("Score"), QStringLiteral("Score"), -1)
                  .value(QStringLiteral("visible"))
                  .toBool())
      << "the sheet is up until the next hand";
  KeepShot(n, QStringLiteral("item-sheet.png"));
  const QStringList log = Lines(Find(controls, QStringLiteral("Talk"), QStringLiteral("Text1"), -1));
  EXPECT_TRUE(log.contains(QStringLiteral(" 银行余额：1000金币"))) << qPrintable(log.join(QLatin1Char('|')));
  EXPECT_TRUE(log.contains(QStringLiteral(" 简妮 300金币"))) << qPrintable(log.join(QLatin1Char('|')));
  EXPECT_TRUE(log.contains(QStringLiteral(" 金宝箱")));

  // The component was started once, in the client (its trial in a child process only loads it), with jane's
  // name and the item game of the launch string.
  QFile calls(QDir(DataDir()).filePath(QStringLiteral("prop.log")));
  ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(calls.readAll()).split(QLatin1Char('\n'));
  EXPECT_EQ(lines.filter(QStringLiteral("Initdll")).size(), 1);
  EXPECT_EQ(lines.filter(QStringLiteral("GetBaoInfo")).size(), 1);
  EXPECT_TRUE(lines.contains(QStringLiteral("Initdll jane 1 3 key")));
  EXPECT_TRUE(lines.contains(QStringLiteral("ShowGif 1 1")));
  EXPECT_TRUE(lines.contains(QStringLiteral("InitShowNext 0")));

  ASSERT_TRUE(server_->WaitForExit(kStepMs + 30000));
  EXPECT_EQ(server_->ExitCode(), 0) << qPrintable(server_->Stderr());
}

class WatchJoinTest : public HandFlowTest {
 protected:
  // Where a snapshot lays the meld tile of slot m of position p (the meld sizes of a watched table).
  static Rect MeldPlace(int p, int m) {
    switch (p) {
      case 0:
        return {19.0 + 43 * (m - 2), 564, 45, 56};
      case 1:
        return {153.0 - 5 * m + 10, 192 + 18.0 * (m - 2), 45, 35};
      case 2:
        return {842.0 - 34 * (m - 2), 122, 34, 40};
      default:
        return {952.0 - 5 * m, 560 - 18.0 * (m - 2), 45, 35};
    }
  }
  // The fourth of four equal meld tiles: 17 pixels above the middle one (slot m) of the three before it.
  static Rect FourthPlace(int p, int m) {
    Rect r = MeldPlace(p, m);
    r.y -= 17;
    return r;
  }
};

// The scenario's snapshot names only meld tiles and concealed tiles: the watcher lays every meld tile face up
// in a slot of its own (the fourth of four equal tiles on top of the middle one), a red dragon in the row set
// aside, the hands as backs, the pens face down, and the wall from behind the tiles the hand has taken to its
// back end.
TEST_F(WatchJoinTest, SnapshotOfARunningHandLaysWallHandsMeldsAndPens) {
  QFile script(QStringLiteral(QIMBO_WATCH_JOIN));
  ASSERT_TRUE(script.open(QIODevice::ReadOnly));
  const int port = StartServer(QString::fromUtf8(script.readAll()));
  ASSERT_GT(port, 0);
  // Five fields and the watched user's number, no closing "$": a watcher, whose hall is "Selvane".
  StartHall({QStringLiteral("jane$%1$127.0.0.1$%2$Test table$7001").arg(QLatin1String(kKey)).arg(port)},
            QString(), QStringLiteral("Selvane"));

  // The four seats have gone out; photograph until the last seat's pen is on the table.
  int at = -1;
  for (int i = 0; i < 4 && (i == 0 || at >= 0); ++i) {
    at = server_->WaitForLine([](const QString& l) { return l.contains(QStringLiteral("] sent 40 ")); },
                              kStartMs + 30000, at + 1);
  }
  ASSERT_GE(at, 0) << "the server never sent the snapshot";
  ASSERT_TRUE(SpinUntil([&] { return ClientPid() > 0; }, kStepMs));
  Rect table{};
  std::map<int, Sprite> sprites;
  bool laid = false;
  for (int n = 1; n <= 10 && !laid; ++n) {
    QThread::msleep(300);
    sprites = Dump(n, table, QStringLiteral("watch-join"));
    for (const auto& [k, s] : sprites) laid = laid || Same(s.r, PenPlace(1, 1));
  }
  ASSERT_TRUE(laid) << "the snapshot never reached the table";

  std::set<int> placed;
  auto expectOne = [&](const std::string& what, const Rect& place, int picture) {
    int found = 0;
    for (const auto& [n, s] : sprites) {
      if (!Same(s.r, place)) continue;
      ++found;
      placed.insert(n);
      EXPECT_EQ(s.picture, picture) << what << " at " << place << ": sprite " << n;
    }
    EXPECT_EQ(found, 1) << what << " at " << place;
  };

  // The wall: the hand has taken 66 tiles, so it stands from sprite 28 + 67 on round to the back end, which
  // has given 26, 27, 24, 25 and 22.
  for (int n = 0; n < kSprites; ++n) {
    if ((n >= 28 && n < 95) || n == 22 || (n >= 24 && n <= 27)) continue;
    const auto it = sprites.find(n);
    ASSERT_NE(it, sprites.end()) << "wall sprite " << n << " is hidden";
    EXPECT_TRUE(Same(it->second.r, WallPlace(n))) << "wall sprite " << n << " at " << it->second.r;
    EXPECT_EQ(it->second.picture, 201 + 36 * (n / 34) + 8) << "wall sprite " << n;
    placed.insert(n);
  }
  // The hands: every seat's concealed tiles as standing backs, the watched seat's too.
  const int handStart[4] = {11, 9, 12, 8}, handCount[4] = {7, 8, 7, 10};
  for (int p = 0; p < 4; ++p) {
    for (int s = handStart[p]; s < handStart[p] + handCount[p]; ++s)
      expectOne("hand tile of position " + std::to_string(p), HandPlace(p, s), 201 + 36 * p + 7);
  }
  // The melds, each tile face up in the set of its seat, sorted (dots, characters, bamboo, honours).
  const auto melds = [&](int p, int first, std::vector<int> tiles) {
    for (std::size_t k = 0; k < tiles.size(); ++k)
      expectOne("meld tile of position " + std::to_string(p), MeldPlace(p, first + static_cast<int>(k)),
                FacePicture(p, tiles[k]));
  };
  melds(0, 3, {0x27, 0x28, 0x29, 0x11, 0x12, 0x13, 0x14});  // the chow and the four winds
  melds(3, 4, {0x89, 0x89, 0x89});                          // the kong ...
  expectOne("the kong's fourth", FourthPlace(3, 5), FacePicture(3, 0x89));
  melds(2, 4, {0x82, 0x82, 0x82});  // the concealed kong, face up as every snapshot meld
  expectOne("the concealed kong's fourth", FourthPlace(2, 5), FacePicture(2, 0x82));
  melds(2, 7, {0x48, 0x48, 0x48});
  expectOne("the added tile", FourthPlace(2, 8), FacePicture(2, 0x48));
  melds(1, 4, {0x43, 0x43, 0x43, 0x16, 0x17});  // the pung and two of the dragons ...
  expectOne("the red dragon set aside", {153, 192, 45, 35}, FacePicture(1, 0x15));  // ... the third aside
  // The pens: as many tiles as each seat has thrown, face down.
  const int pens[4] = {2, 2, 3, 2};
  for (int p = 0; p < 4; ++p) {
    for (int i = 0; i < pens[p]; ++i)
      expectOne("discard of position " + std::to_string(p), PenPlace(p, i), 201 + 36 * p + 8);
  }
  for (const auto& [n, s] : sprites) {
    if (!placed.count(n)) ADD_FAILURE() << "stray sprite " << n << " at " << s.r << " showing " << s.picture;
  }
  EXPECT_EQ(placed.size(), 130u) << "the back end's five and the sprite passed over stay hidden";

  // Play goes on from the rebuilt table: jane's draw and discard, and the scenario ends well.
  ASSERT_TRUE(server_->WaitForExit(kStepMs + 30000));
  EXPECT_EQ(server_->ExitCode(), 0) << qPrintable(server_->Stderr());
}

}  // namespace
}  // namespace qimbo::testing
