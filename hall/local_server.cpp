#include "hall/local_server.h"

#include <sys/prctl.h>

#include <csignal>
#include <cstdio>

namespace qimbo::hall {

namespace {

// Time a server is given to end on SIGTERM before it is killed.
constexpr int kStopWaitMs = 3000;

}  // namespace

LocalServer::LocalServer(QObject* parent) : QObject(parent) {
  process_.setProcessChannelMode(QProcess::MergedChannels);
  // The server belongs to this hall: it must not outlive it, whatever way the hall ends.
  process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  connect(&process_, &QProcess::readyReadStandardOutput, this, &LocalServer::OnOutput);
  connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart)
      Q_EMIT Failed(QStringLiteral("cannot start %1: %2").arg(process_.program(), process_.errorString()));
  });
  connect(&process_, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
    OnOutput();
    const bool wasReady = port_ != 0;
    port_ = 0;
    if (wasReady) return;
    Q_EMIT Failed(status == QProcess::CrashExit
                      ? QStringLiteral("the local server died of signal %1").arg(code)
                      : QStringLiteral("the local server ended (code %1): %2").arg(code).arg(lastLine_));
  });
}

LocalServer::~LocalServer() {
  Stop();
}

void LocalServer::Start(const QString& program, int hands, int turnSeconds, std::optional<quint64> seed) {
  Stop();
  pending_.clear();
  lastLine_.clear();
  gameOver_.clear();
  gamesOver_ = 0;
  // Robots fill the table soon after the player sits and think quickly; the table plays game after game
  // until the hall ends it.
  QStringList args{QStringLiteral("--port"),         QStringLiteral("0"),
                   QStringLiteral("--tables"),       QStringLiteral("1"),
                   QStringLiteral("--hands"),        QString::number(hands),
                   QStringLiteral("--turn-seconds"), QString::number(turnSeconds),
                   QStringLiteral("--seat-wait"),    QStringLiteral("1500"),
                   QStringLiteral("--robot-ms"),     QStringLiteral("400")};
  if (seed) args << QStringLiteral("--seed") << QString::number(*seed);
  process_.start(program, args);
}

void LocalServer::Stop() {
  if (process_.state() == QProcess::NotRunning) return;
  port_ = -1;  // its end is asked for, not a failure
  process_.terminate();
  if (!process_.waitForFinished(kStopWaitMs)) {
    process_.kill();
    process_.waitForFinished(kStopWaitMs);
  }
  port_ = 0;
}

void LocalServer::OnOutput() {
  pending_.append(process_.readAllStandardOutput());
  qsizetype newline;
  while ((newline = pending_.indexOf('\n')) >= 0) {
    const QString line = QString::fromUtf8(pending_.left(newline));
    pending_.remove(0, newline + 1);
    std::fprintf(stderr, "qimbo-server: %s\n", line.toUtf8().constData());
    lastLine_ = line;
    static const QString kListening = QStringLiteral("listening on port ");
    if (port_ == 0 && line.startsWith(kListening)) {
      bool ok = false;
      const int port = line.mid(kListening.size()).toInt(&ok);
      if (ok && port > 0) {
        port_ = port;
        Q_EMIT Ready(port);
      }
    }
    const qsizetype over = line.indexOf(QStringLiteral(" game over "));
    if (over >= 0) {
      gameOver_ = line.mid(over + 11);
      ++gamesOver_;
    }
  }
  std::fflush(stderr);
}

}  // namespace qimbo::hall
