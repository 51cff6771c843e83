// The hall as a player meets it, on an X server with a window manager: its window is found by its title, its
// start button pressed with the pointer opens a table of robots on this machine, leaving through the exit
// dialog brings the hall back with a line on how the table ended, and closing the hall ends the table client
// and the local server with it. Its list of recorded games opens one in the client's replay.
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cmath>

#include "e2e_table.h"
#include "net/game_record.h"

namespace qimbo::testing {
namespace {

class HallWindowTest : public E2eTable {
 protected:
  void SetUp() override {
    E2eTable::SetUp();
    const QString wm = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (wm.isEmpty()) GTEST_SKIP() << "no window manager (openbox) to minimise and restore the hall";
    openbox_ = std::make_unique<ChildProcess>(QStringLiteral("openbox"));
    ASSERT_TRUE(openbox_->Start(wm, {QStringLiteral("--sm-disable")}, Environment()));
    // The window manager has taken the screen once it names the current desktop.
    ASSERT_TRUE(
        SpinUntil([this] { return display_.Xdo({QStringLiteral("get_desktop")}).has_value(); }, kStartMs))
        << "openbox never took the screen";
  }

  void TearDown() override {
    if (HasFailure() && hallProcess_) std::fprintf(stderr, "%s", qPrintable(hallProcess_->Report()));
    hallProcess_.reset();
    openbox_.reset();
    E2eTable::TearDown();
  }

  // The hall's visible window with exactly the hall's title, or nothing.
  std::optional<QString> VisibleHall() const {
    const std::optional<QString> found =
        display_.Xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                      QStringLiteral("^%1$").arg(QLatin1String(kTitle))});
    if (!found || found->trimmed().isEmpty()) return std::nullopt;
    return found->trimmed().split(QLatin1Char('\n')).last();
  }

  // Starts the hall's window (the test's own title) and waits until it shows, found by its title.
  void StartHallWindow(const QStringList& extra) {
    QProcessEnvironment env = Environment();
    env.insert(QStringLiteral("QIMBO_SERVER"), QStringLiteral(QIMBO_SERVER_PATH));
    env.insert(QStringLiteral("USER"), QLatin1String(kPlayer));
    hallProcess_ = std::make_unique<ChildProcess>(QStringLiteral("qimbo-hall"));
    ASSERT_TRUE(hallProcess_->Start(QStringLiteral(QIMBO_HALL_PATH),
                                    QStringList{QStringLiteral("--title"), QLatin1String(kTitle)} + extra,
                                    env));
    hall_ = hallProcess_.get();
    ASSERT_TRUE(hallProcess_->WaitForStderr(QStringLiteral("watch button at"), kStartMs));
    ASSERT_TRUE(SpinUntil([&] { return (hallWindow_ = VisibleHall()).has_value(); }, kStartMs))
        << "no hall window";
  }

  // Presses one of the hall's buttons ("start", "watch") with the pointer, where the hall says it lies.
  void ClickHallButton(const QString& name) {
    const QRegularExpression at(name + QStringLiteral(" button at (\\d+),(\\d+) size (\\d+)x(\\d+)"));
    const QRegularExpressionMatch m = at.match(hallProcess_->Stderr());
    ASSERT_TRUE(m.hasMatch()) << qPrintable(name);
    const int x = m.captured(1).toInt() + m.captured(3).toInt() / 2;
    const int y = m.captured(2).toInt() + m.captured(4).toInt() / 2;
    ASSERT_TRUE(display_.Xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), *hallWindow_,
                              QString::number(x), QString::number(y)}));
    Click(1);
  }

  // Closes the hall window with the window manager's close key; the hall must end well.
  void CloseHall() {
    EXPECT_TRUE(display_.Xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), *hallWindow_}));
    PressKey(QStringLiteral("alt+F4"));
    ASSERT_TRUE(hallProcess_->WaitForExit(kStepMs)) << "the hall did not close";
    EXPECT_EQ(hallProcess_->ExitStatus(), QProcess::NormalExit);
    EXPECT_EQ(hallProcess_->ExitCode(), 0);
    EXPECT_FALSE(hallProcess_->Stderr().contains(QStringLiteral("did not end with its hall")))
        << "the client ended with its hall, without being told";
  }

  // The hall's last result line, from its notes.
  QString HallLine() const {
    const QStringList lines =
        hallProcess_->Stderr().split(QLatin1Char('\n')).filter(QStringLiteral("line: "));
    return lines.isEmpty() ? QString() : lines.last().section(QStringLiteral("line: "), 1);
  }

  // Moves the pointer to a control of a pop-up window (placed on the screen in twips) and clicks it.
  void ClickPopup(const Shown& window, const Shown& control) {
    const int x = static_cast<int>(std::lround((window.x + control.x + control.w / 2) / 15));
    const int y = static_cast<int>(std::lround((window.y + control.y + control.h / 2) / 15));
    EXPECT_TRUE(display_.Xdo({QStringLiteral("mousemove"), QString::number(x), QString::number(y)}));
    Click(1);
  }

  // Saves the screen once it shows the hall's window drawn (the window manager animates a window coming
  // back from the task bar): the middle of the window is its light background, not the black screen.
  void SaveScreen(const QString& name) {
    const QDir dir(QStringLiteral(QIMBO_SCREENSHOT_DIR));
    QDir().mkpath(dir.path());
    const QString path = dir.filePath(name + QStringLiteral(".png"));
    EXPECT_TRUE(SpinUntil(
        [&] {
          const std::optional<QString> shell =
              display_.Xdo({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), *hallWindow_});
          if (!shell || !display_.Screenshot(path)) return false;
          QMap<QString, int> g;
          for (const QString& line : shell->split(QLatin1Char('\n')))
            g[line.section(QLatin1Char('='), 0, 0)] = line.section(QLatin1Char('='), 1).toInt();
          const QImage screen(path);
          const QPoint middle(g[QStringLiteral("X")] + g[QStringLiteral("WIDTH")] / 2,
                              g[QStringLiteral("Y")] + g[QStringLiteral("HEIGHT")] / 2);
          return screen.valid(middle) && qGray(screen.pixel(middle)) > 128;
        },
        kStepMs))
        << "the hall's window never showed on the screen";
  }

  std::unique_ptr<ChildProcess> openbox_;
  std::unique_ptr<ChildProcess> hallProcess_;
  std::optional<QString> hallWindow_;
};

bool Alive(qint64 pid) {
  // A child the hall has not yet reaped is a zombie, which counts as gone.
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray line = stat.readAll();
  return !line.mid(line.lastIndexOf(')') + 1).trimmed().startsWith('Z');
}

TEST_F(HallWindowTest, StartLeaveAndCloseTheHall) {
  StartHallWindow({QStringLiteral("--this-machine"), QStringLiteral("--hands"), QStringLiteral("2"),
                   QStringLiteral("--seed"), QStringLiteral("3")});
  SaveScreen(QStringLiteral("hall-before"));
  ClickHallButton(QStringLiteral("start"));

  // The table window opens and the client sits down; the hall steps aside.
  qint64 client = -1;
  ASSERT_TRUE(SpinUntil(
      [&] {
        client = ClientPid();
        if (client <= 0) return false;
        const std::optional<QString> found =
            display_.Xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                          QString::number(client)});
        if (!found || found->trimmed().isEmpty()) return false;
        window_ = found->trimmed().split(QLatin1Char('\n')).last();
        return true;
      },
      kStartMs))
      << "the table window never showed";
  ASSERT_TRUE(hallProcess_->WaitForLineCount(QStringLiteral("minimize"), 1, kStepMs))
      << "the table never sat";
  ASSERT_TRUE(SpinUntil([&] { return !VisibleHall(); }, kStepMs)) << "the hall stayed on the screen";
  std::optional<SceneDump> d =
      WaitForScene([](const SceneDump& s) { return !s.Find("MainForm")->minimized; }, "the table");
  ASSERT_TRUE(d);

  // The player leaves through the exit dialog.
  EXPECT_TRUE(display_.Xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window_}));
  PointAt(600, 330);
  PressKey(QStringLiteral("Escape"));
  d = WaitForScene(
      [](const SceneDump& s) {
        const Shown* w = s.InWindow("frmExit", "frmExit");
        return w != nullptr && w->visible;
      },
      "the exit dialog");
  ASSERT_TRUE(d);
  ClickPopup(*d->InWindow("frmExit", "frmExit"), *d->InWindow("frmExit", "pbCloseMe"));

  // The hall is back with the line on how the table ended.
  ASSERT_TRUE(hallProcess_->WaitForStderr(QStringLiteral("line: You left the table"), kStepMs + 30000))
      << "no result line";
  ASSERT_TRUE(SpinUntil([&] { return (hallWindow_ = VisibleHall()).has_value(); }, kStepMs))
      << "the hall never came back";
  EXPECT_TRUE(HallLine().startsWith(QStringLiteral("You left the table after "))) << qPrintable(HallLine());
  SaveScreen(QStringLiteral("hall-after"));

  // Closing the hall window (the window manager's close key) ends the client and the server it started.
  QList<qint64> children;
  QFile childFile(QStringLiteral("/proc/%1/task/%1/children").arg(hallProcess_->Pid()));
  ASSERT_TRUE(childFile.open(QIODevice::ReadOnly));
  for (const QByteArray& pid : childFile.readAll().trimmed().split(' ')) children << pid.toLongLong();
  ASSERT_EQ(children.size(), 2) << "the hall runs the client and the local server";
  CloseHall();
  for (qint64 pid : children) EXPECT_TRUE(SpinUntil([pid] { return !Alive(pid); }, kStepMs)) << pid;
}

TEST_F(HallWindowTest, WatchOpensAWatcherThatFindsItsHall) {
  // A hand in progress on a server elsewhere; the hall remembers that server and the user to watch.
  QFile script(QStringLiteral(QIMBO_E2E_SCENARIOS "/../../../server/scenarios/watch-join.txt"));
  ASSERT_TRUE(script.open(QIODevice::ReadOnly));
  const int port = StartServer(QString::fromUtf8(script.readAll()));
  ASSERT_GT(port, 0);
  QFile fields(QDir(DataDir()).filePath(QStringLiteral("hall.ini")));
  ASSERT_TRUE(fields.open(QIODevice::WriteOnly));
  fields.write(
      QStringLiteral("[General]\nname=jane\nthisMachine=false\nhost=127.0.0.1\nport=%1\nwatchUser=7001\n")
          .arg(port)
          .toUtf8());
  fields.close();
  StartHallWindow({});
  ClickHallButton(QStringLiteral("watch"));

  // The watcher, which looks for the hall titled "Selvane", found it in this hall: it logged in and took
  // the whole table, and restored its hall as it started.
  EXPECT_GE(server_->WaitForLine([](const QString& l) { return l.contains(QStringLiteral("] sent 40 ")); },
                                 kStartMs + 30000),
            0)
      << "the watcher never got the table";
  EXPECT_TRUE(hallProcess_->WaitForLineCount(QStringLiteral("restore"), 1, kStepMs));
  EXPECT_TRUE(hallProcess_->Stderr().contains(QStringLiteral("line: Watching from the seat of user 7001")));
  const qint64 watcher = ClientPid();
  ASSERT_GT(watcher, 0);
  CloseHall();
  EXPECT_TRUE(SpinUntil([watcher] { return !Alive(watcher); }, kStepMs));
}

// The hall lists what the table client recorded in its data folder; the replay button opens the chosen
// game in the client's replay window, its path handed over as an argument of its own (a name with blanks,
// quotes and a semicolon reaches the replay whole: no shell ever reads it).
TEST_F(HallWindowTest, TheReplayButtonOpensTheChosenRecordedGame) {
  const QDir games(QDir(DataDir()).filePath(QStringLiteral("games")));
  ASSERT_TRUE(QDir().mkpath(games.path()));
  const QString newest = games.filePath(QStringLiteral("20270101-101500-Jane's \"table\"; x.qrec"));
  const auto write = [](const QString& path, const std::string& location, int frames) {
    net::RecordEncoder encoder;
    std::string bytes = encoder.Start({{"PlayerName", "jane"},
                                       {"LocationText", location},
                                       {"ScreenWidth", "1024"},
                                       {"ScreenHeight", "768"}});
    net::CommandFrame frame{};
    frame[3] = 8;  // a frame the table lets pass
    for (int i = 0; i < frames; ++i)
      bytes += encoder.Add(net::RecordedKind::Dispatched, 100u * i, 2u * i, frame);
    bytes += encoder.Finish();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(bytes));
  };
  write(games.filePath(QStringLiteral("20261231-120000-Older.qrec")), "Older", 2);
  write(newest, "Jane's table", 3);

  StartHallWindow({});
  ASSERT_TRUE(hallProcess_->WaitForStderr(QStringLiteral("replay button at"), kStartMs));
  SaveScreen(QStringLiteral("hall-recorded-games"));
  const QString notes = hallProcess_->Stderr();
  EXPECT_TRUE(notes.contains(QStringLiteral("recorded game 1: 2027-01-01 10:15  Jane's table  0 hands")))
      << qPrintable(notes);
  EXPECT_TRUE(notes.contains(QStringLiteral("recorded game 2: 2026-12-31 12:00  Older  0 hands")));

  // The newest is chosen at first.
  ClickHallButton(QStringLiteral("replay"));
  static const QRegularExpression started(QStringLiteral("replay of (.*) pid (\\d+)"));
  QRegularExpressionMatch m;
  ASSERT_TRUE(SpinUntil([&] { return (m = started.match(hallProcess_->Stderr())).hasMatch(); }, kStepMs))
      << qPrintable(hallProcess_->Stderr());
  EXPECT_EQ(m.captured(1), newest);
  const qint64 replay = m.captured(2).toLongLong();
  // The replay's strip shows, and its dump says where the replay of that record stands.
  ASSERT_TRUE(SpinUntil(
      [this] {
        const std::optional<QString> found =
            display_.Xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                          QStringLiteral("^Qimbo 回放$")});
        return found && !found->trimmed().isEmpty();
      },
      kStepMs))
      << "no replay window";
  ASSERT_EQ(::kill(static_cast<pid_t>(replay), SIGUSR1), 0);
  QJsonObject position;
  EXPECT_TRUE(SpinUntil(
      [&] {
        QFile f(QDir(DataDir()).filePath(QStringLiteral("diag/scene-1.json")));
        if (!f.open(QIODevice::ReadOnly)) return false;
        position = QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("replay")).toObject();
        return !position.isEmpty();
      },
      kStepMs));
  EXPECT_EQ(position.value(QStringLiteral("frames")).toInt(), 3);
  EXPECT_EQ(position.value(QStringLiteral("frame")).toInt(), 0);
  ::kill(static_cast<pid_t>(replay), SIGTERM);
  EXPECT_TRUE(SpinUntil([replay] { return !Alive(replay); }, kStepMs));
  CloseHall();
}

}  // namespace
}  // namespace qimbo::testing
