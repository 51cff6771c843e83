#pragma once

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <list>
#include <utility>

#include "child_process.h"

namespace qimbo::testing {

// One person at the game server's table (or watching it): a hall of its own, which starts the real client,
// and private folders, because the client allows one instance per runtime folder.
struct Player {
  explicit Player(QString who) : name(std::move(who)) {}
  QString name;
  QString runtimeDir, dataDir;
  ChildProcess* hall = nullptr;
  int dumps = 0;  // diagnostics dumps asked for so far
};

// qimbo-server in game mode on loopback and the people at its tables, each client on Qt's offscreen screen
// of 1024 x 768 unless a test gives its own platform. Every process is killed when the test ends.
class GameFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The environment of every program; `p` gives the client its private folders.
  virtual QProcessEnvironment Environment(const Player* p) const;

  // Starts the server with these options after "--port 0"; the port it listens on, 0 on failure.
  int StartServer(const QStringList& options);
  // A player's launch string (hall mode on, the hall titled "Qimbo Game Hall <index>") or, with a user
  // number, a watcher's (five fields and the number, no closing "$"; its hall is "Selvane").
  static QString PlayerLaunch(const QString& name, int port, int index);
  static QString WatcherLaunch(const QString& name, int port, long long userNumber);
  // Starts the player's hall, which starts the client with `launch`; `title` is the hall's window title.
  void StartPlayer(Player& p, const QString& launch, const QString& title, bool robot);

  // The client's pid once the hall has started it (the hall says so on standard error), else 0.
  static qint64 ClientPid(const Player& p);
  // Asks the client for its next dump and returns its controls (empty when none came); the table's picture
  // is kept as <shot>-<n>.png among the screenshots when `shot` is given.
  QJsonArray Dump(Player& p, const QString& shot = QString());

  // The seat the server gave the player ("table 0 seat S: NAME sat down"), -1 before.
  int SeatOf(const QString& name) const;

  static QJsonObject Control(const QJsonArray& controls, const QString& window, const QString& name,
                             int index);
  static QStringList Lines(const QJsonObject& list);

  ChildProcess* server_ = nullptr;
  QTemporaryDir root_;
  QString screenFile_;

 private:
  std::list<ChildProcess> children_;  // killed in reverse order of start
};

}  // namespace qimbo::testing
