#pragma once

#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <list>

#include "child_process.h"

namespace qimbo::testing {

// Generous limits: a small CI machine that is busy with other work starts Qt programs and plays a step in
// seconds, not milliseconds. A wait ends as soon as its condition holds, so these cost nothing when all is
// well.
inline constexpr int kStartMs = 60000;
inline constexpr int kStepMs = 60000;

// One table on loopback: a scenario server, the hall, and the real client, each in its own private folders
// and on the offscreen screen of 1024 x 768. Every process is killed when the test ends.
class TableFixture : public ::testing::Test {
 protected:
  static constexpr const char* kTitle = "Qimbo Test Hall";
  static constexpr const char* kPlayer = "jane";
  static constexpr const char* kKey = "key-1234";

  void SetUp() override;
  void TearDown() override;

  // The environment of every program the fixture starts; a fixture with a real display adds its own.
  virtual QProcessEnvironment Environment() const;
  // The client's data folder, where its diagnostics dumps appear.
  QString DataDir() const { return dataDir_; }

  // Starts qimbo-server with this scenario and returns the port it listens on (0 on failure).
  int StartServer(const QString& scenario);
  // A player's launch string for a server on `port`: the hall mode is on, so the hall's title is kTitle.
  QString LaunchString(int port) const;
  // Starts qimbo-hall, which starts the client with `launch` as its one argument. A launch string without the
  // hall fields (a watcher's) names no hall: the client then looks for the hall titled "Selvane".
  ChildProcess& StartHall(const QStringList& launch, const QString& hallScript = QString(),
                          const QString& title = QLatin1String(kTitle));
  // Starts the client directly, without a hall.
  ChildProcess& StartClient(const QStringList& launch);

  ChildProcess* server_ = nullptr;
  ChildProcess* hall_ = nullptr;

 private:
  ChildProcess& NewChild(const QString& name);

  QTemporaryDir root_;
  QString runtimeDir_, dataDir_, screenFile_;
  std::list<ChildProcess> children_;  // killed in reverse order of start
};

// The milliseconds of a scenario server log line ("[   5012 ms] recv 24 ..."), or -1.
long long LogMillis(const QString& line);

}  // namespace qimbo::testing
