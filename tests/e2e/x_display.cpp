/*
 * Runs an Xvfb server for a test and acts on its display through short-lived child processes:
 * xdotool for input, and the test program itself for pictures. Start has to succeed first, because
 * it sets name_, which Xdo and Screenshot hand to their children as DISPLAY. A screenshot request
 * travels on the command line to GrabScreenMain in the new process, and the exit code brings the
 * outcome back.
 */
#include "x_display.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <cstring>

namespace qimbo::testing {

bool XDisplay::Start(QString* error) {
  // -displayfd: the server chooses a free display and writes its number on standard output when it is ready
  // for clients. -noreset: the server keeps its state (the pointer's place) when the last client leaves, as
  // each xdotool call is a client of its own.
  const QStringList args{QStringLiteral("-displayfd"),
                         QStringLiteral("1"),
                         QStringLiteral("-screen"),
                         QStringLiteral("0"),
                         QStringLiteral("%1x%2x24").arg(screen_.width()).arg(screen_.height()),
                         QStringLiteral("-nolisten"),
                         QStringLiteral("tcp"),
                         QStringLiteral("-noreset")};
  if (!server_.Start(QStringLiteral("Xvfb"), args, QProcessEnvironment::systemEnvironment())) {
    *error = QStringLiteral("Xvfb cannot be started; `make test` installs it (package xvfb)");
    return false;
  }
  static const QRegularExpression number(QStringLiteral("^\\d+$"));
  const int at = server_.WaitForLine([](const QString& l) { return number.match(l).hasMatch(); }, 20000);
  if (at < 0) {
    *error = QStringLiteral("Xvfb did not report its display:\n") + server_.Report();
    return false;
  }
  // The index stays good for this second call because collected output only grows; a line "99"
  // gives the name ":99".
  name_ = QLatin1Char(':') + server_.StdoutLines()[at];
  return true;
}

std::optional<QString> XDisplay::Xdo(const QStringList& args, int timeoutMs) const {
  QProcess xdo;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), name_);
  xdo.setProcessEnvironment(env);
  xdo.start(QStringLiteral("xdotool"), args);
  // Starting and finishing each get the full timeout, so a call may last up to twice timeoutMs.
  if (!xdo.waitForStarted(timeoutMs) || !xdo.waitForFinished(timeoutMs)) return std::nullopt;
  if (xdo.exitStatus() != QProcess::NormalExit || xdo.exitCode() != 0) return std::nullopt;
  return QString::fromUtf8(xdo.readAllStandardOutput());
}

bool XDisplay::Screenshot(const QString& path) const {
  QProcess grab;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), name_);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  grab.setProcessEnvironment(env);
  // A Qt application keeps the platform and display it was created with, so the grab needs a
  // process of its own.
  grab.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--grab-screen"), path});
  return grab.waitForFinished(20000) && grab.exitStatus() == QProcess::NormalExit && grab.exitCode() == 0;
}

int GrabScreenMain(int argc, char** argv) {
  // Tested before the application object is made, so after -1 the caller can still create its own.
  if (argc != 3 || std::strcmp(argv[1], "--grab-screen") != 0) return -1;
  QGuiApplication app(argc, argv);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 1;
  // Window 0 stands for the whole screen.
  return screen->grabWindow(0).save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
}

}  // namespace qimbo::testing
