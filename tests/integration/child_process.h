#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

namespace qimbo::testing {

// Runs the Qt event loop until `done` holds or `timeoutMs` has passed; returns `done()`. The loop sleeps
// between checks: it wakes when a child process has written (see WakeWaiters) and otherwise every `pollMs`,
// for conditions nothing announces (a file written by another process).
bool SpinUntil(const std::function<bool()>& done, int timeoutMs, int pollMs = 25);

// Wakes the innermost SpinUntil at once, so it checks its condition again.
void WakeWaiters();

// A program started by a test, with everything it writes collected. The destructor kills what is still
// running, so no test leaves a process behind.
class ChildProcess {
 public:
  explicit ChildProcess(QString name);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // False when the program cannot be started.
  bool Start(const QString& program, const QStringList& args, const QProcessEnvironment& env);

  // Whole lines only, split once as they arrive.
  const QStringList& StdoutLines() const { return lines_; }
  QString Stdout() const { return QString::fromUtf8(out_); }
  QString Stderr() const { return QString::fromUtf8(err_); }

  // Waits for a whole stdout line that `match` accepts (searching from line `from`); its index or -1. Each
  // line is looked at once. Gives up early once the program has ended and all it wrote has been read.
  int WaitForLine(const std::function<bool(const QString&)>& match, int timeoutMs, int from = 0);
  // Waits until the number of stdout lines equal to `line` reaches `count`.
  bool WaitForLineCount(const QString& line, int count, int timeoutMs);
  bool WaitForStderr(const QString& text, int timeoutMs);
  bool WaitForExit(int timeoutMs);

  bool Running() const { return process_.state() != QProcess::NotRunning; }
  int ExitCode() const { return process_.exitCode(); }
  QProcess::ExitStatus ExitStatus() const { return process_.exitStatus(); }
  qint64 Pid() const { return process_.processId(); }
  void Write(const QByteArray& bytes);
  void Kill();

  // Everything the program wrote, for a failing test's report.
  QString Report() const;

 private:
  void ReadStdout();
  void ReadStderr();

  QString name_;
  QProcess process_;
  QByteArray out_, err_;
  QStringList lines_;        // out_'s whole lines
  qsizetype lineStart_ = 0;  // where in out_ the unfinished line begins
};

}  // namespace qimbo::testing
