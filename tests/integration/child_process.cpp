/*
 * Keeps a test's event loop running while it waits for child programs, and gathers what they
 * print. QProcess signals append the output to buffers and then wake the innermost wait, which
 * checks its condition again against those buffers. The waits for lines, standard error and exit
 * are all built on SpinUntil, so output keeps being collected while a test waits.
 */
#include "child_process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>

namespace qimbo::testing {

namespace {

QEventLoop* innermostWait = nullptr;

}  // namespace

void WakeWaiters() {
  if (innermostWait != nullptr) innermostWait->quit();
}

bool SpinUntil(const std::function<bool()>& done, int timeoutMs, int pollMs) {
  if (done()) return true;
  QDeadlineTimer deadline(timeoutMs);
  QEventLoop loop;
  QTimer tick;
  tick.setSingleShot(true);
  QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
  // A condition may itself wait, so the enclosing loop is remembered here and put back afterwards;
  // otherwise wake-ups would reach a loop that no longer exists.
  QEventLoop* outer = std::exchange(innermostWait, &loop);
  bool held = false;
  while (!(held = done()) && !deadline.hasExpired()) {
    // With 10 ms left and a poll of 25 the tick is 10, so the wait ends near its deadline; it is
    // never shorter than 1 ms.
    tick.start(static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 1, pollMs)));
    // Blocks in the event loop until a child writes, the tick ends or the deadline is reached.
    loop.exec();
  }
  innermostWait = outer;
  return held;
}

ChildProcess::ChildProcess(QString name) : name_(std::move(name)) {
  QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
    ReadStdout();
    WakeWaiters();
  });
  QObject::connect(&process_, &QProcess::readyReadStandardError, [this] {
    ReadStderr();
    WakeWaiters();
  });
  QObject::connect(&process_, &QProcess::finished, [] { WakeWaiters(); });
}

ChildProcess::~ChildProcess() {
  // Must come first: output handled during the kill goes into members that are destroyed before
  // process_.
  Kill();
}

bool ChildProcess::Start(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
  process_.setProcessEnvironment(env);
  process_.start(program, args);
  return process_.waitForStarted(10000);
}

void ChildProcess::ReadStdout() {
  out_ += process_.readAllStandardOutput();
  // After "ab\ncd", "ab" is stored and lineStart_ is 3; a later "e\n" completes "cde". Decoding
  // only whole lines keeps a UTF-8 character split between two reads intact.
  for (qsizetype end = out_.indexOf('\n', lineStart_); end >= 0; end = out_.indexOf('\n', lineStart_)) {
    lines_.append(QString::fromUtf8(out_.constData() + lineStart_, end - lineStart_));
    lineStart_ = end + 1;
  }
}

void ChildProcess::ReadStderr() {
  err_ += process_.readAllStandardError();
}

int ChildProcess::WaitForLine(const std::function<bool(const QString&)>& match, int timeoutMs, int from) {
  int found = -1;
  int next = std::max(from, 0);
  SpinUntil(
      [&] {
        for (; next < lines_.size(); ++next) {
          if (match(lines_[next])) {
            found = next;
            return true;
          }
        }
        // Nothing more will come from a program that has ended and whose output has all been read.
        return !Running() && process_.bytesAvailable() == 0;
      },
      timeoutMs);
  // The wait also succeeds when the program has ended, so only found tells a match; it stays -1
  // without one.
  return found;
}

bool ChildProcess::WaitForLineCount(const QString& line, int count, int timeoutMs) {
  int seen = 0;
  int next = 0;
  return SpinUntil(
      [&] {
        for (; next < lines_.size(); ++next) seen += lines_[next] == line ? 1 : 0;
        return seen >= count;
      },
      timeoutMs);
}

bool ChildProcess::WaitForStderr(const QString& text, int timeoutMs) {
  // Only the text that arrived since the last look, with enough of the text before it for a match that
  // spans two reads.
  const QByteArray wanted = text.toUtf8();
  qsizetype from = 0;
  return SpinUntil(
      [&] {
        if (err_.indexOf(wanted, from) >= 0) return true;
        // With 5 wanted bytes and 20 read, the next search starts at 16, so the last 4 bytes are
        // looked at again.
        from = std::max<qsizetype>(0, err_.size() - wanted.size() + 1);
        return false;
      },
      timeoutMs);
}

bool ChildProcess::WaitForExit(int timeoutMs) {
  const bool exited = SpinUntil([&] { return process_.state() == QProcess::NotRunning; }, timeoutMs);
  // Whatever was still in the pipes belongs to the report.
  ReadStdout();
  ReadStderr();
  return exited;
}

void ChildProcess::Write(const QByteArray& bytes) {
  process_.write(bytes);
  process_.waitForBytesWritten(1000);
}

void ChildProcess::Kill() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.kill();
  process_.waitForFinished(5000);
}

QString ChildProcess::Report() const {
  return QStringLiteral("---- %1 (state %2, exit %3)\n-- stdout:\n%4\n-- stderr:\n%5\n")
      .arg(name_)
      .arg(process_.state())
      .arg(process_.exitCode())
      .arg(Stdout(), Stderr());
}

}  // namespace qimbo::testing
