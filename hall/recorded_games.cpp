/*
 * Turns a folder of .qrec files into a sorted list and into one display line per game.
 * ListRecordedGames runs ReadOne on each file, which fills a RecordedGame first from the file name
 * and then from the parsed record. A failure sets the entry's problem text instead of dropping it,
 * and DescribeRecordedGame then shows that text in place of the hand count.
 */
#include "hall/recorded_games.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "net/game_record.h"

namespace qimbo::hall {

namespace {

// The table's first command of every hand (the command number is the frame's byte 3).
constexpr std::uint8_t kHandStartCommand = 4;

RecordedGame ReadOne(const QFileInfo& file) {
  RecordedGame g;
  g.path = file.absoluteFilePath();
  // "<yyyymmdd-hhmmss>-<location>.qrec"
  g.began = QDateTime::fromString(file.fileName().left(15), QStringLiteral("yyyyMMdd-HHmmss"));
  // Skips the 15 characters of time and the dash: "20270101-192300-Lobby.qrec" gives "Lobby". This
  // stays the location if a check below returns early.
  g.location = file.completeBaseName().mid(16);
  QFile f(g.path);
  // Checked before readAll, so an oversized file is never loaded into memory.
  if (file.size() > static_cast<qint64>(net::kRecordLargestGame) + 9) {
    g.problem = QStringLiteral("too large");
    return g;
  }
  if (!f.open(QIODevice::ReadOnly)) {
    g.problem = f.errorString();
    return g;
  }
  const QByteArray bytes = f.readAll();
  const net::GameRecord r = net::ReadGameRecord(std::string_view(bytes.constData(), bytes.size()));
  if (!r.problem.empty()) {
    g.problem = QString::fromStdString(r.problem);
    return g;
  }
  if (const std::string location = r.Field("LocationText"); !location.empty())
    g.location = QString::fromStdString(location);
  g.finished = r.finished;
  for (const net::RecordedFrame& frame : r.frames) {
    if (frame.kind == net::RecordedKind::Dispatched && frame.bytes[3] == kHandStartCommand) ++g.hands;
  }
  return g;
}

}  // namespace

std::vector<RecordedGame> ListRecordedGames(const QString& folder) {
  std::vector<RecordedGame> games;
  for (const QFileInfo& file :
       QDir(folder).entryInfoList({QStringLiteral("*.qrec")}, QDir::Files | QDir::Readable, QDir::Name))
    games.push_back(ReadOne(file));
  // The names begin with the time the game began; a name without one goes last.
  std::stable_sort(games.begin(), games.end(), [](const RecordedGame& a, const RecordedGame& b) {
    // Dated entries must be separated from undated ones first, since the time comparison below
    // only means something between valid times.
    if (a.began.isValid() != b.began.isValid()) return a.began.isValid();
    return a.began > b.began;
  });
  return games;
}

QString DescribeRecordedGame(const RecordedGame& g) {
  const QString when =
      g.began.isValid() ? g.began.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QStringLiteral("?");
  if (!g.problem.isEmpty()) return QStringLiteral("%1  %2  (%3)").arg(when, g.location, g.problem);
  // One arg call fills all four places in a single pass, so a "%3" inside a location is not
  // replaced.
  return QStringLiteral("%1  %2  %3%4")
      .arg(when, g.location,
           g.hands == 1 ? QStringLiteral("1 hand") : QStringLiteral("%1 hands").arg(g.hands),
           g.finished ? QString() : QStringLiteral(", not finished"));
}

}  // namespace qimbo::hall
