// qimbo-hall: a small stand-in for the game hall. It owns the hall window's link for one title and starts the
// table client with a launch string. On a display it is a window where the player fills in a name and a
// server (or a table on this machine) and starts or watches a game; the table client minimises and restores
// it. Given a launch string, headless or without a display, it is a console program for tests and scripts:
// it starts the client at once, prints every message the table sends, sends the hall's own messages from a
// script or from standard input, and ends when the table client ends, with the client's exit code.

#include <sys/prctl.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <optional>
#include <type_traits>

#include "desktop/folders.h"
#include "desktop/hall_protocol.h"
#include "hall/hall_fields.h"
#include "hall/hall_form.h"
#include "hall/hall_script.h"
#include "hall/hall_window.h"

namespace {

constexpr const char* kUsage =
    "Usage: qimbo-hall [--title T] [--this-machine] [--hands N] [--turn-seconds S] [--seed S] [--start]\n"
    "       qimbo-hall --title T [--headless] [--script FILE] -- LAUNCH-STRING...\n"
    "\n"
    "On a display, without a launch string and without --headless, the hall is a window titled T (default\n"
    "\"Qimbo Hall\"): fill in your name and the server to join, or \"this machine\" for a table of robots on "
    "a\n"
    "local qimbo-server ($QIMBO_SERVER, else the qimbo-server beside this program), and press Start. The\n"
    "fields are remembered in <data>/hall.ini. --this-machine, --hands and --turn-seconds fill in those "
    "fields,\n"
    "--seed picks the local table's walls and dice, --start presses Start once the window shows. Watch "
    "opens\n"
    "a watching client for a running table, from the seat of the player with the user number given beside "
    "it.\n"
    "Closing the window ends the table client and the local server.\n"
    "\n"
    "With a launch string, with --headless or without a display:\n"
    "Opens the hall window titled T (a local socket in the runtime folder: $QIMBO_RUNTIME_DIR, else\n"
    "$XDG_RUNTIME_DIR/qimbo, else /tmp/qimbo-<uid>) and starts the table client ($QIMBO_CLIENT, else the\n"
    "qimbo beside this program) with the arguments after \"--\" as its launch string. Every message the "
    "table\n"
    "sends is printed on standard output, one a line: \"restore\", \"minimize\", or its number. Notes go to\n"
    "standard error. Exits when the table client exits, with its exit code (128 + signal when it crashed,\n"
    "127 when it could not start, 2 for a bad command line).\n"
    "\n";

// Time the hall keeps listening after the table has gone, so that its last messages are still printed.
constexpr int kDrainMs = 500;

void PrintLine(std::FILE* to, const QString& line) {
  const QByteArray bytes = line.toUtf8();
  std::fprintf(to, "%s\n", bytes.constData());
  std::fflush(to);
}

void Note(const QString& line) {
  PrintLine(stderr, QStringLiteral("qimbo-hall: ") + line);
}

int Usage(const char* problem) {
  if (problem) std::fprintf(stderr, "qimbo-hall: %s\n\n", problem);
  std::fputs(kUsage, problem ? stderr : stdout);
  std::fputs(qimbo::hall::kHallScriptHelp, problem ? stderr : stdout);
  return problem ? 2 : 0;
}

QString ClientProgram() {
  const QString fromEnv = qEnvironmentVariable("QIMBO_CLIENT");
  if (!fromEnv.isEmpty()) return fromEnv;
  return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("qimbo"));
}

// Lines typed on standard input, as hall steps.
class StdinReader : public QObject {
 public:
  StdinReader(qimbo::hall::HallStepRunner& runner, QObject* parent)
      : QObject(parent), runner_(runner), notifier_(STDIN_FILENO, QSocketNotifier::Read, this) {
    connect(&notifier_, &QSocketNotifier::activated, this, [this] { OnReadable(); });
  }

 private:
  void OnReadable() {
    char chunk[4096];
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n <= 0) {
      notifier_.setEnabled(false);  // end of input: the hall goes on without it
      return;
    }
    buffer_.append(chunk, n);
    qsizetype newline;
    while ((newline = buffer_.indexOf('\n')) >= 0) {
      const QByteArray line = buffer_.left(newline);
      buffer_.remove(0, newline + 1);
      std::optional<qimbo::hall::HallStep> step;
      if (auto error = qimbo::hall::ParseHallLine(line.toStdString(), ++lineNumber_, step)) {
        Note(QStringLiteral("standard input ") + QString::fromStdString(*error));
      } else if (step) {
        runner_.Append({*step});
      }
    }
  }

  qimbo::hall::HallStepRunner& runner_;
  QSocketNotifier notifier_;
  QByteArray buffer_;
  int lineNumber_ = 0;
};

// The hall's own options, read from the command line before Qt sees it: Qt on X11 would take some of them
// (a title among them) for its own.
struct Options {
  QString title;
  bool haveTitle = false;
  QString scriptPath;
  bool headless = false;
  bool console = false;  // a launch string follows "--"
  QStringList launch;
  bool thisMachine = false, start = false;
  std::optional<int> hands, turnSeconds;
  std::optional<quint64> seed;
};

// Reads the options; a problem comes back as the text to print with the usage.
std::optional<QString> ReadOptions(int argc, char** argv, Options& o, bool& help) {
  help = false;
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  const auto number = [&args](qsizetype& i, qulonglong low, qulonglong high, auto& out) {
    bool ok = false;
    const qulonglong v = i + 1 < args.size() ? args[i + 1].toULongLong(&ok) : 0;
    if (!ok || v < low || v > high) return false;
    out = static_cast<std::remove_reference_t<decltype(*out)>>(v);
    ++i;
    return true;
  };
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (arg == QLatin1String("--")) {
      o.console = true;
      o.launch = args.mid(i + 1);
      break;
    }
    if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
      help = true;
      return std::nullopt;
    }
    if (arg == QLatin1String("--title") && i + 1 < args.size()) {
      o.title = args[++i];
      o.haveTitle = true;
    } else if (arg == QLatin1String("--script") && i + 1 < args.size()) {
      o.scriptPath = args[++i];
    } else if (arg == QLatin1String("--headless")) {
      o.headless = true;
    } else if (arg == QLatin1String("--this-machine")) {
      o.thisMachine = true;
    } else if (arg == QLatin1String("--start")) {
      o.start = true;
    } else if (arg == QLatin1String("--hands")) {
      if (!number(i, 1, 10000, o.hands)) return QStringLiteral("--hands takes a number 1-10000");
    } else if (arg == QLatin1String("--turn-seconds")) {
      if (!number(i, 2, 99, o.turnSeconds)) return QStringLiteral("--turn-seconds takes a number 2-99");
    } else if (arg == QLatin1String("--seed")) {
      if (!number(i, 0, ~0ULL, o.seed)) return QStringLiteral("--seed takes a number");
    } else {
      return QStringLiteral("unexpected argument '%1'").arg(arg);
    }
  }
  return std::nullopt;
}

// A screen to show the window on: an X or Wayland display that Qt is not told to ignore.
bool HaveDisplay() {
  const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
  if (platform.startsWith(QLatin1String("offscreen")) || platform.startsWith(QLatin1String("minimal")))
    return false;
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

bool ReadScript(const QString& path, std::vector<qimbo::hall::HallStep>& steps) {
  if (path.isEmpty()) return true;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    Note(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return false;
  }
  const qimbo::hall::HallScriptResult parsed = qimbo::hall::ParseHallScript(file.readAll().toStdString());
  if (parsed.error) {
    Note(QStringLiteral("%1: %2").arg(path, QString::fromStdString(*parsed.error)));
    return false;
  }
  steps = parsed.steps;
  return true;
}

QString ServerProgram() {
  const QString fromEnv = qEnvironmentVariable("QIMBO_SERVER");
  if (!fromEnv.isEmpty()) return fromEnv;
  return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("qimbo-server"));
}

// The hall as a window: it runs until the player closes it.
int RunWindow(const Options& o, const std::vector<qimbo::hall::HallStep>& scriptSteps) {
  static int qtArgc = 1;
  static char name[] = "qimbo-hall";
  static char* qtArgv[] = {name, nullptr};
  QApplication app(qtArgc, qtArgv);
  QApplication::setApplicationName(QStringLiteral("qimbo-hall"));
  const QString title = o.haveTitle ? o.title : QStringLiteral("Qimbo Hall");
  if (title.trimmed().isEmpty() || title.contains(QLatin1Char('$'))) {
    Note(QStringLiteral("a hall title must not be blank or hold \"$\""));
    return 2;
  }
  QString error;
  const std::optional<QString> runtime = qimbo::desktop::RuntimeFolder(&error);
  if (!runtime) {
    Note(error);
    return 2;
  }
  qimbo::hall::HallWindow link;
  if (!link.Listen(qimbo::desktop::HallSocketPath(*runtime, title), &error)) {
    Note(error);
    return 2;
  }
  const QString fieldsFile = QDir(qimbo::desktop::DataFolder()).filePath(QStringLiteral("hall.ini"));
  qimbo::hall::HallFields fields = qimbo::hall::LoadHallFields(fieldsFile);
  if (o.thisMachine) fields.thisMachine = true;
  if (o.hands) fields.hands = *o.hands;
  if (o.turnSeconds) fields.turnSeconds = *o.turnSeconds;
  qimbo::hall::HallForm form({title, *runtime, fieldsFile, ClientProgram(), ServerProgram(), o.seed,
                              QDir(qimbo::desktop::DataFolder()).filePath(QStringLiteral("games"))},
                             fields, link);
  qimbo::hall::HallStepRunner runner(link);
  qimbo::hall::HallStepRunner typed(link);
  for (const auto* r : {&runner, &typed})
    QObject::connect(r, &qimbo::hall::HallStepRunner::Posted, &app, &Note);
  new StdinReader(typed, &app);
  form.show();
  if (o.start) QTimer::singleShot(0, &form, [&form] { form.Start(); });
  runner.Append(scriptSteps);
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  bool help = false;
  if (const std::optional<QString> problem = ReadOptions(argc, argv, options, help))
    return Usage(qPrintable(*problem));
  if (help) return Usage(nullptr);
  std::vector<qimbo::hall::HallStep> scriptSteps;
  if (!ReadScript(options.scriptPath, scriptSteps)) return 2;
  if (!options.console && !options.headless && HaveDisplay()) return RunWindow(options, scriptSteps);

  if (!options.haveTitle) return Usage("--title T is required");
  static int qtArgc = 1;
  QCoreApplication app(qtArgc, argv);
  const QString title = options.title;
  const QStringList launch = options.launch;
  QString error;
  const std::optional<QString> runtime = qimbo::desktop::RuntimeFolder(&error);
  if (!runtime) {
    Note(error);
    return 2;
  }
  qimbo::hall::HallWindow window;
  if (!window.Listen(qimbo::desktop::HallSocketPath(*runtime, title), &error)) {
    Note(error);
    return 2;
  }
  QObject::connect(&window, &qimbo::hall::HallWindow::MessageReceived, &app,
                   [](const qimbo::desktop::HallRecord& record) {
                     PrintLine(stdout, qimbo::hall::DescribeHallMessage(record));
                   });

  // The script and the lines typed on standard input run side by side: a typed line never waits for the
  // script's awaits.
  qimbo::hall::HallStepRunner runner(window);
  qimbo::hall::HallStepRunner typed(window);
  for (const auto* r : {&runner, &typed})
    QObject::connect(r, &qimbo::hall::HallStepRunner::Posted, &app, &Note);
  new StdinReader(typed, &app);

  // The table client; it must not outlive the hall it belongs to.
  QProcess client;
  client.setProcessChannelMode(QProcess::ForwardedChannels);
  client.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  QObject::connect(&client, &QProcess::errorOccurred, &app, [&client](QProcess::ProcessError e) {
    if (e != QProcess::FailedToStart) return;
    Note(QStringLiteral("cannot start the table client %1: %2").arg(client.program(), client.errorString()));
    QCoreApplication::exit(127);
  });
  QObject::connect(&client, &QProcess::finished, &app, [&window](int code, QProcess::ExitStatus status) {
    const int exitCode = status == QProcess::CrashExit ? 128 + code : code;
    Note(status == QProcess::CrashExit ? QStringLiteral("the table client died of signal %1").arg(code)
                                       : QStringLiteral("the table client exited with code %1").arg(code));
    // The table's last messages may still be on their way; print them before going.
    auto* drain = new QTimer(&window);
    drain->setSingleShot(true);
    QObject::connect(drain, &QTimer::timeout, [exitCode] { QCoreApplication::exit(exitCode); });
    QObject::connect(&window, &qimbo::hall::HallWindow::TableDisconnected, drain, [&window, exitCode] {
      if (window.TableCount() == 0) QCoreApplication::exit(exitCode);
    });
    if (window.TableCount() == 0) {
      QCoreApplication::exit(exitCode);
    } else {
      drain->start(kDrainMs);
    }
  });
  QObject::connect(&client, &QProcess::started, &app, [&client] {
    Note(QStringLiteral("table client started, pid %1").arg(client.processId()));
  });
  client.start(ClientProgram(), launch);
  runner.Append(scriptSteps);
  return app.exec();
}
