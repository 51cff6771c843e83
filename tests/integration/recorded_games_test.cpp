// The hall's list of the games the table client recorded: newest first, with the time, the table and the
// hands of each, and a file that cannot be replayed listed with the reason.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "hall/recorded_games.h"
#include "net/game_record.h"

namespace qimbo::hall {
namespace {

// A record of `hands` hands (each a hand start and one more frame), ended when `finished`.
QByteArray Record(const std::string& location, int hands, bool finished) {
  net::RecordEncoder encoder;
  std::string bytes = encoder.Start({{"PlayerName", "jane"}, {"LocationText", location}});
  net::CommandFrame frame{};
  for (int h = 0; h < hands; ++h) {
    frame[3] = 4;  // a hand's start
    bytes += encoder.Add(net::RecordedKind::Dispatched, 1000u * h, 20u * h, frame);
    frame[3] = 2;
    bytes += encoder.Add(net::RecordedKind::Dispatched, 1000u * h + 10, 20u * h, frame);
    frame[3] = 4;  // what the table sent does not count as a hand
    bytes += encoder.Add(net::RecordedKind::Sent, 1000u * h + 20, 20u * h, frame);
  }
  bytes += finished ? encoder.Finish() : encoder.Flush();
  return QByteArray::fromStdString(bytes);
}

TEST(RecordedGamesTest, NewestFirstWithTheirTablesHandsAndProblems) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto write = [&dir](const QString& name, const QByteArray& bytes) {
    QFile f(QDir(dir.path()).filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  write(QStringLiteral("20261231-235900-Old_table.qrec"), Record("Old table", 3, true));
  write(QStringLiteral("20270101-101500-Test_table.qrec"), Record("Test <b>table</b>", 1, false));
  write(QStringLiteral("20270101-090000-Broken.qrec"), QByteArray("QIMBOREC\x01garbage!"));
  write(QStringLiteral("notes.txt"), QByteArray("not a record"));
  write(QStringLiteral("copied.qrec"), Record("Copied", 2, true));

  const std::vector<RecordedGame> games = ListRecordedGames(dir.path());
  ASSERT_EQ(games.size(), 4u);
  struct Want {
    QString line;
    int hands;
    bool replayable;
  } const want[] = {
      // The header's location, not the file name's, and as plain text.
      {QStringLiteral("2027-01-01 10:15  Test <b>table</b>  1 hand, not finished"), 1, true},
      {QStringLiteral("2027-01-01 09:00  Broken  (game record damaged"), 0, false},
      {QStringLiteral("2026-12-31 23:59  Old table  3 hands"), 3, true},
      // A name without the time goes last.
      {QStringLiteral("?  Copied  2 hands"), 2, true},
  };
  for (std::size_t i = 0; i < games.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(DescribeRecordedGame(games[i]).startsWith(want[i].line))
        << qPrintable(DescribeRecordedGame(games[i]));
    EXPECT_EQ(games[i].hands, want[i].hands);
    EXPECT_EQ(games[i].problem.isEmpty(), want[i].replayable);
    EXPECT_TRUE(QFile::exists(games[i].path));
  }
  EXPECT_TRUE(ListRecordedGames(QDir(dir.path()).filePath(QStringLiteral("none"))).empty());
}

}  // namespace
}  // namespace qimbo::hall
