#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <memory>

namespace qimbo {
struct Client;
}

namespace qimbo::desktop {

class MainForm;

// The bug-report dump: on SIGUSR1 the client writes "<data>/diag/scene-<n>.json" (every control of every
// window as the core holds it) and "<data>/diag/table-<n>.png" (the table window as drawn), n = 1, 2, ... The
// signal only wakes the event loop through a pipe; the files are written there, between the game's events.
class Diagnostics : public QObject {
 public:
  // One per process: it owns the signal's handler until it is destroyed.
  Diagnostics(Client& client, MainForm& form, QString dataFolder);
  ~Diagnostics() override;

  // Writes the next pair of files; false when the folder or a file cannot be written.
  bool Dump();

 private:
  void OnSignal();

  Client& client_;
  MainForm& form_;
  QString folder_;
  int next_ = 1;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace qimbo::desktop
