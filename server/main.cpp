// qimbo-server: a table server for one machine. It plays real games (tables of players and robots), or, with
// --script, scenarios: scripted frames to the table client and checks of the frames the client sends back.

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <cstdio>

#include "server/game/state_file.h"
#include "server/game_server.h"
#include "server/scenario_player.h"
#include "server/scenario_script.h"

namespace {

// Turns the command line into one running server, and that server's end into the exit code of the
// process. Without --script, main hands over to RunGame, which fills the table options and drives
// a GameServer; with it, main parses a scenario and gives it to a ScenarioPlayer. Both paths open
// the port, print the listening line and connect Finished before they enter the event loop, which
// the Qt sockets need to do their work. A bad command line ends in Usage, whose return value is
// the exit code.
constexpr const char* kUsage =
    "Usage: qimbo-server [--listen ADDRESS] [--port N] [--seed S] [--hands H] [--tables T] [--turn-seconds "
    "S]\n"
    "                    [--seat-wait MS] [--robot-ms MS] [--wall-reserve N] [--games G] [--verbose]\n"
    "                    [--resume-wait MS] [--grace-ms MS] [--robot-ready MS] [--first-dealer SEAT]\n"
    "                    [--state FILE]\n"
    "       qimbo-server --script FILE --port N\n"
    "\n"
    "Game mode listens on ADDRESS (default 127.0.0.1, this machine only; 0.0.0.0 or :: for every network) "
    "port N\n"
    "(0 picks a free port) and prints \"listening on port N\". Whatever it listens on, it expects strangers: "
    "a\n"
    "connection has 10 s to log in, one address holds at most 16 connections that are not at a table (a new "
    "one\n"
    "pushes out the oldest), the server holds fewer connections than its descriptor limit allows (one line "
    "on\n"
    "standard error when it is full), a table takes 16 watchers, a player's chat passes one line in 800 ms "
    "(4 at\n"
    "once), and "
    "an address that tries reconnect tickets gets 4 tries at once, then one every 2 s (a ticket is 32 bits "
    "from\n"
    "the system's random source, good only with the login key the player sat down with). A client\n"
    "that logs in takes the first free seat of a table that has not started; SEAT-WAIT milliseconds after "
    "the\n"
    "first player sits (default 3000) robots fill the empty seats and the game starts, at once when four "
    "players\n"
    "are in. A game is H hands (default 16); T tables (default 4, at most 100) play at once; S seconds "
    "(default 10) are "
    "the\n"
    "turn time shown to players; robots think ROBOT-MS milliseconds (default 600). The seed S makes walls "
    "and\n"
    "dice repeatable; seat SEAT (default 0, the first to sit) deals the first hand.\n"
    "Each hand's settlement is printed as it ends. With --games G the server "
    "ends (exit "
    "code 0)\n"
    "after G games. A hand is drawn once only N tiles are left in the wall (default 0: played out). "
    "--verbose\n"
    "logs every frame in and out, and each table as it stands whenever it changes (\"table T view: ...\").\n"
    "A player's user number in the profiles is 1000 x (table + 1) + seat + 1; once every table plays, a "
    "newcomer\n"
    "watches the first running game.\n"
    "\n"
    "After a player's countdown the table waits GRACE-MS milliseconds more (default 4000) before it plays "
    "for\n"
    "a silent player.\n"
    "\n"
    "Between hands robots are ready ROBOT-READY milliseconds (default 4000) after a player's client shows "
    "the\n"
    "settlement, or at once when every player at the table is ready, so the open hands can be seen.\n"
    "\n"
    "A player whose link is lost may come back with the reconnect ticket within RESUME-WAIT milliseconds "
    "(default\n"
    "15000): the table waits for the player, who then plays on in the running hand; after it a robot plays "
    "the\n"
    "seat to the end of the hand. With --state FILE the server writes everything that changes its tables to "
    "FILE\n"
    "before the frames it causes leave; started again with the same FILE (after a crash or a kill) it "
    "rebuilds\n"
    "the tables as they stood, with the options they were made with, and waits for the players to come "
    "back.\n"
    "\n"
    "Script mode listens on 127.0.0.1 port N (0 picks a free port) and plays the scenario FILE against the "
    "table\n"
    "client that connects. The first line on standard output is \"listening on port N\"; then one line per\n"
    "event: frames received from the client, frames sent, steps passed. The exit code is 0 when the "
    "scenario\n"
    "ran to its end, 1 when a step failed (the reason is also written to standard error), 2 for a bad\n"
    "command line or script.\n"
    "\n";

// Flushes after each line because standard output is block-buffered when it goes to a pipe or
// file: without it, a program waiting for the listening line could wait forever.
void PrintLine(std::FILE* to, const QString& line) {
  // The UTF-8 bytes need a named owner, since the pointer from constData() is good only as long as
  // the array lives.
  const QByteArray bytes = line.toUtf8();
  std::fprintf(to, "%s\n", bytes.constData());
  std::fflush(to);
}

// A null problem means help was asked for: the text goes to standard output and the code is 0.
// Otherwise the problem comes first, all of it goes to standard error and the code is 2, so
// callers can return the result as it is.
int Usage(const char* problem) {
  if (problem) std::fprintf(stderr, "qimbo-server: %s\n\n", problem);
  std::fputs(kUsage, problem ? stderr : stdout);
  std::fputs(qimbo::server::kScenarioScriptHelp, problem ? stderr : stdout);
  return problem ? 2 : 0;
}

}  // namespace

int RunGame(QCoreApplication& app, const QStringList& args) {
  qimbo::game::TableOptions options;
  // Set before the arguments are read, so that an option on the command line can replace it. The
  // usage text names this default too; change both together.
  options.robotMs = 600;
  uint port = 0;
  int tables = 4, games = 0;
  QString listen = QStringLiteral("127.0.0.1");
  bool verbose = false;
  QString statePath;
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& arg = args[i];
    // The only option here without a value, so it is taken before the check below that demands
    // one.
    if (arg == QLatin1String("--verbose")) {
      verbose = true;
      continue;
    }
    // --state and --listen take text and must be matched before the number conversion. As the last
    // argument, either one falls through to the "needs a value" answer.
    if (arg == QLatin1String("--state") && i + 1 < args.size()) {
      statePath = args[++i];
      continue;
    }
    if (arg == QLatin1String("--listen") && i + 1 < args.size()) {
      listen = args[++i];
      continue;
    }
    // From here on an argument is a name followed by a number. The temporary behind qPrintable
    // lives until the whole return expression is done, so Usage may still read it.
    if (i + 1 >= args.size()) return Usage(qPrintable(QStringLiteral("'%1' needs a value").arg(arg)));
    bool ok = false;
    // Moves i on to the value: below, arg is still the name and args[i] is its text. Signs such as
    // in "-1" and numbers beyond 64 bits fail the conversion.
    const qulonglong v = args[++i].toULongLong(&ok);
    if (!ok) return Usage(qPrintable(QStringLiteral("'%1' takes a number").arg(arg)));
    // Compares at full 64-bit width before any cast narrows the value: 65537 is turned down as a
    // port instead of wrapping to 1.
    const auto small = [&](qulonglong low, qulonglong high) { return v >= low && v <= high; };
    if (arg == QLatin1String("--port") && small(0, 65535)) {
      port = static_cast<uint>(v);
    } else if (arg == QLatin1String("--tables") && small(1, 100)) {
      tables = static_cast<int>(v);
    } else if (arg.startsWith(QLatin1String("--")) &&
               qimbo::game::SetTableOption(options, arg.mid(2).toStdString(), args[i].toStdString())) {
      // a table option, in the range a state file is held to as well
    } else if (arg == QLatin1String("--games") && small(0, 1000000)) {
      games = static_cast<int>(v);
    } else {
      // A known name with a value out of range ends here as well as an unknown name, so the
      // message shows both. The two-argument arg() fills both places in one pass, so a "%1" typed
      // by the user is not replaced.
      return Usage(qPrintable(QStringLiteral("unexpected argument or value '%1 %2'").arg(arg, args[i])));
    }
  }
  qimbo::server::GameServer server(
      options, tables, games, [](const QString& line) { PrintLine(stdout, line); }, nullptr,
      [](const QString& line) { PrintLine(stderr, line); });
  server.SetVerbose(verbose);
  QString error;
  if (!statePath.isEmpty() && !server.UseStateFile(statePath, &error)) {
    PrintLine(stderr, QStringLiteral("qimbo-server: state file %1: %2").arg(statePath, error));
    return 2;
  }
  if (!server.Listen(listen, static_cast<quint16>(port), &error)) {
    PrintLine(
        stderr,
        QStringLiteral("qimbo-server: cannot listen on %1 port %2: %3").arg(listen).arg(port).arg(error));
    return 2;
  }
  // Asks the server for the port, because with --port 0 the system chose it. By now the socket is
  // listening, so whoever reads this line can connect.
  PrintLine(stdout, QStringLiteral("listening on port %1").arg(server.Port()));
  // Queued, so exit() is called from the running event loop, after the code that emitted the
  // signal has returned; a call before exec() would have no effect.
  QObject::connect(
      &server, &qimbo::server::GameServer::Finished, &app, [](int code) { QCoreApplication::exit(code); },
      Qt::QueuedConnection);
  return app.exec();
}

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString scriptPath;
  QString portText;
  const QStringList args = app.arguments();
  // One --script anywhere selects script mode, whose loop below accepts only --script, --port and
  // help. In game mode help wins over any mistake beside it; in script mode the arguments are
  // judged in order.
  if (!args.contains(QLatin1String("--script"))) {
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) return Usage(nullptr);
    return RunGame(app, args);
  }
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) return Usage(nullptr);
    if ((arg == QLatin1String("--script") || arg == QLatin1String("--port")) && i + 1 < args.size()) {
      (arg == QLatin1String("--script") ? scriptPath : portText) = args[++i];
    } else {
      return Usage(qPrintable(QStringLiteral("unexpected argument '%1'").arg(arg)));
    }
  }
  // Still reachable although --script was seen: in "--port --script" the second word is taken as
  // the port's text.
  if (scriptPath.isEmpty()) return Usage("--script FILE is required");
  bool ok = false;
  // Without --port the port is 0 and ok stays false, so the check below looks at ok only when
  // there was text. 70000 converts well and fails on the range.
  const uint port = portText.isEmpty() ? 0 : portText.toUInt(&ok);
  if (!portText.isEmpty() && (!ok || port > 65535)) return Usage("--port takes a number 0-65535");

  QFile file(scriptPath);
  if (!file.open(QIODevice::ReadOnly)) {
    PrintLine(stderr, QStringLiteral("qimbo-server: cannot read %1: %2").arg(scriptPath, file.errorString()));
    return 2;
  }
  const QByteArray text = file.readAll();
  qimbo::server::ParsedScript parsed = qimbo::server::ParseScenarioScript(text.toStdString());
  // A script that does not parse ends the run before a port is opened, so no listening line
  // appears.
  if (!parsed.script) {
    PrintLine(stderr, QStringLiteral("qimbo-server: %1: %2")
                          .arg(scriptPath, QString::fromStdString(parsed.error.ToString())));
    return 2;
  }

  // The script is moved into the player; parsed.script must not be used after this. Error lines
  // get the program's name in front, as the other messages on standard error do.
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
  // Started last: the listening line is already out, so it stays the first on standard output as
  // the usage text promises, and Finished is already connected.
  player.Start();
  return app.exec();
}
