/*
 * Runs a real server and real hall programs for one test and reads what they print or write to
 * learn how the game stands. SetUp writes the screen description that Environment points each
 * program to, so it has to come first. StartServer yields the port that goes into a launch string,
 * and StartPlayer gives that string to a hall, which starts the client. Dump then signals that
 * client by the pid found in its hall's output and waits for the scene file and picture. The
 * children stay in one list, and TearDown empties it from the back.
 */
#include "game_fixture.h"

#include <signal.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

namespace qimbo::testing {

namespace {

// A PNG file written to its end (signature first, end chunk last); false while it is still being written.
bool WholePng(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  // The last eight bytes of a finished PNG are the end chunk's type and its checksum, so the type
  // is the first four of them.
  const QByteArray png = file.readAll();
  return png.size() > 45 && png.startsWith("\x89PNG\r\n\x1a\n") && png.right(8).left(4) == "IEND";
}

}  // namespace

// A failed assertion here keeps the test body from running. The local QFile is flushed and closed
// on return, so the file is complete before a child reads it.
void GameFixture::SetUp() {
  ASSERT_TRUE(root_.isValid());
  screenFile_ = QDir(root_.path()).filePath(QStringLiteral("screen.json"));
  QFile screen(screenFile_);
  ASSERT_TRUE(screen.open(QIODevice::WriteOnly));
  screen.write(R"({"screens":[{"name":"s","x":0,"y":0,"width":1024,"height":768,)"
               R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
}

void GameFixture::TearDown() {
  // Reports have to be printed before the list is emptied, because destroying a child takes its
  // collected output with it.
  if (HasFailure()) {
    for (const ChildProcess& child : children_) {
      // A verbose server writes thousands of lines: its last ones tell what went wrong.
      QString report = child.Report();
      if (report.size() > 60000) report = QStringLiteral("...\n") + report.right(60000);
      std::fprintf(stderr, "%s", qPrintable(report));
    }
  }
  while (!children_.empty()) children_.pop_back();
}

QProcessEnvironment GameFixture::Environment(const Player* p) const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screenFile_);
  env.insert(QStringLiteral("QIMBO_CLIENT"), QStringLiteral(QIMBO_CLIENT_PATH));
  // Settings inherited from the developer's shell must not steer a test. StartPlayer puts
  // QIMBO_ROBOT back afterwards, for robot players only.
  env.remove(QStringLiteral("QIMBO_HOME"));
  env.remove(QStringLiteral("QIMBO_HEADLESS"));
  env.remove(QStringLiteral("QIMBO_ROBOT"));
  if (p != nullptr) {
    env.insert(QStringLiteral("QIMBO_RUNTIME_DIR"), p->runtimeDir);
    env.insert(QStringLiteral("QIMBO_DATA_DIR"), p->dataDir);
  }
  return env;
}

int GameFixture::StartServer(const QStringList& options) {
  // A std::list never moves its elements, so this pointer and each Player's hall pointer stay
  // valid while more children are added.
  server_ = &children_.emplace_back(QStringLiteral("qimbo-server"));
  if (!server_->Start(QStringLiteral(QIMBO_SERVER_PATH),
                      QStringList{QStringLiteral("--port"), QStringLiteral("0")} + options,
                      Environment(nullptr))) {
    return 0;
  }
  // With port 0 the system picks a free port, so the real number is read from the output:
  // "listening on port 40123" returns 40123.
  static const QRegularExpression listening(QStringLiteral("^listening on port (\\d+)$"));
  const int at = server_->WaitForLine([](const QString& l) { return listening.match(l).hasMatch(); }, 20000);
  if (at < 0) return 0;
  return listening.match(server_->StdoutLines()[at]).captured(1).toInt();
}

// Both %2 places take the index, so index 1 gives key-1 and Qimbo Game Hall 1. The arg() calls run
// in turn, so a name containing %2 or %3 would itself be filled in.
QString GameFixture::PlayerLaunch(const QString& name, int port, int index) {
  return QStringLiteral("%1$key-%2$127.0.0.1$%3$Test table$0$$0$$$1$Qimbo Game Hall %2$Qimbo test$0$0$")
      .arg(name)
      .arg(index)
      .arg(port);
}

QString GameFixture::WatcherLaunch(const QString& name, int port, long long userNumber) {
  return QStringLiteral("%1$key-w$127.0.0.1$%2$Test table$%3").arg(name).arg(port).arg(userNumber);
}

// Folder names come from the player's name, so names must differ within a test. A failed ASSERT
// only leaves this method; the caller carries on unless it checks for the failure.
void GameFixture::StartPlayer(Player& p, const QString& launch, const QString& title, bool robot) {
  const QDir root(root_.path());
  p.runtimeDir = root.filePath(QStringLiteral("run-%1").arg(p.name));
  p.dataDir = root.filePath(QStringLiteral("data-%1").arg(p.name));
  ASSERT_TRUE(QDir().mkpath(p.runtimeDir));
  ASSERT_TRUE(QDir().mkpath(p.dataDir));
  // The client refuses a runtime folder that others could write to.
  QFile::setPermissions(p.runtimeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QProcessEnvironment env = Environment(&p);
  if (robot) env.insert(QStringLiteral("QIMBO_ROBOT"), QStringLiteral("1"));
  p.hall = &children_.emplace_back(QStringLiteral("qimbo-hall ") + p.name);
  ASSERT_TRUE(p.hall->Start(QStringLiteral(QIMBO_HALL_PATH),
                            {QStringLiteral("--title"), title, QStringLiteral("--"), launch}, env));
}

qint64 GameFixture::ClientPid(const Player& p) {
  static const QRegularExpression started(QStringLiteral("pid (\\d+)"));
  if (p.hall == nullptr) return 0;
  for (const QString& line : p.hall->Stderr().split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch m = started.match(line);
    if (m.hasMatch()) return m.captured(1).toLongLong();
  }
  return 0;
}

QJsonArray GameFixture::Dump(Player& p, const QString& shot) {
  const qint64 pid = ClientPid(p);
  // The pid check matters because kill() with pid 0 would signal the test's own process group.
  if (pid <= 0 || ::kill(static_cast<pid_t>(pid), SIGUSR1) != 0) return {};
  // The count must keep step with the client's file numbers, so it rises only after a signal was
  // sent. Signalling the client outside Dump would shift them.
  const int n = ++p.dumps;
  const QDir diag(QDir(p.dataDir).filePath(QStringLiteral("diag")));
  const QString png = diag.filePath(QStringLiteral("table-%1.png").arg(n));
  QJsonArray controls;
  SpinUntil(
      [&] {
        QFile f(diag.filePath(QStringLiteral("scene-%1.json").arg(n)));
        if (!f.open(QIODevice::ReadOnly)) return false;
        // A half-written scene file does not parse and leaves the array empty, so the next poll
        // reads it again.
        controls = QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("controls")).toArray();
        return !controls.isEmpty() && WholePng(png);
      },
      20000);
  if (!shot.isEmpty() && !controls.isEmpty()) {
    QDir().mkpath(QStringLiteral(QIMBO_SCREENSHOT_DIR));
    const QString copy =
        QDir(QStringLiteral(QIMBO_SCREENSHOT_DIR)).filePath(QStringLiteral("%1-%2.png").arg(shot).arg(n));
    // QFile::copy does not overwrite, so a picture from an earlier run has to go first.
    QFile::remove(copy);
    QFile::copy(png, copy);
  }
  return controls;
}

// Needs a started server. "table 0 seat 2: jane sat down" gives 2 for jane; the first matching
// line wins, and names cannot contain spaces.
int GameFixture::SeatOf(const QString& name) const {
  static const QRegularExpression sat(QStringLiteral("^table \\d+ seat (\\d): (\\S+) sat down$"));
  for (const QString& line : server_->StdoutLines()) {
    const QRegularExpressionMatch m = sat.match(line);
    if (m.hasMatch() && m.captured(2) == name) return m.captured(1).toInt();
  }
  return -1;
}

QJsonObject GameFixture::Control(const QJsonArray& controls, const QString& window, const QString& name,
                                 int index) {
  // The first control matching all three keys is returned. One without an index counts as index 0,
  // and no match gives an empty object whose values read as defaults.
  for (const QJsonValue& v : controls) {
    const QJsonObject o = v.toObject();
    if (o.value(QStringLiteral("window")).toString() == window &&
        o.value(QStringLiteral("name")).toString() == name &&
        o.value(QStringLiteral("index")).toInt() == index)
      return o;
  }
  return {};
}

QStringList GameFixture::Lines(const QJsonObject& list) {
  QStringList lines;
  // A missing "lines" array gives an empty list; an entry that is not a string becomes an empty
  // one, so positions are kept.
  for (const QJsonValue& v : list.value(QStringLiteral("lines")).toArray()) lines << v.toString();
  return lines;
}

}  // namespace qimbo::testing
