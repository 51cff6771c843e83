/*
 * Puts a game test on an X server of its own. The server starts after the base set-up, and the
 * environment built for programs carries its display name, so a program meant to draw there must
 * be launched once SetUp is done.
 */
#include "x_game_fixture.h"

#include <QStringList>
#include <cstdio>
#include <optional>

namespace qimbo::testing {

void XGameFixture::SetUp() {
  GameFixture::SetUp();
  QString error;
  ASSERT_TRUE(display_.Start(&error)) << qPrintable(error);
}

void XGameFixture::TearDown() {
  if (HasFailure()) std::fprintf(stderr, "%s", qPrintable(display_.Report()));
  GameFixture::TearDown();
}

QProcessEnvironment XGameFixture::Environment(const Player* p) const {
  QProcessEnvironment env = GameFixture::Environment(p);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("DISPLAY"), display_.Name());
  env.insert(QStringLiteral("QIMBO_HEADLESS"), QStringLiteral("1"));
  // A value taken over from a Wayland desktop would still offer programs that session.
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  return env;
}

QString XGameFixture::WindowOf(const Player& p, int timeoutMs) const {
  QString window;
  SpinUntil(
      [&] {
        const qint64 pid = ClientPid(p);
        if (pid <= 0) return false;
        const std::optional<QString> found =
            display_.Xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                          QString::number(pid)});
        if (!found || found->trimmed().isEmpty()) return false;
        // xdotool prints one window id per line; of "12\n34\n" the last, 34, is taken.
        window = found->trimmed().split(QLatin1Char('\n')).last();
        return true;
      },
      timeoutMs, 200);  // each look runs xdotool: a few a second are plenty
  return window;
}

}  // namespace qimbo::testing
