#pragma once

#include <QList>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <functional>
#include <memory>
#include <string>

namespace qimbo {
struct Client;
}

namespace qimbo::desktop {

class MainForm;

// Catches SIGUSR1 from the first moment of the program: a signal only leaves a byte in a pipe (and the
// signal is unblocked, should the starting program have blocked it), so a dump asked for while the table is
// still starting is written once it stands, and never ends the program. Called first thing in main, and again
// by the dump's owner (the pipe is made once).
void CatchDumpSignal();

// The bug-report dump: on SIGUSR1 the client writes "<data>/diag/scene-<n>.json" (every control of every
// window as the core holds it) and "<data>/diag/table-<n>.png" (the table window as drawn, the settlement
// sheet over it while it is up), n = 1, 2, ..., and beside them "game-<n>.qrec", the running game's record so
// far, so that a report carries what happened as well as how it looked. The signal only wakes the event loop
// through a pipe; the files are written there, between the game's events. Only the newest kKeptDumps pairs
// are kept.
class Diagnostics : public QObject {
 public:
  static constexpr int kKeptDumps = 10;

  // One per process: it owns the signal's handler until it is destroyed.
  Diagnostics(Client& client, MainForm& form, QString dataFolder);
  ~Diagnostics() override;

  // Writes the next pair of files and removes pairs beyond the newest kKeptDumps. False when the folder or a
  // file cannot be written; then one line on standard error says so.
  bool Dump();
  // Where the pairs go instead of "<data>/diag" (a replay's --dump folder).
  void SetFolder(QString folder) { folder_ = std::move(folder); }
  // More run-wide fields for the scene file, as `"name":value` pairs joined by commas (a replay's position).
  void SetExtraFields(std::function<std::string()> fields) { extraFields_ = std::move(fields); }

 private:
  void OnSignal();
  bool Write(const QString& name, const QByteArray& bytes);
  void RemoveOldDumps();
  // The numbers of the pairs in the folder, lowest first.
  QList<int> DumpNumbers() const;

  Client& client_;
  MainForm& form_;
  QString folder_;
  int next_ = 1;
  std::function<std::string()> extraFields_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace qimbo::desktop
