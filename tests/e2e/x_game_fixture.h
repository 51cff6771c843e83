#pragma once

#include <QProcessEnvironment>
#include <QSize>
#include <QString>

#include "game_fixture.h"
#include "x_display.h"

namespace qimbo::testing {

// qimbo-server in game mode with the players' halls and table clients on a private X server of the test's
// own, where xdotool's pointer and keys reach them.
class XGameFixture : public GameFixture {
 protected:
  explicit XGameFixture(QSize screen) : display_(screen) {}

  void SetUp() override;
  void TearDown() override;
  // Every program drawn on the test's X server; message boxes go to standard error, since nobody would
  // answer them on this screen.
  QProcessEnvironment Environment(const Player* p) const override;

  // The player's table window on the screen (xdotool's id) once it is mapped; empty if it never was.
  QString WindowOf(const Player& p, int timeoutMs = 30000) const;

  XDisplay display_;
};

}  // namespace qimbo::testing
