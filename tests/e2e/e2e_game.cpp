/*
 * Runs jane's client against a live game server and gives tests a loop of acting and looking.
 * StartGame brings up the server, then the client, and keeps the X window id that PointAt needs.
 * Dump signals the client, reads the numbered scene it writes and refreshes tableOrigin_, so a
 * scene must have been dumped before PointAt can aim by the table's true place. WaitForScene
 * repeats Dump until a condition holds; pointer and keyboard calls go through xdotool.
 */
#include "e2e_game.h"

#include <signal.h>

#include <QDir>
#include <QFile>
#include <cmath>

namespace qimbo::testing {

void E2eGame::SetUp() {
  XGameFixture::SetUp();
  // A fatal assertion leaves only the function it stands in, so a failed base set-up has to be
  // noticed here before root_ is used.
  if (HasFatalFailure()) return;
  if (gameDir_.isEmpty()) {
    gameDir_ = QDir(root_.path()).filePath(QStringLiteral("game"));
    ASSERT_TRUE(QDir().mkpath(gameDir_));
  }
}

QProcessEnvironment E2eGame::Environment(const Player* p) const {
  QProcessEnvironment env = XGameFixture::Environment(p);
  env.insert(QStringLiteral("QIMBO_HOME"), gameDir_);
  return env;
}

void E2eGame::StartGame(const QStringList& options) {
  const int port = StartServer(
      QStringList{QStringLiteral("--tables"), QStringLiteral("1"), QStringLiteral("--verbose")} + options);
  ASSERT_GT(port, 0) << "the game server did not start";
  QString launch = PlayerLaunch(jane_.name, port, 1);
  if (items_) launch.replace(QStringLiteral("$0$0$"), QStringLiteral("$1$3$"));
  StartPlayer(jane_, launch, QStringLiteral("Qimbo Game Hall 1"), robot_);
  window_ = WindowOf(jane_, kStartMs);
  const bool shown = !window_.isEmpty();
  ASSERT_TRUE(shown) << "jane's table window never showed on " << qPrintable(display_.Name());
  // SeatAt counts from JaneSeat, and an unknown seat of -1 would still give a plausible answer:
  // position 0 would come out as (-1 - 0 + 4) % 4 = 3.
  ASSERT_TRUE(SpinUntil([&] { return JaneSeat() >= 0; }, kStartMs)) << "jane never sat down";
}

std::optional<SceneDump> E2eGame::Dump() {
  const qint64 pid = ClientPid(jane_);
  // The dump count goes up only after the signal was delivered, which keeps it in step with the
  // numbers of the client's files.
  if (pid <= 0 || ::kill(static_cast<pid_t>(pid), SIGUSR1) != 0) return std::nullopt;
  std::optional<SceneDump> dump = ReadSceneDump(jane_.dataDir, ++jane_.dumps);
  // The table picture's place in the window (twips), for the pointer.
  if (dump) {
    if (const Shown* pic1 = dump->Find("Pic1")) tableOrigin_ = {pic1->x / 15, pic1->y / 15};
  }
  return dump;
}

std::optional<SceneDump> E2eGame::WaitForScene(const std::function<bool(const SceneDump&)>& holds,
                                               const char* what, int timeoutMs) {
  std::optional<SceneDump> last;
  const bool held = SpinUntil(
      [&] {
        // True here only stops the waiting. It sets held as well, so the server has to be checked
        // again below before held is believed.
        if (!server_ || !server_->Running()) return true;
        last = Dump();
        if (last && holds(*last)) return true;
        // The client draws on a shared machine: give it room between two pictures.
        SpinUntil([] { return false; }, 100);
        return false;
      },
      timeoutMs);
  if (!server_ || !server_->Running()) {
    ADD_FAILURE() << "the game server ended before the table showed " << what;
    return std::nullopt;
  }
  if (!held) {
    ADD_FAILURE() << "the table never showed " << what
                  << (last ? " (last dump " + std::to_string(last->number) + ")" : std::string(" (no dump)"));
    return std::nullopt;
  }
  return last;
}

void E2eGame::PointAt(double x, double y) {
  // The origin is added before rounding, so its fraction of a pixel is not lost separately.
  const int px = static_cast<int>(std::lround(tableOrigin_.x() + x));
  const int py = static_cast<int>(std::lround(tableOrigin_.y() + y));
  EXPECT_TRUE(display_.Xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), window_,
                            QString::number(px), QString::number(py)}))
      << "xdotool could not move the pointer";
}

void E2eGame::PointAtScreen(double x, double y) {
  EXPECT_TRUE(display_.Xdo(
      {QStringLiteral("mousemove"), QString::number(std::lround(x)), QString::number(std::lround(y))}))
      << "xdotool could not move the pointer";
}

void E2eGame::Click(int button, int times) {
  EXPECT_TRUE(display_.Xdo({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(times),
                            QStringLiteral("--delay"), QStringLiteral("60"), QString::number(button)}))
      << "xdotool could not click";
}

void E2eGame::TypeText(const QString& text) {
  EXPECT_TRUE(display_.Xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text}))
      << "xdotool could not type";
}

void E2eGame::PressKey(const QString& key) {
  EXPECT_TRUE(display_.Xdo({QStringLiteral("key"), key})) << "xdotool could not press " << qPrintable(key);
}

void E2eGame::SaveScreenshots(const QString& name, const SceneDump& dump) {
  SaveScreenshotPair(display_, name, dump);
}

}  // namespace qimbo::testing
