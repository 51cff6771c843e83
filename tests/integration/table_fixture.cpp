/*
 * Gives each test a private folder tree and runs the server, hall and client programs in it,
 * steering them through environment variables and script files. SetUp has to come first, because
 * it fills in the paths that Environment() hands to every child. A typical test calls StartServer,
 * puts the returned port into LaunchString and passes that string to StartHall or StartClient. The
 * children live in one list, and server_ and hall_ only point into it.
 */
#include "table_fixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace qimbo::testing {

void TableFixture::SetUp() {
  ASSERT_TRUE(root_.isValid());
  const QDir root(root_.path());
  runtimeDir_ = root.filePath(QStringLiteral("run"));
  dataDir_ = root.filePath(QStringLiteral("data"));
  ASSERT_TRUE(QDir().mkpath(runtimeDir_));
  ASSERT_TRUE(QDir().mkpath(dataDir_));
  // The client refuses a runtime folder that others could write to.
  QFile::setPermissions(runtimeDir_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  screenFile_ = root.filePath(QStringLiteral("screen.json"));
  QFile screen(screenFile_);
  ASSERT_TRUE(screen.open(QIODevice::WriteOnly));
  screen.write(R"({"screens":[{"name":"s","x":0,"y":0,"width":1024,"height":768,)"
               R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
}

// Reports are printed before the list is emptied, since they come from the children themselves.
// Afterwards server_ and hall_ point to destroyed objects, so a derived TearDown must finish with
// them before calling this one.
void TableFixture::TearDown() {
  if (HasFailure()) {
    for (const ChildProcess& child : children_) std::fprintf(stderr, "%s", qPrintable(child.Report()));
  }
  while (!children_.empty()) children_.pop_back();
}

QProcessEnvironment TableFixture::Environment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QIMBO_RUNTIME_DIR"), runtimeDir_);
  env.insert(QStringLiteral("QIMBO_DATA_DIR"), dataDir_);
  env.insert(QStringLiteral("QIMBO_CLIENT"), QStringLiteral(QIMBO_CLIENT_PATH));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screenFile_);
  // The copied system environment may carry these from the calling shell, so they are dropped.
  env.remove(QStringLiteral("QIMBO_HOME"));
  env.remove(QStringLiteral("QIMBO_HEADLESS"));
  return env;
}

ChildProcess& TableFixture::NewChild(const QString& name) {
  // A std::list keeps its elements in place as it grows; a vector could move them and invalidate
  // server_, hall_ and the references already returned.
  return children_.emplace_back(name);
}

int TableFixture::StartServer(const QString& scenario) {
  const QString path = QDir(root_.path()).filePath(QStringLiteral("scenario-%1.txt").arg(children_.size()));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return 0;
  file.write(scenario.toUtf8());
  // Closing flushes the scenario to disk before the server starts and reads it.
  file.close();
  server_ = &NewChild(QStringLiteral("qimbo-server"));
  if (!server_->Start(QStringLiteral(QIMBO_SERVER_PATH),
                      {QStringLiteral("--script"), path, QStringLiteral("--port"), QStringLiteral("0")},
                      Environment())) {
    return 0;
  }
  // Port 0 lets the system pick a free port, so the real one is read back from this line:
  // "listening on port 40123" returns 40123.
  static const QRegularExpression listening(QStringLiteral("^listening on port (\\d+)$"));
  const int at =
      server_->WaitForLine([](const QString& l) { return listening.match(l).hasMatch(); }, kStartMs);
  if (at < 0) return 0;
  return listening.match(server_->StdoutLines()[at]).captured(1).toInt();
}

QString TableFixture::LaunchString(int port) const {
  // name $ key $ host $ port $ location $ proxy kind $ proxy host $ proxy port $ user $ password $ hall mode
  // $ hall title $ caption $ items $ item game
  return QStringLiteral("%1$%2$127.0.0.1$%3$Test table$0$$0$$$1$%4$Qimbo test$0$0$")
      .arg(QLatin1String(kPlayer), QLatin1String(kKey))
      .arg(port)
      .arg(QLatin1String(kTitle));
}

ChildProcess& TableFixture::StartHall(const QStringList& launch, const QString& hallScript,
                                      const QString& title) {
  QStringList args{QStringLiteral("--title"), title};
  if (!hallScript.isEmpty()) {
    const QString path = QDir(root_.path()).filePath(QStringLiteral("hall-%1.txt").arg(children_.size()));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(hallScript.toUtf8());
    args << QStringLiteral("--script") << path;
  }
  args << QStringLiteral("--") << launch;
  hall_ = &NewChild(QStringLiteral("qimbo-hall"));
  // ASSERT_TRUE cannot be used in a function that returns a value, so a failed start is recorded
  // and the child is still returned.
  EXPECT_TRUE(hall_->Start(QStringLiteral(QIMBO_HALL_PATH), args, Environment()));
  return *hall_;
}

ChildProcess& TableFixture::StartClient(const QStringList& launch) {
  ChildProcess& client = NewChild(QStringLiteral("qimbo"));
  EXPECT_TRUE(client.Start(QStringLiteral(QIMBO_CLIENT_PATH), launch, Environment()));
  return client;
}

long long LogMillis(const QString& line) {
  static const QRegularExpression stamp(QStringLiteral("^\\[\\s*(\\d+) ms\\]"));
  const QRegularExpressionMatch m = stamp.match(line);
  return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

}  // namespace qimbo::testing
