#pragma once

#include <QString>
#include <optional>

namespace qimbo::hall {

// What the player fills in on the hall's window, remembered between runs (all but the proxy password, which
// is not written to disk in plain text).
struct HallFields {
  QString name;
  bool thisMachine = true;  // a local qimbo-server with robots instead of `host` and `port`
  QString host = QStringLiteral("127.0.0.1");
  int port = 7000;
  int hands = 16;        // a local game's length
  int turnSeconds = 20;  // a local game's turn time
  bool proxy = false;    // through the SOCKS5 proxy below
  QString proxyHost;
  int proxyPort = 1080;
  QString proxyUser;
  QString proxyPassword;
  int watchUser = 1001;  // the user number of the player a watcher looks from
};

// The fields from `<data>/hall.ini`; a missing file or key keeps the default (the name then defaults to the
// login name when it is a valid player name).
HallFields LoadHallFields(const QString& file);
bool SaveHallFields(const HallFields& fields, const QString& file);

// Why these fields cannot go into a launch string, or nothing when they can: the string is "$"-separated, the
// name and key travel as single-byte characters (16 and 240 at most) and each proxy credential's length as
// one byte.
std::optional<QString> CheckHallFields(const HallFields& fields, bool watch);

// The launch string for a player's seat at `host`:`port` (hall mode on, the hall's title, items off), or,
// with `watch`, for a watcher looking from the seat of user `fields.watchUser`: the string then ends with
// that number instead of "$".
QString BuildLaunchString(const HallFields& fields, const QString& key, const QString& host, int port,
                          const QString& hallTitle, bool watch);

}  // namespace qimbo::hall
