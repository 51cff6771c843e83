#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

#include "child_process.h"

namespace qimbo::testing {

// A private X server (Xvfb) for one test, on a display number it picks itself, and a real pointer on it
// driven with xdotool the way a player's hand moves the mouse.
class XDisplay {
 public:
  explicit XDisplay(QSize screen) : screen_(screen), server_(QStringLiteral("Xvfb")) {}

  // Starts the server and waits until it takes connections. On failure `error` says why.
  bool Start(QString* error);
  QString Name() const { return name_; }
  QSize Screen() const { return screen_; }

  // Runs xdotool on this display and returns what it printed, or nothing when it failed.
  std::optional<QString> Xdo(const QStringList& args, int timeoutMs = 10000) const;
  // Saves a picture of the whole screen as the X server shows it.
  bool Screenshot(const QString& path) const;

  QString Report() const { return server_.Report(); }

 private:
  QSize screen_;
  QString name_;
  ChildProcess server_;
};

// The test program run with "--grab-screen FILE" on a display: saves the screen and ends. Returns the exit
// code, or -1 when the arguments ask for something else.
int GrabScreenMain(int argc, char** argv);

}  // namespace qimbo::testing
