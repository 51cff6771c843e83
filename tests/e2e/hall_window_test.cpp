// The hall as a player meets it, on an X server with a window manager: its window is found by its title, its
// start button pressed with the pointer opens a table of robots on this machine, leaving through the exit
// dialog brings the hall back with a line on how the table ended, and closing the hall ends the table client
// and the local server with it.
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cmath>

#include "e2e_table.h"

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

  void SaveScreen(const QString& name) {
    const QDir dir(QStringLiteral(QIMBO_SCREENSHOT_DIR));
    QDir().mkpath(dir.path());
    EXPECT_TRUE(display_.Screenshot(dir.filePath(name + QStringLiteral(".png"))));
  }

  std::unique_ptr<ChildProcess> openbox_;
  std::unique_ptr<ChildProcess> hallProcess_;
};

bool Alive(qint64 pid) {
  // A child the hall has not yet reaped is a zombie, which counts as gone.
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray line = stat.readAll();
  return !line.mid(line.lastIndexOf(')') + 1).trimmed().startsWith('Z');
}

TEST_F(HallWindowTest, StartLeaveAndCloseTheHall) {
  QProcessEnvironment env = Environment();
  env.insert(QStringLiteral("QIMBO_SERVER"), QStringLiteral(QIMBO_SERVER_PATH));
  env.insert(QStringLiteral("USER"), QLatin1String(kPlayer));
  hallProcess_ = std::make_unique<ChildProcess>(QStringLiteral("qimbo-hall"));
  ASSERT_TRUE(hallProcess_->Start(
      QStringLiteral(QIMBO_HALL_PATH),
      {QStringLiteral("--title"), QLatin1String(kTitle), QStringLiteral("--this-machine"),
       QStringLiteral("--hands"), QStringLiteral("2"), QStringLiteral("--seed"), QStringLiteral("3")},
      env));
  hall_ = hallProcess_.get();

  // The window found by its title, and where its start button lies inside it.
  ASSERT_TRUE(hallProcess_->WaitForStderr(QStringLiteral("start button at"), kStartMs));
  std::optional<QString> hall;
  ASSERT_TRUE(SpinUntil([&] { return (hall = VisibleHall()).has_value(); }, kStartMs)) << "no hall window";
  static const QRegularExpression at(QStringLiteral("start button at (\\d+),(\\d+) size (\\d+)x(\\d+)"));
  const QRegularExpressionMatch m = at.match(hallProcess_->Stderr());
  ASSERT_TRUE(m.hasMatch());
  const int x = m.captured(1).toInt() + m.captured(3).toInt() / 2;
  const int y = m.captured(2).toInt() + m.captured(4).toInt() / 2;
  SaveScreen(QStringLiteral("hall-before"));

  ASSERT_TRUE(display_.Xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), *hall,
                            QString::number(x), QString::number(y)}));
  Click(1);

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
  ASSERT_TRUE(SpinUntil([&] { return (hall = VisibleHall()).has_value(); }, kStepMs))
      << "the hall never came back";
  EXPECT_TRUE(HallLine().startsWith(QStringLiteral("You left the table after "))) << qPrintable(HallLine());
  // Give the window manager and the hall a moment to draw it before the picture.
  SpinUntil([] { return false; }, 500);
  SaveScreen(QStringLiteral("hall-after"));

  // Closing the hall window (the window manager's close key) ends the client and the server it started.
  QList<qint64> children;
  QFile childFile(QStringLiteral("/proc/%1/task/%1/children").arg(hallProcess_->Pid()));
  ASSERT_TRUE(childFile.open(QIODevice::ReadOnly));
  for (const QByteArray& pid : childFile.readAll().trimmed().split(' ')) children << pid.toLongLong();
  ASSERT_EQ(children.size(), 2) << "the hall runs the client and the local server";
  EXPECT_TRUE(display_.Xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), *hall}));
  PressKey(QStringLiteral("alt+F4"));
  ASSERT_TRUE(hallProcess_->WaitForExit(kStepMs)) << "the hall did not close";
  EXPECT_EQ(hallProcess_->ExitStatus(), QProcess::NormalExit);
  EXPECT_EQ(hallProcess_->ExitCode(), 0);
  for (qint64 pid : children) EXPECT_TRUE(SpinUntil([pid] { return !Alive(pid); }, kStepMs)) << pid;
  EXPECT_FALSE(hallProcess_->Stderr().contains(QStringLiteral("did not end with its hall")))
      << "the client ended with its hall, without being told";
}

}  // namespace
}  // namespace qimbo::testing
