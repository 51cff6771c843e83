#pragma once

#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "e2e_table.h"
#include "x_game_fixture.h"

namespace qimbo::testing {

// A real game: qimbo-server in game mode with one table, jane's client (started by her own hall) on a
// private X server, and robots at the other three seats. The pointer and the keyboard are xdotool's on that
// screen; the table is read back from the client's diagnostics dumps and the server's verbose log.
class E2eGame : public XGameFixture {
 protected:
  explicit E2eGame(QSize screen = {1024, 768}) : XGameFixture(screen) {}

  void SetUp() override;
  QProcessEnvironment Environment(const Player* p) const override;

  // Starts the server with one table, its verbose log and these options, then jane's hall and client;
  // returns when her table window is on the screen.
  void StartGame(const QStringList& options);

  // Asks jane's client for its next dump and reads it.
  std::optional<SceneDump> Dump();
  // Dumps until `holds` accepts one; fails the test (naming `what`) after `timeoutMs` or when the server
  // has gone.
  std::optional<SceneDump> WaitForScene(const std::function<bool(const SceneDump&)>& holds, const char* what,
                                        int timeoutMs = 180000);

  // Moves the pointer to (x, y) on the table picture, in the table's pixels.
  void PointAt(double x, double y);
  void PointAt(const Shown& control) { PointAt(control.x + control.w / 2, control.y + control.h / 2); }
  // Moves the pointer to (x, y) of the screen.
  void PointAtScreen(double x, double y);
  // Presses and releases a mouse button where the pointer is (1 left, 3 right, 4 and 5 the wheel).
  void Click(int button, int times = 1);
  // Types text, and presses one key by its X name ("Return"), into the window that has the keyboard.
  void TypeText(const QString& text);
  void PressKey(const QString& key);

  // Saves the X server's screen and the client's own picture of its window under the build's screenshot
  // folder, as <name>-<width>x<height>-screen.png and -window.png.
  void SaveScreenshots(const QString& name, const SceneDump& dump);

  double Scale() const { return display_.Screen().width() < 1024 ? 0.78125 : 1.0; }
  // jane's seat at the server's table; the seat of a table position as her client shows it (0 her own, then
  // 1 left, 2 across, 3 right, counted against the turn order).
  int JaneSeat() const { return SeatOf(jane_.name); }
  int SeatAt(int position) const { return (JaneSeat() - position + 4) % 4; }
  // The game folder (QIMBO_HOME) jane's client reads its chat.ini and item component from.
  QString GameFolder() const { return gameDir_; }

  Player jane_{QStringLiteral("jane")};
  bool robot_ = false;  // jane's client in robot mode (QIMBO_ROBOT=1)
  bool items_ = false;  // the launch string switches the items on (item game 3)
  QString gameDir_;     // empty: a fresh folder of the test's own
  QString window_;      // the client's X window (xdotool's id)
  QPointF tableOrigin_;
};

}  // namespace qimbo::testing
