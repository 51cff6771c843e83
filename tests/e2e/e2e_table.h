#pragma once

#include <QPointF>
#include <QSize>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "table_fixture.h"
#include "x_display.h"

namespace qimbo::testing {

// One control as the client's diagnostics dump showed it.
struct Shown {
  std::string name;
  int index = -1;
  double x = 0, y = 0, w = 0, h = 0;
  bool visible = false, enabled = false, minimized = false;
  int picture = -1;  // -1: none
  std::string text;
  std::vector<std::string> lines;  // a list's lines
  int top = -1;                    // a list's first line shown after the player scrolled it, -1 its own rule
  int selected = -1;               // a list's selected line, -1 none
  int z = 0;
  int opacity = -1;  // windows
};

// The main window's controls at one moment, from `<data>/diag/scene-<n>.json`. A pop-up window's controls
// are named "<window>/<name>" (the window itself "<window>/<window>").
struct SceneDump {
  int number = 0;
  std::map<std::pair<std::string, int>, Shown> controls;
  // The controls of the pop-up windows by window and name (each window itself under its own name twice).
  std::map<std::pair<std::string, std::string>, Shown> popups;
  QString picture;  // the table-<n>.png written with it
  // Run-wide flags written beside the controls.
  bool bossFlag = false;
  bool adPanelFailed = false;
  int countdownReset = -1;

  const Shown* Find(const std::string& name, int index = -1) const;
  const Shown* InWindow(const std::string& window, const std::string& name) const;
  bool Visible(const std::string& name, int index = -1) const;
  // The visible tile sprites (MJ_Image) lying exactly at this rectangle.
  std::vector<const Shown*> TilesAt(double x, double y, double w, double h) const;
  // The visible tile sprite of the own hand row (top at handY or raised 10 above it) showing `picture`.
  const Shown* OwnTileShowing(int picture, double handY) const;
};

// Reads the client's dump number `n` from its data folder once the client has written it whole (it was
// asked for with SIGUSR1); nothing when none came in time.
std::optional<SceneDump> ReadSceneDump(const QString& dataDir, int n);

// The table position (0 own, 1 left, 2 across, 3 right) at which the turn clock stands with its seconds
// shown, -1 when none shows; `scale` is the table's (1, or 0.78125 on a small screen).
int ClockPosition(const SceneDump& d, double scale);

// Keeps two pictures under the screenshot folder, <name>-<w>x<h>-screen.png of the whole X screen and
// -window.png of the table as the dump drew it, for a person to look at.
void SaveScreenshotPair(const XDisplay& display, const QString& name, const SceneDump& dump);

// A tile's face picture in one of the five picture sets: 201 + 36 × set + 9 × suit index + rank − 1 (suit
// index 0 honours, 1 bamboo, 2 characters, 3 dots). Set 4 is the own hand's, sets 0-3 those of the table
// positions.
int FacePicture(int set, int tile);

// A table played for real: a private X server, the scenario server, the hall and the table client drawn on
// that screen, and the player's pointer moved and clicked with xdotool. The table is read back from the
// client's diagnostics dumps.
class E2eTable : public TableFixture {
 protected:
  explicit E2eTable(QSize screen = {1024, 768}) : display_(screen) {}

  void SetUp() override;
  void TearDown() override;
  QProcessEnvironment Environment() const override;

  // Plays scenarios/table.txt (login, seating, the deal) followed by scenarios/<caseFile> against a client
  // the hall starts; returns when the client's window is on the screen.
  void StartTable(const QString& caseFile);

  // Asks the client for its next dump and reads it.
  std::optional<SceneDump> Dump();
  // Dumps until `holds` accepts one; fails the test (naming `what`) after `timeoutMs`.
  std::optional<SceneDump> WaitForScene(const std::function<bool(const SceneDump&)>& holds, const char* what,
                                        int timeoutMs = 90000);

  // Moves the pointer to (x, y) on the table picture, in the table's pixels.
  void PointAt(double x, double y);
  void PointAt(const Shown& control) { PointAt(control.x + control.w / 2, control.y + control.h / 2); }
  // Presses and releases a mouse button where the pointer is (1 left, 3 right).
  void Click(int button);
  // Types text on the keyboard into the window that has it, and presses one key by its X name ("Return").
  void TypeText(const QString& text);
  void PressKey(const QString& key);

  // Closes the client, which ends the scenario's last step (expect-close), and checks that the scenario
  // server ran its script to the end: every frame the client sent came as the script expected.
  void ExpectScenarioPassed();

  // Saves the X server's screen and the client's own picture of its window under the build's screenshot
  // folder, as <name>-<width>x<height>-screen.png and -window.png.
  void SaveScreenshots(const QString& name, const SceneDump& dump);

  double Scale() const { return display_.Screen().width() < 1024 ? 0.78125 : 1.0; }

  // The client's process, once the hall has started it; -1 before.
  qint64 ClientPid() const;

  XDisplay display_;
  bool robot_ = false;  // start the client with QIMBO_ROBOT=1
  bool items_ = false;  // the launch string switches the items on (item game 3)
  // Lines of the scenario replaced before it is played (the script line, its replacement).
  std::vector<std::pair<QString, QString>> scriptEdits_;
  QString window_;  // the client's X window (xdotool's id)
  QPointF tableOrigin_;
  // The table's size the client is set to in its data folder: 100 % (as designed) unless a test is about
  // the table drawn larger; 0 is as large as the screen has room for.
  int tableScale_ = 100;
  // How many of the X server's pixels one of the table's design pixels covers (the table drawn larger, and
  // the device pixel ratio).
  double screenPixels_ = 1.0;

 private:
  int nextDump_ = 1;
  qint64 clientPid_ = -1;
  int lastCheckLine_ = 0;  // the script's last expect or seek before it waits for the close
};

}  // namespace qimbo::testing
