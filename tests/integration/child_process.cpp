/*
 * Starts a program and gathers its output while the Qt event loop runs. The handlers connected in
 * the constructor append to out_ and err_, and the waiting methods spin the loop through
 * SpinUntil, testing those buffers or the process state again after each round. Output therefore
 * arrives only while something drives the loop or waits on the process.
 */
#include "child_process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

namespace qimbo::testing {

bool SpinUntil(const std::function<bool()>& done, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  // The condition comes before the deadline, so even a timeout of 0 tests it once.
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  }
  return true;
}

ChildProcess::ChildProcess(QString name) : name_(std::move(name)) {
  QObject::connect(&process_, &QProcess::readyReadStandardOutput,
                   [this] { out_ += process_.readAllStandardOutput(); });
  QObject::connect(&process_, &QProcess::readyReadStandardError,
                   [this] { err_ += process_.readAllStandardError(); });
}

// Ends the child while out_ and err_ still exist; they are destroyed before process_, whose
// handlers append to them.
ChildProcess::~ChildProcess() {
  Kill();
}

bool ChildProcess::Start(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
  process_.setProcessEnvironment(env);
  process_.start(program, args);
  return process_.waitForStarted(10000);
}

QStringList ChildProcess::StdoutLines() const {
  // "a\nb" gives only "a", and empty output gives an empty list, since split returns at least one
  // piece.
  QStringList lines = Stdout().split(QLatin1Char('\n'));
  lines.removeLast();  // the unfinished tail, or the empty text after the last newline
  return lines;
}

// Passing the last hit plus one as `from` finds the next match instead of the same line.
int ChildProcess::WaitForLine(const std::function<bool(const QString&)>& match, int timeoutMs, int from) {
  int found = -1;
  SpinUntil(
      [&] {
        const QStringList lines = StdoutLines();
        for (int i = from; i < lines.size(); ++i) {
          if (match(lines[i])) {
            found = i;
            return true;
          }
        }
        return false;
      },
      timeoutMs);
  return found;
}

bool ChildProcess::WaitForLineCount(const QString& line, int count, int timeoutMs) {
  return SpinUntil([&] { return StdoutLines().count(line) >= count; }, timeoutMs);
}

bool ChildProcess::WaitForStderr(const QString& text, int timeoutMs) {
  return SpinUntil([&] { return Stderr().contains(text); }, timeoutMs);
}

bool ChildProcess::WaitForExit(int timeoutMs) {
  const bool exited = SpinUntil([&] { return process_.state() == QProcess::NotRunning; }, timeoutMs);
  // Whatever was still in the pipes belongs to the report.
  out_ += process_.readAllStandardOutput();
  // Reading removes bytes from the process's buffer, so nothing the handlers took is added twice.
  err_ += process_.readAllStandardError();
  return exited;
}

void ChildProcess::Write(const QByteArray& bytes) {
  process_.write(bytes);
  // Pushes the bytes out now, without waiting for the event loop to run.
  process_.waitForBytesWritten(1000);
}

void ChildProcess::Kill() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.kill();
  process_.waitForFinished(5000);
}

QString ChildProcess::Report() const {
  // The last two texts go in with one call, so a "%5" inside the child's stdout is not taken for a
  // place marker.
  return QStringLiteral("---- %1 (state %2, exit %3)\n-- stdout:\n%4\n-- stderr:\n%5\n")
      .arg(name_)
      .arg(process_.state())
      .arg(process_.exitCode())
      .arg(Stdout(), Stderr());
}

}  // namespace qimbo::testing
