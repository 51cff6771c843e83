// A game played by the real client in robot mode against qimbo-server, then replayed from its record with no
// server and no hall: the replay's diagnostics dump must show the table the live client showed when it was
// asked for its dump after the last hand. And a record that cannot be replayed ends the replay with one line.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <map>

#include "game_fixture.h"

namespace qimbo::testing {
namespace {

constexpr int kHands = 2;

QJsonObject ReadJson(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(f.readAll()).object();
}

// Every control by window, name and index.
std::map<QString, QJsonObject> ByControl(const QJsonArray& controls) {
  std::map<QString, QJsonObject> out;
  for (const QJsonValue& v : controls) {
    const QJsonObject o = v.toObject();
    out[o.value(QStringLiteral("window")).toString() + QLatin1Char('/') +
        o.value(QStringLiteral("name")).toString() + QLatin1Char('(') +
        QString::number(o.value(QStringLiteral("index")).toInt()) + QLatin1Char(')')] = o;
  }
  return out;
}

class ReplayGameTest : public GameFixture {
 protected:
  struct Run {
    int status = -1;
    QString err;
  };
  Run Replay(const QStringList& args) {
    ChildProcess replay(QStringLiteral("qimbo --replay"));
    Run run;
    if (!replay.Start(QStringLiteral(QIMBO_CLIENT_PATH), args, Environment(nullptr))) return run;
    if (!replay.WaitForExit(60000)) return run;
    run.status = replay.ExitStatus() == QProcess::NormalExit ? replay.ExitCode() : -1;
    run.err = replay.Stderr();
    return run;
  }
  QString Path(const QString& name) const { return QDir(root_.path()).filePath(name); }
  void ExpectReplayShowsTheLiveTable(Player& p, const QString& when, bool blinking);
};

// Asks the live client for its next dump and replays the record it copied beside it: every field of every
// control must agree (places, sizes, pictures, visibility, enabled state, texts, lines, stacking order). The
// replay runs the table's timers on the record's clock up to the moment the dump was asked for, so the
// countdown digits and the fading bubbles agree too. One field may differ in the middle of a hand: the
// visibility of the newest discard, which blinks every 400 ms on heartbeat ticks whose phase against the
// frames the record does not keep; `blinking` allows that one sprite, and nothing else of it.
void ReplayGameTest::ExpectReplayShowsTheLiveTable(Player& p, const QString& when, bool blinking) {
  SCOPED_TRACE(qPrintable(when));
  const QJsonArray live = Dump(p, QStringLiteral("replay-live"));
  ASSERT_FALSE(live.isEmpty()) << "no dump from the live client";
  const QString diag = QDir(p.dataDir).filePath(QStringLiteral("diag"));
  const QString record = QDir(diag).filePath(QStringLiteral("game-%1.qrec").arg(p.dumps));
  ASSERT_TRUE(QFile::exists(record));

  const QString out = Path(QStringLiteral("replayed-%1").arg(p.dumps));
  const Run run = Replay({QStringLiteral("--replay"), record, QStringLiteral("--dump"), out});
  ASSERT_EQ(run.status, 0) << qPrintable(run.err);
  const QJsonObject replayed = ReadJson(QDir(out).filePath(QStringLiteral("scene-1.json")));
  ASSERT_TRUE(QFile::exists(QDir(out).filePath(QStringLiteral("table-1.png"))));
  QDir().mkpath(QStringLiteral(QIMBO_SCREENSHOT_DIR));
  const QString shot = QDir(QStringLiteral(QIMBO_SCREENSHOT_DIR))
                           .filePath(QStringLiteral("replay-replayed-%1.png").arg(p.dumps));
  QFile::remove(shot);
  QFile::copy(QDir(out).filePath(QStringLiteral("table-1.png")), shot);

  const std::map<QString, QJsonObject> want = ByControl(live);
  const std::map<QString, QJsonObject> got = ByControl(replayed.value(QStringLiteral("controls")).toArray());
  ASSERT_EQ(want.size(), got.size());
  int differing = 0, blinks = 0;
  for (const auto& [key, control] : want) {
    const auto it = got.find(key);
    ASSERT_NE(it, got.end()) << qPrintable(key) << " missing from the replay";
    if (it->second == control) continue;
    QJsonObject shown = it->second;
    shown.insert(QStringLiteral("visible"), control.value(QStringLiteral("visible")));
    if (blinking && blinks == 0 && key.startsWith(QStringLiteral("MainForm/MJ_Image(")) && shown == control) {
      ++blinks;
      continue;
    }
    ++differing;
    ADD_FAILURE() << qPrintable(key)
                  << "\n live:   " << QJsonDocument(control).toJson(QJsonDocument::Compact).constData()
                  << "\n replay: " << QJsonDocument(it->second).toJson(QJsonDocument::Compact).constData();
    if (differing > 10) break;
  }
  const QJsonObject liveState = ReadJson(QDir(diag).filePath(QStringLiteral("scene-%1.json").arg(p.dumps)))
                                    .value(QStringLiteral("state"))
                                    .toObject();
  EXPECT_EQ(replayed.value(QStringLiteral("state")).toObject(), liveState);
}

TEST_F(ReplayGameTest, TheRecordReplaysToTheTableTheLiveClientShowedInAndAfterTheHands) {
  const int port =
      StartServer({QStringLiteral("--tables"), QStringLiteral("1"), QStringLiteral("--hands"),
                   QString::number(kHands), QStringLiteral("--seed"), QStringLiteral("3"),
                   QStringLiteral("--seat-wait"), QStringLiteral("300"), QStringLiteral("--robot-ms"),
                   QStringLiteral("200"), QStringLiteral("--turn-seconds"), QStringLiteral("2"),
                   QStringLiteral("--wall-reserve"), QStringLiteral("70"), QStringLiteral("--verbose")});
  ASSERT_GT(port, 0);
  Player jane(QStringLiteral("jane"));
  StartPlayer(jane, PlayerLaunch(jane.name, port, 1), QStringLiteral("Qimbo Game Hall 1"), true);

  // Three moments in the middle of the second hand, a few moves apart: the server logs the table as it
  // stands after every change.
  int from = server_->WaitForLine(
      [](const QString& l) { return l.contains(QStringLiteral("table 0 hand 1:")); }, 300000);
  ASSERT_GE(from, 0) << "the first hand did not end";
  const auto isView = [](const QString& l) { return l.contains(QStringLiteral("table 0 view:")); };
  int views = 0;
  for (const int moment : {3, 7, 11}) {
    while (views < moment) {
      from = server_->WaitForLine(isView, 120000, from + 1);
      ASSERT_GE(from, 0) << "the second hand stopped after " << views << " moves";
      ++views;
    }
    ExpectReplayShowsTheLiveTable(jane, QStringLiteral("after %1 changes of the second hand").arg(moment),
                                  true);
  }

  const int over = server_->WaitForLine(
      [](const QString& l) {
        return l.contains(QStringLiteral("table 0 game over after %1 hands").arg(kHands));
      },
      300000);
  ASSERT_GE(over, 0) << "the game did not end";
  // The game's own record is in the games folder, under the time it began and the table's location.
  const QStringList games = QDir(QDir(jane.dataDir).filePath(QStringLiteral("games")))
                                .entryList({QStringLiteral("*-Test_table.qrec")}, QDir::Files);
  EXPECT_EQ(games.size(), 1) << qPrintable(games.join(QLatin1Char(' ')));
  ExpectReplayShowsTheLiveTable(jane, QStringLiteral("after the last hand"), false);
}

TEST_F(ReplayGameTest, ARecordThatCannotBeReplayedEndsWithOneLine) {
  const auto write = [this](const QString& name, const QByteArray& bytes) {
    QFile f(Path(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return Path(name);
  };
  const QString out = Path(QStringLiteral("out"));
  struct Case {
    QStringList args;
    QString says;
  } cases[] = {
      {{QStringLiteral("--replay"), Path(QStringLiteral("none.qrec")), QStringLiteral("--dump"), out},
       QStringLiteral("none.qrec: ")},
      {{QStringLiteral("--replay"), write(QStringLiteral("picture.qrec"), QByteArray("\x89PNG\r\n\x1a\n", 8)),
        QStringLiteral("--dump"), out},
       QStringLiteral("not a game record")},
      {{QStringLiteral("--replay"), write(QStringLiteral("later.qrec"), QByteArray("QIMBOREC\x03xyz")),
        QStringLiteral("--dump"), out},
       QStringLiteral("format 3: this client reads formats 1 and 2")},
      {{QStringLiteral("--replay"), write(QStringLiteral("broken.qrec"), QByteArray("QIMBOREC\x01garbage!")),
        QStringLiteral("--dump"), out},
       QStringLiteral("damaged")},
      {{QStringLiteral("--replay"), write(QStringLiteral("cut.qrec"), QByteArray("QIMBOREC\x01", 9)),
        QStringLiteral("--dump"), out},
       QStringLiteral("cut short")},
      {{QStringLiteral("--replay"), Path(QStringLiteral("cut.qrec")), QStringLiteral("--at"),
        QStringLiteral("-3"), QStringLiteral("--dump"), out},
       QStringLiteral("--at takes a frame number")},
      {{QStringLiteral("--replay"), Path(QStringLiteral("cut.qrec")), QStringLiteral("--speed"),
        QStringLiteral("3")},
       QStringLiteral("unknown or incomplete replay argument: --speed")},
  };
  for (const Case& c : cases) {
    const Run run = Replay(c.args);
    EXPECT_EQ(run.status, 2) << qPrintable(c.args.join(QLatin1Char(' ')));
    QStringList ours;
    for (const QString& line : run.err.split(QLatin1Char('\n')))
      if (line.startsWith(QStringLiteral("qimbo: "))) ours << line;
    ASSERT_EQ(ours.size(), 1) << qPrintable(run.err);
    EXPECT_TRUE(ours[0].contains(c.says)) << qPrintable(ours[0]);
  }
  EXPECT_FALSE(QFile::exists(out)) << "a refused replay wrote a dump";
}

}  // namespace
}  // namespace qimbo::testing
