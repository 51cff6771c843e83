// qimbo-server: a table server for one machine. Today it plays scenarios: scripted frames to the table client
// and checks of the frames the client sends back, for tests and for trying the client by hand.

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <cstdio>

#include "server/scenario_player.h"
#include "server/scenario_script.h"

namespace {

constexpr const char* kUsage =
    "Usage: qimbo-server --script FILE --port N\n"
    "\n"
    "Listens on 127.0.0.1 port N (0 picks a free port) and plays the scenario FILE against the table\n"
    "client that connects. The first line on standard output is \"listening on port N\"; then one line per\n"
    "event: frames received from the client, frames sent, steps passed. The exit code is 0 when the "
    "scenario\n"
    "ran to its end, 1 when a step failed (the reason is also written to standard error), 2 for a bad\n"
    "command line or script.\n"
    "\n";

void PrintLine(std::FILE* to, const QString& line) {
  const QByteArray bytes = line.toUtf8();
  std::fprintf(to, "%s\n", bytes.constData());
  std::fflush(to);
}

int Usage(const char* problem) {
  if (problem) std::fprintf(stderr, "qimbo-server: %s\n\n", problem);
  std::fputs(kUsage, problem ? stderr : stdout);
  std::fputs(qimbo::server::kScenarioScriptHelp, problem ? stderr : stdout);
  return problem ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString scriptPath;
  QString portText;
  const QStringList args = app.arguments();
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) return Usage(nullptr);
    if ((arg == QLatin1String("--script") || arg == QLatin1String("--port")) && i + 1 < args.size()) {
      (arg == QLatin1String("--script") ? scriptPath : portText) = args[++i];
    } else {
      return Usage(qPrintable(QStringLiteral("unexpected argument '%1'").arg(arg)));
    }
  }
  if (scriptPath.isEmpty()) return Usage("--script FILE is required");
  bool ok = false;
  const uint port = portText.isEmpty() ? 0 : portText.toUInt(&ok);
  if (!portText.isEmpty() && (!ok || port > 65535)) return Usage("--port takes a number 0-65535");

  QFile file(scriptPath);
  if (!file.open(QIODevice::ReadOnly)) {
    PrintLine(stderr, QStringLiteral("qimbo-server: cannot read %1: %2").arg(scriptPath, file.errorString()));
    return 2;
  }
  const QByteArray text = file.readAll();
  qimbo::server::ParsedScript parsed = qimbo::server::ParseScenarioScript(text.toStdString());
  if (!parsed.script) {
    PrintLine(stderr, QStringLiteral("qimbo-server: %1: %2")
                          .arg(scriptPath, QString::fromStdString(parsed.error.ToString())));
    return 2;
  }

  qimbo::server::ScenarioPlayer player(
      std::move(*parsed.script), [](const QString& line) { PrintLine(stdout, line); },
      [](const QString& line) { PrintLine(stderr, QStringLiteral("qimbo-server: ") + line); });
  QString error;
  if (!player.Listen(static_cast<quint16>(port), &error)) {
    PrintLine(stderr, QStringLiteral("qimbo-server: cannot listen on port %1: %2").arg(port).arg(error));
    return 2;
  }
  PrintLine(stdout, QStringLiteral("listening on port %1").arg(player.Port()));
  QObject::connect(
      &player, &qimbo::server::ScenarioPlayer::Finished, &app, [](int code) { QCoreApplication::exit(code); },
      Qt::QueuedConnection);
  player.Start();
  return app.exec();
}
