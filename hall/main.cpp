// qimbo-hall: a small stand-in for the game hall. It owns the hall window's link for one title, starts the
// table client with a launch string, prints every message the table sends, and sends the hall's own messages
// from a script or from standard input. It ends when the table client ends, with the client's exit code.

#include <sys/prctl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>

#include "desktop/folders.h"
#include "desktop/hall_protocol.h"
#include "hall/hall_script.h"
#include "hall/hall_window.h"

namespace {

constexpr const char* kUsage =
    "Usage: qimbo-hall --title T [--script FILE] -- LAUNCH-STRING...\n"
    "\n"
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

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString title;
  QString scriptPath;
  bool haveTitle = false;
  QStringList launch;
  const QStringList args = app.arguments();
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (arg == QLatin1String("--")) {
      launch = args.mid(i + 1);
      break;
    }
    if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) return Usage(nullptr);
    if (arg == QLatin1String("--title") && i + 1 < args.size()) {
      title = args[++i];
      haveTitle = true;
    } else if (arg == QLatin1String("--script") && i + 1 < args.size()) {
      scriptPath = args[++i];
    } else {
      return Usage(qPrintable(QStringLiteral("unexpected argument '%1'").arg(arg)));
    }
  }
  if (!haveTitle) return Usage("--title T is required");

  std::vector<qimbo::hall::HallStep> scriptSteps;
  if (!scriptPath.isEmpty()) {
    QFile file(scriptPath);
    if (!file.open(QIODevice::ReadOnly)) {
      Note(QStringLiteral("cannot read %1: %2").arg(scriptPath, file.errorString()));
      return 2;
    }
    const qimbo::hall::HallScriptResult parsed = qimbo::hall::ParseHallScript(file.readAll().toStdString());
    if (parsed.error) {
      Note(QStringLiteral("%1: %2").arg(scriptPath, QString::fromStdString(*parsed.error)));
      return 2;
    }
    scriptSteps = parsed.steps;
  }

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
