#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

namespace qimbo::hall {

// One game the table client recorded in "<data>/games", as the hall lists it.
struct RecordedGame {
  QString path;
  QDateTime began;        // from the file's name; invalid when the name carries no time
  QString location;       // the table's location as the game named it
  int hands = 0;          // hands dealt in the record
  bool finished = false;  // the game's end is in the record
  QString problem;        // why the record cannot be replayed; empty when it can
};

// The records of a games folder, newest first. A file that cannot be read is listed with its problem, so
// the player sees it is there and why it does not open.
std::vector<RecordedGame> ListRecordedGames(const QString& folder);

// The line the list shows for a game: "2027-01-01 19:23  Replay table  2 hands".
QString DescribeRecordedGame(const RecordedGame& game);

}  // namespace qimbo::hall
